#pragma once
// How the free-form display turns a field's raw register value into the
// text written over its marker, by the field's format:
//  - "%a..." or "%b...": a list of names in the field's text, each between
//    double quotes; value k shows name k + 1 (the first for 0 or less);
//  - "%" and non-letters up to "s": scaled between the first two numbers of
//    the text, L + (H - L) x raw / 32767, printed with "f" for the "s"
//    ("S": divided by 65535);
//  - anything else: a printf-style conversion of the one value.
// A user's format may hold literal text, "%%" and at most one conversion
// (flags, a width and a precision of at most two digits each, an optional
// "l" or "h", one of d i o u x X c e E f F g G); anything else, "%n" and
// "*" among it, is refused when the template is read. The result is cut to
// 15 characters.
#include <cstdint>
#include <string>

#include "ladder/LadderRecords.h"

namespace Korvane32 {

inline constexpr std::size_t kFieldResultSize = 15;

// A field's raw value: a float for the floating-point kind, an integer otherwise.
struct FieldRaw {
  bool isFloat = false;
  double real = 0;
  std::int64_t integer = 0;
  double Number() const { return isFloat ? real : static_cast<double>(integer); }
};

// The raw value of a parameter from its item's word `first` and, for the
// two-register kinds, the next item's word `second`.
FieldRaw RawFieldValue(const PARAMETER& parameter, std::uint16_t first, std::uint16_t second);

// Whether a field's format may be used (see above).
bool IsAllowedFieldFormat(const std::string& format);

// The text shown for a raw value; empty shows nothing.
std::string FormatFieldValue(const std::string& format, const std::string& text, const FieldRaw& raw);

}  // namespace Korvane32
