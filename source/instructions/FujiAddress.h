#pragma once
// The data address of a Fuji PLC as its engineers write it ("D100",
// "W24.100" on a Micrex-F, "M2048" on an NJ) and as a cell keeps it: an
// integer constant whose sub2 is the PLC's memory-area code and whose value
// is the address within that area. The two directions of each PLC share one
// table of areas. Text read from a dialog is the user's; a cell read from a
// file may hold any area and number, and is shown through these too.
#include <string>
#include <string_view>

#include "ladder/LadderRecords.h"

namespace Korvane32 {

// The Micrex-F text of the address in `parameter` (sub2 and value).
std::string MicrexAddressToText(const PARAMETER& parameter);
// Reads a Micrex-F address (blanks around it and letter case do not matter)
// into `parameter`: kind 11, sub1 0, the area and the number. A text without
// area letters keeps the parameter's area. False, with `parameter` left as
// it was, for a file number without its point ("W12"), a text after the
// area letters that is not one whole number ("D12abc"; none at all is 0), or
// a number that the cell's 16 bits cannot keep.
bool GetMicrexAddress(PARAMETER& parameter, std::string_view text);

// The NJ text of the address in `parameter`.
std::string FujiNJAddressToText(const PARAMETER& parameter);
// Reads an NJ address into `parameter` as GetMicrexAddress does; the upper
// ranges of "M", "L" and "D" go to their own areas. False, with `parameter`
// left as it was, for a text that names no area, whose rest is not one whole
// number, or a number that does not fit.
bool GetFujiNJAddress(PARAMETER& parameter, std::string_view text);

}  // namespace Korvane32
