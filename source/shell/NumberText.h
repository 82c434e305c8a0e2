#pragma once
// Numbers in the texts the program reads (files, typed fields, RTU texts):
// one set of rules for every reader. Digits, letters, white space and letter
// case are ASCII in every locale (the C library's tests and case mapping
// follow the desktop's language: under a Turkish one 'i' upper-cases to
// itself), and a run of digits too long for its reader reads as the reader's
// cap, never as a wrapped value.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace Korvane32 {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsHexDigit(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return IsDigit(c) || (lower >= 'a' && lower <= 'f');
}

constexpr bool IsLetter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'z';
}

constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }

// ASCII case: only 'a' to 'z' and 'A' to 'Z' change; every other byte stays.
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpper(c);
  return upper;
}

inline std::string LowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLower(c);
  return lower;
}

// Equal, starting with, ending with: but for ASCII case.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  return true;
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The white space the C library skips before a number: space, TAB, LF, VT,
// FF, CR.
constexpr bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text from its first character that is not white space.
constexpr std::string_view SkipWhiteSpace(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsWhiteSpace(text[first])) ++first;
  return text.substr(first);
}

// The digits at the start of a text: their value and how many there are.
struct DigitRun {
  std::uint64_t value = 0;
  std::size_t length = 0;  // 0: the text does not start with a digit
};

// The decimal (or, with base 16, hex) digits `text` starts with, the value
// capped at `cap`. No sign, blank or "0x" is taken.
inline DigitRun ReadDigits(std::string_view text, std::uint64_t cap, int base = 10) {
  DigitRun run;
  const char* const first = text.data();
  const auto [stop, error] = std::from_chars(first, first + text.size(), run.value, base);
  if (error == std::errc::invalid_argument) return {};
  run.length = static_cast<std::size_t>(stop - first);
  if (error == std::errc::result_out_of_range || run.value > cap) run.value = cap;
  return run;
}

// The decimal number from the first digit of `text` on, capped at `cap`;
// nullopt when the text holds no digit. `end` (when given) receives where
// its digits end.
inline std::optional<std::uint64_t> FirstNumber(std::string_view text, std::uint64_t cap,
                                                std::size_t* end = nullptr) {
  std::size_t start = 0;
  while (start < text.size() && !IsDigit(text[start])) ++start;
  if (start == text.size()) return std::nullopt;
  const DigitRun run = ReadDigits(text.substr(start), cap);
  if (end) *end = start + run.length;
  return run.value;
}

// A signed number read from the start of a text.
struct SignedRun {
  std::int64_t value = 0;
  std::size_t length = 0;  // white space, sign and digits taken; 0: no digit (the value is 0)
};

// The decimal number a text starts with, read as the C library's atoi and
// strtol read it: white space, one optional sign, then digits up to the first
// other character; 0 without a digit. The value stays within -cap..cap.
inline SignedRun ReadSigned(std::string_view text, std::int64_t cap) {
  const std::size_t sign = text.size() - SkipWhiteSpace(text).size();
  std::size_t digits = sign;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
  const DigitRun run = ReadDigits(text.substr(digits), static_cast<std::uint64_t>(std::max<std::int64_t>(cap, 0)));
  if (run.length == 0) return {};
  const auto magnitude = static_cast<std::int64_t>(run.value);
  return {text[sign] == '-' ? -magnitude : magnitude, digits + run.length};
}

// The same reading brought into 32 bits: what atoi gives wherever atoi does
// not wrap, and the nearest end of the range where it would.
inline std::int32_t ReadInt32(std::string_view text) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(ReadSigned(text, -kLowest).value, kLowest, kHighest));
}

}  // namespace Korvane32
