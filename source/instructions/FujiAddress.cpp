#include "instructions/FujiAddress.h"

#include <cstdio>
#include <cstdint>
#include <optional>

#include "shell/NumberText.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

struct Area {
  const char* letters;
  std::uint8_t code;
  const char* format;  // the area's text of an unsigned number
};

// Micrex-F areas, in the order the letters are tested ("BD" before "B").
constexpr Area kMicrexAreas[] = {{"BD", 14, "BD%u"}, {"B", 0, "B%u"},    {"M", 1, "M%u"},    {"K", 2, "K%u"},
                                 {"F", 3, "F%u"},    {"A", 4, "A%u"},    {"D", 5, "D%u"},    {"TS", 10, "TS%u"},
                                 {"TR", 11, "TR%u"}, {"CS", 12, "CS%u"}, {"CR", 13, "CR%u"}, {"WL", 20, "WL%u"}};
// Any other area is a file number.
constexpr const char* kMicrexFileFormat = "W%u.%u";

// NJ areas, in the order the prefixes are tried ("TR" before "T").
constexpr Area kNJAreas[] = {{"TR", 10, "TR%u"}, {"CR", 11, "CR%u"}, {"Y", 0, "Y%u"}, {"X", 1, "X%u"},
                             {"M", 2, "M%u"},    {"L", 3, "L%u"},    {"T", 4, "T%u"}, {"C", 5, "C%u"},
                             {"S", 9, "S%u"},    {"D", 12, "D%u"},   {"R", 13, "R%u"}, {"W", 14, "W%u"}};

// NJ areas that hold the upper part of a letter's range: the letter, the
// first address of the part and its area code, tried in this order.
struct UpperRange {
  char letter;
  long long first;
  std::uint8_t code;
  std::uint8_t letterArea;  // the area of the letter's lower part, whose text it shares
};
constexpr UpperRange kNJUpperRanges[] = {{'M', 64, 7, 2}, {'M', 2048, 6, 2}, {'L', 64, 8, 3}, {'D', 32768, 15, 12}};

constexpr long long kHighestNumber = 0xFFFF;  // the ladder file keeps 16 bits of the value

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return UpperCased(text);
}

bool Skip(std::string_view& text, std::string_view letters) {
  if (!text.starts_with(letters)) return false;
  text.remove_prefix(letters.size());
  return true;
}

// The number after an address's area letters: none is 0; anything else must
// be one whole number ("D12abc" and "D1,5" name no address). nullopt: not one.
std::optional<std::int64_t> AddressNumber(std::string_view text) {
  if (SkipWhiteSpace(text).empty()) return 0;
  return ReadTypedInteger(text);
}

PARAMETER Address(std::uint8_t area, long long number) {
  PARAMETER address;
  address.kind = kParamIntConst;
  address.sub1 = 0;
  address.sub2 = area;
  address.value = static_cast<std::int32_t>(number);
  return address;
}

std::string Formatted(const char* format, unsigned first, unsigned second = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, first, second);
  return text;
}

}  // namespace

std::string MicrexAddressToText(const PARAMETER& parameter) {
  const unsigned number = static_cast<std::uint32_t>(parameter.value);
  for (const Area& known : kMicrexAreas)
    if (known.code == parameter.sub2) return Formatted(known.format, number);
  return Formatted(kMicrexFileFormat, parameter.sub2, number);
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
  const std::optional<std::int64_t> number = AddressNumber(text);
  if (!number || *number < 0 || *number > kHighestNumber) return false;
  parameter = Address(areaSet ? area : parameter.sub2, *number);
  return true;
}

namespace {

const char* NJFormat(std::uint8_t code) {
  for (const Area& known : kNJAreas)
    if (known.code == code) return known.format;
  return nullptr;
}

}  // namespace

std::string FujiNJAddressToText(const PARAMETER& parameter) {
  const std::uint32_t n = static_cast<std::uint32_t>(parameter.value);
  // The upper ranges show through their letter's area.
  for (const UpperRange& range : kNJUpperRanges)
    if (range.code == parameter.sub2)
      return Formatted(NJFormat(range.letterArea), static_cast<std::uint32_t>(n + range.first));
  // Areas the NJ does not name show as its area 0.
  const char* format = NJFormat(parameter.sub2);
  return Formatted(format != nullptr ? format : NJFormat(0), n);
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
  const std::optional<std::int64_t> typedNumber = AddressNumber(text);
  if (!typedNumber || *typedNumber < 0) return false;  // a negative one, taken as unsigned, is far beyond every area
  const char letter = upper.front();
  // The ranges are tried in order on the number as typed.
  long long number = *typedNumber;
  for (const UpperRange& range : kNJUpperRanges)
    if (prefix->letters[1] == '\0' && letter == range.letter && *typedNumber >= range.first) {
      area = range.code;
      number = *typedNumber - range.first;
    }
  if (number > kHighestNumber) return false;
  parameter = Address(area, number);
  return true;
}

}  // namespace Korvane32
