#include "instructions/FujiAddress.h"

#include <cctype>
#include <cstdint>

#include "config/ConfigDialogModel.h"

namespace Korvane32 {

namespace {

struct Area {
  const char* letters;
  std::uint8_t code;
};

// Micrex-F areas, in the order the letters are tested ("BD" before "B").
constexpr Area kMicrexAreas[] = {{"BD", 14}, {"B", 0},   {"M", 1},   {"K", 2},   {"F", 3},   {"A", 4},
                                 {"D", 5},   {"TS", 10}, {"TR", 11}, {"CS", 12}, {"CR", 13}, {"WL", 20}};

// NJ areas, in the order the prefixes are tried ("TR" before "T").
constexpr Area kNJAreas[] = {{"TR", 10}, {"CR", 11}, {"Y", 0}, {"X", 1},  {"M", 2},  {"L", 3},
                             {"T", 4},   {"C", 5},   {"S", 9}, {"D", 12}, {"R", 13}, {"W", 14}};

// NJ areas that hold the upper part of a letter's range: the letter, the
// first address of the part and its area code, tried in this order.
struct UpperRange {
  char letter;
  long long first;
  std::uint8_t code;
};
constexpr UpperRange kNJUpperRanges[] = {{'M', 64, 7}, {'M', 2048, 6}, {'L', 64, 8}, {'D', 32768, 15}};

constexpr long long kHighestNumber = 0xFFFF;  // the ladder file keeps 16 bits of the value

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool Skip(std::string_view& text, std::string_view letters) {
  if (!text.starts_with(letters)) return false;
  text.remove_prefix(letters.size());
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

PARAMETER Address(std::uint8_t area, long long number) {
  PARAMETER address;
  address.kind = kParamIntConst;
  address.sub1 = 0;
  address.sub2 = area;
  address.value = static_cast<std::int32_t>(number);
  return address;
}

std::string Unsigned(std::uint32_t number) { return std::to_string(number); }

}  // namespace

std::string MicrexAddressToText(const PARAMETER& parameter) {
  const std::uint8_t area = parameter.sub2;
  const std::uint32_t number = static_cast<std::uint32_t>(parameter.value);
  for (const Area& known : kMicrexAreas)
    if (known.code == area) return known.letters + Unsigned(number);
  return "W" + Unsigned(area) + "." + Unsigned(number);
}

bool GetMicrexAddress(PARAMETER& parameter, std::string_view typed) {
  const std::string upper = Trimmed(typed);
  std::string_view text = upper;
  bool areaSet = false;
  std::uint8_t area = parameter.sub2;
  // A file number: "W", its number (the low eight bits kept) and a point.
  if (text.size() >= 2 && text[0] == 'W' && IsDigit(text[1])) {
    text.remove_prefix(1);
    unsigned file = 0;
    while (!text.empty() && IsDigit(text.front())) {
      file = (file * 10 + static_cast<unsigned>(text.front() - '0')) & 0xFF;
      text.remove_prefix(1);
    }
    if (!Skip(text, ".")) return false;
    area = static_cast<std::uint8_t>(file);
    areaSet = true;
  }
  for (const Area& known : kMicrexAreas)
    if (Skip(text, known.letters)) {
      area = known.code;
      areaSet = true;
    }
  const long long number = ReadDecimal(text);
  if (number < 0 || number > kHighestNumber) return false;
  parameter = Address(areaSet ? area : parameter.sub2, number);
  return true;
}

std::string FujiNJAddressToText(const PARAMETER& parameter) {
  const std::uint32_t n = static_cast<std::uint32_t>(parameter.value);
  switch (parameter.sub2) {
    case 0: return "Y" + Unsigned(n);
    case 1: return "X" + Unsigned(n);
    case 2: return "M" + Unsigned(n);
    case 3: return "L" + Unsigned(n);
    case 4: return "T" + Unsigned(n);
    case 5: return "C" + Unsigned(n);
    case 6: return "M" + Unsigned(n + 2048);
    case 7: return "M" + Unsigned(n + 64);
    case 8: return "L" + Unsigned(n + 64);
    case 9: return "S" + Unsigned(n);
    case 10: return "TR" + Unsigned(n);
    case 11: return "CR" + Unsigned(n);
    case 12: return "D" + Unsigned(n);
    case 13: return "R" + Unsigned(n);
    case 14: return "W" + Unsigned(n);
    case 15: return "D" + Unsigned(n + 32768);
    default: return "Y" + Unsigned(n);
  }
}

bool GetFujiNJAddress(PARAMETER& parameter, std::string_view typed) {
  const std::string upper = Trimmed(typed);
  std::string_view text = upper;
  const Area* prefix = nullptr;
  for (const Area& known : kNJAreas)
    if (Skip(text, known.letters)) {
      prefix = &known;
      break;
    }
  if (prefix == nullptr) return false;
  std::uint8_t area = prefix->code;
  long long number = ReadDecimal(text);
  if (number < 0) return false;  // taken as unsigned: far beyond every area
  const char letter = upper.front();
  // The ranges are tried in order on the number as typed.
  const long long typedNumber = number;
  for (const UpperRange& range : kNJUpperRanges)
    if (prefix->letters[1] == '\0' && letter == range.letter && typedNumber >= range.first) {
      area = range.code;
      number = typedNumber - range.first;
    }
  if (number > kHighestNumber) return false;
  parameter = Address(area, number);
  return true;
}

}  // namespace Korvane32
