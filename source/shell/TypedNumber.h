#pragma once
// Numbers the user types into a field. The whole text is the number, blanks
// before and after it aside: a number followed by anything else ("1,5",
// "12abc", "3 4") is no number, never the number it starts with. Digits,
// sign, point and exponent are read the same whatever the desktop's language
// (a point is the decimal mark, a comma never is), whatever numeric locale
// the process runs under.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane32 {

// A whole number: an optional sign, then decimal digits (hexadecimal ones
// with base 16: no "0x"). One past 64 bits reads as the nearest 64-bit
// limit, which lies outside every field's range. nullopt: not such a number
// (an empty text included).
std::optional<std::int64_t> ReadTypedInteger(std::string_view text, int base = 10);

// A number with an optional sign, digits with an optional point (".5" and
// "5." too), then an optional exponent ("2e-3"), as the nearest double or
// float. nullopt: not such a number, or one the type cannot hold (past its
// largest value, or a number that is not 0 rounding to 0). No infinity or
// NaN is a number.
std::optional<double> ReadTypedDouble(std::string_view text);
std::optional<float> ReadTypedFloat(std::string_view text);

// A decimal number of any size, as where it lies: one past the largest
// double reads as an infinity of its sign, one too small for a double as 0.
// For telling a number past a field's range ("1e999", "-1e999", "2.5e10" in
// a whole-number field) from a text that is none. nullopt: not a number.
std::optional<double> ReadTypedNumberOfAnySize(std::string_view text);

// The same for a field that reads a text not beginning as a number as 0
// ("", blanks, "abc", "-", "x5"): one that begins as a number (blanks, a
// sign, a digit of the base, or a point for a real) must be the whole number
// ("12abc", "1,5", "3 4": nullopt).
std::optional<std::int64_t> ReadTypedIntegerOrZero(std::string_view text, int base = 10);
std::optional<double> ReadTypedDoubleOrZero(std::string_view text);
std::optional<float> ReadTypedFloatOrZero(std::string_view text);

// An entry whose value goes to an RTU: the whole text is one number from
// `lowest` to `highest`, or the entry is refused with a message that says
// why and gives the range. Nothing is read as 0, cut or wrapped: an empty
// text is no number, and a hexadecimal entry (base 16) takes no sign. A
// decimal number past the range in any form ("1e999") is out of range.
struct TypedEntry {
  std::optional<std::int64_t> value;
  std::string refusal = {};  // when there is no value
};
TypedEntry ReadTypedEntry(std::string_view text, std::int64_t lowest, std::int64_t highest, int base = 10);
// A 16-bit word typed in hexadecimal: one to four hex digits' worth.
inline TypedEntry ReadHexWordEntry(std::string_view text) { return ReadTypedEntry(text, 0, 0xFFFF, 16); }

// The same for a field whose empty text has a meaning of its own (0 for
// the local RTU): a text of nothing but blanks is `empty`; anything else is
// read as above.
TypedEntry ReadTypedEntryOrEmpty(std::string_view text, std::int64_t empty, std::int64_t lowest,
                                 std::int64_t highest, int base = 10);

// A refusal under the message that names the field: "Invalid RTU address.\n
// Not a number. Enter a number from 0 to 249."
std::string RefusalUnder(std::string_view heading, const TypedEntry& typed);

// A float entry: the nearest float, or the refusal with the float's range;
// a number past that range, or too small for a float ("1e999", "1e-999"),
// is "Out of range.", anything else that is no number "Not a number.".
struct TypedRealEntry {
  std::optional<float> value;
  std::string refusal = {};
};
TypedRealEntry ReadTypedFloatEntry(std::string_view text);

// The texts of such a refusal: "Not a number." ("Not a hexadecimal number."),
// "Out of range.", and the range: "Enter a number from 0 to 65535." ("Enter a
// hexadecimal number from 0 to FFFF.").
std::string NotANumberText(int base = 10);
inline constexpr const char* kOutOfRangeText = "Out of range.";
std::string RangeText(std::int64_t lowest, std::int64_t highest, int base = 10);
std::string RealRangeText(double lowest, double highest);

}  // namespace Korvane32
