// The dialogs of the instructions with which the RTU exchanges data with an
// outside device on one of its ports: a Modbus master, an INLINE flow
// computer, an ADS data logger, MAC800 data loggers, Form 4C recloser
// controls, Omron PLCs and IDEC FAx PLCs. The cell layouts here are the ones
// the code generators read.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"
#include "shell/NumberText.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

// The text under these two label ids depends on the direction of the instruction, so LoadModbus
// sets it when the dialog opens.
constexpr int kFirstLabel = 32101;
constexpr int kSecondLabel = 32102;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// A whole-number field tied to the parameter at `slot`. Its range and refusal text travel with the
// field, so no hook in this document has to read it.
FieldSpec Number(int id, const char* label, int limit, int slot, std::int32_t lowest, std::int32_t highest,
                 const char* message) {
  return {.id = id, .label = label, .limit = limit, .bind = Bind::IntConst, .slot = slot, .message = message,
          .lowest = lowest, .highest = highest};
}

// A field the family's hooks show and read.
FieldSpec Hooked(int id, const char* label, int limit) {
  return {.id = id, .label = label, .limit = limit, .bind = Bind::Free, .number = true};
}

// Callers store the result over the old parameter, so whatever sub1 held before is replaced too.
// FinishOmron therefore sets the data length after this call, not before it.
PARAMETER IntConstant(std::int32_t value) {
  PARAMETER parameter;
  parameter.kind = kParamIntConst;
  parameter.value = value;
  return parameter;
}

// Limits integer constants only. A parameter of another kind passes, as a register's content is
// not known here, so a caller that needs a certain kind must check for it separately.
bool IntConstWithin(const PARAMETER& parameter, std::int64_t low, std::int64_t high) {
  return parameter.kind != kParamIntConst || (parameter.value >= low && parameter.value <= high);
}

// ---- Modbus master: send or request data

constexpr int kModbusRtu = 7901;
// Parameter 1 of the cell: the local register when sending, the destination offset when
// requesting.
constexpr int kModbusRegister = 7902;
constexpr int kModbusAddress = 7903;
constexpr int kModbusPoints = 7904;


// The kind of parameter 2 is the sole mark of extended addressing, with no flag beside it. Storing
// an extended address as a plain integer constant would make both hooks treat it as a normal one.
bool IsExtended(const PARAMETER& address) { return address.kind == kParamLongConst; }

// Shows parameters 1 to 3 of the stored cell and sets the two labels that vary with the direction.
// Each text is written in the form that FinishModbus can read back.
void LoadModbus(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool tx = dialog.Code() == LadderFuncCode::TxModbus;
  dialog.AddLabel(kFirstLabel, tx ? "Register:" : "Dest. Offset (-9999 to 9999):");
  // These limits repeat the ones FinishModbus checks, 123 to send and 124 to request, so a change
  // to one needs the same change in the other.
  dialog.AddLabel(kSecondLabel, tx ? "No. of Points (1 - 123):" : "No. of Points (1 - 124):");
  const PARAMETER& offset = cell.param[1];
  const PARAMETER& address = cell.param[2];
  // Only the plain request needs the sign restored below. A register, or the offset that goes with
  // an extended address, is shown as the operand it is.
  if (tx || IsExtended(address)) {
    dialog.SetText(kModbusRegister, dialog.OperandText(offset));
  } else {
    // The ladder file keeps 16 bits of the offset: -9999 to -1 come back as 55537 to 65535.
    std::int32_t value = offset.value;
    // For example, 65531 shows as -5, while 9999 lies below the range and stays as it is. An
    // offset that is still negative is left alone too.
    if (value >= 55537 && value <= 65535) value -= 65536;
    dialog.SetText(kModbusRegister, std::to_string(value));
  }
  // The "L" has to be put back here, because ReadModbusAddress tells an extended address from a
  // plain one by that letter.
  dialog.SetText(kModbusAddress, IsExtended(address) ? "L" + dialog.OperandText(address)
                                                    : std::to_string(static_cast<std::uint32_t>(address.value)));
  dialog.SetText(kModbusPoints, dialog.OperandText(cell.param[3]));
}

// Reads both forms of address into parameter 2: "L" and a number becomes a long constant, a bare
// number from 1 to 49999 an integer constant. The parameter changes only once the text has passed
// its checks.
Refusal ReadModbusAddress(InstructionDialog& dialog) {
  PARAMETER& address = dialog.Work().param[2];
  const std::string text = dialog.Text(kModbusAddress);
  // The test for empty text must come first, since front() needs at least one character. An empty
  // field goes on to NumberIn below.
  if (!text.empty() && (text.front() == 'L' || text.front() == 'l')) {
    // Parsing works on a copy, so a refused text leaves the address in the cell untouched.
    PARAMETER parsed = address;
    if (!dialog.ParseOperand(parsed, text.substr(1), Parse::Operand)) return dialog.Fail("Invalid Modbus address.", kModbusAddress);
    // The digits may parse as an integer constant. It is rebuilt as a long constant because
    // IsExtended goes by the kind, and the number is saved first because the reset clears it.
    if (parsed.kind == kParamIntConst) {
      const std::int32_t number = parsed.value;
      parsed = PARAMETER{};
      parsed.kind = kParamLongConst;
      parsed.SetLongConstant(number);
    } else if (parsed.kind != kParamLongConst) {
      return dialog.Fail("Invalid Modbus address.", kModbusAddress);
    }
    // A leading digit 0 to 4, then a register 0 to 65535; a negative address names none.
    const std::int32_t number = parsed.LongConstant();
    // The remainder checks the register apart from the leading digit: 465535 leaves 65535 and
    // passes, while 365536 leaves 65536 and is refused although it is below the upper bound.
    if (number < 0 || number > 465535 || number % 100000 > 65535)
      return dialog.Fail("Invalid extended Modbus address.", kModbusAddress);
    address = parsed;
    return std::nullopt;
  }
  // NumberIn returns a value or a refusal. When the value is missing, the refusal that came with
  // it is handed on, a pattern the other finish hooks follow too.
  const InstructionDialog::Number number = dialog.NumberIn(kModbusAddress, 1, 49999, "Invalid Modbus address.");
  if (!number.value) return number.refusal;
  address = IntConstant(*number.value);
  return std::nullopt;
}

// Checks the address, then the points, then the register or offset, and stores each one as it
// passes. The address has to come first because its kind decides which offsets are allowed.
Refusal FinishModbus(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const bool tx = dialog.Code() == LadderFuncCode::TxModbus;
  if (Refusal refused = ReadModbusAddress(dialog)) return refused;

  PARAMETER points = cell.param[3];
  // The number of points may also be an operand other than a constant. The range applies to an
  // integer constant alone.
  if (!dialog.ParseOperand(points, dialog.Text(kModbusPoints), Parse::Operand) ||
      !IntConstWithin(points, 1, tx ? 123 : 124))
    return dialog.Fail("Invalid number of points.", kModbusPoints);
  cell.param[3] = points;

  const std::string text = dialog.Text(kModbusRegister);
  PARAMETER offset = cell.param[1];
  // Sending needs a place to take the data from, so a constant is refused here even though it
  // parses.
  if (tx) {
    if (!dialog.ParseOperand(offset, text, Parse::Operand) ||
        (offset.kind != kParamRegister && offset.kind != kParamRegisterBit))
      return dialog.Fail("Invalid register.", kModbusRegister);
  } else if (IsExtended(cell.param[2])) {
    // With an extended address the offset may parse as either kind of constant, and it is stored
    // in the kind it came in.
    if (!dialog.ParseOperand(offset, text, Parse::Operand))
      return dialog.Fail("Invalid destination offset.", kModbusRegister);
    if (offset.kind != kParamIntConst && offset.kind != kParamLongConst)
      return dialog.Fail("Invalid destination offset type.", kModbusRegister);
    // The two kinds keep their number in different places, so the kind must be looked at before
    // the range can be checked.
    const std::int32_t number = offset.kind == kParamLongConst ? offset.LongConstant() : offset.value;
    // Runs from 0 down to -65535, both included: 1 and -65536 are refused.
    if (number > 0 || number < -65535) return dialog.Fail("Invalid destination offset value.", kModbusRegister);
  } else {
    const InstructionDialog::Number number =
        dialog.NumberIn(kModbusRegister, -9999, 9999, "Invalid destination offset value.");
    if (!number.value) return number.refusal;
    // A negative offset is stored with its sign. LoadModbus undoes the 16-bit form it has after
    // the ladder file was read.
    offset = IntConstant(*number.value);
  }
  cell.param[1] = offset;
  return std::nullopt;
}

// ---- INLINE flow computer

struct InlineCommand {
  const char* item;
  // Goes into sub1 of parameter 1. The largest code in the table, 217, still fits the byte.
  std::uint8_t code;
};
// The row number is what the list selection puts in the parameter's value, so moving rows would
// make a stored position name another command. Codes do not follow row order: row 10, "Read end
// day vol", has code 217.
constexpr InlineCommand kInlineCommands[] = {
    {"Read RTC", 1},           {"Read pressure", 3},        {"Read temp", 4},
    {"Read corr vol", 5},      {"Read uncorr vol", 6},      {"Read corr factor", 14},
    {"Read max hr demand", 16}, {"Read max day demand", 18}, {"Read curr hr usage", 23},
    {"Read curr day usage", 24}, {"Read end day vol", 217},  {"Read flow rate", 55},
    {"Upload event logs", 32}};
constexpr int kInlineCount = static_cast<int>(std::size(kInlineCommands));

// Keeps the order of the table, so that a position in the list is also an index into
// kInlineCommands.
std::vector<std::string> InlineItems() {
  std::vector<std::string> items;
  for (const InlineCommand& command : kInlineCommands) items.emplace_back(command.item);
  return items;
}

// Runs on the list position already present in parameter 1 and adds the matching command code
// beside it.
Refusal FinishInline(InstructionDialog& dialog) {
  PARAMETER& command = dialog.Work().param[1];
  // The clamp keeps the index inside the table: a value of 20 becomes 12 and gives code 32, and -1
  // becomes 0 and gives code 1.
  command.sub1 = kInlineCommands[std::clamp(int{command.value}, 0, kInlineCount - 1)].code;
  return std::nullopt;
}

// ---- ADS data logger: logger, database and register packed in parameter 0, two floats after it

constexpr int kAdsLogger = 7901;
constexpr int kAdsDatabase = 7902;
constexpr int kAdsRegister = 7903;
constexpr int kAdsMin = 7904;
constexpr int kAdsMax = 7905;

// The ladder file keeps the first four bytes of parameters 1 and 2 as the floats.
float FloatAt(const PARAMETER& parameter) {
  float number;
  // Copying the bytes avoids reading a PARAMETER through a float pointer, which the language's
  // aliasing rules forbid.
  std::memcpy(&number, &parameter, sizeof number);
  return number;
}

// Replaces only the leading bytes and leaves the rest of the parameter as it was. Fields that lie
// in those bytes lose their usual meaning, so they must not be set afterwards.
void PutFloat(PARAMETER& parameter, float number) {
  std::memcpy(static_cast<void*>(&parameter), &number, sizeof number);  // trivially copyable: raw bytes are fine
}

std::string FloatText(float number) {
  char text[64];
  // Gives four significant digits in a width of at least six: 0 gets five spaces in front, and
  // 12345.6 becomes 1.235e+04.
  std::snprintf(text, sizeof text, "%6.4g", static_cast<double>(number));
  return text;
}

// Unpacks parameter 0 into three fields: sub1 is the logger, sub2 the database position and value
// the destination register. FinishAds packs them the same way.
void LoadAds(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kAdsLogger, std::to_string(cell.param[0].sub1));
  // The list ends at position 5, "LD5", so a larger stored byte such as 9 selects that last item.
  dialog.Select(kAdsDatabase, std::min<int>(cell.param[0].sub2, 5));
  dialog.SetText(kAdsRegister, std::to_string(cell.param[0].value));
  dialog.SetText(kAdsMin, FloatText(FloatAt(cell.param[1])));
  dialog.SetText(kAdsMax, FloatText(FloatAt(cell.param[2])));
}

// A limit the RTU scales with: the whole text as one float, 0 when the field
// is left empty. Any other text would be kept as another number (0, or an
// infinity), so it is refused under `message` with why and the float's range.
Refusal ReadLimit(const InstructionDialog& dialog, int id, const char* message, float& limit) {
  const std::string& text = dialog.Text(id);
  // Text made up of white space alone counts as empty too and gives 0.
  if (SkipWhiteSpace(text).empty()) {
    limit = 0;
    return std::nullopt;
  }
  const TypedRealEntry typed = ReadTypedFloatEntry(text);
  // The refusal has two parts, the field's own message on the first line and the reason from the
  // number reader after it.
  if (!typed.value) return dialog.Fail(std::string(message) + '\n' + typed.refusal, id);
  limit = *typed.value;
  return std::nullopt;
}

// Packs the logger, database and register into parameter 0 as they pass, then reads both limits
// before writing either of them.
Refusal FinishAds(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  PARAMETER& packed = cell.param[0];
  packed.kind = kParamIntConst;
  // The logger number is kept in one byte: a number outside 1-255 is refused
  // rather than cut to its low byte, which would name another logger.
  const InstructionDialog::Number logger = dialog.NumberIn(kAdsLogger, 1, 255, "Invalid logger number.");
  if (!logger.value) return logger.refusal;
  packed.sub1 = static_cast<std::uint8_t>(*logger.value);
  // A selection below 0 is stored as 0, the position of "LD0".
  packed.sub2 = static_cast<std::uint8_t>(std::max(dialog.Selection(kAdsDatabase), 0));
  const InstructionDialog::Number destination = dialog.NumberIn(kAdsRegister, 1, 1024, "Invalid register number.");
  if (!destination.value) return destination.refusal;
  packed.value = *destination.value;
  float lowest = 0;
  if (Refusal refused = ReadLimit(dialog, kAdsMin, "Invalid minimum value.", lowest)) return refused;
  float highest = 0;
  if (Refusal refused = ReadLimit(dialog, kAdsMax, "Invalid maximum value.", highest)) return refused;
  // Written last, so a refused maximum does not leave a new minimum beside the old maximum.
  PutFloat(cell.param[1], lowest);
  PutFloat(cell.param[2], highest);
  return std::nullopt;
}

// ---- MAC800 data loggers

std::vector<FieldSpec> MacRxFields() {
  // The RTU number goes into parameter 0 and the ten cards into parameters 1 to 10, with field ids
  // 7902 to 7911.
  std::vector<FieldSpec> fields{Comment(),
                                Number(7901, "RTU # (1-63):", 3, 0, 1, 63, "Invalid RTU address.")};
  for (int n = 1; n <= 10; ++n) {
    // The slot equals the card's place n, so the loop has to start at 1 to leave parameter 0 to
    // the RTU number. The lowest value here is 0, unlike in the transmit dialog, where it is 1.
    FieldSpec card = Number(7901 + n, "", 3, n, 0, 10, "Invalid card number.");
    card.group = 1;
    // Integer division splits the cards into two columns: n from 1 to 5 gives 0, n from 6 to 10
    // gives 1.
    card.groupColumn = (n - 1) / 5;
    fields.push_back(card);
  }
  return fields;
}

// ---- Form 4C recloser controls: port, device and command packed in parameter 0

constexpr int kPort = 7901;
constexpr int kDevice = 7902;
constexpr int k4CCommand = 7903;

// Serves both directions. The receive dialog has no command field, so that field is touched only
// after Has confirms it.
void Load4C(InstructionDialog& dialog) {
  const PARAMETER& packed = dialog.Context().cell->param[0];
  // The port is stored counting from 0 and shown counting from 1: a stored 0 appears as port 1.
  dialog.SetText(kPort, std::to_string(packed.sub1 + 1));
  dialog.SetText(kDevice, std::to_string(packed.value));
  // Command codes start at 1 and list positions at 0, so code 2 selects "CLOSE". A stored 0 would
  // give -1 and is raised to the first item.
  if (dialog.Has(k4CCommand)) dialog.Select(k4CCommand, std::max(int{packed.sub2} - 1, 0));
}

// The reverse of Load4C: the port goes into sub1 less one, the device into value and the command
// into sub2 plus one.
Refusal Finish4C(InstructionDialog& dialog) {
  PARAMETER& packed = dialog.Work().param[0];
  packed.kind = kParamIntConst;
  const InstructionDialog::Number port = dialog.NumberIn(kPort, 1, 2, "Invalid port number.");
  if (!port.value) return port.refusal;
  packed.sub1 = static_cast<std::uint8_t>(*port.value - 1);
  const InstructionDialog::Number device = dialog.NumberIn(kDevice, 1, 255, "Invalid device number.");
  if (!device.value) return device.refusal;
  packed.value = *device.value;
  // Position 1, "CLOSE", is stored as 2. In a receive cell sub2 keeps what it held.
  if (dialog.Has(k4CCommand)) packed.sub2 = static_cast<std::uint8_t>(std::max(dialog.Selection(k4CCommand), 0) + 1);
  return std::nullopt;
}

// ---- Omron PLCs

constexpr int kOmronCommand = 7576;
constexpr int kOmronLength = 7904;

// The highest PLC data address of each command code (1 Status Read, 2-6 reads, 12-16 writes).
std::uint32_t OmronBound(int command) {
  // The write code of an area is its read code plus 10, which is why most cases come in pairs.
  // Code 6 stands alone because its write, 16, has a lower bound.
  switch (command) {
    case 2: case 12: return 235;
    case 3: case 13: return 99;
    case 4: case 14: return 27;
    case 5: case 15: return 63;
    case 6: return 1999;
    // Takes in Status Read (1) and DM Area Write (16).
    default: return 999;
  }
}


// The two fields trade places with the direction: 7902 is the register when sending and the PLC
// address when receiving. The labels in OmronFields follow the same swap and must stay in step
// with it.
int RegisterField(std::uint8_t code) { return code == LadderFuncCode::TxOmron ? 7902 : 7903; }
int PlcAddressField(std::uint8_t code) { return code == LadderFuncCode::TxOmron ? 7903 : 7902; }

// Reads the command from sub1 of parameter 0, the register from parameter 1, and the PLC address
// and data length from value and sub1 of parameter 2.
void LoadOmron(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const bool tx = dialog.Code() == LadderFuncCode::TxOmron;
  const int command = cell.param[0].sub1;
  // Turns a code into a list position. Sending starts at 12, so 14 gives position 2, "AR Area
  // Write"; receiving starts at 1, so 4 gives position 3, "AR Area Read".
  dialog.Select(kOmronCommand, tx ? std::max(command - 12, 0) : command - 1);
  dialog.SetText(RegisterField(dialog.Code()), dialog.OperandText(cell.param[1]));
  dialog.SetText(PlcAddressField(dialog.Code()), std::to_string(static_cast<std::uint32_t>(cell.param[2].value)));
  dialog.SetText(kOmronLength, std::to_string(cell.param[2].sub1));
}

// The command is settled first, because the highest PLC address allowed depends on it.
Refusal FinishOmron(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const std::uint8_t code = dialog.Code();
  const int item = dialog.Selection(kOmronCommand);
  if (item < 0) return dialog.Fail("No command selected.", kOmronCommand);
  // The reverse of the step in LoadOmron: position 2 becomes 14 when sending and 3 when receiving.
  const int command = item + (code == LadderFuncCode::TxOmron ? 12 : 1);
  // Only sub1 is written, since the PLC unit number field is tied to this same parameter.
  cell.param[0].sub1 = static_cast<std::uint8_t>(command);

  const int registerField = RegisterField(code);
  PARAMETER local = cell.param[1];
  // The kind is checked as well as the parse, so a constant or a register bit is refused.
  if (!dialog.ParseOperand(local, dialog.Text(registerField), Parse::Operand) || local.kind != kParamRegister)
    return dialog.Fail("Invalid RTU register.\nMust specify a local register (#R...).", registerField);
  cell.param[1] = local;

  const int addressField = PlcAddressField(code);
  // The bound serves both the check and the message. For command 14 it is 27, and the text then
  // reads "Allowed range is 0-27."
  const std::uint32_t bound = OmronBound(command);
  const InstructionDialog::Number address =
      dialog.NumberIn(addressField, 0, static_cast<std::int32_t>(bound),
                      "Invalid PLC data address.\nAllowed range is 0-" + std::to_string(bound) + ".");
  if (!address.value) return address.refusal;
  PARAMETER data = IntConstant(*address.value);
  const InstructionDialog::Number length =
      dialog.NumberIn(kOmronLength, 1, 30, "Invalid data length.\nAllowed range is 1-30.");
  if (!length.value) return length.refusal;
  // Shares parameter 2 with the address. It is at most 30, so the cast to a byte loses nothing.
  data.sub1 = static_cast<std::uint8_t>(*length.value);
  cell.param[2] = data;
  return std::nullopt;
}

std::vector<FieldSpec> OmronFields(bool tx) {
  // The order of the items fixes their codes, counted from 12 for the writes and from 1 for the
  // reads. A new item in the middle would shift the codes after it.
  std::vector<std::string> items =
      tx ? std::vector<std::string>{"IR Area Write", "HR Area Write", "AR Area Write", "LR Area Write", "DM Area Write"}
         : std::vector<std::string>{"Status Read", "IR Area Read", "HR Area Read", "AR Area Read", "LR Area Read",
                                    "DM Area Read"};
  const char* registerLabel = "RTU Register:";
  const char* addressLabel = "PLC Data Address:";
  return {Comment(),
          Number(7901, "PLC Unit no.", 4, 0, 0, 99, "Invalid PLC address.\nAllowed range is 0-99."),
          {.id = kOmronCommand, .label = "Command:", .bind = Bind::Free, .items = std::move(items)},
          Hooked(7902, tx ? registerLabel : addressLabel, 8),
          Hooked(7903, tx ? addressLabel : registerLabel, 8),
          Hooked(kOmronLength, "Data Length:", 4)};
}

// ---- IDEC FAx PLCs

bool LocalOrConstantUpTo(const PARAMETER& parameter, std::uint32_t most) {
  // The cast to unsigned lets one comparison refuse negative constants as well: -1 turns into
  // 4294967295, far above either limit used below.
  return parameter.kind == kParamRegister ||
         (parameter.kind == kParamIntConst && static_cast<std::uint32_t>(parameter.value) <= most);
}
// The unnamed byte is not used; it is there to fit the signature that FieldRule::Accepts calls
// for.
bool IdecMessageFits(const PARAMETER& parameter, std::uint8_t) { return LocalOrConstantUpTo(parameter, 255); }
bool IdecLengthFits(const PARAMETER& parameter, std::uint8_t) { return LocalOrConstantUpTo(parameter, 100); }
// Sets no range for a constant and refuses other kinds of operand.
bool LocalOrConstant(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegister || parameter.kind == kParamIntConst;
}

// The same message answers a text that does not parse and an operand that the rule turns down.
FieldSpec IdecField(int id, const char* label, int slot, const char* message, FieldRule::Accepts accepts) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .message = message, .rules = {{accepts, message}}};
}

// Builds the family for one direction. Both share the template, fields and hooks, and the hooks
// tell them apart through dialog.Code().
InstructionFamily ModbusFamily(CommandSpec command, const char* offsetNote) {
  // Has a label id in place of a fixed label, because LoadModbus supplies the text.
  FieldSpec offset{.id = kModbusRegister, .labelId = kFirstLabel, .limit = 32, .bind = Bind::Free};
  offset.note = offsetNote;
  return {.dialog = DialogFamily::Modbus, .className = "ladderModbusCommsDlg", .templateId = 7017, .messageCaption = "Modbus",
          .commands = {command},
          .fields = {Comment(),
                     {.id = kModbusRtu, .label = "RTU # (1 - 255):", .limit = 12, .bind = Bind::Param, .slot = 0,
                      .parse = Parse::Operand, .message = "Invalid RTU address.",
                      .rules = {{RtuNumberFits<1, 255>, "Invalid RTU address."}}},
                     // Read by FinishModbus: the address decides how the offset is read.
                     offset,
                     Hooked(kModbusAddress, "MODBUS Address (1 - 49999):", 12),
                     {.id = kModbusPoints, .labelId = kSecondLabel, .limit = 12, .bind = Bind::Free, .number = true}},
          .hooks = {.load = LoadModbus, .finish = FinishModbus}};
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  // One dialog class; only the request has the note on extended offsets.
  families.push_back(ModbusFamily({LadderFuncCode::TxModbus, "MODBUS Comms: Send Data"}, ""));
  families.push_back(ModbusFamily({LadderFuncCode::RxModbus, "MODBUS Comms: Request Data"},
                                  "  (or 0 to -65535 when using extended addressing)"));

  // The command list is tied to parameter 1, and FinishInline relies on the selected position
  // being there when it runs.
  families.push_back(
      {.dialog = DialogFamily::Inline, .className = "ladderINLINECommsDlg", .templateId = 7024, .caption = "Data Comms: Rx from INLINE Flow Computer",
       .messageCaption = "Inline Comms",
       .commands = {{LadderFuncCode::RxInline, "Data Comms: Rx from INLINE Flow Computer"}},
       .fields = {Comment(), Number(7901, "RTU # (1 - 255):", 4, 0, 1, 255, "Invalid RTU address."),
                  {.id = 7902, .label = "Command:", .bind = Bind::ValueList, .slot = 1, .items = InlineItems()}},
       .hooks = {.finish = FinishInline}});

  // The database list must keep six items as long as LoadAds caps the position at 5.
  families.push_back(
      {.dialog = DialogFamily::Ads, .className = "ladderADSCommsDlg", .templateId = 7025, .caption = "Data Comms: Rx from ADS Data Logger",
       .messageCaption = "Inline Comms",
       .commands = {{LadderFuncCode::RxAds, "Data Comms: Rx from ADS Data Logger"}},
       .fields = {Comment(), Hooked(kAdsLogger, "Logger No. (1-255):", 4),
                  {.id = kAdsDatabase, .label = "Database Index:", .bind = Bind::Free,
                   .items = {"LD0", "LD1", "LD2", "LD3", "LD4", "LD5"}},
                  Hooked(kAdsRegister, "Dest Register (1-1024):", 5), Hooked(kAdsMin, "Min. Value:", 16),
                  Hooked(kAdsMax, "Max. Value:", 16)},
       .hooks = {.load = LoadAds, .finish = FinishAds}});

  // Needs no hooks: the RTU number, card and register are each tied to a parameter of their own, 0
  // to 2.
  families.push_back(
      {.dialog = DialogFamily::Mac800Tx, .className = "ladderMAC800TxCommsDlg", .templateId = 7026, .caption = "Data Comms: Tx to MAC800 Data Logger",
       .messageCaption = "MAC800 Tx",
       .commands = {{LadderFuncCode::TxMac, "Data Comms: Tx to MAC800 Data Logger"}},
       .fields = {Comment(), Number(7901, "RTU # (1-63):", 3, 0, 1, 63, "Invalid RTU number."),
                  Number(7902, "Card (1-10):", 3, 1, 1, 10, "Invalid card number."),
                  {.id = 7903, .label = "Register:", .limit = 32, .bind = Bind::Param, .slot = 2,
                   .parse = Parse::Operand, .message = "Invalid register number"}}});

  families.push_back(
      {.dialog = DialogFamily::Mac800Rx, .className = "ladderMAC800RxCommsDlg", .templateId = 7027, .caption = "Data Comms: Rx from MAC800 Data Logger",
       .messageCaption = "MAC800 Rx",
       .commands = {{LadderFuncCode::RxMac, "Data Comms: Rx from MAC800 Data Logger"}},
       .fields = MacRxFields(),
       .arrange = Arrange::Groups,
       .groups = {"Cards (1-10):"}});

  // The order of the commands is also their code, starting with 1 for "TRIP", so items cannot be
  // moved without changing what stored cells mean.
  families.push_back(
      {.dialog = DialogFamily::Form4cTx, .className = "ladder4CTxCommsDlg", .templateId = 7028, .caption = "Data Comms: Tx to Form 4C",
       .messageCaption = "4C Comms Tx",
       .commands = {{LadderFuncCode::Tx4c, "Data Comms: Tx to Form 4C"}},
       .fields = {Comment(), Hooked(kPort, "Port # (1-2):", 3), Hooked(kDevice, "Device (1-255):", 4),
                  {.id = k4CCommand, .label = "Command:", .bind = Bind::Free,
                   .items = {"TRIP", "CLOSE", "TRIP & LOCKOUT", "NON RECLOSE ON", "NON RECLOSE OFF", "RESET ON ON",
                             "RESET ON OFF"}}},
       .hooks = {.load = Load4C, .finish = Finish4C}});

  // Uses the same hooks as the transmit dialog. With no command field listed, they skip that part.
  families.push_back(
      {.dialog = DialogFamily::Form4cRx, .className = "ladder4CRxCommsDlg", .templateId = 7029, .caption = "Data Comms: Rx from Form 4C",
       .messageCaption = "4C Comms Rx",
       .commands = {{LadderFuncCode::Rx4c, "Data Comms: Rx from Form 4C"}},
       .fields = {Comment(), Hooked(kPort, "Port # (1-2):", 3), Hooked(kDevice, "Device (1-255):", 4)},
       .hooks = {.load = Load4C, .finish = Finish4C}});

  // One dialog class; the direction sets its list and which field is which.
  families.push_back({.dialog = DialogFamily::Omron, .className = "ladderOmronCommsDlg", .templateId = 7034, .messageCaption = "Omron",
                      .commands = {{LadderFuncCode::TxOmron, "Data Comms: Tx to Omron PLC"}},
                      .fields = OmronFields(true),
                      .hooks = {.load = LoadOmron, .finish = FinishOmron}});
  families.push_back({.dialog = DialogFamily::Omron, .className = "ladderOmronCommsDlg", .templateId = 7034, .messageCaption = "Omron",
                      .commands = {{LadderFuncCode::RxOmron, "Data Comms: Rx from Omron PLC"}},
                      .fields = OmronFields(false),
                      .hooks = {.load = LoadOmron, .finish = FinishOmron}});

  // One instruction code covers both directions here. The rules on the five fields do the
  // checking, so there are no hooks.
  families.push_back(
      {.dialog = DialogFamily::Idec, .className = "ladderIDECCommsDlg", .templateId = 7079, .caption = "Data Comms: Rx/Tx to IDEC-FAx PLC",
       .messageCaption = "IDEC Comms",
       .commands = {{LadderFuncCode::RxIdec, "Data Comms: Rx/Tx to IDEC-FAx PLC"}},
       .fields = {Comment(), IdecField(7901, "RTU number:", 0, "Invalid RTU address.", RtuAddressFits),
                  IdecField(7902, "Message Type:", 1, "Invalid message type.", IdecMessageFits),
                  IdecField(7903, "Status Reg start:", 2, "Invalid status register.", LocalOrConstant),
                  IdecField(7904, "Data Reg start:", 3, "Invalid data address.", LocalOrConstant),
                  IdecField(7905, "Data Length:", 4, "Invalid data length", IdecLengthFits)}});
  return families;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::vector<InstructionFamily>& PlcFieldbusCommsFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
