#pragma once
// The number a typed or stored text starts with, as the prompts for an RTU
// number and the event log definitions read it.
#include <string_view>

namespace Korvane32 {

// The value of the decimal digits the text starts with; 0 when it starts
// with none (a blank or a sign is not a digit). Digits are taken while the
// value is below `cap` (at most LONG_MAX / 10), so a long run of digits
// reads as some value at or above `cap` and never wraps: each caller puts
// `cap` past the range it accepts.
long LeadingNumber(std::string_view text, long cap);

}  // namespace Korvane32
