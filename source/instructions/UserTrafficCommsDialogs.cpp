// The dialogs of the user-defined receive and transmit, the traffic light
// controller poll, and three devices whose one element code serves both
// directions, told apart by parameter 1 (100 or less a request, 101 or more a
// transmission): the Cooper recloser, the SIMATIC TI500 PLC and the PEEK
// traffic controller. The direction comes from the command that opened the
// dialog and reaches the cell only with an accepted OK. The cell layouts here
// are the ones the code generators read.
#include <algorithm>
#include <string>
#include <vector>

#include "instructions/DeviceDialogFields.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

using namespace devicefields;

// Shared by the traffic light, Cooper and PEEK dialogs, whose hooks all find their command list
// under this id.
constexpr int kCommand = 7576;
constexpr int kNetworkRegisters = 7556;
constexpr int kLocalLink = 7557;
// The two limits are adjacent, so every value of parameter 1 belongs to exactly one direction.
constexpr std::int32_t kLastRequest = 100;
constexpr std::int32_t kFirstTransmit = 101;

// ---- user-defined receive and transmit

// One of #R1 to #R2048 named directly (an indexed register's number is larger).
bool DirectRegister(const PARAMETER& parameter) {
  // Register numbers are stored from zero: #R1 is 0 and #R2048 is 2047, hence the strict
  // comparison with 2048.
  return parameter.kind == kParamRegister && parameter.value >= 0 && parameter.value < 2048;
}
// The limit is a template argument because a rule is a plain function with no place for extra
// data. CountOrDirectRegister<249> lets the constant 249 through and refuses 250, while a direct
// register passes whatever it will hold at run time.
template <int highest>
bool CountOrDirectRegister(const PARAMETER& parameter, std::uint8_t) {
  return (IsIntConst(parameter) && parameter.value <= highest) || DirectRegister(parameter);
}
// Wraps DirectRegister in the two-argument form of a rule; a constant is refused because a status
// needs somewhere to be written.
bool StatusRegister(const PARAMETER& parameter, std::uint8_t) { return DirectRegister(parameter); }

FieldSpec DeviceNumber() {
  return Operand(7901, "Device Number:", 0, "Invalid device number.", {CountOrDirectRegister<249>});
}
// The id is passed in because the receive dialog numbers this edit 7903 and the transmit dialog
// 7905; both store it in parameter 2.
FieldSpec RxCount(int id) {
  return Operand(id, "Rx No. bytes (max):", 2, "Invalid byte count.", {CountOrDirectRegister<250>});
}
// Has id 7904 in the receive dialog and 7906 in the transmit dialog, with parameter 3 behind both.
FieldSpec Status(int id) {
  return Operand(id, "Status Register:", 3, "Invalid status register.", {StatusRegister}, true);
}

// Parameter 4 is a word of option bits: bit 0 for network registers, bit 1 for the local link. A
// value of 3 ticks both boxes. The receive dialog has no local link box, so its presence is
// checked first.
void LoadUser(InstructionDialog& dialog) {
  const std::int32_t options = dialog.Context().cell->param[4].value;
  dialog.SetChecked(kNetworkRegisters, (options & 1) != 0);
  if (dialog.Has(kLocalLink)) dialog.SetChecked(kLocalLink, (options & 2) != 0);
}

// Builds the option word anew from the boxes, so it ends up between 0 and 3 and any other bit the
// cell held is dropped. In the receive dialog the second term is 0. The bit values must match
// those in LoadUser.
Refusal FinishUser(InstructionDialog& dialog) {
  PARAMETER& options = dialog.Work().param[4];
  options.kind = kParamIntConst;
  options.value = (dialog.Checked(kNetworkRegisters) ? 1 : 0) +
                  (dialog.Has(kLocalLink) && dialog.Checked(kLocalLink) ? 2 : 0);
  // An empty Refusal means that OK is accepted.
  return std::nullopt;
}

// ---- traffic light controller, Cooper recloser, PEEK: the RTU up to 255 as a constant

FieldSpec RtuNumber(const char* label) {
  return Operand(7901, label, 0, "Invalid device address.", {RtuNumberFits<0, 255>});
}

// Index 0 is the message for a source register, index 1 for a destination; the table entries below
// pick them by number.
const char* const kLocalRegisterOnly[] = {"Invalid source register.\nMust enter a local register.",
                                          "Invalid destination register.\nMust enter a local register."};

// For this controller parameter 1 is the list position itself, 0 for the first item. Reordering
// the items of its Command list would therefore change what stored cells mean.
void LoadTsc(InstructionDialog& dialog) { SelectOrFirst(dialog, kCommand, dialog.Context().cell->param[1].value); }

// Counterpart of LoadTsc: stores the chosen position without translating it.
Refusal FinishTsc(InstructionDialog& dialog) {
  StoreChoice(dialog.Work().param[1], Chosen(dialog, kCommand));
  return std::nullopt;
}

// ---- both directions in one code

struct Choice {
  // The number kept in parameter 1. It is stored apart from the list position, since transmissions
  // start at 101 while their list starts at 0.
  std::int32_t value;
  const char* item;
};

// Parameter 1 of the cell turned to the dialog's direction: a request keeps
// its value unless it names a transmission (then 1), and the other way (101).
std::int32_t DirectionValue(const InstructionDialog& dialog) {
  const std::int32_t value = dialog.Context().cell->param[1].value;
  // A cell holding 3 and opened to transmit gives 101, while one holding 105 stays at 105. Opened
  // as a request, 105 becomes 1 and 3 is kept.
  if (dialog.OpenedToTransmit()) return value <= kLastRequest ? kFirstTransmit : value;
  return value >= kFirstTransmit ? 1 : value;
}

// The direction's choices in the Command list, the one of the direction's
// value selected (the first when none is).
void OfferChoices(InstructionDialog& dialog, const std::vector<Choice>& choices) {
  // Only the list is filled here; the cell keeps its old value until the finish hook stores the
  // choice.
  const std::int32_t value = DirectionValue(dialog);
  std::vector<std::string> items;
  int selected = -1;
  for (const Choice& choice : choices) {
    // The size is read before the item is added, so it is this choice's position: value 102 in the
    // PEEK transmit list selects 1. If a value occurred twice, the first would win.
    if (selected < 0 && choice.value == value) selected = static_cast<int>(items.size());
    items.emplace_back(choice.item);
  }
  OfferItems(dialog, kCommand, items, selected);
}

// Turns the selected position back into a parameter value, so position 1 of the PEEK transmit list
// gives 102. The caller must pass the table given to OfferChoices, and it must not be empty,
// because the position is capped at the last entry.
std::int32_t ChosenValue(const InstructionDialog& dialog, const std::vector<Choice>& choices) {
  const int position = std::min(Chosen(dialog, kCommand), static_cast<int>(choices.size()) - 1);
  return choices[static_cast<std::size_t>(position)].value;
}

// ---- Cooper recloser

const std::vector<Choice>& CooperChoices(bool transmit) {
  // Requests must stay at 100 or below and commands at 101 or above, or DirectionValue would take
  // an entry for the other direction and replace it.
  static const std::vector<Choice> requests = {
      {1, "Get Simple Status Data"}, {2, "Get Analog Status Data"}, {3, "Get All Data"}};
  static const std::vector<Choice> commands = {
      {101, "SET AUTO     (CL-5)"},        {102, "SET MANUAL (CL-5)"},         {103, "RAISE            (CL-5)"},
      {104, "LOWER          (CL-5)"},      {105, "TRIP          (FORM 4C)"},   {106, "CLOSE       (FORM 4C)"},
      {107, "TRIP & LOCKOUT  (FORM 4C)"},  {108, "NON RECLOSE ON  (FORM 4C)"}, {109, "NON RECLOSE OFF (FORM 4C)"},
      {110, "RESET ON ON     (FORM 4C)"},  {111, "RESET ON OFF    (FORM 4C)"}};
  return transmit ? commands : requests;
}

constexpr int kSourceOrDestinationLabel = 7613;

// Supplies the text of the label that the register field names only by its id, then fills the list
// for the direction the dialog was opened in.
void LoadCooper(InstructionDialog& dialog) {
  const bool transmit = dialog.OpenedToTransmit();
  dialog.AddLabel(kSourceOrDestinationLabel, "Destination");
  OfferChoices(dialog, CooperChoices(transmit));
}

// Asks the dialog for the direction again, so the position is looked up in the same table
// LoadCooper offered.
Refusal FinishCooper(InstructionDialog& dialog) {
  StoreChoice(dialog.Work().param[1], ChosenValue(dialog, CooperChoices(dialog.OpenedToTransmit())));
  return std::nullopt;
}

// ---- SIMATIC TI500 PLC: no list; the direction is parameter 1 itself.

constexpr int kPlcNumber = 7901;
// First and second name the place on the screen, not the meaning: which of the two holds the PLC
// address depends on the direction.
constexpr int kTiFirst = 7902;
constexpr int kTiSecond = 7903;
constexpr int kTiCount = 7904;
constexpr int kTiFirstLabel = 32101;
constexpr int kTiSecondLabel = 32102;
// Addresses count from 0, so the last one is one less than the memory size below.
constexpr std::int32_t kTiLastAddress = 90623;
constexpr std::int32_t kTiMemory = 90624;

// The source is shown above the destination. A request reads from the PLC, so its address is in
// the first edit; a transmission writes to it, so the address moves to the second.
int PlcAddressField(bool transmit) { return transmit ? kTiSecond : kTiFirst; }
int LocalRegisterField(bool transmit) { return transmit ? kTiFirst : kTiSecond; }

// In the cell, parameter 2 is the PLC address and parameter 3 the local register in both
// directions. Only the edits and labels change places, so a cell opened the other way keeps both
// operands.
void LoadTi500(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool transmit = dialog.OpenedToTransmit();
  dialog.AddLabel(kTiFirstLabel, transmit ? "RTU Source Register:" : "PLC Source Address:");
  dialog.AddLabel(kTiSecondLabel, transmit ? "PLC Destination Address:" : "RTU Destination Register:");
  dialog.SetText(kPlcNumber, dialog.OperandText(cell.param[0]));
  dialog.SetText(PlcAddressField(transmit), dialog.OperandText(cell.param[2]));
  dialog.SetText(LocalRegisterField(transmit), dialog.OperandText(cell.param[3]));
  dialog.SetText(kTiCount, dialog.OperandText(cell.param[4]));
}

// Checks the edits one after the other and stops at the first refusal, naming the edit at fault.
// The later checks rely on the earlier ones: the final range test needs a valid address and count.
Refusal FinishTi500(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const bool transmit = dialog.OpenedToTransmit();
  const int addressField = PlcAddressField(transmit);
  cell.param[1].kind = kParamIntConst;
  // There is no command list here, so the value comes from the cell: a request between 1 and 100
  // is kept, and a turned direction gives 1 or 101.
  cell.param[1].value = DirectionValue(dialog);
  if (!dialog.ParseOperand(cell.param[0], dialog.Text(kPlcNumber), Parse::Operand))
    return dialog.Fail("Invalid PLC number.", kPlcNumber);

  PARAMETER& address = cell.param[2];
  if (!dialog.ParseOperand(address, dialog.Text(addressField), Parse::Operand))
    return dialog.Fail("Invalid PLC data address.", addressField);
  // A register is refused because the range checks below need an address that is known now.
  if (address.kind != kParamIntConst && address.kind != kParamLongConst)
    return dialog.Fail("PLC address must be a constant.", addressField);
  // A long constant has to be read through LongConstant(); its value member alone is not used as
  // the number.
  const std::int32_t first = address.kind == kParamLongConst ? address.LongConstant() : address.value;
  // A negative long constant names no PLC address either.
  if (first < 0 || first > kTiLastAddress)
    return dialog.Fail("Invalid PLC address.\nMust enter constant in range (0-90623).", addressField);

  // Parsing comes first, so the kind tested is that of the new text and not of the old operand.
  const int registerField = LocalRegisterField(transmit);
  if (!dialog.ParseOperand(cell.param[3], dialog.Text(registerField), Parse::Operand) ||
      cell.param[3].kind != kParamRegister)
    return dialog.Fail("Invalid local register address.", registerField);

  PARAMETER& count = cell.param[4];
  // The order matters: count.value is compared with 1 and 100 only once the text has parsed and
  // proved to be an integer constant.
  if (!dialog.ParseOperand(count, dialog.Text(kTiCount), Parse::Operand) || !IsIntConst(count) || count.value < 1 ||
      count.value > 100)
    return dialog.Fail("Invalid number of registers.\nMust enter constant in range (1-100).", kTiCount);
  // The sum is the address just after the block, so it may equal the memory size: 90623 with 1
  // register gives 90624 and passes, 90600 with 25 gives 90625 and is refused. With both values
  // already limited, the addition cannot overflow.
  if (first + count.value > kTiMemory)
    return dialog.Fail("PLC address + Number of registers exceeds PLC memory range of 90624.", addressField);
  return std::nullopt;
}

// ---- PEEK traffic controller

constexpr int kPlan = 7902;
// What this edit means depends on the command: the flag commands limit a constant in it to 1 to
// 512, the others do not.
constexpr int kParameter = 7903;
constexpr int kCountOrSource = 7904;
// Same number as the Cooper label; the two ids belong to different dialogs.
constexpr int kPlanLabel = 7613;
constexpr int kParameterLabel = 7614;
constexpr int kCountOrSourceLabel = 7615;

// These three must match the values in PeekChoices, where the commands are offered under the same
// numbers.
constexpr std::int32_t kReadFlags = 1;
constexpr std::int32_t kReadLogbook = 3;
constexpr std::int32_t kWriteFlag = 101;

// The V-Plan is command 2 when read and 102 when written.
bool UsesPlan(std::int32_t command) { return command == 2 || command == 102; }

// The position in these lists is not what is stored; ChosenValue turns it into the number beside
// the text.
const std::vector<Choice>& PeekChoices(bool transmit) {
  static const std::vector<Choice> requests = {{1, "Read Flags"}, {2, "Read V-Plan"}, {3, "Read Logbook"}};
  static const std::vector<Choice> commands = {{101, "Write Data to Flag"}, {102, "Write Data to V-Plan"}};
  return transmit ? commands : requests;
}

// Only the fields the chosen command uses are shown: the plan for the
// V-Plan commands, the count or source unless the logbook is read.
void CmCommandSelChange(InstructionDialog& dialog, int id) {
  // Changes in any other list have no effect on which fields are shown.
  if (id != kCommand) return;
  // Taken from the present selection and not from the cell, which still holds the old command
  // while the dialog is open.
  const std::int32_t command = ChosenValue(dialog, PeekChoices(dialog.OpenedToTransmit()));
  for (int shown : {kPlan, kPlanLabel}) dialog.Mutable(shown).visible = UsesPlan(command);
  for (int shown : {kCountOrSource, kCountOrSourceLabel}) dialog.Mutable(shown).visible = command != kReadLogbook;
  for (int shown : {kParameter, kParameterLabel}) dialog.Mutable(shown).visible = true;
}

// Fills the edits for the command the list will start on, which may differ from the cell's: a cell
// with 3 opened to transmit starts on 101, so its plan stays blank and parameter 4 appears as the
// source.
void LoadPeek(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool transmit = dialog.OpenedToTransmit();
  const std::int32_t command = DirectionValue(dialog);
  dialog.AddLabel(kPlanLabel, "Plan:");
  dialog.AddLabel(kParameterLabel, "Parameter:");
  dialog.AddLabel(kCountOrSourceLabel, transmit ? "Source" : "No. of parameters");
  // Left blank when the command has no plan, since FinishPeek stores a plain 0 there that the user
  // never entered.
  dialog.SetText(kPlan, UsesPlan(command) ? dialog.OperandText(cell.param[2]) : "");
  dialog.SetText(kParameter, dialog.OperandText(cell.param[3]));
  dialog.SetText(kCountOrSource, command == kReadLogbook ? "" : dialog.OperandText(cell.param[4]));
  OfferChoices(dialog, PeekChoices(transmit));
}

// Stores the command first and then checks only the operands that command uses, in the order plan,
// parameter, count or source. Hidden edits are not parsed, so leftover text in them cannot block
// OK.
Refusal FinishPeek(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const std::int32_t command = ChosenValue(dialog, PeekChoices(dialog.OpenedToTransmit()));
  StoreChoice(cell.param[1], command);
  // Both are cleared before parsing, so a parameter the command does not use ends up as 0 and not
  // as the operand of an earlier command.
  StoreChoice(cell.param[2], 0);
  StoreChoice(cell.param[4], 0);
  if (UsesPlan(command)) {
    // Only a constant can be checked against 1 to 32; a register's content is not known until the
    // program runs.
    if (!dialog.ParseOperand(cell.param[2], dialog.Text(kPlan), Parse::Operand) ||
        (IsIntConst(cell.param[2]) && (cell.param[2].value < 1 || cell.param[2].value > 32)))
      return dialog.Fail("Invalid plan number (1-32).", kPlan);
  }
  PARAMETER& first = cell.param[3];
  // The range 1 to 512 applies to flag numbers alone, so the V-Plan and logbook commands take any
  // operand that parses.
  const bool flags = command == kReadFlags || command == kWriteFlag;
  if (!dialog.ParseOperand(first, dialog.Text(kParameter), Parse::Operand) ||
      (flags && IsIntConst(first) && (first.value < 1 || first.value > 512)))
    return dialog.Fail("Invalid parameter.\nMust enter a constant between 1 and 512.", kParameter);
  // Reading the logbook has no count, so parameter 4 keeps the 0 stored above.
  if (command == kReadLogbook) return std::nullopt;
  PARAMETER& count = cell.param[4];
  if (!dialog.ParseOperand(count, dialog.Text(kCountOrSource), Parse::Operand))
    return dialog.Fail("Invalid parameter.", kCountOrSource);
  // For a transmission the last edit is the source of the data and not a count, so it must be a
  // register and the count limits below do not apply.
  if (command > kLastRequest) {
    if (count.kind != kParamRegister) return dialog.Fail("Invalid source.\nMust enter a local register.", kCountOrSource);
    return std::nullopt;
  }
  // The sum is one past the last flag read: from 500 on, 13 flags end at 512 and give 513, which
  // passes, while 14 are refused. If either operand is a register the total is unknown here and is
  // not tested.
  if (command == kReadFlags && IsIntConst(first) && IsIntConst(count) && first.value + count.value > 513)
    return dialog.Fail("Invalid number of parameters.\nTotal number exceeds 512.", kCountOrSource);
  // Holds for flags and V-Plan alike: 50 passes and 51 is refused. A count taken from a register
  // is not limited here.
  if (IsIntConst(count) && count.value > 50)
    return dialog.Fail("Invalid number of parameters.\nMust be 50 or less.", kCountOrSource);
  return std::nullopt;
}

// An edit the family's hooks fill and read, under a label they set.
FieldSpec Hooked(int id, int labelId, int limit = 32) {
  // Bind::Free leaves loading and storing to the family's hooks. The label is given by id alone
  // because, for some of these edits, its text depends on the direction.
  return {.id = id, .labelId = labelId, .limit = limit, .bind = Bind::Free, .number = true};
}

// The hooks address fields by id and parameters by number, so an id or slot changed here must be
// changed in them too. Where fields are listed in another order than they appear, screenOrder
// gives the visible one.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  // Parameters 0 to 4 hold device, destination, count, status and options, just as in the transmit
  // dialog below, which adds 5 and 6 for its source and byte count. That is why both can share
  // LoadUser and FinishUser.
  families.push_back(
      {.dialog = DialogFamily::UserRx, .className = "ladderRxUserCommsDlg", .templateId = 7085,
       .caption = "Rx Data (user-defined)", .messageCaption = "User-defined Rx",
       .commands = {{LadderFuncCode::RxUser, "Rx Data (user-defined)"}},
       .fields = {Comment(), DeviceNumber(),
                  Operand(7902, "RxData Destination:", 1, "Invalid destination", {IsLocalRegister}), RxCount(7903),
                  Status(7904), {.id = kNetworkRegisters, .label = "Use Network Registers", .bind = Bind::Check}},
       .hooks = {.load = LoadUser, .finish = FinishUser}});

  // OK reads the receive half before the transmit half.
  families.push_back(
      {.dialog = DialogFamily::UserTx, .className = "ladderTxUserCommsDlg", .templateId = 7086,
       .caption = "Tx/Rx Data (user-defined)", .messageCaption = "User-defined Tx",
       .commands = {{LadderFuncCode::TxUser, "Tx/Rx Data (user-defined)"}},
       .fields = {Comment(), DeviceNumber(),
                  Operand(7904, "RxData Destination:", 1, "Invalid destination.", {IsLocalRegister}), RxCount(7905),
                  Status(7906), {.id = kNetworkRegisters, .label = "Use Network Registers", .bind = Bind::Check},
                  {.id = kLocalLink, .label = "Local link", .bind = Bind::Check},
                  Operand(7902, "TxData Source:", 5, "Invalid Tx source.", {IsLocalRegister}),
                  Operand(7903, "Tx no. bytes:", 6, "Invalid byte count.", {CountOrDirectRegister<200>})},
       .hooks = {.load = LoadUser, .finish = FinishUser},
       .screenOrder = {kCommentField, 7901, 7902, 7903, 7904, 7905, 7906, kNetworkRegisters, kLocalLink}});

  // The operands use slots 0, 2 and 3; slot 1 belongs to the command, which LoadTsc and FinishTsc
  // move between list and cell.
  families.push_back(
      {.dialog = DialogFamily::TrafficController, .className = "ladderTSCCommsDlg", .templateId = 7088,
       .caption = "Poll Traffic Light Controller", .messageCaption = "TSC",
       .commands = {{LadderFuncCode::RxTsc, "Poll Traffic Light Controller"}},
       .fields = {Comment(), RtuNumber("RTU # (1-255):"),
                  List(kCommand, "Command:",
                       {"poll", "commands to TSC", "change program parameters", "change detector time gap",
                        "adjust count time interval"}),
                  Operand(7902, "Data Source:", 2, kLocalRegisterOnly[0], {IsLocalRegister}),
                  Operand(7903, "Destination:", 3, kLocalRegisterOnly[1], {IsLocalRegister})},
       .hooks = {.load = LoadTsc, .finish = FinishTsc}});

  // Built apart from the table so that its label id can be set before it is copied in; LoadCooper
  // supplies the text for that id.
  FieldSpec cooperRegister = Operand(7902, "", 2, kLocalRegisterOnly[1], {IsLocalRegister});
  cooperRegister.labelId = kSourceOrDestinationLabel;
  // The command has two titles, one for each direction, so no fixed caption is given.
  families.push_back({.dialog = DialogFamily::Cooper, .className = "ladderCOOPERCommsDlg", .templateId = 7099,
                      .caption = nullptr, .messageCaption = "Cooper",
                      .commands = {{LadderFuncCode::RxCooper, "COOPER Protocol: Request Data", "COOPER Protocol: Transmit Data"}},
                      .fields = {Comment(""), RtuNumber("RTU # (1 - 255):"), List(kCommand, "Command:"), cooperRegister},
                      .helpContext = 7290,
                      .hooks = {.load = LoadCooper, .finish = FinishCooper}});

  // All operand edits here are free, so LoadTi500 and FinishTi500 do the whole transfer and
  // checking; an edit added without a line in both would be neither filled nor stored.
  families.push_back({.dialog = DialogFamily::Ti500, .className = "ladderTI500CommsDlg", .templateId = 7094,
                      .caption = nullptr, .messageCaption = "TI500",
                      .commands = {{LadderFuncCode::RxTi500, "TI500 Protocol: Request Data", "TI500 Protocol: Transmit Data"}},
                      .fields = {Comment(),
                                 {.id = kPlcNumber, .label = "PLC number:", .limit = 8, .bind = Bind::Free,
                                  .number = true},
                                 Hooked(kTiFirst, kTiFirstLabel), Hooked(kTiSecond, kTiSecondLabel),
                                 {.id = kTiCount, .label = "Number of registers:", .limit = 32, .bind = Bind::Free}},
                      .helpContext = 7293,
                      .hooks = {.load = LoadTi500, .finish = FinishTi500}});

  // The selectionChanged hook lets the visible edits follow the command, while FinishPeek decides
  // by the same command which of them it reads.
  families.push_back({.dialog = DialogFamily::Peek, .className = "ladderPEEKCommsDlg", .templateId = 7100,
                      .caption = nullptr, .messageCaption = "PEEK",
                      .commands = {{LadderFuncCode::RxPeek, "PEEK Protocol: Request Data", "PEEK Protocol: Transmit Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1 - 255):"), List(kCommand, "Command:"),
                                 Hooked(kPlan, kPlanLabel), Hooked(kParameter, kParameterLabel),
                                 Hooked(kCountOrSource, kCountOrSourceLabel)},
                      .helpContext = 7295,
                      .hooks = {.load = LoadPeek, .finish = FinishPeek, .selectionChanged = CmCommandSelChange}});
  return families;
}

}  // namespace

// Built once on the first call and kept for the life of the program, so references into the table
// stay valid.
const std::vector<InstructionFamily>& UserTrafficCommsFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
