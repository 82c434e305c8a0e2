// The dialogs of the instructions with which the RTU fetches data from an
// outside logger or weather station, exchanges ASCII strings with an outside
// device, or polls and commands outstations as a DNP3 master. The cell
// layouts here are the ones the code generators read; the ASCII string is
// the cell's name. The DNP3 lists enable only the fields their choice uses.
#include <algorithm>
#include <string>
#include <vector>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

// The three list dialogs here share this id: logger function, DNP3 receive data and DNP3 transmit
// object type. A hook that tests it relies on being attached to one family.
constexpr int kList = 7576;

// The limit counts the closing NUL, so 12 characters can be typed.
FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// One message serves a text that does not parse; each rule brings its own, and callers here pass
// the same text for both so the user sees one wording. With `optional` set, a blank text clears
// the parameter instead of being refused.
FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {},
                  bool optional = false) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .optional = optional, .message = message, .rules = std::move(rules)};
}

// An RTU the instruction talks to: any operand, a constant 0 to 249.
FieldSpec RtuNumber() {
  return Operand(7901, "RTU number:", 0, "Invalid RTU address.", {{RtuAddressFits, "Invalid RTU address."}});
}

// The parser accepts more kinds of operand than a destination or status field may hold, so these
// two tests narrow the result by kind: a constant such as "5" parses but is refused here.
bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamRegister; }
bool IsFloatRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamFloatRegister; }

// Builds a whole parameter rather than changing a value in place, so the kind and sub-bytes of
// whatever the slot held before do not survive. The transmit dialog passes the DNP3 object as
// `sub1`; other callers leave it 0.
PARAMETER IntConstant(std::int32_t value, std::uint8_t sub1 = 0) {
  PARAMETER parameter;
  parameter.kind = kParamIntConst;
  parameter.sub1 = sub1;
  parameter.sub2 = 0;
  parameter.value = value;
  return parameter;
}

// ---- remote data logger: a function from a list, then day and records.

constexpr int kFunctionCount = 3;

// Ties an edit to the parameter slot it fills and to the test its parsed operand must pass.
struct LoggerRule {
  int id;
  int slot;
  FieldRule::Accepts accepts;
  const char* message;
};

// The row order is the order in which refusals appear, and LoggerFields pairs its labels with
// these rows by index. The bounds are inclusive: day "255" is accepted and "256" refused, while
// record "0" is refused because records start at 1.
constexpr LoggerRule kLoggerRules[] = {
    {7902, 2, RegisterOrConstant<0, 255>,
     "Invalid day.\nSpecify local register (#R...) or constant in range 0-255."},
    {7903, 3, RegisterOrConstant<1, 145>,
     "Invalid record.\nSpecify local register (#R...) or constant in range 1-145."},
    {7904, 4, RegisterOrConstant<1, 145>,
     "Invalid number of records.\nSpecify local register (#R...) or constant in range 1-145."},
    {7905, 5, RegisterOrAnyConstant, "Invalid data mask.\nSpecify local register (#R...) or constant."},
};

// Reads the context's cell and not Work(), which is copied from the cell only when OK starts.
void LoadLogger(InstructionDialog& dialog) {
  // A stored function the list does not hold selects none.
  const std::int32_t function = dialog.Context().cell->param[1].value;
  // The list has entries 0 to 2, so a stored 3 becomes -1 and FinishLogger then asks for a choice.
  dialog.Select(kList, function >= 0 && function < kFunctionCount ? function : -1);
}

// Runs after the engine has accepted the station number. The function is checked first, so a
// missing choice is reported before a bad day or record.
Refusal FinishLogger(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const int function = dialog.Selection(kList);
  if (function < 0) return dialog.Fail("No function selected", kList);
  cell.param[1].value = function;  // its kind and sub-bytes stay
  for (const LoggerRule& rule : kLoggerRules) {
    // Parsing goes into a copy that starts as the slot's present content, and the slot is written
    // only once the text has both parsed and passed its rule.
    PARAMETER parsed = cell.param[rule.slot];
    if (!dialog.ParseOperand(parsed, dialog.Text(rule.id), Parse::Operand) || !rule.accepts(parsed, dialog.Code()))
      return dialog.Fail(rule.message, rule.id);
    cell.param[rule.slot] = parsed;
  }
  // An empty refusal tells the engine that the checks passed and the working cell may be put in
  // place.
  return std::nullopt;
}

std::vector<FieldSpec> LoggerFields() {
  std::vector<FieldSpec> fields{
      Comment(), Operand(7901, "Station Number:", 0, "Invalid RTU address.", {{RtuNumberFits<>, "Invalid RTU address."}}),
      {.id = kList, .label = "Function:", .bind = Bind::Free, .items = {"Rx Inputs", "Rx History", "Rx HistPeriod"}}};
  // Shown by the engine, read by FinishLogger after the function.
  const char* labels[] = {"Day:", "Record:", "No. of Records:", "Data Mask:"};
  // These fields carry no parse mode, rules or message, which leaves their checking to
  // FinishLogger. A new row in kLoggerRules needs a label at the same index: row 0 is 7902 with
  // "Day:" and slot 2.
  for (std::size_t i = 0; i < std::size(kLoggerRules); ++i)
    fields.push_back({.id = kLoggerRules[i].id, .label = labels[i], .limit = 32, .bind = Bind::Param,
                      .slot = kLoggerRules[i].slot});
  return fields;
}

// ---- ASCII receive and transmit: the string is the cell's name.

constexpr int kString = 7902;
// Together with the closing NUL this makes the 32 of the field's limit.
constexpr std::size_t kStringCharacters = 31;

// The string up to its first line feed.
void LoadAsciiString(InstructionDialog& dialog) {
  // Without a line feed find() gives npos and substr() takes the whole name; "AB\nCD" shows as
  // "AB".
  const std::string_view name = CellName(*dialog.Context().cell);
  dialog.SetText(kString, std::string(name.substr(0, name.find('\n'))));
}

// The transmit family uses this directly as its finish hook, and the receive calls it after
// setting its constant. It writes the working cell, so a cancelled dialog leaves the name as it
// was.
Refusal StoreAsciiString(InstructionDialog& dialog) {
  SetCellName(dialog.Work(), dialog.Text(kString).substr(0, kStringCharacters));
  return std::nullopt;
}

// The receive's third parameter is always the constant 0.
Refusal FinishAsciiRx(InstructionDialog& dialog) {
  dialog.Work().param[2] = IntConstant(0);
  return StoreAsciiString(dialog);
}

// Bound as Free because the text belongs to the cell's name and not to a parameter;
// LoadAsciiString fills it and StoreAsciiString reads it back.
FieldSpec AsciiString() { return {.id = kString, .label = "String:", .limit = 32, .bind = Bind::Free}; }

// ---- DNP3 master receive: class 0 has no event-log limit.

constexpr int kMaxLogs = 7903;

// Serves both as the load hook, through a lambda, and as the selection hook, so the limit field
// has the right state at opening and after each choice.
void CmDataSelChange(InstructionDialog& dialog, int id) {
  if (id != kList) return;
  // The choice is compared by its text, which must stay equal to the first item in the family's
  // table; FinishDnp3Rx tests the same choice by index 0.
  const bool classZero = dialog.SelectedItem(kList) == "class 0";
  dialog.SetEnabled(kMaxLogs, !classZero);
  // Emptying the field keeps a limit typed for another class from showing beside class 0.
  if (classZero) dialog.SetText(kMaxLogs, "");
}

// Stores the list choice in slot 2 and the event limit in slot 3. A list with nothing selected
// counts as class 0 unless it is keeping a stored choice, in which case slot 2 is left alone and
// the limit is still read.
Refusal FinishDnp3Rx(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // No entry chosen: the stored choice stays, with the limit its field holds.
  const int item = dialog.KeepsStoredChoice(kList) ? -1 : std::max(dialog.Selection(kList), 0);
  // The entry's index is the stored value: "class 2" gives 2 and "MITS History" gives 4.
  if (item >= 0) cell.param[2] = IntConstant(item);
  // The limit field is disabled and empty for class 0, so its text is not parsed; the constant 0
  // replaces any earlier limit.
  if (item == 0) {
    cell.param[3] = IntConstant(0);
    return std::nullopt;
  }
  // The limit may be a local register or an integer constant. A refusal leaves slot 3 as it was,
  // because the parse works on this copy.
  PARAMETER limit = cell.param[3];
  if (!dialog.ParseOperand(limit, dialog.Text(kMaxLogs), Parse::Operand) || !RegisterOrAnyConstant(limit, dialog.Code()))
    return dialog.Fail("Invalid maximum logs.\nMust enter a register or constant (0 for no limit).", kMaxLogs);
  cell.param[3] = limit;
  return std::nullopt;
}

// ---- DNP3 master transmit: the object type decides which fields are used.

enum class Uses { StartCountSource, Source, Nothing };

// One entry of the object list, with the code stored for it and the fields it leaves enabled.
struct ObjectType {
  const char* item;
  std::uint8_t code;  // the DNP3 object, stored in sub1
  Uses uses;
};

// The row index is stored as well as the code: "Time" in row 5 is kept as value 5 with sub1 50.
// Inserting or moving a row therefore changes the value written for every row it shifts, although
// loading looks at sub1 alone.
constexpr ObjectType kObjectTypes[] = {
    {"DNP3 DI to DO", 10, Uses::StartCountSource},
    {"DNP3 DO", 12, Uses::StartCountSource},
    {"DNP3 AO-16", 40, Uses::StartCountSource},
    {"DNP3 AO-32", 41, Uses::StartCountSource},
    {"DNP3 Float", 100, Uses::StartCountSource},
    {"Time", 50, Uses::Nothing},
    {"Global Time", 55, Uses::Nothing},
    {"Freeze all counters", 20, Uses::Nothing},
    {"Freeze & clear all counters", 21, Uses::Nothing},
    {"Enable Unsolicited", 61, Uses::Source},
    {"Disable Unsolicited", 62, Uses::Source},
    {"Internal Indication Register", 80, Uses::Source},
};
// An index into kObjectTypes, which must follow its row if the table is reordered. LoadDnp3Tx
// falls back to it when the stored code matches no row.
constexpr int kDefaultObjectType = 1;  // "DNP3 DO"

// These fields edit slots 3, 4 and 5; the status register has the next id, 7905, but slot 1.
constexpr int kObjectStart = 7902;
constexpr int kObjectCount = 7903;
constexpr int kSource = 7904;

// Building the list from the table keeps each list index equal to its row, which FinishDnp3Tx
// relies on when it indexes kObjectTypes.
std::vector<std::string> ObjectTypeItems() {
  std::vector<std::string> items;
  for (const ObjectType& type : kObjectTypes) items.emplace_back(type.item);
  return items;
}

// Enables the fields the chosen type uses. If no item text matches, the starting value leaves all
// three enabled.
void CmObjectTypeSelChange(InstructionDialog& dialog, int id) {
  if (id != kList) return;
  Uses uses = Uses::StartCountSource;
  for (const ObjectType& type : kObjectTypes)
    if (dialog.SelectedItem(kList) == type.item) uses = type.uses;
  // A field that is not used is emptied as well as disabled. All three are optional in the table,
  // so the blank text clears their parameter on OK instead of being refused.
  const auto use = [&dialog](int field, bool used) {
    dialog.SetEnabled(field, used);
    if (!used) dialog.SetText(field, "");
  };
  use(kObjectStart, uses == Uses::StartCountSource);
  use(kObjectCount, uses == Uses::StartCountSource);
  // The source is used by two of the three cases: "DNP3 DO" enables all three fields, "Enable
  // Unsolicited" the source alone, and "Time" none.
  use(kSource, uses != Uses::Nothing);
}

// Finds the entry by the object code in sub1, so the index kept in the value plays no part; a
// stored 61 selects row 9, "Enable Unsolicited".
void LoadDnp3Tx(InstructionDialog& dialog) {
  const std::uint8_t stored = dialog.Context().cell->param[2].sub1;
  int selected = kDefaultObjectType;
  for (std::size_t i = 0; i < std::size(kObjectTypes); ++i)
    if (kObjectTypes[i].code == stored) selected = static_cast<int>(i);
  dialog.Select(kList, selected);
}

// The object type is read after the status register and before the fields it
// enables; those are read by the table after it.
Refusal FinishDnp3Tx(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // The clamp keeps the table index in range; a selection of -1 becomes row 0.
  const int item = std::clamp(dialog.Selection(kList), 0, static_cast<int>(std::size(kObjectTypes)) - 1);
  // "Freeze & clear all counters" is row 8, so the parameter gets value 8 and sub1 21.
  cell.param[2] = IntConstant(item, kObjectTypes[item].code);
  // Only the value is reset; the kind and sub-bytes of this parameter stay.
  cell.param[6].value = 0;
  return std::nullopt;
}

// The unsigned cast lets one comparison cover both ends: 249 passes, 250 fails, and -1 becomes
// 4294967295 and fails. A register passes, since its number is known only at run time.
bool ConstantBelow250(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind != kParamIntConst || static_cast<std::uint32_t>(parameter.value) < 250;
}

// Each entry joins a table with the hooks that need it. Fields are listed in the order OK reads
// them, and `screenOrder` is given where the form shows them in another order.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  families.push_back({.dialog = DialogFamily::RemoteDataLogger, .className = "ladderRDLCommsDlg", .templateId = 7068,
                      .caption = "Comms: Receive Data from Remote Data Logger", .messageCaption = "Remote Data Logger",
                      .commands = {{LadderFuncCode::RxRdl, "Comms: Receive Data from Remote Data Logger"}},
                      .fields = LoggerFields(),
                      .hooks = {.load = LoadLogger, .finish = FinishLogger}});

  // This dialog and the next have no hooks: a comment and an RTU number are all they edit, and the
  // engine handles both from the table.
  families.push_back({.dialog = DialogFamily::MonitorWeatherStation, .className = "ladderMonWSCommsDlg",
                      .templateId = 7069, .caption = "Comms: Receive Data from Monitor Weather Station",
                      .messageCaption = "Monitor Weather Station",
                      .commands = {{LadderFuncCode::RxMonws, "Comms: Receive Data from Monitor Weather Station"}},
                      .fields = {Comment(), RtuNumber()}});

  families.push_back({.dialog = DialogFamily::YsiLogger, .className = "ladderYSICommsDlg", .templateId = 7070,
                      .caption = "Comms: Receive Data from YSI Logger", .messageCaption = "YSI Logger",
                      .commands = {{LadderFuncCode::RxYsi, "Comms: Receive Data from YSI Logger"}},
                      .fields = {Comment(), RtuNumber()}});

  // The operands fill slots 0, 3 and 1, and the finish hook sets slot 2. The string is shown
  // second but stored last, after every operand has passed.
  families.push_back(
      {.dialog = DialogFamily::AsciiRx, .className = "ladderRxASCIICommsDlg", .templateId = 7071,
       .caption = "Comms: Receive ASCII Data", .messageCaption = "ASCII Rx",
       .commands = {{LadderFuncCode::RxAscii, "Comms: Receive ASCII Data"}},
       .fields = {Comment(), RtuNumber(),
                  Operand(7903, "Destination:", 3, "Invalid destination.\nMust enter a floating point register",
                          {{IsFloatRegister, "Invalid destination.\nMust enter a floating point register"}}),
                  Operand(7904, "No. of variables:", 1,
                          "Invalid number of variables.\nEnter a constant or local register.",
                          {{RegisterOrAnyConstant, "Invalid number of variables.\nEnter a constant or local register."}}),
                  AsciiString()},
       .hooks = {.load = LoadAsciiString, .finish = FinishAsciiRx},
       .screenOrder = {kCommentField, 7901, kString, 7903, 7904}});

  // Naming the messages lets the parse failure and the rule share one text. They point to string
  // literals, so the pointers kept in the tables stay valid after this function returns.
  constexpr const char* kMaxBytes = "Invalid maximum bytes.\nEnter maximum number of bytes allowed in reply.";
  constexpr const char* kReplyBytes = "Invalid number of bytes.\nEnter local register destination\nfor number of bytes in reply.";
  constexpr const char* kReply = "Invalid destination.\nEnter local register destination\nfor reply string.";
  families.push_back({.dialog = DialogFamily::AsciiTx, .className = "ladderTxASCIICommsDlg", .templateId = 7072,
                      .caption = "Comms: Transmit ASCII Data", .messageCaption = "ASCII Tx",
                      .commands = {{LadderFuncCode::TxAscii, "Comms: Transmit ASCII Data"}},
                      .fields = {Comment(), RtuNumber(),
                                 Operand(7903, "Max bytes in reply:", 1, kMaxBytes, {{RegisterOrAnyConstant, kMaxBytes}}),
                                 Operand(7904, "Reply # bytes:", 2, kReplyBytes, {{IsLocalRegister, kReplyBytes}}),
                                 Operand(7905, "Reply destination:", 3, kReply, {{IsLocalRegister, kReply}}),
                                 AsciiString()},
                      .hooks = {.load = LoadAsciiString, .finish = StoreAsciiString},
                      .screenOrder = {kCommentField, 7901, kString, 7903, 7904, 7905}});

  // The status register is optional in both DNP3 dialogs: a blank clears it, but a text that is
  // entered must be a local register.
  constexpr const char* kRxStatus = "Invalid status register.\nMust enter a local register.";
  families.push_back(
      {.dialog = DialogFamily::Dnp3Rx, .className = "ladderRxDNP3CommsDlg", .templateId = 7073,
       .caption = "DNP-3 Comms: Receive Data", .messageCaption = "DNP3 Rx",
       .commands = {{LadderFuncCode::RxDnp3, "DNP-3 Comms: Receive Data"}},
       .fields = {Comment(), RtuNumber(), Operand(7902, "Status Register:", 1, kRxStatus, {{IsLocalRegister, kRxStatus}}, true),
                  {.id = kList, .label = "Data:", .bind = Bind::ValueList, .slot = 2,
                   .items = {"class 0", "class 1", "class 2", "class 3", "MITS History"}},
                  // Read by FinishDnp3Rx: class 0 has no limit to read.
                  {.id = kMaxLogs, .label = "Max. Event Logs:", .limit = 32, .bind = Bind::Param, .slot = 3}},
       .hooks = {.load = [](InstructionDialog& dialog) { CmDataSelChange(dialog, kList); },
                 .finish = FinishDnp3Rx,
                 .selectionChanged = CmDataSelChange},
       .screenOrder = {kCommentField, 7901, kList, 7902, kMaxLogs}});

  constexpr const char* kTxRtu = "Invalid RTU address.\n.Enter a local register or constant.";
  constexpr const char* kTxStatus = "Invalid status register.\nMust enter a local register";
  constexpr const char* kSourceMessage = "Invalid source register.\nMust enter a local register.";
  families.push_back(
      {.dialog = DialogFamily::Dnp3Tx, .className = "ladderTxDNP3CommsDlg", .templateId = 7074,
       .caption = "DNP-3 Comms: Transmit Data", .messageCaption = "DNP3 Tx",
       .commands = {{LadderFuncCode::TxDnp3, "DNP-3 Comms: Transmit Data"}},
       .fields = {Comment(), Operand(7901, "RTU number:", 0, kTxRtu, {{RegisterOrAnyConstant, kTxRtu}}),
                  Operand(7905, "Status Register:", 1, kTxStatus, {{IsLocalRegister, kTxStatus}}, true),
                  {.id = kList, .label = "Object type:", .bind = Bind::Free, .items = ObjectTypeItems()},
                  Operand(kObjectStart, "Object start:", 3, "Invalid object start.",
                          {{ConstantBelow250, "Invalid object start."}}, true),
                  Operand(kObjectCount, "No. of objects:", 4, "Invalid number of objects.",
                          {{ConstantBelow250, "Invalid number of objects."}}, true),
                  Operand(kSource, "Source Register:", 5, kSourceMessage, {{IsLocalRegister, kSourceMessage}}, true)},
       .hooks = {.load = LoadDnp3Tx, .finish = FinishDnp3Tx, .selectionChanged = CmObjectTypeSelChange},
       .screenOrder = {kCommentField, 7901, kList, kObjectStart, kObjectCount, kSource, 7905}});
  return families;
}

}  // namespace

// The tables are built on the first call and live until the program ends, so the family pointers
// that FamilyOfCode returns from this list remain valid. Later calls return the same vector.
const std::vector<InstructionFamily>& LoggerAsciiDnp3Families() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
