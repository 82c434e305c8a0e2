/*
 * Turns typed text into integers and reals, and into field entries that hold either a value or a
 * refusal text. The readers strip blanks and one sign through WithoutBlanksAndSign, give the bare
 * digits to std::from_chars and accept them only if it stopped at the very end; the sign is
 * applied afterwards. The entry functions build on these readers, check the range and word the
 * refusal. RealReading keeps numbers that do not fit the type apart from text that is no number,
 * so that each gets its own message.
 */
#include "shell/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

// The number's own characters, sign apart: the text without the blanks
// around it and without one leading sign.
struct Unsigned {
  // A view into the caller's text, valid only as long as that text is.
  std::string_view digits;
  bool negative = false;
};

Unsigned WithoutBlanksAndSign(std::string_view text) {
  text = SkipWhiteSpace(text);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  Unsigned number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  number.digits = text;
  return number;
}

// Digits, a point and an exponent only: from_chars would also take "inf",
// "nan" and a second sign.
bool StartsAsDecimal(std::string_view digits) {
  return !digits.empty() && (IsDigit(digits.front()) || digits.front() == '.');
}

// A real's reading: its value, or whether the text was still a number
// (one past the type's range, or too small for it) or none.
template <typename Real>
struct RealReading {
  std::optional<Real> value;
  bool number = false;
};

template <typename Real>
RealReading<Real> ReadReal(std::string_view text) {
  const Unsigned number = WithoutBlanksAndSign(text);
  if (!StartsAsDecimal(number.digits)) return {};
  const char* const first = number.digits.data();
  const char* const last = first + number.digits.size();
  Real value = 0;
  const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
  // Stopping early means trailing text, as in "12abc" or "1,5". This is tested before the range
  // error, so "1e999x" is no number rather than one out of range.
  if (stop != last || error == std::errc::invalid_argument) return {};
  // On a range error from_chars leaves value untouched, so its initial 0 must not pass for a
  // reading.
  if (error != std::errc() || !std::isfinite(value)) return {std::nullopt, true};
  return {number.negative ? -value : value, true};
}

// The power of ten of a decimal number's first significant digit, its
// exponent saturated far beyond any real type: "1e999" 999, "0.05" -2;
// nullopt for zero. `digits`: the number's own characters, checked already.
std::optional<std::int64_t> OrderOf(std::string_view digits) {
  const std::size_t e = digits.find_first_of("eE");
  const std::string_view mantissa = digits.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view power = digits.substr(e + 1);
    const bool negative = !power.empty() && power.front() == '-';
    if (!power.empty() && (power.front() == '-' || power.front() == '+')) power.remove_prefix(1);
    constexpr std::int64_t kFar = 1'000'000'000'000;
    // Capping at each step keeps the intermediate result near 10^13 at most, so an exponent of any
    // length cannot overflow.
    for (const char c : power) exponent = std::min(kFar, exponent * 10 + (c - '0'));
    if (negative) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const std::size_t lead = whole.find_first_not_of('0');
  // Leading zeros do not count: "0012.5" has a whole part of size 4 with lead 2, which gives order
  // 1.
  if (lead != std::string_view::npos) return static_cast<std::int64_t>(whole.size() - lead) - 1 + exponent;
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  const std::size_t first = fraction.find_first_not_of('0');
  if (first == std::string_view::npos) return std::nullopt;
  // The zeros after the point push the order down: in "0.05e3" first is 1, so the result is -1 - 1
  // + 3 = 1, the order of 50.
  return -static_cast<std::int64_t>(first) - 1 + exponent;
}

template <typename Real>
std::optional<Real> ReadTypedReal(std::string_view text) {
  return ReadReal<Real>(text).value;
}

}  // namespace

std::optional<std::int64_t> ReadTypedInteger(std::string_view text, int base) {
  const Unsigned number = WithoutBlanksAndSign(text);
  if (number.digits.empty()) return std::nullopt;
  const char* const first = number.digits.data();
  const char* const last = first + number.digits.size();
  // Read unsigned because the magnitude of the lowest 64-bit integer is one more than the highest
  // signed value.
  std::uint64_t magnitude = 0;
  const auto [stop, error] = std::from_chars(first, last, magnitude, base);
  if (stop != last || error == std::errc::invalid_argument) return std::nullopt;
  constexpr std::uint64_t kHighest = std::numeric_limits<std::int64_t>::max();
  // Saturates to the limit on the number's own side. Both tests are needed: past 64 unsigned bits
  // from_chars reports an error and leaves 0, while a magnitude between the signed and unsigned
  // limits is read without one.
  if (error == std::errc::result_out_of_range || magnitude > kHighest) magnitude = kHighest + (number.negative ? 1 : 0);
  if (!number.negative) return static_cast<std::int64_t>(magnitude);
  // A magnitude of 2^63 has no positive signed counterpart to negate, so the lowest value is
  // returned directly.
  return magnitude == kHighest + 1 ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
}


std::optional<double> ReadTypedDouble(std::string_view text) { return ReadTypedReal<double>(text); }

std::optional<float> ReadTypedFloat(std::string_view text) { return ReadTypedReal<float>(text); }

std::optional<double> ReadTypedNumberOfAnySize(std::string_view text) {
  const RealReading<double> real = ReadReal<double>(text);
  if (real.value || !real.number) return real.value;
  const Unsigned number = WithoutBlanksAndSign(text);
  const std::optional<std::int64_t> order = OrderOf(number.digits);
  // The range error does not tell too large from too small, so the order decides: 999 for "1e999"
  // gives infinity, -999 for "1e-999" gives 0. The exponent alone would not do, since leading or
  // fractional digits shift it.
  const double size = order && *order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return number.negative ? -size : size;
}

// A text that does not begin as a number of its kind reads 0; one that does
// must be the whole number.
std::optional<std::int64_t> ReadTypedIntegerOrZero(std::string_view text, int base) {
  const std::string_view digits = WithoutBlanksAndSign(text).digits;
  const bool beginsAsNumber = !digits.empty() && (base == 16 ? IsHexDigit(digits.front()) : IsDigit(digits.front()));
  return beginsAsNumber ? ReadTypedInteger(text, base) : 0;
}

std::optional<double> ReadTypedDoubleOrZero(std::string_view text) {
  // A lone "." counts as beginning a number, so it yields nullopt and not 0.
  return StartsAsDecimal(WithoutBlanksAndSign(text).digits) ? ReadTypedDouble(text) : 0.0;
}

std::optional<float> ReadTypedFloatOrZero(std::string_view text) {
  return StartsAsDecimal(WithoutBlanksAndSign(text).digits) ? ReadTypedFloat(text) : 0.0f;
}

TypedEntry ReadTypedEntry(std::string_view text, std::int64_t lowest, std::int64_t highest, int base) {
  const std::string_view start = SkipWhiteSpace(text);
  // ReadTypedInteger accepts a sign in any base, so a signed hexadecimal text is turned away
  // before it gets there and is refused as not a number.
  const bool signedHex = base == 16 && !start.empty() && (start.front() == '+' || start.front() == '-');
  const std::optional<std::int64_t> number = signedHex ? std::nullopt : ReadTypedInteger(text, base);
  if (!number) {
    // A text that is no integer may still be a number past the range. With 0 to 65535, "2.5e10" is
    // out of range, while "2.5" lies within the bounds and is refused as not a number.
    const std::optional<double> real = base == 10 ? ReadTypedNumberOfAnySize(text) : std::nullopt;
    const bool past = real && (*real < static_cast<double>(lowest) || *real > static_cast<double>(highest));
    return {std::nullopt, (past ? std::string(kOutOfRangeText) : NotANumberText(base)) + ' ' +
                              RangeText(lowest, highest, base)};
  }
  if (*number < lowest || *number > highest)
    return {std::nullopt, std::string(kOutOfRangeText) + ' ' + RangeText(lowest, highest, base)};
  return {number, {}};
}

TypedEntry ReadTypedEntryOrEmpty(std::string_view text, std::int64_t empty, std::int64_t lowest,
                                 std::int64_t highest, int base) {
  if (SkipWhiteSpace(text).empty()) return {empty, {}};
  return ReadTypedEntry(text, lowest, highest, base);
}

std::string RefusalUnder(std::string_view heading, const TypedEntry& typed) {
  return std::string(heading) + '\n' + typed.refusal;
}

TypedRealEntry ReadTypedFloatEntry(std::string_view text) {
  // lowest() is the most negative float; min() would be the smallest positive normal one.
  const std::string range = RealRangeText(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
  const RealReading<float> real = ReadReal<float>(text);
  if (real.value) return {real.value, {}};
  return {std::nullopt, (real.number ? std::string(kOutOfRangeText) : NotANumberText()) + ' ' + range};
}

std::string NotANumberText(int base) { return base == 16 ? "Not a hexadecimal number." : "Not a number."; }

std::string RangeText(std::int64_t lowest, std::int64_t highest, int base) {
  // Roomy enough for the longest text: the hexadecimal form with two 16-digit bounds takes 69
  // characters.
  char text[96];
  if (base == 16)
    std::snprintf(text, sizeof text, "Enter a hexadecimal number from %llX to %llX.",
                  static_cast<unsigned long long>(lowest), static_cast<unsigned long long>(highest));
  else
    std::snprintf(text, sizeof text, "Enter a number from %lld to %lld.", static_cast<long long>(lowest),
                  static_cast<long long>(highest));
  return text;
}

namespace {

// Six significant digits with a point whatever the locale: "3.40282e+38".
std::string RealText(double value) {
  char text[32];
  // to_chars writes no terminating null, so the string is built up to the returned end.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  return std::string(text, end);
}

}  // namespace

std::string RealRangeText(double lowest, double highest) {
  return "Enter a number from " + RealText(lowest) + " to " + RealText(highest) + ".";
}

}  // namespace Korvane32
