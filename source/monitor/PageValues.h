#pragma once
// Numbers and texts the module pages share: printf-style formatting, numbers
// read from what the user typed, and the percentage of full scale of a raw
// module word.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/TypedNumber.h"

namespace Korvane32 {

std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A number in a text the program reads (not one the user types), as atof
// reads it in the "C" locale whatever the desktop's language: leading blanks
// skipped, the longest number at the start, 0 when it does not start with one.
double CAtof(const std::string& text);

// Bit 15 of an analogue word marks a channel in fault.
constexpr bool InFault(std::uint16_t word) { return (word & 0x8000) != 0; }
// raw / divisor in double precision, held as a single-precision float.
float PercentOf(std::uint16_t raw, double divisor);
// The bar height of a percentage at 2 pixels per percent, truncated.
int BarHeight(float percent);

// An analogue output typed in percent: trunc(percent x 327.67), or the
// message that refuses the text: one that is not a number (an empty one, or
// a number with anything after it: "25.5abc", "1,5"), or a percentage
// outside 0 to 100 (such a value would wrap into another output, or into the
// fault bit).
TypedEntry PercentEntryValue(std::string_view text);
inline constexpr const char* kPercentOutOfRangeText = "The percentage must be from 0 to 100.";

}  // namespace Korvane32
