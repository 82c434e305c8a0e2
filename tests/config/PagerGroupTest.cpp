/*
 * Checks the conversion between a pager group's text and its 16-bit value in both directions, and
 * the mapping between pager type codes, names and list choices. Parse and Format wrap the two
 * conversions with local buffers. The last group test joins them by formatting each 16-bit value
 * and parsing the result back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/tables/PagerTables.h"

namespace {

// The parser upper-cases its argument in place, so it needs a writable copy.
int Parse(const std::string& text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  return ParsePagerGroup(buffer);
}

TEST(PagerGroup, ParsesNumberListsAndRegisters) {
  // Group n sets bit n - 1, so "1,3,12" gives 1 + 4 + 2048 = 2053, and a repeated number changes
  // nothing. Register n gives 0x8000 + n - 1, so "#R1024" is 33791. Bad text gives -1, while an
  // empty text or "none" gives 0.
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"1,3,12", 0x0805}, {"1 3;12", 2053}, {"A1B3C12", 2053}, {"", 0},         {"none", 0},
      {"13", -1},         {"0", -1},        {"#R5", 0x8004},   {"#R1", 32768},  {"#r1024", 33791},
      {"#R0", -1},        {"#R1025", -1},   {"#R12X", -1},     {"#R", -1},      {"#R 5", -1},
      {"12,12", 0x0800},  {"99999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.value) << '"' << c.text << '"';
}

TEST(PagerGroup, ParseUpperCasesInPlace) {
  char text[14] = "#r1024";
  EXPECT_EQ(ParsePagerGroup(text), 33791);
  EXPECT_STREQ(text, "#R1024");
}

std::string Format(std::uint16_t value, int* result = nullptr) {
  char text[14];
  // Filling the buffer first makes a missing terminator show up, above all for value 0, whose text
  // is empty.
  std::memset(text, 'x', sizeof text);
  const int r = FormatPagerGroup(value, text);
  if (result) *result = r;
  return text;
}

TEST(PagerGroup, FormatsAndStopsWhenTheTextIsFull) {
  int result = 99;
  EXPECT_EQ(Format(2053, &result), "1,3,12");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Format(32768, &result), "#R1");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Format(0, &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Format(3584), "10,11,12");
  // Seven groups take exactly 13 characters, which with the terminator fill the 14 bytes. The text
  // keeps the groups that fit and -1 reports the rest.
  EXPECT_EQ(Format(4095, &result), "1,2,3,4,5,6,7");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Format(0x7000 | 1), "1");  // bits 12 to 14 are ignored
  EXPECT_EQ(Format(0xFFFF), "#R32768");
}

TEST(PagerGroup, EveryFittingValueRoundTrips) {
  for (int value = 0; value < 0x10000; ++value) {
    char text[14];
    if (FormatPagerGroup(static_cast<std::uint16_t>(value), text) != 0) continue;
    // Bits 12 to 14 are lost in a group list, so they are masked out of the expected value.
    const int expected = (value & 0x8000) ? value : (value & 0x0FFF);
    if ((value & 0x8000) && (value & 0x7FFF) >= 1024) continue;  // registers above #R1024
    EXPECT_EQ(ParsePagerGroup(text), expected) << value << " " << text;
  }
}

TEST(PagerTypes, NamesChoicesAndReading) {
  EXPECT_STREQ(PagerTypeName(9), "PET SMS");
  EXPECT_EQ(PagerTypeName(8), nullptr);
  EXPECT_EQ(PagerTypeName(0), nullptr);
  EXPECT_EQ(PagerTypeChoices().size(), 9u);
  // Choice 0 is no pager and choices 1 to 7 equal their codes, but choice 8 stands for code 9.
  // Code 8 has no name and maps to the same choice.
  EXPECT_EQ(PagerTypeOfChoice(8), 9);
  EXPECT_EQ(ChoiceOfPagerType(8), 8);
  EXPECT_EQ(ChoiceOfPagerType(9), 8);
  EXPECT_EQ(ChoiceOfPagerType(3), 3);
  for (std::uint8_t code : {1, 2, 3, 4, 5, 6, 7, 9})
    EXPECT_EQ(ParsePagerTypeName(PagerTypeName(code)), code);
  EXPECT_FALSE(ParsePagerTypeName("(none)").has_value());
}

}  // namespace
