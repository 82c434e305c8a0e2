#include "instructions/InstructionFamilies.h"

#include <map>

#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

using FamilyList = const std::vector<InstructionFamily>& (*)();
constexpr FamilyList kFamilyLists[] = {RungConditionFamilies, OutputFamilies, ProgramFlowFamilies,
                                       ProcessCalcFamilies, ImageCaptureFamilies, DnpExceptionReportFamilies,
                                       EventLogFamilies, ClockTextFamilies,
                                       RtuDataCommsFamilies, PlcFieldbusCommsFamilies};

}  // namespace

bool NotIndirect(const PARAMETER& parameter, std::uint8_t) { return (parameter.value & 0xE000) == 0; }

const InstructionFamily* FamilyOfCommand(int command) {
  static const std::map<int, const InstructionFamily*> byCommand = [] {
    std::map<int, const InstructionFamily*> map;
    for (FamilyList list : kFamilyLists)
      for (const InstructionFamily& family : list())
        for (const CommandSpec& spec : family.commands) map.emplace(spec.command, &family);
    return map;
  }();
  const auto found = byCommand.find(command);
  return found == byCommand.end() ? nullptr : found->second;
}

}  // namespace Korvane32
