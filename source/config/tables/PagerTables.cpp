/*
 * Turns pager service codes and pager group values into text and back. Type lookups search one
 * table that holds a full name and a shorter reading prefix per code, while dialog positions are
 * mapped by arithmetic around the gap at code 8. A group value is either a register number marked
 * by bit 15 or a set of pager numbers in bits 0 to 11. The parser and the formatter both report
 * failure as -1, so a parsed value has to be checked before it is narrowed to 16 bits.
 */
#include "config/tables/PagerTables.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "config/tables/TableNames.h"
#include "shell/NumberText.h"

namespace {

struct PagerTypeEntry {
  std::uint8_t code;
  const char* name;
  const char* readPrefix;
};
constexpr PagerTypeEntry kPagerTypes[] = {
    {1, "PET Protocol (TAP)", "PET Protocol"}, {2, "Airtouch", "Airtouch"},
    {3, "Pagenet", "Pagenet"},                 {4, "Radio Pager", "Radio Pager"},
    {5, "Link PET Protocol", "Link PET"},      {6, "POCSAG Protocol", "POCSAG"},
    {7, "GSM SMS", "GSM SMS"},                 {9, "PET SMS", "PET SMS"},
};

constexpr const char* kChoices[] = {"(none)",          "PET Protocol (TAP)", "Airtouch",
                                    "Pagenet",         "Radio Pager",        "Link PET Protocol",
                                    "POCSAG Protocol", "GSM SMS",            "PET SMS"};

constexpr int kHighestPager = 12;
constexpr int kHighestRegister = 1024;
constexpr int kRegisterFlag = 0x8000;

using Korvane32::IsDigit;
using Korvane32::ReadDigits;

// Digits only, 1 to kHighestRegister.
int ParseRegisterGroup(std::string_view digits) {
  const Korvane32::DigitRun run = ReadDigits(digits, kHighestRegister + 1);
  // The run must cover the whole text, so "#R" and "#R12A" are refused.
  if (run.length == 0 || run.length != digits.size()) return -1;
  if (run.value < 1 || run.value > kHighestRegister) return -1;
  // "#R1" gives 0x8000 and "#R1024" gives 0x83FF.
  return kRegisterFlag + static_cast<int>(run.value) - 1;
}

// Each run of digits a pager number, 1 to kHighestPager; anything else between.
int ParseNumberList(std::string_view text) {
  int mask = 0;
  while (!text.empty()) {
    if (!IsDigit(text.front())) {
      text.remove_prefix(1);
      continue;
    }
    const Korvane32::DigitRun run = ReadDigits(text, kHighestPager + 1);
    text.remove_prefix(run.length);
    if (run.value < 1 || run.value > kHighestPager) return -1;
    // "1,3,12" gives 0x0805; a repeated number sets the same bit again, and a text without digits
    // gives 0.
    mask |= 1 << (run.value - 1);
  }
  return mask;
}

}  // namespace

const char* PagerTypeName(std::uint8_t pagerType) {
  for (const PagerTypeEntry& entry : kPagerTypes)
    if (entry.code == pagerType) return entry.name;
  return nullptr;
}

std::optional<std::uint8_t> ParsePagerTypeName(std::string_view text) {
  for (const PagerTypeEntry& entry : kPagerTypes)
    if (StartsWithName(text, entry.readPrefix)) return entry.code;
  return std::nullopt;
}

std::span<const char* const> PagerTypeChoices() { return kChoices; }

std::uint8_t PagerTypeOfChoice(int position) {
  if (position <= 0 || position >= static_cast<int>(std::size(kChoices))) return 0;
  return position == 8 ? 9 : static_cast<std::uint8_t>(position);
}

int ChoiceOfPagerType(std::uint8_t pagerType) {
  if (pagerType == 8 || pagerType == 9) return 8;
  return pagerType < 8 ? pagerType : 0;
}

int ParsePagerGroup(char* text) {
  // Upper case first, so "#r5" takes the register branch as well.
  for (char* c = text; *c; ++c) *c = Korvane32::ToUpper(*c);
  if (text[0] == '#' && text[1] == 'R') return ParseRegisterGroup(text + 2);
  return ParseNumberList(text);
}

int FormatPagerGroup(std::uint16_t value, char* text, std::size_t size) {
  if (size == 0) return -1;
  text[0] = '\0';
  if (value & kRegisterFlag) {
    const int written = std::snprintf(text, size, "#R%i", (value & 0x7FFF) + 1);
    return written >= 0 && static_cast<std::size_t>(written) < size ? 0 : -1;
  }
  std::size_t length = 0;
  for (int number = 1; number <= kHighestPager; ++number) {
    if (!(value & (1 << (number - 1)))) continue;
    // Comma and digits; the check below adds one byte for the terminating zero. In 14 bytes
    // "1,2,3,4,5,6,7" just fits; with pager 8 also set the result is -1 and those seven numbers
    // stay in the buffer.
    const std::size_t needed = (length > 0 ? 1 : 0) + (number >= 10 ? 2 : 1);
    if (length + needed + 1 > size) return -1;
    length += std::snprintf(text + length, size - length, length > 0 ? ",%d" : "%d", number);
  }
  return 0;
}
