// The dialogs of the instructions with which the RTU talks to an outside
// field device on one of its ports: Allen-Bradley PLCs, the NEC DCU, HART field devices, the
// shaft encoder, the MultiTrode pump controller, the STIC gauge and the Mercury corrector. The
// cell layouts here are the ones the code generators read; the small device
// numbers are packed into the sub-bytes and value of parameter 0.
#include <algorithm>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"

namespace Korvane32 {

namespace {

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// For fields the dialog itself parses into parameter `slot`. A value that shares a parameter with
// others can't use this and goes through Hooked instead.
FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 8, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .message = message, .rules = std::move(rules)};
}

// A field the family's hooks show and read.
FieldSpec Hooked(int id, const char* label, int limit) {
  // Nothing ties such a field to the cell: a new one needs a line in the family's load hook to
  // show it and one in its finish hook to store it.
  return {.id = id, .label = label, .limit = limit, .bind = Bind::Free, .number = true};
}

// The RTU the device answers through: any operand that holds it.
FieldSpec RtuOperand() {
  // Shared by the gauge and corrector dialogs, which keep the RTU as a full operand in parameter 0
  // instead of a small packed number.
  return Operand(7901, "RTU:", 0, "Invalid RTU address.", {{RtuNumberFits<>, "Invalid RTU address."}});
}

// A number field: its whole text as one number from `low` to `high`, tested
// before it is cut to the byte it is stored in; anything else is refused
// under `message`.
Refusal ReadNumber(const InstructionDialog& dialog, int id, std::int32_t low, std::int32_t high, const char* message,
                   std::int32_t& number) {
  const InstructionDialog::Number read = dialog.NumberIn(id, low, high, message);
  // A refusal leaves `number` unchanged. The range test has to come before any cast to a byte: 257
  // cut to eight bits would be stored as 1, a valid but wrong device.
  if (!read.value) return read.refusal;
  number = *read.value;
  return std::nullopt;
}

// ---- NEC DCU: region and DCU in parameter 0's sub-bytes.

constexpr int kRegion = 7901;
constexpr int kDcu = 7902;

// Serves both directions. Region and DCU are in the same place for both, but fields 7903 and 7904
// are operands when transmitting and plain numbers when receiving.
void LoadNec(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kRegion, std::to_string(cell.param[0].sub2));
  dialog.SetText(kDcu, std::to_string(cell.param[0].sub1));
  if (dialog.Code() == LadderFuncCode::TxNec) {
    dialog.SetText(7903, dialog.OperandText(cell.param[1]));
    dialog.SetText(7904, dialog.OperandText(cell.param[2]));
    // The number of bits is in the value of parameter 0, beside the region and DCU in its
    // sub-bytes, so one parameter fills three fields.
    dialog.SetText(7905, std::to_string(cell.param[0].value));
    dialog.SetText(7906, dialog.OperandText(cell.param[3]));
  } else {
    // When receiving, the two destinations are stored as constants and shown as bare register
    // numbers, without a register prefix.
    dialog.SetText(7903, std::to_string(cell.param[1].value));
    dialog.SetText(7904, std::to_string(cell.param[2].value));
  }
}

Refusal ReadRegionAndDcu(InstructionDialog& dialog) {
  // Region 3 with DCU 120 gives sub2 3 and sub1 120. The value is not touched, which leaves it
  // free for the bit count that FinishNecTx adds.
  PARAMETER& packed = dialog.Work().param[0];
  packed.kind = kParamIntConst;
  std::int32_t number = 0;
  // One scratch number is used for both fields, so each must be stored before the next is read.
  if (Refusal refused = ReadNumber(dialog, kRegion, 0, 9, "Invalid region.\nAllowed range is 0-9.", number)) return refused;
  packed.sub2 = static_cast<std::uint8_t>(number);
  if (Refusal refused = ReadNumber(dialog, kDcu, 1, 249, "Invalid DCU ID.\nAllowed range 1-249.", number)) return refused;
  packed.sub1 = static_cast<std::uint8_t>(number);
  return std::nullopt;
}

// The number field as an integer constant in `target`, `low` to `high`.
Refusal ReadConstant(InstructionDialog& dialog, int id, std::int32_t low, std::int32_t high, PARAMETER& target,
                     const char* message) {
  std::int32_t number = 0;
  if (Refusal refused = ReadNumber(dialog, id, low, high, message, number)) return refused;
  // Reached after the number has been accepted, so a refusal keeps the old operand. The reset
  // removes what a register stored here before may have left in the sub-bytes.
  target = PARAMETER{};
  target.kind = kParamIntConst;
  target.value = number;
  return std::nullopt;
}

// A local register is kept; any other text is read as a number, 0 to 255.
Refusal ReadRegisterOrByte(InstructionDialog& dialog, int id, PARAMETER& target, const char* message) {
  // A copy takes the parse, so text that turns out not to be a register can't damage the target.
  PARAMETER parsed = target;
  if (dialog.ParseOperand(parsed, dialog.Text(id), Parse::Operand) && parsed.kind == kParamRegister) {
    target = parsed;
    return std::nullopt;
  }
  // "12" is no register and ends here as the constant 12, while "300" is out of range and refused.
  // An operand of another kind, such as a register bit, is refused too, because its text is not a
  // number.
  return ReadConstant(dialog, id, 0, 255, target, message);
}

// ---- Allen-Bradley PLCs: station, register count and PLC type in parameter
// 0; the PLC's own register address is free text in the cell's name.

constexpr int kStation = 7901;
// Which of this field and the next holds the PLC's address depends on the direction: the
// destination when transmitting, the source when receiving. The other one is on the RTU's side.
constexpr int kAbDestination = 7902;
constexpr int kAbSource = 7903;
constexpr int kAbCount = 7904;
constexpr int kPlcType = 7576;
// Longer addresses are cut to this length before they go into the cell's name.
constexpr std::size_t kAbAddressCharacters = 31;

void LoadAllenBradley(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool tx = dialog.Code() == LadderFuncCode::TxAllenBradley;
  dialog.SetText(kStation, std::to_string(cell.param[0].value));
  // The side that belongs to the PLC is shown from the cell's name, the RTU's side from parameter
  // 1.
  if (tx) {
    dialog.SetText(kAbDestination, std::string(CellName(cell)));
    dialog.SetText(kAbSource, dialog.OperandText(cell.param[1]));
  } else {
    // A receive destination is kept as a constant and appears as a bare number, the form
    // FinishAllenBradley expects back.
    dialog.SetText(kAbDestination, std::to_string(cell.param[1].value));
    dialog.SetText(kAbSource, std::string(CellName(cell)));
  }
  dialog.SetText(kAbCount, std::to_string(cell.param[0].sub1));
  // The type is stored as its position in the family's item list, so that order can't change
  // without changing the meaning of stored cells.
  dialog.Select(kPlcType, cell.param[0].sub2);
}

Refusal FinishAllenBradley(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const bool tx = dialog.Code() == LadderFuncCode::TxAllenBradley;
  // A reference into the working copy: station, register count and PLC type go into its value,
  // sub1 and sub2 as they are accepted, without a write back at the end.
  PARAMETER& packed = cell.param[0];
  packed.kind = kParamIntConst;
  std::int32_t station = 0;
  if (Refusal refused = ReadNumber(dialog, kStation, 0, 250, "Invalid PLC address.\nAllowed range is 0-250.", station))
    return refused;
  packed.value = station;
  // The PLC's register address is kept as typed; nothing checks it.
  const std::string& address = dialog.Text(tx ? kAbDestination : kAbSource);
  // Text shorter than the limit is taken whole, and an empty address is accepted as an empty name.
  SetCellName(cell, address.substr(0, kAbAddressCharacters));
  if (tx) {
    PARAMETER source = cell.param[1];
    // Just a local register will do as the source. A formal parameter, which the event-log dialogs
    // accept, is refused here.
    if (!dialog.ParseOperand(source, dialog.Text(kAbSource), Parse::Operand) || source.kind != kParamRegister)
      return dialog.Fail("Invalid source register.\nMust specify a local register (#R...).", kAbSource);
    cell.param[1] = source;
  } else if (Refusal refused = ReadConstant(dialog, kAbDestination, 1, 1024, cell.param[1],
                                            "Invalid destination register.\nAllowed range 1-1024.")) {
    return refused;
  }
  std::int32_t count = 0;
  if (Refusal refused = ReadNumber(dialog, kAbCount, 1, 100, "Invalid data length.\nAllowed range 1-100.", count)) return refused;
  // The range ends at 100, so the count fits the byte.
  packed.sub1 = static_cast<std::uint8_t>(count);
  // No selection is stored as the first entry. Without the lower bound a negative index would wrap
  // to a large byte, for example -1 to 255.
  packed.sub2 = static_cast<std::uint8_t>(std::max(dialog.Selection(kPlcType), 0));
  return std::nullopt;
}

// Reads the fields from top to bottom, so the first refusal is for the topmost wrong one. Parts
// accepted before it are already in the working copy.
Refusal FinishNecTx(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  if (Refusal refused = ReadRegionAndDcu(dialog)) return refused;
  if (Refusal refused = ReadRegisterOrByte(dialog, 7903, cell.param[1],
                                           "Invalid destination.\nCan specify local register (#R...) or constant 0-255."))
    return refused;
  PARAMETER source = cell.param[2];
  // The source is a single bit, the first of the one to three that are sent, so a whole register
  // is refused.
  if (!dialog.ParseOperand(source, dialog.Text(7904), Parse::Operand) || source.kind != kParamRegisterBit)
    return dialog.Fail("Invalid source.\nMust specify a local register bit (#R...).", 7904);
  cell.param[2] = source;
  std::int32_t bits = 0;
  if (Refusal refused = ReadNumber(dialog, 7905, 1, 3, "Invalid number of bits.\nAllowed range 1-3.", bits)) return refused;
  // Must not be lost to a later reset of parameter 0, whose sub-bytes already hold the region and
  // DCU.
  cell.param[0].value = static_cast<std::int32_t>(bits);
  // By the field's label the time counts steps of 50 ms, so a constant 20 means one second.
  return ReadRegisterOrByte(dialog, 7906, cell.param[3], "Invalid time.\nCan specify local register (#R...) or constant 0-255.");
}


Refusal FinishNecRx(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  if (Refusal refused = ReadRegionAndDcu(dialog)) return refused;
  // Digitals go to parameter 1 and analogs to parameter 2, the slots LoadNec reads back. Both are
  // constants from 1 to 1024, so register text is refused.
  if (Refusal refused = ReadConstant(dialog, 7903, 1, 1024, cell.param[1], "Invalid digital destination.\nAllowed range 1-1024."))
    return refused;
  return ReadConstant(dialog, 7904, 1, 1024, cell.param[2], "Invalid analog destination.\nAllowed range 1-1024.");
}

// ---- HART field devices: device, command and RTU in parameter 0, then four
// register operands. The device request names each operand as a local
// register; an operand that is not one would read or write local register 0
// instead, so such a text is refused. The device address, source and status
// registers are not used by every command: left empty they are stored as the
// constant 0, which the request sends as "none".

constexpr int kHartDevice = 7901;
constexpr int kHartCommand = 7576;
constexpr int kHartRtu = 7902;
constexpr int kHartDestination = 7903;

// Pairs the text shown in the list with the command number that is stored in the cell's sub1.
struct HartCommand {
  const char* item;
  std::uint8_t number;
};

// The numbers have gaps, so list position and command differ: position 4 is command 6, position 14
// is command 33 and the last, 38, is command 108. Since the number is stored and not the position,
// entries can be added or moved without changing existing cells.
constexpr HartCommand kHartCommands[] = {
    {"Read Unique Identifier #0", 0},
    {"Read PV #1", 1},
    {"Read Current and % of range #2", 2},
    {"Read Current and 4 dyn vars #3", 3},
    {"Write Polling Address #6", 6},
    {"Read Unique Identifier with Tag #11", 11},
    {"Read Message #12", 12},
    {"Read Tag, Descriptor, Date #13", 13},
    {"Read PV Sensor Information #14", 14},
    {"Read Output Information #15", 15},
    {"Read Final Assembly Number #16", 16},
    {"Write Message #17", 17},
    {"Write Tag, Descriptor, Date #18", 18},
    {"Write Final Assembly Number #19", 19},
    {"Read Transmitter Variables #33", 33},
    {"Write Damping Value #34", 34},
    {"Write Range Values #35", 35},
    {"Set Upper Range Value #36", 36},
    {"Set Lower Range Value #37", 37},
    {"Reset Configuration Changed Flag #38", 38},
    {"EEPROM Control #39", 39},
    {"Enter/Exit Fixed Current Mode #40", 40},
    {"Perform Transmitter Self Test #41", 41},
    {"Perform Master Reset #42", 42},
    {"Set PV Zero #43", 43},
    {"Write PV Units #44", 44},
    {"Trim DAC Zero #45", 45},
    {"Trim DAC Gain #46", 46},
    {"Write Transfer Function #47", 47},
    {"Read Additional Transmitter Status #48", 48},
    {"Write PC Sensor Serial Number #49", 49},
    {"Read Dynamic Variable Assignments #50", 50},
    {"Write Dynamic Variable Assignments #51", 51},
    {"Set Transmitter Variable Zero #52", 52},
    {"Write Transmitter Variable Units #53", 53},
    {"Read Transmitter Variable Info #54", 54},
    {"Write T'mitter Variable Damping Val #55", 55},
    {"Write T'mitter Variable Sensor Ser No #56", 56},
    {"Read All Dynamic Variables #108", 108},
};

// One row drives three places: HartFields makes the field, LoadHart shows it and FinishHart checks
// and stores it.
struct HartRegister {
  int id;
  const char* label;
  int slot;
  bool optional;  // empty: the constant 0, "not used"
  const char* message;
};

// The row order is also the order of the fields in the dialog and of the checks on OK. The
// destination is the one register that can't be left empty.
constexpr HartRegister kHartRegisters[] = {
    {kHartDestination, "Destination Register:", 1, false,
     "Invalid destination register.\nMust specify a local register (#R...)."},
    {7904, "Device Address (3 regs):", 2, true,
     "Invalid device address.\nMust specify a local register (#R...) or leave it empty."},
    {7905, "Source Register:", 3, true, "Invalid source register.\nMust specify a local register (#R...) or leave it empty."},
    {7906, "Status:", 4, true, "Invalid status register.\nMust specify a local register (#R...) or leave it empty."},
};

// Keeps the order of the table, because FinishHart uses the selected index directly as an index
// into kHartCommands.
std::vector<std::string> HartCommandItems() {
  std::vector<std::string> items;
  for (const HartCommand& command : kHartCommands) items.emplace_back(command.item);
  return items;
}

void LoadHart(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  // The device number is in the value, the command in sub1 and the RTU in sub2. This copy is just
  // read.
  const PARAMETER packed = cell.param[0];
  dialog.SetText(kHartDevice, std::to_string(packed.value));
  dialog.SetText(kHartRtu, std::to_string(packed.sub2));
  // A stored command the list does not hold selects nothing.
  int selected = -1;
  // Turns the stored number back into a list position: a cell with command 33 selects entry 14.
  for (std::size_t i = 0; i < std::size(kHartCommands); ++i)
    if (kHartCommands[i].number == packed.sub1) selected = static_cast<int>(i);
  dialog.Select(kHartCommand, selected);
  for (const HartRegister& field : kHartRegisters) {
    const PARAMETER& parameter = cell.param[field.slot];
    // An optional slot holding the constant 0 is shown as empty, not as "0". FinishHart would
    // refuse a "0" because it isn't a register, while empty text is stored as the constant again.
    const bool shown = !field.optional || parameter.kind == kParamRegister;
    dialog.SetText(field.id, shown ? dialog.OperandText(parameter) : std::string());
  }
}

Refusal FinishHart(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  PARAMETER& packed = cell.param[0];
  packed.kind = kParamIntConst;
  std::int32_t device = 0;
  if (Refusal refused =
          ReadNumber(dialog, kHartDevice, 0, 15, "Invalid device number.\nAllowed range is 0-15.", device))
    return refused;
  packed.value = device;
  // With no entry selected (a stored command the list does not hold) the
  // stored command stays.
  const int selected = dialog.Selection(kHartCommand);
  // The test keeps -1, for no selection, from being used as an index into the table.
  if (selected >= 0 && selected < static_cast<int>(std::size(kHartCommands)))
    packed.sub1 = kHartCommands[selected].number;
  std::int32_t rtu = 0;
  // The upper limit of 249 fits the byte in sub2; the device number of up to 15 has the value
  // field to itself.
  if (Refusal refused = ReadNumber(dialog, kHartRtu, 1, 249, "Invalid RTU address.", rtu)) return refused;
  packed.sub2 = static_cast<std::uint8_t>(rtu);
  for (const HartRegister& field : kHartRegisters) {
    PARAMETER& target = cell.param[field.slot];
    const std::string& text = dialog.Text(field.id);
    // Text of nothing but spaces and tabs counts as empty. For the destination this test is
    // skipped, so empty text goes on to the parse and needs to come out as a register.
    if (field.optional && text.find_first_not_of(" \t") == std::string::npos) {
      // Clears any register stored before, leaving the constant 0 that stands for "none".
      target = PARAMETER{};
      target.kind = kParamIntConst;
      continue;
    }
    PARAMETER parsed = target;
    // Success of the parse isn't enough: constants, bits and other operands parse too, and the
    // kind test turns them away with the message of that row.
    if (!dialog.ParseOperand(parsed, text, Parse::Operand) || parsed.kind != kParamRegister)
      return dialog.Fail(field.message, field.id);
    target = parsed;
  }
  return std::nullopt;
}

// Both HART codes compile to the same device request; the dialog stores the
// receive form.
void CommitHart(InstructionDialog& dialog) {
  // Has to come before the copy below. A cell opened with the transmit code therefore becomes a
  // receive cell on OK, even if nothing else was changed.
  dialog.Work().code = CodeByte(LadderFuncCode::RxHart);
  *dialog.Context().cell = dialog.Work();
}

std::vector<FieldSpec> HartFields() {
  std::vector<FieldSpec> fields{Comment(), Hooked(kHartDevice, "Hart device no. (0-15):", 4),
                                {.id = kHartCommand, .label = "Command:", .bind = Bind::Free, .items = HartCommandItems()},
                                Hooked(kHartRtu, "RTU", 4)};
  // These fields are not bound, because the empty-text rule for optional registers is applied in
  // FinishHart.
  for (const HartRegister& field : kHartRegisters) fields.push_back(Hooked(field.id, field.label, 32));
  return fields;
}

// ---- MultiTrode pump controller: the RTU in the destination's sub2.

constexpr int kPumpRtu = 7901;
constexpr int kPumpDestination = 7902;

void LoadMultiTrode(InstructionDialog& dialog) {
  // Both fields come from this one parameter: the register itself and, in its sub2, the RTU
  // number.
  const PARAMETER& destination = dialog.Context().cell->param[0];
  dialog.SetText(kPumpRtu, std::to_string(destination.sub2));
  dialog.SetText(kPumpDestination, dialog.OperandText(destination));
}

Refusal FinishMultiTrode(InstructionDialog& dialog) {
  // The working copy is changed once, at the end, after both fields have been accepted; a refusal
  // of either leaves parameter 0 as it was.
  PARAMETER destination = dialog.Work().param[0];
  if (!dialog.ParseOperand(destination, dialog.Text(kPumpDestination), Parse::Operand) ||
      destination.kind != kParamRegister)
    return dialog.Fail("Invalid destination register.\nMust specify a local register (#R...).", kPumpDestination);
  std::int32_t rtu = 0;
  if (Refusal refused = ReadNumber(dialog, kPumpRtu, 1, 249, "Invalid RTU address.", rtu)) return refused;
  // Set after the parse, so nothing the parse does to the operand can replace the RTU number.
  destination.sub2 = static_cast<std::uint8_t>(rtu);
  dialog.Work().param[0] = destination;
  return std::nullopt;
}

// ---- shaft encoder: the encoder and its port packed into parameter 0.

constexpr int kEncoderId = 7901;
constexpr int kEncoderPort = 7902;
constexpr int kEncoderDestination = 7903;

// Encoder number and port are shown from the sub-bytes of parameter 0, the destination from
// parameter 1 as an operand.
void LoadShaftEncoder(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kEncoderId, std::to_string(cell.param[0].sub1));
  dialog.SetText(kEncoderPort, std::to_string(cell.param[0].sub2));
  dialog.SetText(kEncoderDestination, dialog.OperandText(cell.param[1]));
}

Refusal FinishShaftEncoder(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // Both numbers are read before parameter 0 is touched, so it never holds a new encoder with an
  // old port.
  std::int32_t id = 0;
  if (Refusal refused = ReadNumber(dialog, kEncoderId, 1, 8, "Invalid ID.\nAllowed range is 1-8.", id)) return refused;
  std::int32_t port = 0;
  if (Refusal refused = ReadNumber(dialog, kEncoderPort, 1, 16, "Invalid port number.\nAllowed range is 1-16.", port))
    return refused;
  PARAMETER& packed = cell.param[0];
  packed.kind = kParamIntConst;
  // Nothing is kept in the value, so a number left from earlier is cleared. Encoder 3 on port 12
  // is stored as value 0, sub1 3 and sub2 12.
  packed.value = 0;
  packed.sub1 = static_cast<std::uint8_t>(id);
  packed.sub2 = static_cast<std::uint8_t>(port);
  PARAMETER destination = cell.param[1];
  if (!dialog.ParseOperand(destination, dialog.Text(kEncoderDestination), Parse::Operand) ||
      destination.kind != kParamRegister)
    return dialog.Fail("Invalid RTU register.\nMust specify a local register (#R...).", kEncoderDestination);
  cell.param[1] = destination;
  return std::nullopt;
}

// ---- STIC gauge: receiver and probe numbers are constants 1 to 10.

bool OneToTen(const PARAMETER& parameter, std::uint8_t) {
  // A constant can arrive in either of two kinds, and the long one keeps its number where
  // LongConstant() must fetch it. Testing `value` alone would misjudge it. Registers and other
  // operands are refused.
  if (parameter.kind == kParamIntConst) return parameter.value >= 1 && parameter.value <= 10;
  if (parameter.kind == kParamLongConst) return parameter.LongConstant() >= 1 && parameter.LongConstant() <= 10;
  return false;
}

// ---- Mercury corrector: the readings to fetch, one bit each.

struct Reading {
  int id;
  const char* label;
  std::int32_t bit;
};

// The bits must stay distinct single bits, as loading tests them one at a time and storing
// combines them. With the seven boxes checked the mask is 127.
constexpr Reading kReadings[] = {
    {7556, "Time", 1},
    {7557, "Date", 2},
    {7558, "Battery Voltage", 4},
    {7559, "Corrected Volume", 8},
    {7560, "Uncorrected Volume", 16},
    {7561, "Gas Pressure", 32},
    {7562, "Gas Temperature", 64},
};

void LoadMercury(InstructionDialog& dialog) {
  const std::int32_t readings = dialog.Context().cell->param[1].value;
  // A mask of 37 is 32 + 4 + 1, so Gas Pressure, Battery Voltage and Time are checked and the
  // other boxes are cleared.
  for (const Reading& reading : kReadings) dialog.SetChecked(reading.id, (readings & reading.bit) != 0);
}

Refusal FinishMercury(InstructionDialog& dialog) {
  PARAMETER& readings = dialog.Work().param[1];
  readings.kind = kParamIntConst;
  // The mask is built from zero, so clearing a box removes its bit. With no box checked the result
  // is 0, which is accepted. Bits that belong to no row of the table are dropped on OK.
  readings.value = 0;
  for (const Reading& reading : kReadings)
    if (dialog.Checked(reading.id)) readings.value = static_cast<std::int32_t>(readings.value | reading.bit);
  return std::nullopt;
}

// The RTU is a bound operand in parameter 0; the check boxes follow in table order and are read by
// FinishMercury.
std::vector<FieldSpec> MercuryFields() {
  std::vector<FieldSpec> fields{Comment(), RtuOperand()};
  for (const Reading& reading : kReadings)
    fields.push_back({.id = reading.id, .label = reading.label, .bind = Bind::Check});
  return fields;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  // The field labels are the same in both directions, while the hooks decide from the code which
  // side holds the PLC address.
  families.push_back({.dialog = DialogFamily::AllenBradley, .className = "ladderABCommsDlg", .templateId = 7041,
                      .messageCaption = "Allen Bradley",
                      .commands = {{LadderFuncCode::TxAllenBradley, "Data Comms: Tx to Allen Bradley"},
                                   {LadderFuncCode::RxAllenBradley, "Data Comms: Rx from Allen Bradley"}},
                      .fields = {Comment(), Hooked(kStation, "Station No. (decimal):", 4),
                                 Hooked(kAbDestination, "Destination Register:", 32),
                                 Hooked(kAbSource, "Source Register:", 32), Hooked(kAbCount, "No. of Registers:", 4),
                                 {.id = kPlcType, .label = "PLC Type:", .bind = Bind::Free, .items = {"PLC 5", "SLC 500"}}},
                      .hooks = {.load = LoadAllenBradley, .finish = FinishAllenBradley}});

  // Shares LoadNec with the receive family below, but has its own finish hook because the cell
  // layouts differ after the region and DCU.
  families.push_back({.dialog = DialogFamily::NecTx, .className = "ladderNECTxCommsDlg", .templateId = 7042,
                      .caption = "Data Comms: Tx to NEC DCU", .messageCaption = "NEC DCU Tx",
                      .commands = {{LadderFuncCode::TxNec, "Data Comms: Tx to NEC DCU"}},
                      .fields = {Comment(), Hooked(kRegion, "Region:", 4), Hooked(kDcu, "DCU ID:", 4),
                                 Hooked(7903, "Destination:", 32), Hooked(7904, "Source:", 32),
                                 Hooked(7905, "No. of bits:", 4), Hooked(7906, "Time (x 50ms):", 8)},
                      .hooks = {.load = LoadNec, .finish = FinishNecTx}});

  families.push_back({.dialog = DialogFamily::NecRx, .className = "ladderNECRxCommsDlg", .templateId = 7043,
                      .caption = "Data Comms: Rx from NEC DCU", .messageCaption = "NEC DCU Rx",
                      .commands = {{LadderFuncCode::RxNec, "Data Comms: Rx from NEC DCU"}},
                      .fields = {Comment(), Hooked(kRegion, "Region:", 4), Hooked(kDcu, "DCU ID:", 4),
                                 Hooked(7903, "Dest. Reg for Digitals:", 5), Hooked(7904, "Dest. Reg for Analogs:", 5)},
                      .hooks = {.load = LoadNec, .finish = FinishNecRx}});

  // Both codes are listed, with the same title, so that an existing cell with either one opens
  // here; CommitHart then stores the receive code.
  families.push_back({.dialog = DialogFamily::Hart, .className = "ladderHARTCommsDlg", .templateId = 7044,
                      .caption = "Data Comms: Rx from HART Field Device", .messageCaption = "HART",
                      .commands = {{LadderFuncCode::RxHart, "Data Comms: Rx from HART Field Device"},
                                   {LadderFuncCode::TxHart, "Data Comms: Rx from HART Field Device"}},
                      .fields = HartFields(),
                      .helpContext = 7225,
                      .hooks = {.load = LoadHart, .finish = FinishHart, .commit = CommitHart}});

  families.push_back({.dialog = DialogFamily::MultiTrode, .className = "ladderMT2PCCommsDlg", .templateId = 7045,
                      .caption = "Data Comms: Get Status from MultiTrode Pump Controller",
                      .messageCaption = "Multitrode 2PC",
                      .commands = {{LadderFuncCode::RxMt2pc, "Data Comms: Get Status from MultiTrode Pump Controller"}},
                      .fields = {Comment(), Hooked(kPumpRtu, "RTU number:", 4),
                                 Hooked(kPumpDestination, "Destination Register:", 32)},
                      .hooks = {.load = LoadMultiTrode, .finish = FinishMultiTrode}});

  families.push_back({.dialog = DialogFamily::ShaftEncoder, .className = "ladderShaftEncCommsDlg", .templateId = 7036,
                      .caption = "Data Comms: Get Shaft Encoder Position", .messageCaption = "Shaft Encoder",
                      .commands = {{LadderFuncCode::RxShaft, "Data Comms: Get Shaft Encoder Position"}},
                      .fields = {Comment(), Hooked(kEncoderId, "Shaft Encoder ID (1-8):", 4),
                                 Hooked(kEncoderPort, "Port Number:", 8),
                                 Hooked(kEncoderDestination, "Destination Register:", 8)},
                      .hooks = {.load = LoadShaftEncoder, .finish = FinishShaftEncoder}});

  // Needs no hooks: RTU, receiver and probe are bound to parameters 0 to 2 and checked by their
  // rules.
  families.push_back(
      {.dialog = DialogFamily::SticGauge, .className = "ladderSTICCommsDlg", .templateId = 7054,
       .caption = "Comms: Data from ENRAF STIC Gauge", .messageCaption = "STIC Gauge",
       .commands = {{LadderFuncCode::RxStic, "Comms: Data from ENRAF STIC Gauge"}},
       .fields = {Comment(), RtuOperand(),
                  Operand(7902, "Receiver No (1-10):", 1, "Invalid receiver.\nMust enter constant in range (1-10).",
                          {{OneToTen, "Invalid receiver.\nMust enter constant in range (1-10)."}}),
                  Operand(7903, "Probe No (1-10):", 2, "Invalid probe.\nMust enter constant in range (1-10).",
                          {{OneToTen, "Invalid probe.\nMust enter constant in range (1-10)."}})}});

  // The RTU field takes care of itself through its binding; the hooks handle just the reading
  // mask.
  families.push_back({.dialog = DialogFamily::MercuryCorrector, .className = "ladderMercuryCommsDlg",
                      .templateId = 7055, .caption = "Comms: Rx Data from Mercury Corrector",
                      .messageCaption = "Mercury Flow",
                      .commands = {{LadderFuncCode::RxMercury, "Comms: Rx Data from Mercury Corrector"}},
                      .fields = MercuryFields(),
                      .hooks = {.load = LoadMercury, .finish = FinishMercury}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& FieldDeviceCommsFamilies() {
  // Built once, on the first call, and never changed afterwards, so the returned reference stays
  // valid until the program ends.
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
