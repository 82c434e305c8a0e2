/*
 * Finds the table that describes the dialog for an element code or for a menu command. A command
 * is first turned into its element row and that row's code, so both look-ups end in the same
 * search through the family lists. The pointer handed back refers to an entry inside a list's own
 * vector, so those vectors must stay unchanged while anyone holds it.
 */
#include "instructions/InstructionFamilies.h"


#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

using FamilyList = const std::vector<InstructionFamily>& (*)();
constexpr FamilyList kFamilyLists[] = {RungConditionFamilies, OutputFamilies, ProgramFlowFamilies,
                                       ProcessCalcFamilies, ImageCaptureFamilies, DnpExceptionReportFamilies,
                                       EventLogFamilies, ClockTextFamilies,
                                       RtuDataCommsFamilies, PlcFieldbusCommsFamilies, FieldDeviceCommsFamilies,
                                       PlcDataTransferFamilies, LoggerAsciiDnp3Families,
                                       LoggerRelayCommsFamilies,
                                       UserTrafficCommsFamilies,
                                       BroadcastRadioCommsFamilies};

}  // namespace

// The mask tests bits 13 to 15: 8191 (0x1FFF) passes, while 8192 (0x2000) is refused.
bool NotIndirect(const PARAMETER& parameter, std::uint8_t) { return (parameter.value & 0xE000) == 0; }

const InstructionFamily* FamilyOfCode(std::uint8_t code) {
  const ElementInfo* element = FindElement(code);
  if (element == nullptr || element->dialog == DialogFamily::None) return nullptr;
  // Dialog and code must both match, because several families may share a dialog; the first match
  // in list order wins.
  for (FamilyList list : kFamilyLists)
    for (const InstructionFamily& family : list())
      if (family.dialog == element->dialog && family.FindCode(code) != nullptr) return &family;
  return nullptr;
}

const InstructionFamily* FamilyOfCommand(int command) {
  // The row the command offers names the dialog; an older form's row names
  // the same dialog as the row whose command it borrows.
  const ElementInfo* element = FindElementOfCommand(command);
  return element != nullptr ? FamilyOfCode(CodeByte(element->code)) : nullptr;
}

}  // namespace Korvane32
