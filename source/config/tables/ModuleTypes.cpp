/*
 * Holds the module types and answers questions about them by code, by list position and by site
 * file name. Lookups by code go through FindModuleType, and the name and dialog functions add a
 * fallback for unknown codes. Names are read back through a separate table, since it accepts more
 * spellings than the types carry. The tables are constant, so pointers and spans handed out stay
 * valid for the whole run.
 */
#include "config/tables/ModuleTypes.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "config/tables/TableNames.h"

namespace {

using D = ModuleDialog;
// The second number is the position in the type list, and -1 keeps code 29 out of it. Codes 29 and
// 30 both carry "VK-31/40/R", but reading that name gives 30. Codes must be unique, as the search
// stops at the first match.
constexpr ModuleType kTypes[] = {
    {1, 0, "QA-31/34", "QA-31/34", "QA-31/34", true, D::Qa34},
    {2, 4, "QO-32", "QO-32", "QO-32", true, D::Generic},
    {3, 28, "GL-31", "GL-31", "GL-31", true, D::Generic},
    {5, 8, "QD-31/32", "QD-31/32", "QD-31/32", true, D::Generic},
    {6, 9, "QD-35", "QD-35", "QD-35", true, D::Generic},
    {7, 11, "QU-31", "QU-31", "QU-31", true, D::Output},
    {8, 12, "QU-32/35/36", "QU-32/35/36", "QU-32/35/36", true, D::Output},
    {9, 10, "QD-40-x", "QD-40-x", "QD-40-x", true, D::Qd40},
    {10, 18, "XT-31", "XT-31", "XT-31", true, D::Output},
    {11, 19, "XT-32", "XT-32", "XT-32", true, D::Output},
    {12, 20, "XT-33", "XT-33", "XT-33", true, D::Output},
    {13, 29, "TJX/XT33", "TJX/XT33", "TJX/XT33", true, D::Generic},
    {14, 21, "XT-34", "XT-34", "XT-34", true, D::Generic},
    {15, 5, "QO-33", "QO-33", "QO-33", true, D::Generic},
    {17, 1, "QA-32", "QA-32", "QA-32", true, D::Generic},
    {18, 3, "QO-31", "QO-31", "QO-31", true, D::Generic},
    {19, 2, "QA-40", "QA-40", "QA-40", true, D::Qa40},
    {24, 30, "JB-31", "JB-31", "JB-31", true, D::Generic},
    {25, 14, "WE-32", "WE-32", "WE-32", true, D::Generic},
    {26, 17, "pico-x", "pico-x", "pico-x", true, D::Generic},
    {29, -1, nullptr, "VK-x", "VK-31/40/R", true, D::Generic},
    {30, 6, "VK-x", "VK-x", "VK-31/40/R", true, D::Generic},
    {31, 25, "FY-31/40", "FY-31/40", "FY-31/40", true, D::Generic},
    {45, 23, "RW-31", "RW-31", "RW-31", true, D::Generic},
    {46, 7, "VK-42", "VK42", "VK-42", true, D::Generic},
    {48, 24, "KC-31", "KC-31", "KC-31", true, D::Generic},
    {50, 22, "XT-35", "XT-35", "XT-35", true, D::Output},
    {57, 13, "WE-31", "WE-31", "WE-31", true, D::Generic},
    {58, 27, "MV-31", "MV-31", "MV-31", true, D::Generic},
    {59, 15, "HB-4x", "HB-4x", "HB-31", true, D::Generic},
    {60, 16, "HB-42", "HB-42", "HB-42", true, D::Generic},
    {95, 26, "FY-4x/5x", "FY-4x/5x", "FY-4x/5x", false, D::Fy41},
};
// Must equal the number of entries with a position of 0 or more. These fill 0 to 30 once each; a
// gap would leave a null pointer in the list, and a position of 31 would write past its end.
constexpr int kOfferedCount = 31;

struct AcceptedName {
  const char* prefix;
  std::uint8_t code;
};
// The first match wins. Where one name begins another, as "FY-41" does "FY-41/51" or "QU-32/35"
// does "QU-32/35/36", both have the same code, so their order does not change the result. A new
// name that begins another with a different code would need care.
constexpr AcceptedName kAcceptedNames[] = {
    {"FY-31/40", 31}, {"FY-41", 95},      {"FY-41/51", 95}, {"FY-4x", 95},    {"FY-4x/5x", 95},
    {"VK-42", 46},    {"VK-31/40/R", 30}, {"RW-31", 45},    {"TJX/XT33", 13}, {"pico-x", 26},
    {"HB-42", 60},    {"HB-31", 59},      {"WE-31", 57},    {"WE-32", 25},    {"MV-31", 58},
    {"QA-32", 17},    {"QA-31/34", 1},    {"QA-40", 19},    {"GL-31", 3},     {"QO-32", 2},
    {"QO-33", 15},    {"QO-31", 18},      {"QD-31/32", 5},  {"QD-35", 6},     {"QD-40", 9},
    {"QU-31", 7},     {"QU-32/35/36", 8}, {"QU-32/35", 8},  {"XT-31", 10},    {"XT-32", 11},
    {"XT-33", 12},    {"XT-34", 14},      {"XT-35", 50},    {"KC-31", 48},    {"JB-31", 24},
};

}  // namespace

std::span<const ModuleType> ModuleTypes() { return kTypes; }

const ModuleType* FindModuleType(std::uint8_t code) {
  for (const ModuleType& type : kTypes)
    if (type.code == code) return &type;
  return nullptr;
}

std::span<const ModuleType* const> ModuleTypeList() {
  // Built once, on the first call, by putting each type at its own position: code 17 has position
  // 1 and so comes second, although it is far down the table.
  static const std::array<const ModuleType*, kOfferedCount> list = [] {
    std::array<const ModuleType*, kOfferedCount> entries{};
    for (const ModuleType& type : kTypes)
      if (type.typeListPosition >= 0) entries[type.typeListPosition] = &type;
    return entries;
  }();
  return list;
}

const char* ModuleSiteFileName(std::uint8_t code) {
  const ModuleType* type = FindModuleType(code);
  return type ? type->siteFileName : "???";
}

// The fallback has a leading space here, unlike the one for the site file.
const char* ModuleListLineName(std::uint8_t code) {
  const ModuleType* type = FindModuleType(code);
  return type ? type->listLineName : " ???";
}

// An unknown code gets the generic dialog, so a caller cannot tell it from a known generic type by
// this answer.
ModuleDialog ModuleDialogOf(std::uint8_t code) {
  const ModuleType* type = FindModuleType(code);
  return type ? type->dialog : ModuleDialog::Generic;
}

std::optional<std::uint8_t> ParseModuleSiteFileName(std::string_view field) {
  for (const AcceptedName& name : kAcceptedNames)
    if (StartsWithName(field, name.prefix)) return name.code;
  return std::nullopt;
}
