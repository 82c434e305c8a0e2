#pragma once
// I/O module type codes: the byte that names a module type in a module entry,
// in the site file, in the RTU's module report and in the module pages.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The configuration dialog that Configure opens for a type, with its resource.
enum class ModuleDialog { Generic = 73, Qa34 = 83, Output = 86, Qd40 = 74, Qa40 = 87, Fy41 = 85 };

struct ModuleType {
  std::uint8_t code;
  int typeListPosition;      // -1: not offered in the type lists
  const char* typeListName;  // nullptr when not offered
  const char* listLineName;  // the module list line
  const char* siteFileName;
  bool takenFromRtu;  // kept when the list is read from the RTU
  ModuleDialog dialog;
};

// Every known type, in code order.
std::span<const ModuleType> ModuleTypes();
// nullptr for codes without a row.
const ModuleType* FindModuleType(std::uint8_t code);
// The 31 offered types in type list order.
std::span<const ModuleType* const> ModuleTypeList();

// "???" / " ???" for codes without a name.
const char* ModuleSiteFileName(std::uint8_t code);
const char* ModuleListLineName(std::uint8_t code);
ModuleDialog ModuleDialogOf(std::uint8_t code);
// The first site file name the field begins with, in the reader's order.
std::optional<std::uint8_t> ParseModuleSiteFileName(std::string_view field);

inline constexpr std::uint8_t kModuleQa34 = 1;
inline constexpr std::uint8_t kModuleQd40 = 9;
inline constexpr std::uint8_t kModuleQa40 = 19;
inline constexpr std::uint8_t kModuleVkR = 29;
inline constexpr std::uint8_t kModuleVk = 30;
inline constexpr std::uint8_t kModuleFy31 = 31;
inline constexpr std::uint8_t kModuleFy4x = 95;
