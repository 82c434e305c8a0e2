#include "site/VariableRecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "site/TextField.h"

namespace {

constexpr const char* kTypeNames[] = {"BIT", "INT", "LINT", "REAL"};
constexpr long kNumberCeiling = 1000000000;  // keeps absurd digit runs from overflowing

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The decimal number at `pos`, moving `pos` past its digits.
long ReadNumber(std::string_view text, std::size_t& pos) {
  long value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos)
    if (value < kNumberCeiling) value = std::min(value * 10 + (text[pos] - '0'), kNumberCeiling);
  return value;
}

int AddressClassOf(std::string_view text) {
  const char first = Upper(text[1]);
  switch (first) {
    case 'A': return 1;
    case 'D': return 2;
    case 'F':
    case 'L':
    case 'R': return 3;
    case 'T': return 4;
    case 'Y': return 5;
    case 'N':
      switch (Upper(text[2])) {
        case 'A': return 6;
        case 'D': return 7;
        case 'R': return 8;
      }
      return 9;
  }
  return 9;
}

int Sign(long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Up to `limit` characters of `text` from `pos`, up to a TAB or LF.
std::string_view TakeField(std::string_view text, std::size_t& pos, std::size_t limit) {
  if (pos >= text.size()) return {};
  std::string_view field = text.substr(pos, limit);
  for (const char stop : {'\t', '\n'}) field = field.substr(0, field.find(stop));
  pos += field.size();
  return field;
}

std::uint8_t ReadTypeWord(std::string_view text, std::size_t& pos) {
  std::uint8_t type = kVarInt;
  const std::string_view field = text.substr(pos);
  if (!field.empty() && IsDigit(field[0])) {
    std::size_t digits = pos;
    type = static_cast<std::uint8_t>(ReadNumber(text, digits));
  } else {
    for (std::uint8_t i = 0; i < 4; ++i)
      if (field.starts_with(kTypeNames[i])) {
        type = i;
        break;
      }
  }
  while (pos < text.size() && std::isalnum(static_cast<unsigned char>(text[pos]))) ++pos;
  return type;
}

}  // namespace

const char* VariableTypeName(std::uint8_t type) { return type < 4 ? kTypeNames[type] : ""; }

RegisterAddress ParseRegisterAddress(std::string_view text) {
  RegisterAddress result;
  if (text.size() < 3 || text[0] != '#') return result;
  result.addressClass = AddressClassOf(text);
  if (result.addressClass == 5) return result;
  std::size_t pos = 0;
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  if (pos == text.size()) return result;
  result.number = ReadNumber(text, pos);
  const std::size_t dot = text.find('.', pos);
  if (dot != std::string_view::npos) {
    std::size_t after = dot + 1;
    result.subNumber = ReadNumber(text, after);
  }
  return result;
}

int CompareAddresses(std::string_view a, std::string_view b) {
  return CompareParsedAddresses(ParseRegisterAddress(a), a, ParseRegisterAddress(b), b);
}

int CompareParsedAddresses(const RegisterAddress& left, std::string_view a,
                           const RegisterAddress& right, std::string_view b) {
  if (left.addressClass != right.addressClass) return Sign(left.addressClass - right.addressClass);
  if (left.number != right.number) return Sign(left.number - right.number);
  if (left.subNumber != right.subNumber) return Sign(left.subNumber - right.subNumber);
  return CompareLabels(a, b);
}

int CompareLabels(std::string_view a, std::string_view b) {
  // Bytes compare unsigned, as the C library compares them.
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  const int byBytes = std::memcmp(a.data(), b.data(), common);
  if (byBytes != 0) return Sign(byBytes);
  return Sign(static_cast<long>(a.size()) - static_cast<long>(b.size()));
}

std::optional<VariableLine> ParseVariableLine(std::string_view line) {
  VariableLine result;
  std::size_t pos = 0;
  const std::string_view label = TakeField(line, pos, sizeof VariableRecord::label);
  if (label.size() >= sizeof VariableRecord::label) return std::nullopt;
  if (pos >= line.size() || line[pos] != '\t') return std::nullopt;
  result.label = label;
  ++pos;
  result.type = ReadTypeWord(line, pos);
  if (pos >= line.size() || line[pos] != '\t') return std::nullopt;
  ++pos;
  result.address = TakeField(line, pos, sizeof VariableRecord::address - 1);
  if (pos < line.size() && line[pos] == '\t') {
    ++pos;
    result.description = TakeField(line, pos, sizeof VariableRecord::description - 1);
  }
  return result;
}

void AppendVariableLine(std::string& out, const VariableRecord& record) {
  out += FieldText(record.label);
  out += '\t';
  out += VariableTypeName(record.type);
  out += '\t';
  out += FieldText(record.address);
  out += '\t';
  out += FieldText(record.description);
  out += "\r\n";
}
