/*
 * Turns a line of a variables file into a record and back, and gives register addresses their
 * order. ParseVariableLine cuts a line into views, VariableFileReader::Next copies those into the
 * fixed fields of a record, and AppendVariableLine writes the four columns out again. Addresses
 * compare by parsed class, number and sub-number, and by text only when those are equal, so #R9
 * stands before #R10.
 */
#include "site/VariableRecord.h"

#include <cstring>

#include "shell/NumberText.h"
#include "site/TextField.h"

using Korvane32::FirstNumber;
using Korvane32::IsDigit;
using Korvane32::IsLetterOrDigit;
using Korvane32::ReadDigits;

namespace {

constexpr std::string_view kTypeNames[] = {"BIT", "INT", "LINT", "REAL"};

// The class of an address by its second and third characters.
int AddressClassOf(char second, char third) {
  // The third character counts only after an N: #NR5 gives 8 and #R5 gives 3. An N followed by
  // another letter leaves both switches and ends at 9.
  switch (Korvane32::ToUpper(second)) {
    case 'A': return 1;
    case 'D': return 2;
    case 'F':
    case 'L':
    case 'R': return 3;
    case 'T': return 4;
    case 'Y': return 5;
    case 'N':
      switch (Korvane32::ToUpper(third)) {
        case 'A': return 6;
        case 'D': return 7;
        case 'R': return 8;
      }
  }
  return 9;
}

int Sign(long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Up to `limit` characters from the start of `text`, up to a TAB.
std::string_view FieldUpToTab(std::string_view text, std::size_t limit) {
  const std::string_view window = text.substr(0, limit);
  return window.substr(0, window.find('\t'));
}

// A number when the field begins with a digit (kept as it comes, cut to a
// byte), else the type word it begins with; INT for any other word.
std::uint8_t TypeOf(std::string_view field) {
  if (!field.empty() && IsDigit(field[0]))
    return static_cast<std::uint8_t>(ReadDigits(field, kAddressNumberCeiling).value);
  // A matching start is enough and case counts: INTEGER is taken as INT, while "real" matches no
  // name and becomes INT.
  for (std::uint8_t type = 0; type < 4; ++type)
    if (field.starts_with(kTypeNames[type])) return type;
  return kVarInt;
}

// The letters and digits `text` starts with.
std::size_t WordLength(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && IsLetterOrDigit(text[length])) ++length;
  return length;
}

// Steps past a TAB at the start of `text`; false when there is none.
bool TakeTab(std::string_view& text) {
  if (!text.starts_with('\t')) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

const char* VariableTypeName(std::uint8_t type) { return type < 4 ? kTypeNames[type].data() : ""; }

RegisterAddress ParseRegisterAddress(std::string_view text) {
  RegisterAddress result;
  if (text.size() < 3 || text[0] != '#') return result;
  result.addressClass = AddressClassOf(text[1], text[2]);
  // A #Y address keeps number 0, so two of them are ordered by their texts alone: #Y10 stands
  // before #Y9.
  if (result.addressClass == 5) return result;
  std::size_t numberEnd = 0;
  const auto number = FirstNumber(text, kAddressNumberCeiling, &numberEnd);
  if (!number) return result;
  result.number = static_cast<long>(*number);
  // The sub-number follows the first dot after the number.
  if (const std::size_t dot = text.find('.', numberEnd); dot != std::string_view::npos)
    result.subNumber = static_cast<long>(ReadDigits(text.substr(dot + 1), kAddressNumberCeiling).value);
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
  // #R5 and #R05 parse alike; the texts still tell them apart, so zero means identical texts.
  return Sign(CompareLabels(a, b));
}

std::optional<VariableLine> ParseVariableLine(std::string_view line) {
  VariableLine result;
  // The window is 18 characters, one more than a label may have, so an over-long label shows as
  // size 18 and is refused instead of being cut.
  result.label = FieldUpToTab(line, sizeof VariableRecord::label);
  if (result.label.size() >= sizeof VariableRecord::label) return std::nullopt;
  line.remove_prefix(result.label.size());
  if (!TakeTab(line)) return std::nullopt;
  result.type = TypeOf(line);
  line.remove_prefix(WordLength(line));
  if (!TakeTab(line)) return std::nullopt;
  // An address is cut at 16 characters. What is left of a longer one then stands where the TAB
  // should be, so the line is accepted with an empty description.
  result.address = FieldUpToTab(line, sizeof VariableRecord::address - 1);
  line.remove_prefix(result.address.size());
  if (TakeTab(line)) result.description = FieldUpToTab(line, sizeof VariableRecord::description - 1);
  return result;
}

bool VariableFileReader::Next(VariableRecord& record) {
  std::string_view line;
  if (!lines.Next(line)) return false;
  const std::optional<VariableLine> variable = ParseVariableLine(line);
  if (!variable) return false;
  CopyField(record.label, variable->label);
  record.type = variable->type;
  CopyField(record.address, variable->address);
  CopyField(record.description, variable->description);
  return true;
}

void AppendVariableLine(std::string& out, const VariableRecord& record) {
  out += FieldText(record.label);
  out += '\t';
  // A type outside 0 to 3 leaves this column empty, which TypeOf reads back as INT.
  out += VariableTypeName(record.type);
  out += '\t';
  out += FieldText(record.address);
  out += '\t';
  out += FieldText(record.description);
  out += "\r\n";
}
