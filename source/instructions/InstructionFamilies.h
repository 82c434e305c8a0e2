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
// An RTU address: any operand that holds the number at run time, or a
// constant RTU 0 to 249. The parser makes every whole number outside 0 to
// 65535 a long constant, and the cell keeps only 16 bits of it: long and
// float constants never name an RTU and would address another one than typed.
bool RtuAddressFits(const PARAMETER& parameter, std::uint8_t code);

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
