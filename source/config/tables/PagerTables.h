#pragma once
// Pager service types and the pager group texts of a pager sequence.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The service name of a code (1 to 7, 9); nullptr for 0 and codes without one.
const char* PagerTypeName(std::uint8_t pagerType);
// The site file reader's names, tried as prefixes in order.
std::optional<std::uint8_t> ParsePagerTypeName(std::string_view text);
// The pager dialog's list, "(none)" to "PET SMS"; position 8 is code 9.
std::span<const char* const> PagerTypeChoices();
std::uint8_t PagerTypeOfChoice(int position);
// Code 8, which is not assigned, shows as "PET SMS" like 9.
int ChoiceOfPagerType(std::uint8_t pagerType);

// The 16-bit group value of a group text, or -1 for a text it refuses. The
// text (up to its terminating zero) is converted to upper case in place.
// "#Rn" (n 1 to 1024) gives 0x8000 + n - 1; otherwise every run of digits is
// a pager number 1 to 12 setting bit n - 1, other characters only separate.
int ParsePagerGroup(char* text);
// The text of a group value in a buffer of `size` bytes (14 in the pager
// record): "#Rn", or the pager numbers joined by commas. 0, or -1 when the
// list had to stop because the next number did not fit.
int FormatPagerGroup(std::uint16_t value, char* text, std::size_t size = 14);
