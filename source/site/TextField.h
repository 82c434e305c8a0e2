#pragma once
// Copying texts into the fixed character fields of the site records.
#include <cstddef>
#include <cstring>
#include <string_view>

// Copies at most N - 1 characters of `text` (up to an embedded NUL) and
// terminates the field; the rest of the field is cleared.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  if (length > 0) std::memcpy(field, text.data(), length);  // an empty view may have no data
  std::memset(field + length, 0, N - length);
}

// The text of a field, never reading past its end.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}
