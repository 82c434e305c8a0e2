#pragma once
// Every instruction dialog family the editor can open, found through the
// element row of the menu command that opens it. Each family's tables live
// in a file of their own; this is where they are listed.
#include <vector>

#include "instructions/InstructionFamily.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

// The family that edits the command's element, found by the dialog its
// element row names; null when the row names none (families not built yet,
// the program call and its return) or the command offers no element.
const InstructionFamily* FamilyOfCommand(int command);
// The family that edits cells of the code; null when none does.
const InstructionFamily* FamilyOfCode(std::uint8_t code);

// The tables of each family.
const std::vector<InstructionFamily>& RungConditionFamilies();
const std::vector<InstructionFamily>& OutputFamilies();
const std::vector<InstructionFamily>& ProgramFlowFamilies();
const std::vector<InstructionFamily>& ProcessCalcFamilies();
const std::vector<InstructionFamily>& ImageCaptureFamilies();
const std::vector<InstructionFamily>& DnpExceptionReportFamilies();
const std::vector<InstructionFamily>& EventLogFamilies();
const std::vector<InstructionFamily>& ClockTextFamilies();
const std::vector<InstructionFamily>& RtuDataCommsFamilies();
const std::vector<InstructionFamily>& PlcFieldbusCommsFamilies();
const std::vector<InstructionFamily>& FieldDeviceCommsFamilies();
const std::vector<InstructionFamily>& PlcDataTransferFamilies();
const std::vector<InstructionFamily>& LoggerAsciiDnp3Families();
const std::vector<InstructionFamily>& LoggerRelayCommsFamilies();
const std::vector<InstructionFamily>& UserTrafficCommsFamilies();
const std::vector<InstructionFamily>& BroadcastRadioCommsFamilies();

// Shared rules of operand fields.
bool NotIndirect(const PARAMETER& parameter, std::uint8_t code);
// The number of an RTU or outside device on a link: any operand that holds
// the number at run time, or an integer constant `lowest` to `highest`. The
// parser makes every whole number outside 0 to 65535 a long constant and the
// cell keeps only 16 bits of it, so a long or float constant never names an
// RTU: "65537" would address RTU 1, "-1" RTU 65535. Every operand field that
// names an RTU or device takes this rule (a plain number field refuses the
// same texts by its range).
template <int lowest = 0, int highest = 65535>
bool RtuNumberFits(const PARAMETER& parameter, std::uint8_t = 0) {
  if (parameter.kind == kParamLongConst || parameter.kind == kParamFloatConst) return false;
  return parameter.kind != kParamIntConst || (parameter.value >= lowest && parameter.value <= highest);
}
// The common case: an RTU address, as a constant 0 to 249.
inline bool RtuAddressFits(const PARAMETER& parameter, std::uint8_t code) {
  return RtuNumberFits<0, 249>(parameter, code);
}

// A local register, or an integer constant `low` to `high`.
template <int low, int high>
bool RegisterOrConstant(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegister ||
         (parameter.kind == kParamIntConst && parameter.value >= low && parameter.value <= high);
}
// A local register or any integer constant.
inline bool RegisterOrAnyConstant(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegister || parameter.kind == kParamIntConst;
}

}  // namespace Korvane32
