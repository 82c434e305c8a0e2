#pragma once
// RTU type codes (0 to 9, 10 "other"), their site file names and the choices
// of the system parameters dialog.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr int kRtuTypeCodeCount = 11;
inline constexpr int kRtuTypeOther = 10;  // "other"

// The site file name of a type; "other" for codes outside 0 to 9.
const char* RtuTypeFileName(int rtuType);
// The first accepted name the text begins with, in the reader's order.
std::optional<int> ParseRtuTypeName(std::string_view text);

// One row of the system parameters dialog's RTU type list; the two number
// columns are inverse permutations, used with different indexes.
struct RtuTypeChoice {
  const char* text;           // text of combo item k
  int rtuTypeOfItem;          // RTU type code of combo item k
  int itemOfRtuType;          // combo item that shows RTU type code k
};
std::span<const RtuTypeChoice> RtuTypeChoices();
// Combo item to RTU type code; a bad item gives "other".
int RtuTypeOfChoice(int item);
// RTU type code to combo item; a bad code gives the "other" item.
int ChoiceOfRtuType(int rtuType);
