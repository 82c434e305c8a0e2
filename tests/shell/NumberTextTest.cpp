#include "shell/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using Korvane32::FirstNumber;
using Korvane32::ReadDigits;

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

}  // namespace
