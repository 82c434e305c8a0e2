/*
 * Builds a number digit by digit until a non-digit or the cap.
 */
#include "shell/LeadingNumber.h"

namespace Korvane32 {

long LeadingNumber(std::string_view text, long cap) {
  long value = 0;
  for (const char c : text) {
    // The cap is tested before adding: with cap 100, "12345" gives 123.
    if (c < '0' || c > '9' || value >= cap) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace Korvane32
