/*
 * Maps RTU type codes to site file names and combo items, and back. Writing indexes kFileNames by
 * code, reading tries prefixes in order, and both dialog conversions index kChoices, one by item
 * and one by code. Bad input ends at "other", except that a name the reader does not know gives no
 * value.
 */
#include "config/tables/RtuTypes.h"

#include <iterator>

#include "config/tables/TableNames.h"

namespace {

constexpr const char* kFileNames[] = {"VK-31", "RW-31", "VK-40", "VK-51", "TJX",
                                      "OLM pico", "ZN-31", "TJ-31", "pico-34", "VK-42"};

struct AcceptedName {
  const char* prefix;
  int code;
};
constexpr AcceptedName kAcceptedNames[] = {
    {"VK-40", 2}, {"VK-42", 9}, {"VK-31", 0}, {"RW-31", 1}, {"VK-51", 3},
    {"TJX", 4},   {"OLM", 5},   {"ZN-31", 6}, {"TJ-31", 7}, {"pico", 8},
    {"other", kRtuTypeOther},  // the writer's own name for codes outside 0 to 9
};

// The last column is indexed by type code, not by the row's own type: code 2 finds item 1 in row
// 2, and row 1 holds code 2. Moving an item means renumbering that column.
constexpr RtuTypeChoice kChoices[kRtuTypeCodeCount] = {
    {"VK-31", 0, 0},      {"VK-40/41", 2, 7}, {"VK-42", 9, 1}, {"VK-51", 3, 3},
    {"OLM pico", 5, 9},   {"ZN-31/32/33", 6, 4}, {"Pico-34", 8, 5}, {"RW-31", 1, 8},
    {"TJ-31", 7, 6},      {"TJX", 4, 2},      {"other", 10, 10},
};

}  // namespace

const char* RtuTypeFileName(int rtuType) {
  if (rtuType < 0 || rtuType >= static_cast<int>(std::size(kFileNames))) return "other";
  return kFileNames[rtuType];
}

std::optional<int> ParseRtuTypeName(std::string_view text) {
  for (const AcceptedName& name : kAcceptedNames)
    if (StartsWithName(text, name.prefix)) return name.code;
  return std::nullopt;
}

std::span<const RtuTypeChoice> RtuTypeChoices() { return kChoices; }

int RtuTypeOfChoice(int item) {
  if (item < 0 || item >= kRtuTypeCodeCount) return 10;
  return kChoices[item].rtuTypeOfItem;
}

int ChoiceOfRtuType(int rtuType) {
  if (rtuType < 0 || rtuType >= kRtuTypeCodeCount) return kChoices[10].itemOfRtuType;
  return kChoices[rtuType].itemOfRtuType;
}
