#include "config/tables/PagerTables.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "config/tables/TableNames.h"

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

int ParseRegisterGroup(const char* digits) {
  if (*digits == '\0') return -1;
  long value = 0;
  for (const char* c = digits; *c; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return -1;
    value = value * 10 + (*c - '0');
    if (value > kHighestRegister) return -1;
  }
  if (value < 1) return -1;
  return kRegisterFlag + static_cast<int>(value) - 1;
}

int ParseNumberList(const char* text) {
  int mask = 0;
  for (const char* c = text; *c;) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) {
      ++c;
      continue;
    }
    long number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*c)); ++c)
      if (number <= kHighestPager) number = number * 10 + (*c - '0');
    if (number < 1 || number > kHighestPager) return -1;
    mask |= 1 << (number - 1);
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
  for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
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
    const std::size_t needed = (length > 0 ? 1 : 0) + (number >= 10 ? 2 : 1);
    if (length + needed + 1 > size) return -1;
    length += std::snprintf(text + length, size - length, length > 0 ? ",%d" : "%d", number);
  }
  return 0;
}
