#pragma once
// Numbers in the texts the program reads (files, typed fields, RTU texts):
// one set of rules for every reader. Digits are ASCII in every locale, and a
// run of digits too long for its reader reads as the reader's cap, never as
// a wrapped value.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace Korvane32 {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsHexDigit(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return IsDigit(c) || (lower >= 'a' && lower <= 'f');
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

}  // namespace Korvane32
