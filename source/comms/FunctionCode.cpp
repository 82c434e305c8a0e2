/*
 * Maps code numbers to factories, filled from the function code table on first use, and makes code
 * objects from that map.
 */
#include "comms/FunctionCode.h"

namespace Korvane32 {

namespace {

// Kept apart from FunctionCodeRegistry because the filling lambda writes here: calling that
// function instead would re-enter the initialisation of its own static.
FunctionCodeMap& Registry() {
  static FunctionCodeMap registry;
  return registry;
}

}  // namespace

FunctionCodeMap& FunctionCodeRegistry() {
  // Static initialisation runs exactly once, also when two threads come at once.
  static const bool filled = [] {
#define K32_FUNCTION_CODE(ClassName, number, text) \
  Registry()[number] = [] { return std::make_unique<ClassName>(); };
#include "comms/FunctionCodeTable.h"
#undef K32_FUNCTION_CODE
    return true;
  }();
  (void)filled;
  return Registry();
}

void RegisterFunctionCode(std::int32_t code, FunctionCodeFactory factory) {
  // The table's entries are already in by now, so a factory for a known code replaces the table's.
  FunctionCodeRegistry()[code] = std::move(factory);
}

std::unique_ptr<IFunctionCode> CreateFunctionCode(std::int32_t code) {
  const FunctionCodeMap& registry = FunctionCodeRegistry();
  const auto entry = registry.find(code);
  if (entry != registry.end()) return entry->second();
  return std::make_unique<NullFuncCode>();
}

}  // namespace Korvane32
