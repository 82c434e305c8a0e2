#include "shell/TypedNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ScopedLocale.h"
#include "TurkishLocale.h"

namespace {

using Korvane32::ReadTypedDouble;
using Korvane32::ReadTypedFloat;
using Korvane32::ReadTypedDoubleOrZero;
using Korvane32::ReadTypedFloatOrZero;
using Korvane32::ReadTypedInteger;
using Korvane32::ReadTypedIntegerOrZero;

constexpr std::int64_t kMostInteger = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeastInteger = std::numeric_limits<std::int64_t>::min();

struct TypedIntegerCase {
  std::string_view text;
  std::optional<std::int64_t> value;
};

// The whole text is the number: signs and blanks around it are taken,
// anything after it makes it no number, and digits past 64 bits read as the
// nearest limit (outside every field), never as a wrapped value.
TEST(TypedNumber, IntegersAreTheWholeText) {
  const TypedIntegerCase cases[] = {
      {"0", 0},
      {"12", 12},
      {"+12", 12},
      {"-12", -12},
      {"-0", 0},
      {"  12", 12},
      {"12  ", 12},
      {"\t12\t", 12},
      {"007", 7},
      {"2147483648", 2147483648LL},
      {"4294967295", 4294967295LL},
      {"9223372036854775807", kMostInteger},
      {"9223372036854775808", kMostInteger},
      {"99999999999999999999", kMostInteger},
      {"-9223372036854775808", kLeastInteger},
      {"-9223372036854775809", kLeastInteger},
      {"-99999999999999999999", kLeastInteger},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"12abc", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"1.5", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"3 4", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"5-", std::nullopt},
      {"0x12", std::nullopt},
      {"1_000", std::nullopt},
      {std::string_view("12\0" "3", 4), std::nullopt},
  };
  for (const TypedIntegerCase& c : cases) EXPECT_EQ(ReadTypedInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(TypedNumber, HexadecimalIntegers) {
  EXPECT_EQ(ReadTypedInteger("ff", 16), 255);
  EXPECT_EQ(ReadTypedInteger(" FFFF ", 16), 0xFFFF);
  EXPECT_EQ(ReadTypedInteger("1F2e", 16), 0x1F2E);
  EXPECT_EQ(ReadTypedInteger("FFFFFFFFFFFFFFFFFF", 16), kMostInteger);
  for (const char* text : {"", "0x12", "12g", "1 2", "h"})
    EXPECT_EQ(ReadTypedInteger(text, 16), std::nullopt) << '"' << text << '"';
}

// A field that reads a text not beginning with a number as 0: only a text
// that begins with one has to be the whole number.
TEST(TypedNumber, IntegersOrZeroWhereATextDoesNotBeginWithANumber) {
  const struct {
    std::string_view text;
    int base;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"", 10, 0},          {"   ", 10, 0},        {"abc", 10, 0},          {"-", 10, 0},
      {"+", 10, 0},         {"x5", 10, 0},         {"- 5", 10, 0},          {".5", 10, 0},
      {" 42 ", 10, 42},     {"-7", 10, -7},        {"+7", 10, 7},           {"255", 10, 255},
      {"99999999999999999999", 10, kMostInteger},  {"-99999999999999999999", 10, kLeastInteger},
      {"12abc", 10, std::nullopt}, {"1,5", 10, std::nullopt}, {"1.5", 10, std::nullopt},
      {"3 4", 10, std::nullopt},   {"-3x", 10, std::nullopt}, {"0x10", 10, std::nullopt},
      {"", 16, 0},          {"xyz", 16, 0},        {"G1", 16, 0},           {"ae", 16, 0xAE},
      {" FF ", 16, 0xFF},   {"abc", 16, 0xABC},    {"FFz", 16, std::nullopt}, {"0x12", 16, std::nullopt},
      {"1 F", 16, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Korvane32::ReadTypedIntegerOrZero(c.text, c.base), c.value) << '"' << c.text << "\" base " << c.base;
}

// An entry for an RTU: the whole text, one number in its range, or the
// message that says why not and gives the range; nothing reads as 0.
TEST(TypedNumber, EntriesAreOneNumberInTheirRangeOrTheirRefusal) {
  const std::string decimal = "Enter a number from -5 to 300.";
  const std::string hex = "Enter a hexadecimal number from 0 to FFFF.";
  const struct {
    std::string_view text;
    int base;
    std::optional<std::int64_t> value;
    std::string refusal;
  } cases[] = {
      {"-5", 10, -5, {}},
      {" +300 ", 10, 300, {}},
      {"301", 10, std::nullopt, "Out of range. " + decimal},
      {"-6", 10, std::nullopt, "Out of range. " + decimal},
      {"99999999999999999999", 10, std::nullopt, "Out of range. " + decimal},
      {"", 10, std::nullopt, "Not a number. " + decimal},
      {"abc", 10, std::nullopt, "Not a number. " + decimal},
      {"12abc", 10, std::nullopt, "Not a number. " + decimal},
      {"1,5", 10, std::nullopt, "Not a number. " + decimal},
      // A number past the range in any form is out of range, whatever its sign.
      {"1e999", 10, std::nullopt, "Out of range. " + decimal},
      {"-1e999", 10, std::nullopt, "Out of range. " + decimal},
      {"+1e999", 10, std::nullopt, "Out of range. " + decimal},
      {" 1E+999 ", 10, std::nullopt, "Out of range. " + decimal},
      {"1e3", 10, std::nullopt, "Out of range. " + decimal},
      {"-2.5e1", 10, std::nullopt, "Out of range. " + decimal},
      {"0.000001e999", 10, std::nullopt, "Out of range. " + decimal},
      {"-99999999999999999999", 10, std::nullopt, "Out of range. " + decimal},
      {"--1", 10, std::nullopt, "Not a number. " + decimal},
      {"-", 10, std::nullopt, "Not a number. " + decimal},
      {"1e", 10, std::nullopt, "Not a number. " + decimal},
      {"1e999x", 10, std::nullopt, "Not a number. " + decimal},
      {"inf", 10, std::nullopt, "Not a number. " + decimal},
      {"1.5", 10, std::nullopt, "Not a number. " + decimal},
      {"1e-999", 10, std::nullopt, "Not a number. " + decimal},
      {"2e2", 10, std::nullopt, "Not a number. " + decimal},
      {"FFFF", 16, 0xFFFF, {}},
      {"1e999", 16, std::nullopt, "Out of range. " + hex},
      {" 0 ", 16, 0, {}},
      {"00ff", 16, 0xFF, {}},
      {"10000", 16, std::nullopt, "Out of range. " + hex},
      {"-1", 16, std::nullopt, "Not a hexadecimal number. " + hex},
      {" +1", 16, std::nullopt, "Not a hexadecimal number. " + hex},
      {"0x10", 16, std::nullopt, "Not a hexadecimal number. " + hex},
      {"1 2", 16, std::nullopt, "Not a hexadecimal number. " + hex},
      {"", 16, std::nullopt, "Not a hexadecimal number. " + hex},
  };
  for (const auto& c : cases) {
    const auto typed = c.base == 16 ? Korvane32::ReadHexWordEntry(c.text) : Korvane32::ReadTypedEntry(c.text, -5, 300);
    EXPECT_EQ(typed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(typed.refusal, c.refusal) << '"' << c.text << '"';
  }
}

// An empty field has its own meaning only where it is given one, and only
// nothing but blanks is empty; the refusal goes under the field's message.
TEST(TypedNumber, EntriesWithAMeaningOfEmpty) {
  const std::string range = "Enter a number from 1 to 249.";
  const struct {
    std::string_view text;
    std::optional<std::int64_t> value;
    std::string refusal;
  } cases[] = {
      {"", 0, {}},
      {"  ", 0, {}},
      {"abc", std::nullopt, "Not a number. " + range},
      {"12abc", std::nullopt, "Not a number. " + range},
      {"1,5", std::nullopt, "Not a number. " + range},
      {"0", std::nullopt, "Out of range. " + range},
      {" 7", 7, {}},
      {"249", 249, {}},
      {"250", std::nullopt, "Out of range. " + range},
  };
  for (const auto& c : cases) {
    const auto typed = Korvane32::ReadTypedEntryOrEmpty(c.text, 0, 1, 249);
    EXPECT_EQ(typed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(typed.refusal, c.refusal) << '"' << c.text << '"';
  }
  EXPECT_EQ(Korvane32::RefusalUnder("Invalid RTU address.", Korvane32::ReadTypedEntryOrEmpty("x", 0, 0, 249)),
            "Invalid RTU address.\nNot a number. Enter a number from 0 to 249.");
}

// A float entry: a number too large or too small for a float is out of its
// range, never "not a number".
TEST(TypedNumber, FloatEntriesTellANumberPastTheRangeFromNoNumber) {
  const std::string range = "Enter a number from -3.40282e+38 to 3.40282e+38.";
  const struct {
    std::string_view text;
    std::optional<float> value;
    std::string refusal;
  } cases[] = {
      {"1.5", 1.5f, {}},
      {" -2e3 ", -2000.0f, {}},
      {"1e999", std::nullopt, "Out of range. " + range},
      {"-1e999", std::nullopt, "Out of range. " + range},
      {"1e39", std::nullopt, "Out of range. " + range},
      {"1e-999", std::nullopt, "Out of range. " + range},
      {"inf", std::nullopt, "Not a number. " + range},
      {"1e", std::nullopt, "Not a number. " + range},
      {"1,5", std::nullopt, "Not a number. " + range},
      {"", std::nullopt, "Not a number. " + range},
  };
  for (const auto& c : cases) {
    const auto typed = Korvane32::ReadTypedFloatEntry(c.text);
    EXPECT_EQ(typed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(typed.refusal, c.refusal) << '"' << c.text << '"';
  }
}

struct TypedRealCase {
  std::string_view text;
  std::optional<double> value;
};

// A number of any size lies where it is: past every double as an infinity
// of its sign, too small for one as 0; a text that is no number is none.
TEST(TypedNumber, NumbersOfAnySizeLieOnTheirSide) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const TypedRealCase cases[] = {
      {"1e999", kInfinity},       {"-1e999", -kInfinity},   {"+1e999", kInfinity},  {" 123456789e400 ", kInfinity},
      {"0.0001e400", kInfinity},  {"1e-999", 0.0},          {"-1e-999", -0.0},      {"1000e-1000", 0.0},
      {"12", 12.0},               {"-2.5", -2.5},           {"1e99999999999999999999", kInfinity},
      {"1e-99999999999999999999", 0.0},
      {"", std::nullopt},         {"abc", std::nullopt},    {"1e", std::nullopt},   {"1,5", std::nullopt},
      {"inf", std::nullopt},      {"nan", std::nullopt},    {"1e999 x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Korvane32::ReadTypedNumberOfAnySize(c.text), c.value) << '"' << c.text << '"';
}

// Digits, a point, an exponent; no comma, no infinity, no NaN, nothing after.
TEST(TypedNumber, DoublesAreTheWholeText) {
  const TypedRealCase cases[] = {
      {"0", 0.0},
      {"1.5", 1.5},
      {"+1.5", 1.5},
      {"-1.5", -1.5},
      {" 0.1 ", 0.1},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"12", 12.0},
      {"2e3", 2000.0},
      {"2E+3", 2000.0},
      {"2e-3", 0.002},
      {"-1.25e2", -125.0},
      {"65.0001", 65.0001},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
      {"1e309", std::nullopt},
      {"-1e309", std::nullopt},
      {"1e-400", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1,5", std::nullopt},
      {"12abc", std::nullopt},
      {"3 4", std::nullopt},
      {"1.5.2", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"0x1p3", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const TypedRealCase& c : cases) EXPECT_EQ(ReadTypedDouble(c.text), c.value) << '"' << c.text << '"';
}

// The nearest float, read straight from the digits (not through a double,
// whose rounding could land on the other float of a tie), and no float for
// a number past the largest one or a number that is not 0 rounding to 0.
TEST(TypedNumber, FloatsAreTheNearestFloat) {
  EXPECT_EQ(ReadTypedFloat("1.5"), 1.5f);
  EXPECT_EQ(ReadTypedFloat("-0.1"), -0.1f);
  EXPECT_EQ(ReadTypedFloat("3.4028235e38"), FLT_MAX);
  EXPECT_EQ(ReadTypedFloat("1.00000005960464477539062500001"), 1.00000012f);
  EXPECT_EQ(ReadTypedFloat("1e-45"), 1e-45f);
  EXPECT_EQ(ReadTypedFloat("0"), 0.0f);
  for (const char* text : {"3.5e38", "-3.5e38", "1e-50", "", "1,5", "12abc", "3 4", "nan", "-inf"})
    EXPECT_EQ(ReadTypedFloat(text), std::nullopt) << '"' << text << '"';
}

// The exact decimal text of a double (every float and every halfway point
// between two floats is one), and the same with a digit more: a hair above.
std::string ExactText(double value) {
  char text[256];
  std::snprintf(text, sizeof text, "%.160e", value);
  return text;
}
std::string HairAbove(double value) {
  std::string text = ExactText(value);
  text.insert(text.find('e'), "1");
  return text;
}

// A float typed is the float nearest to it, a tie going to the even one;
// only a number that no float holds is refused: one that rounds past the
// largest float, or one not 0 that rounds to 0.
TEST(TypedNumber, FloatIsTheNearestFloatAndRefusedOnlyPastTheRange) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kTiniest = std::numeric_limits<float>::denorm_min();
  const double pastMax = std::ldexp(1.0, 128);
  const double halfPastMax = (static_cast<double>(kMax) + pastMax) / 2;
  const double halfTiniest = kTiniest / 2.0;
  const struct {
    std::string text;
    bool held;
    float value;
  } cases[] = {
      {"3.4028235e+38", true, kMax},  // the largest float to eight digits
      {"3.4028234e+38", true, kMax},
      {"-3.4028235e+38", true, -kMax},
      {"3.4028236e+38", false, 0},
      {ExactText(std::nextafter(halfPastMax, 0.0)), true, kMax},
      {ExactText(halfPastMax), false, 0},  // the tie goes to 2^128: no float
      {"-" + ExactText(halfPastMax), false, 0},
      {ExactText(pastMax), false, 0},
      {"1e39", false, 0},
      {"1.17549435e-38", true, std::numeric_limits<float>::min()},
      {"1.1754942e-38", true, std::nextafter(std::numeric_limits<float>::min(), 0.0f)},  // the largest denormal
      {"1.4e-45", true, kTiniest},
      {"1e-45", true, kTiniest},
      {"-1e-45", true, -kTiniest},
      {HairAbove(halfTiniest), true, kTiniest},
      {ExactText(halfTiniest), false, 0},  // the tie goes to 0, which a number not 0 is not
      {ExactText(std::nextafter(halfTiniest, 0.0)), false, 0},
      {"1e-46", false, 0},
      {"-1e-46", false, 0},
      {"1e-400", false, 0},
      {ExactText(3 * halfTiniest), true, 2 * kTiniest},  // a tie between two floats: the even one
      {ExactText(5 * halfTiniest), true, 2 * kTiniest},
      {"0", true, 0.0f},
      {"0e999", true, 0.0f},
      {"-0.0", true, -0.0f},
      {"16777217", true, 16777216.0f},
      {"16777219", true, 16777220.0f},
      {"inf", false, 0},
      {"-inf", false, 0},
      {"nan", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<float> read = ReadTypedFloat(c.text);
    EXPECT_EQ(read.has_value(), c.held) << c.text;
    if (!read || !c.held) continue;
    EXPECT_EQ(*read, c.value) << c.text;
    EXPECT_EQ(std::signbit(*read), std::signbit(c.value)) << c.text;
  }
}

// Entries that read 0 while empty: only blanks are 0, every other text is
// read as the whole number it must be.
TEST(TypedNumber, RealsOrZeroWhereATextDoesNotBeginWithANumber) {
  const TypedRealCase reals[] = {
      {"", 0.0},          {"  ", 0.0},          {"abc", 0.0},          {"-", 0.0},           {"nan", 0.0},
      {"x5", 0.0},        {" -2.5 ", -2.5},     {"1e2", 100.0},        {".5", 0.5},
      {"1,5", std::nullopt}, {"12abc", std::nullopt}, {"3 4", std::nullopt}, {".", std::nullopt},
      {"-.x", std::nullopt},
  };
  for (const TypedRealCase& c : reals) EXPECT_EQ(ReadTypedDoubleOrZero(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ReadTypedFloatOrZero(" "), 0.0f);
  EXPECT_EQ(ReadTypedFloatOrZero("inf"), 0.0f);
  EXPECT_EQ(ReadTypedFloatOrZero("-0.1"), -0.1f);
  for (const char* text : {"4e38", "1,5", "1e-50", "12abc"})
    EXPECT_EQ(ReadTypedFloatOrZero(text), std::nullopt) << '"' << text << '"';
}

// Under a German desktop the C library reads "1,5" as 1.5 and "1.5" as 1;
// a typed number is read as everywhere else.
TEST(TypedNumber, TheSameUnderAGermanLocale) {
  testsupport::ScopedGermanLocale german;
  if (!german.Missing().empty()) GTEST_SKIP() << "no German locale: " << german.Missing();
  EXPECT_EQ(ReadTypedDouble("1,5"), std::nullopt);
  EXPECT_EQ(ReadTypedFloat("1,5"), std::nullopt);
  EXPECT_EQ(ReadTypedDouble("1.5"), 1.5);
  EXPECT_EQ(ReadTypedFloat("-2.5e1"), -25.0f);
  EXPECT_EQ(ReadTypedInteger("1.000"), std::nullopt);
  EXPECT_EQ(ReadTypedInteger("1000"), 1000);
}

TEST(TypedNumber, TheSameUnderATurkishLocale) {
  testsupport::ScopedTurkishLocale turkish;
  if (!turkish.Missing().empty()) GTEST_SKIP() << "no Turkish locale: " << turkish.Missing();
  EXPECT_EQ(ReadTypedDouble("1.5"), 1.5);
  EXPECT_EQ(ReadTypedDouble("1,5"), std::nullopt);
  EXPECT_EQ(ReadTypedDouble("2E3"), 2000.0);
  EXPECT_EQ(ReadTypedDouble("2e3"), 2000.0);
}

}  // namespace
