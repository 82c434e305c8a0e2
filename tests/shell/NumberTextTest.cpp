#include "shell/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <string_view>

#include "TurkishLocale.h"

namespace {

using Korvane32::FirstNumber;
using Korvane32::ReadDigits;
using Korvane32::ReadInt32;
using Korvane32::ReadSigned;

struct DigitsCase {
  std::string_view text;
  std::uint64_t cap;
  std::uint64_t value;
  std::size_t length;
};

// Digits only from the start (no blank, no sign), and a run of digits longer
// than any field reads as the cap, never as a wrapped value.
TEST(NumberText, DigitsFromTheStartUpToTheCap) {
  const DigitsCase cases[] = {
      {"", 1000, 0, 0},
      {"abc", 1000, 0, 0},
      {" 12", 1000, 0, 0},
      {"-5", 100000, 0, 0},
      {"+5", 100000, 0, 0},
      {"249", 1000, 249, 3},
      {"007", 1000, 7, 3},
      {"12ab34", 1000, 12, 2},
      {"999", 1000, 999, 3},
      {"1000", 1000, 1000, 4},
      {"12345", 1000, 1000, 5},
      {"99999999999999999999", 100000000, 100000000, 20},
      {"99999999999999999999999", UINT64_MAX, UINT64_MAX, 23},
  };
  for (const DigitsCase& c : cases) {
    const Korvane32::DigitRun run = ReadDigits(c.text, c.cap);
    EXPECT_EQ(run.value, c.value) << '"' << c.text << "\" cap " << c.cap;
    EXPECT_EQ(run.length, c.length) << '"' << c.text << '"';
  }
  EXPECT_EQ(ReadDigits("fF9g", 0xFFFF, 16).value, 0xFF9u);
}

TEST(NumberText, FirstNumberSkipsToTheFirstDigit) {
  std::size_t end = 0;
  EXPECT_EQ(FirstNumber("#R12.5", 1000, &end), 12u);
  EXPECT_EQ(end, 4u);
  EXPECT_EQ(FirstNumber("port -7", 1000), 7u);
  EXPECT_EQ(FirstNumber("none", 1000), std::nullopt);
  EXPECT_EQ(FirstNumber("x123456", 1000), 1000u);
}

struct SignedCase {
  std::string_view text;
  std::int64_t cap;
  std::int64_t value;
  std::size_t length;
};

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// White space, one sign, digits; nothing else is taken, and the magnitude stops
// at the cap on either side.
TEST(NumberText, SignedNumberAsAtoiReadsItUpToTheCap) {
  const SignedCase cases[] = {
      {"", 1000, 0, 0},
      {"   ", 1000, 0, 0},
      {"abc", 1000, 0, 0},
      {"-", 1000, 0, 0},
      {"+-5", 1000, 0, 0},
      {"- 5", 1000, 0, 0},
      {"0x1F", 1000, 0, 1},
      {"42", 1000, 42, 2},
      {"+42", 1000, 42, 3},
      {"-42", 1000, -42, 3},
      {"-0", 1000, 0, 2},
      {"  \t-7 8", 1000, -7, 5},
      {"\n\v\f\r9", 1000, 9, 5},
      {"12ab34", 1000, 12, 2},
      {"1000", 1000, 1000, 4},
      {"1001", 1000, 1000, 4},
      {"-1001", 1000, -1000, 5},
      {"99999999999999999999", 100000000, 100000000, 20},
      {"-99999999999999999999", 100000000, -100000000, 21},
      {"99999999999999999999", kMost, kMost, 20},
      {"-99999999999999999999", kMost, -kMost, 21},
  };
  for (const SignedCase& c : cases) {
    const Korvane32::SignedRun run = ReadSigned(c.text, c.cap);
    EXPECT_EQ(run.value, c.value) << '"' << c.text << "\" cap " << c.cap;
    EXPECT_EQ(run.length, c.length) << '"' << c.text << '"';
  }
}

// Within the cap the reading is strtol's, byte for byte, so a reader moved
// onto it reads every text as it did.
TEST(NumberText, SignedNumberAgreesWithStrtol) {
  for (const std::string text : {"", " 17", "\t-17x", "+0", "-", "12.5", "1e3", "0x10", "007", "  +  3",
                                 "9223372036854775807", "-9223372036854775807"}) {
    char* end = nullptr;
    const long expected = std::strtol(text.c_str(), &end, 10);
    const Korvane32::SignedRun run = ReadSigned(text, kMost);
    EXPECT_EQ(run.value, expected) << '"' << text << '"';
    EXPECT_EQ(run.length, static_cast<std::size_t>(end - text.c_str())) << '"' << text << '"';
  }
}

// 32 bits: atoi's value wherever it fits, the nearest end of the range where
// atoi would wrap.
TEST(NumberText, Int32ReadingStopsAtTheEndsOfTheRange) {
  EXPECT_EQ(ReadInt32(" -17 kB"), -17);
  EXPECT_EQ(ReadInt32("2147483647"), INT32_MAX);
  EXPECT_EQ(ReadInt32("2147483648"), INT32_MAX);
  EXPECT_EQ(ReadInt32("-2147483648"), INT32_MIN);
  EXPECT_EQ(ReadInt32("-2147483649"), INT32_MIN);
  EXPECT_EQ(ReadInt32("4294967297"), INT32_MAX);
  EXPECT_EQ(ReadInt32("junk"), 0);
}

TEST(NumberText, WhiteSpaceIsTheCLibrarysInEveryLocale) {
  EXPECT_EQ(Korvane32::SkipWhiteSpace(" \t\n\v\f\rx "), "x ");
  EXPECT_EQ(Korvane32::SkipWhiteSpace("\xA0x"), "\xA0x");
  EXPECT_EQ(Korvane32::SkipWhiteSpace("   "), "");
}

// Every byte is a letter, digit or white space as the "C" locale has it,
// whatever locale the program runs in: a Latin-1 "\xE9" is no letter.
TEST(NumberText, LettersDigitsAndWhiteSpaceAreTheCLocalesForEveryByte) {
  const std::locale& c = std::locale::classic();
  for (int byte = 0; byte < 256; ++byte) {
    const char ch = static_cast<char>(byte);
    EXPECT_EQ(Korvane32::IsLetter(ch), std::isalpha(ch, c)) << byte;
    EXPECT_EQ(Korvane32::IsLetterOrDigit(ch), std::isalnum(ch, c)) << byte;
    EXPECT_EQ(Korvane32::IsDigit(ch), std::isdigit(ch, c)) << byte;
    EXPECT_EQ(Korvane32::IsHexDigit(ch), std::isxdigit(ch, c)) << byte;
    EXPECT_EQ(Korvane32::IsWhiteSpace(ch), std::isspace(ch, c)) << byte;
  }
}

// Case maps only the 26 ASCII letters, as the "C" locale does, for every
// byte and in every locale.
TEST(NumberText, CaseIsTheCLocalesForEveryByte) {
  const std::locale& c = std::locale::classic();
  for (int byte = 0; byte < 256; ++byte) {
    const char ch = static_cast<char>(byte);
    EXPECT_EQ(Korvane32::ToUpper(ch), std::toupper(ch, c)) << byte;
    EXPECT_EQ(Korvane32::ToLower(ch), std::tolower(ch, c)) << byte;
  }
}

TEST(NumberText, TextsCompareButForAsciiCase) {
  const struct {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"", "", true},          {"site.VAR", "SITE.var", true}, {"SECURITY", "security", true},
      {"a", "ab", false},      {"é", "É", false},        {"i", "Ä°", false},
      {"[S1]", "[s1]", true},  {"@", "`", false},              {"Z[", "z{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Korvane32::SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_TRUE(Korvane32::StartsWithIgnoringCase("#yflags.3", "#YFLAGS."));
  EXPECT_FALSE(Korvane32::StartsWithIgnoringCase("#YF", "#YFLAGS."));
  EXPECT_TRUE(Korvane32::EndsWithIgnoringCase("/tmp/Plant.Prj", "PRJ"));
  EXPECT_FALSE(Korvane32::EndsWithIgnoringCase("RJ", "PRJ"));
  EXPECT_EQ(Korvane32::UpperCased("site-é.var"), "SITE-é.VAR");
  EXPECT_EQ(Korvane32::LowerCased("SECURITY.DHI"), "security.dhi");
}

// Under a Turkish desktop the C library upper-cases 'i' to itself; the
// program's own mapping does not follow it.
TEST(NumberText, CaseIsAsciiUnderATurkishLocale) {
  testsupport::ScopedTurkishLocale turkish;
  if (!turkish.Missing().empty()) GTEST_SKIP() << "no Turkish locale: " << turkish.Missing();
  EXPECT_EQ(Korvane32::UpperCased("site.var"), "SITE.VAR");
  EXPECT_EQ(Korvane32::LowerCased("SECURITY.DHI"), "security.dhi");
  EXPECT_TRUE(Korvane32::SameIgnoringCase("site.VAR", "SITE.var"));
}

}  // namespace
