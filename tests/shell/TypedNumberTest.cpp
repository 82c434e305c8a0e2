#include "shell/TypedNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "ScopedLocale.h"
#include "TurkishLocale.h"

namespace {

using Korvane32::ReadTypedDouble;
using Korvane32::ReadTypedFloat;
using Korvane32::ReadTypedInteger;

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

struct TypedRealCase {
  std::string_view text;
  std::optional<double> value;
};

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
