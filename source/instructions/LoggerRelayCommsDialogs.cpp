// The dialogs of the instructions with which the RTU reads a Datataker data
// logger, configures and reads a GPS receiver, fetches the event logs of
// Alstom and GE relays, sets outputs of a BCL ARC device and polls a DATRAN
// DT300. Each edits one element code; the cell layouts here are the ones the
// code generators read.
#include <string>

#include "instructions/DeviceDialogFields.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

using namespace devicefields;

// The Datataker and Alstom families both use this id for their list, and the load and finish hooks
// look the list up by it. The id in the field spec and in the hooks must stay the same.
constexpr int kTypeList = 7576;
constexpr int kSyncClock = 7556;

// The device or RTU on the link: up to 249 when given as a constant.
FieldSpec Address(const char* label, const char* message) {
  // The address goes in slot 0 in each family that uses this helper, so the other fields and hooks
  // start at slot 1.
  return Operand(7901, label, 0, message, {RtuAddressFits});
}

// ---- Datataker and Alstom relay: a list whose position is the stored value.

void LoadChoice(InstructionDialog& dialog, int slot) {
  // The stored value is used unchanged as the list position. Reordering the items given to List
  // would change the meaning of saved cells: in the Datataker list 0 is "Alarms" and 2 is "Reset
  // Data Index".
  SelectOrFirst(dialog, kTypeList, dialog.Context().cell->param[slot].value);
}

// The slot must match the one the finish hook writes. Datataker keeps its choice in slot 1; Alstom
// uses slot 3 because slots 1 and 2 hold the log limit and the status register.
void LoadDatataker(InstructionDialog& dialog) { LoadChoice(dialog, 1); }
void LoadAlstom(InstructionDialog& dialog) { LoadChoice(dialog, 3); }

// Writes the list position to slot 1 of the working cell, where LoadDatataker reads it back. There
// is nothing to refuse in a list choice, so the result is always empty.
Refusal FinishDatataker(InstructionDialog& dialog) {
  StoreChoice(dialog.Work().param[1], Chosen(dialog, kTypeList));
  return std::nullopt;
}

// Slot 3 is the first one free after the operands of RelayFields, which take slots 0 to 2.
Refusal FinishAlstom(InstructionDialog& dialog) {
  StoreChoice(dialog.Work().param[3], Chosen(dialog, kTypeList));
  return std::nullopt;
}

// ---- GPS receiver

bool UpdateFrequency(const PARAMETER& parameter, std::uint8_t) {
  // A register passes whatever its number, since its contents are not known while editing. A
  // constant must lie in 1 to 255, so 0 and 256 are refused.
  return parameter.kind == kParamRegister || (IsIntConst(parameter) && parameter.value >= 1 && parameter.value <= 255);
}

// The position takes two registers from an odd one (#R1, #R3, ...), whose
// stored number is even.
bool OddRegister(const PARAMETER& parameter, std::uint8_t) {
  // #R1 is stored as 0 and #R3 as 2, so both pass; #R2 is stored as 1 and is refused. The kind is
  // tested first so that an even constant does not pass as a register.
  return parameter.kind == kParamRegister && parameter.value % 2 == 0;
}

// Only bit 0 of slot 1 decides the check box: a stored 3 opens checked, a stored 2 unchecked.
void LoadGps(InstructionDialog& dialog) {
  dialog.SetChecked(kSyncClock, (dialog.Context().cell->param[1].value & 1) != 0);
}

// Writes kind and value afresh, so slot 1 ends as an integer constant of 0 or 1 whatever it held
// before; a stored 3 is saved as 1 if the box stays checked. No operand field of GpsFields uses
// slot 1, which is why the hook has to fill it.
Refusal FinishGps(InstructionDialog& dialog) {
  PARAMETER& sync = dialog.Work().param[1];
  sync.kind = kParamIntConst;
  sync.value = dialog.Checked(kSyncClock) ? 1 : 0;
  return std::nullopt;
}

// The operands take slot 0 and slots 2 to 7, leaving slot 1 to the clock flag. The check box names
// no slot and relies on LoadGps and FinishGps. The ids used here are repeated in the family's
// screenOrder, so a renumbered field must be changed in both places.
std::vector<FieldSpec> GpsFields() {
  return {Comment(),
          Address("Device number:", "Invalid port number."),
          Operand(7902, "Update Freq (secs):", 2,
                  "Invalid update frequency.\nEnter a constant in range 1-255\nor a Local Register where this value is stored.",
                  {UpdateFrequency}),
          Operand(7903, "Dest for Position:", 3,
                  "Invalid destination for position data.\nMust enter an odd-numbered local register.", {OddRegister},
                  true),
          Operand(7904, "Dest for Time:", 4, "Invalid destination for time data.\nMust enter a local register.",
                  {IsLocalRegister}, true),
          Operand(7905, "Dest for Altitude:", 5, "Invalid destination for altitude data.\nMust enter a local register",
                  {IsLocalRegister}, true),
          Operand(7906, "Dest for #satellites:", 6,
                  "Invalid destination for number of satellites.\nMust enter a local register.", {IsLocalRegister}, true),
          Operand(7907, "Time Offset (mins):", 7,
                  "Invalid time offset.\nEnter a signed constant for minutes offset\nor a Local Register where this "
                  "value is stored.",
                  {IsConstantOrRegister}),
          {.id = kSyncClock, .label = "Synchronize Clock", .bind = Bind::Check}};
}

// ---- Alstom and GE relays: event logs

std::vector<FieldSpec> RelayFields() {
  // Shared by the Alstom and GE families and limited to slots 0 to 2, so that Alstom can add its
  // relay type in slot 3. The lambda around IsIntConst only drops the element code, which the rule
  // signature passes along.
  return {Comment(), Address("Relay number:", "Invalid device address."),
          Operand(7902, "Max. logs:", 1, "Invalid maximum logs.\nMust enter a constant (0 for no limit).",
                  {[](const PARAMETER& parameter, std::uint8_t) { return IsIntConst(parameter); }}),
          Operand(7903, "Status Register:", 2, "Invalid status register.\nMust enter a local register.", {IsLocalRegister},
                  true)};
}

// Builds one entry per dialog, tying its element code to the fields and hooks. Designated
// initializers must follow the order in which InstructionFamily declares its members, and members
// left out take their defaults.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  families.push_back({.dialog = DialogFamily::Datataker, .className = "ladderRxDatatakerCommsDlg", .templateId = 7078,
                      .caption = "Datataker Comms: Receive Alarms/Historical Data", .messageCaption = "DataTaker Rx",
                      .commands = {{LadderFuncCode::RxDatataker, "Datataker Comms: Receive Alarms/Historical Data"}},
                      .fields = {Comment(), Address("RTU number:", "Invalid RTU address."),
                                 List(kTypeList, "Data type:", {"Alarms", "Historical Data", "Reset Data Index"})},
                      .hooks = {.load = LoadDatataker, .finish = FinishDatataker}});

  // The screen order differs from the field list: time offset and clock check box come right after
  // the update frequency, ahead of the destinations.
  families.push_back({.dialog = DialogFamily::GpsReceiver, .className = "ladderRxGPSDataDlg", .templateId = 7080,
                      .caption = "Configure GPS Receiver", .messageCaption = "GPS Rx",
                      .commands = {{LadderFuncCode::RxGps, "Configure GPS Receiver"}},
                      .fields = GpsFields(),
                      .hooks = {.load = LoadGps, .finish = FinishGps},
                      .screenOrder = {kCommentField, 7901, 7902, 7907, kSyncClock, 7903, 7904, 7905, 7906}});

  // RelayFields returns a new vector on each call, so adding the type list here does not reach the
  // GE family.
  std::vector<FieldSpec> alstom = RelayFields();
  alstom.push_back(List(kTypeList, "Relay Type:", {"P12x", "P14x"}));
  families.push_back({.dialog = DialogFamily::AlstomRelay, .className = "ladderAlstomCommsDlg", .templateId = 7081,
                      .caption = "Rx Event Logs from Alstom Relay", .messageCaption = "Alsthom Relay",
                      .commands = {{LadderFuncCode::RxAlstom, "Rx Event Logs from Alstom Relay"}},
                      .fields = alstom,
                      .hooks = {.load = LoadAlstom, .finish = FinishAlstom},
                      .screenOrder = {kCommentField, 7901, kTypeList, 7902, 7903}});

  // Without a relay type there is no choice to load or store, so this family needs no hooks.
  families.push_back({.dialog = DialogFamily::GeRelay, .className = "ladderGERelayCommsDlg", .templateId = 7082,
                      .caption = "Rx Event Logs from GE T60 Relay", .messageCaption = "GE Relay",
                      .commands = {{LadderFuncCode::RxGeRelay, "Rx Event Logs from GE T60 Relay"}},
                      .fields = RelayFields()});

  families.push_back(
      {.dialog = DialogFamily::BclArc, .className = "ladderBCLARCCommsDlg", .templateId = 7083,
       .caption = "Set Output in BCL ARC", .messageCaption = "BCL ARC Device",
       .commands = {{LadderFuncCode::TxBclArc, "Set Output in BCL ARC"}},
       .fields = {Comment(), Address("RTU number:", "Invalid device address."),
                  Operand(7902, "Card number:", 1, "Invalid card number.\nMust enter a constant (0-15) or local register.",
                          {IsConstantOrRegister}),
                  Operand(7903, "Bit mask:", 2, "Invalid bit mask.\nMust enter a constant or local register.",
                          {IsConstantOrRegister})}});

  families.push_back({.dialog = DialogFamily::Datran, .className = "ladderDATRANCommsDlg", .templateId = 7087,
                      .caption = "Poll Datran DT300", .messageCaption = "Datran DT300",
                      .commands = {{LadderFuncCode::TxDatran, "Poll Datran DT300"}},
                      .fields = {Comment(), Address("RTU number:", "Invalid device address.")}});
  return families;
}

}  // namespace

// The table is built on the first call and the same object is returned afterwards, so references
// to it stay valid until the program's static objects are destroyed.
const std::vector<InstructionFamily>& LoggerRelayCommsFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
