#include "shell/LeadingNumber.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct LeadingNumberCase {
  std::string_view text;
  long cap;
  long value;
};

// The RTU number prompts read digits only, and a run of digits longer than
// any RTU number stops past the caller's range instead of wrapping.
TEST(LeadingNumber, DigitsFromTheStartUpToTheCap) {
  const LeadingNumberCase cases[] = {
      {"", 1000, 0},
      {"abc", 1000, 0},
      {" 12", 1000, 0},  // a blank is not a digit
      {"-5", 100000, 0},
      {"+5", 100000, 0},
      {"249", 1000, 249},
      {"007", 1000, 7},
      {"12ab34", 1000, 12},
      {"999", 1000, 999},
      {"1000", 1000, 1000},
      {"12345", 1000, 1234},  // stops once at the cap: still out of range
      {"99999999999999999999", 100000000L, 999999999},
  };
  for (const LeadingNumberCase& c : cases)
    EXPECT_EQ(Korvane32::LeadingNumber(c.text, c.cap), c.value) << '"' << c.text << "\" cap " << c.cap;
}

}  // namespace
