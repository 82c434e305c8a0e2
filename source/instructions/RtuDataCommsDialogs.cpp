// The dialogs of the instructions with which one RTU exchanges data with the
// others on the RTU network: register lists sent and received, the update
// requests for real-time data, event logs and clock sync, the transmit of
// event logs, and the register exchange with a first-generation RTU. The cell
// layouts here are the ones the code generators read.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

// Builds the descriptions of the RTU network dialogs and the hooks that translate between their
// fields and a cell's numbered parameters. Load hooks show the stored cell: lists are packed,
// constant controls become words, and a filter is split into a comparison and a value. Finish
// hooks read the fields back into the working cell and stop at the first refusal, which names the
// field at fault. Field ids and parameter slots run in parallel, so fields, load and finish of one
// dialog have to agree on the same numbers. The dialogs without a finish hook rely on the parse
// and rules given with their fields.
constexpr int kListLabel = 32101;
constexpr int kPriorityList = 7576;
constexpr int kUserTypeList = 7577;
// Ids are unique only within one dialog: 7923 is the priority value in the update dialogs but an
// entry of the register list in the data dialogs, whose list runs from 7902 to 7933.
constexpr int kPriorityField = 7923;
constexpr int kUserTypeField = 7924;
constexpr int kIndirect = 4;  // the comparison whose value is a register

// The position of an item is the comparison number kept in the parameter's sub2, so the order is
// part of the cell layout. "Indirect" has to stay at index 4 to match kIndirect.
const char* const kFilterItems[] = {"ALL", ">=", "<=", "=", "Indirect"};

FieldSpec Comment(int limit = 13) { return {.id = kCommentField, .label = "Comment:", .limit = limit, .bind = Bind::Text}; }

// An operand field OK reads with the engine's rules.
FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .message = message, .rules = std::move(rules)};
}

// An RTU given as a number is kept in one byte of the compiled record: a
// number that does not fit is refused rather than cut to another RTU.
constexpr FieldRule::Accepts ConstantRtuFits = RtuNumberFits<0, 255>;

// An operand field the family's hooks show and read.
FieldSpec Hooked(int id, const char* label, int slot) {
  // No parse, message or rule is set here, so a finish hook has to read the field and supply the
  // refusal text.
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot};
}

FieldSpec In(int group, int column, FieldSpec field) {
  field.group = group;
  field.groupColumn = column;
  return field;
}

// The second argument is not used; it is there so that the function fits the signature of a field
// rule.
bool IsRegisterOrFormal(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegister || parameter.kind == kParamFormal;
}

bool IsCountOperand(const PARAMETER& parameter, std::uint8_t code) {
  // Accepts a plain number as well as a register or a formal parameter, for operands that give an
  // amount.
  return parameter.kind == kParamIntConst || IsRegisterOrFormal(parameter, code);
}

bool IsNetworkOperand(const PARAMETER& parameter) {
  return parameter.kind == kParamNetAnalog || parameter.kind == kParamNetDigitalWord ||
         parameter.kind == kParamNetRegister;
}

// Leaves sub2 untouched. A filter keeps its comparison there, and ReadFilter sets it after this
// call.
void MakeIntConstant(PARAMETER& parameter, std::int32_t value) {
  parameter.kind = kParamIntConst;
  parameter.sub1 = 0;
  parameter.value = value;
}

// A list shows its entries packed: the non-empty ones, in order, in the first fields.
void ShowPacked(InstructionDialog& dialog, int firstField, int firstSlot, int count) {
  // Gaps vanish from the display but not from the cell: entries in the first and third slots
  // appear in the first and second fields. The packed order reaches the cell when the fields are
  // next read back.
  const FUNCTYPE& cell = *dialog.Context().cell;
  int field = firstField;
  for (int i = 0; i < count; ++i)
    if (cell.param[firstSlot + i].kind != kParamNone) dialog.SetText(field++, dialog.OperandText(cell.param[firstSlot + i]));
  // Blanks the fields left over after packing; otherwise an entry that moved up could still be
  // showing in its old place as well.
  for (; field < firstField + count; ++field) dialog.SetText(field, "");
}

// Reads a list field: blank clears the entry, any other text must parse.
// False when the text does not parse; `entry` is then unchanged.
bool ReadEntry(InstructionDialog& dialog, int id, PARAMETER& entry, bool& blank) {
  const std::string text = dialog.Text(id);
  // All work is done on a copy, which is assigned to the entry once the text is accepted. The
  // blank test gets the copy's address and clears it for an empty text, so the assignment below
  // also serves blank fields.
  PARAMETER parsed = entry;
  blank = IsBlankParameter(&parsed, text);
  if (!blank && !dialog.ParseOperand(parsed, text, Parse::Operand)) return false;
  entry = parsed;
  return true;
}

// ---- Vela 2 transmit and receive data, transmit update of network RTU data

constexpr int kFirstListField = 7902;
// Entries fill parameters 1 to 32, since parameter 0 holds the RTU.
constexpr int kListEntries = 32;
constexpr int kMaxNetworkEntries = 25;

void LoadDataComms(InstructionDialog& dialog) {
  // One dialog serves three commands; for the network update the same 32 fields hold RTU numbers
  // instead of registers. The label is attached to the first list field only.
  dialog.AddLabel(kListLabel, dialog.Code() == LadderFuncCode::TxImages ? "RTUs:" : "Registers:");
  ShowPacked(dialog, kFirstListField, 1, kListEntries);
}

Refusal FinishDataComms(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const bool updates = dialog.Code() == LadderFuncCode::TxImages;
  bool network = false;
  // n is both the parameter number and the 1-based field position, so n = 1 reads field 7902 and n
  // = 32 reads field 7933.
  for (int n = 1; n <= kListEntries; ++n) {
    const int id = kFirstListField + n - 1;
    // Checked as a copy, so that a refused entry does not reach its slot in the working cell.
    PARAMETER entry = cell.param[n];
    bool blank = false;
    if (updates) {
      // Blank entries pass through the range rule too, so the rule has to let parameters without a
      // constant through.
      if (!ReadEntry(dialog, id, entry, blank) || !ConstantRtuFits(entry, 0)) return dialog.Fail("Invalid RTU address.", id);
      // Only a constant target names an RTU the entry can equal.
      if (!blank && entry.kind == kParamIntConst && cell.param[0].kind == kParamIntConst &&
          entry.value == cell.param[0].value)
        return dialog.Fail("Cannot update this RTU.", id);
    } else {
      // A plain number is refused here, because the entry has to name a place data is taken from
      // or put into.
      if (!ReadEntry(dialog, id, entry, blank) || (!blank && entry.kind == kParamIntConst))
        return dialog.Fail("Invalid register.", id);
      if (!blank && IsNetworkOperand(entry)) network = true;
      // The flag stays set once a network operand has been seen. The limit goes by field position:
      // with a network operand in field 3, an entry in position 26 is refused, and a network
      // operand in position 26 is refused by itself.
      if (!blank && network && n > kMaxNetworkEntries)
        return dialog.Fail("Maximum of 25 registers allowed in Network Comms Function.", id);
    }
    cell.param[n] = entry;
  }
  return std::nullopt;
}

std::vector<FieldSpec> DataCommsFields() {
  // The RTU number is parsed and checked through its own field description, while the list entries
  // are left to FinishDataComms, which compares them with it.
  std::vector<FieldSpec> fields{Comment(), Operand(7901, "RTU #:", 0, "Invalid RTU address.", {{ConstantRtuFits, "Invalid RTU address."}})};
  for (int n = 1; n <= kListEntries; ++n) {
    // The first 16 entries go in the left column and the other 16 in the right.
    FieldSpec field = In(1, (n - 1) / 16, Hooked(kFirstListField + n - 1, "", n));
    if (n == 1) field.labelId = kListLabel;
    fields.push_back(field);
  }
  return fields;
}

// ---- Vela 1 (GCU7) transmit and receive


constexpr int kGcuRegisters = 30;

// Parameter 0 is the RTU, parameter 1 the NDT number, and parameters 2 to 31 the registers. The
// register fields take ids 7902 to 7931, which is why the NDT field has 7932.
std::vector<FieldSpec> GcuFields() {
  std::vector<FieldSpec> fields{
      Comment(14),
      {.id = 7901, .label = "RTU #:", .limit = 4, .bind = Bind::IntConst, .slot = 0,
       .message = "Invalid RTU address.", .lowest = 1, .highest = 255},
      {.id = 7932, .label = "NDT No. (1 - 240; 0 = SDT):", .limit = 4, .bind = Bind::IntConst, .slot = 1,
       .message = "Invalid NDT.", .highest = 240}};
  for (int i = 0; i < kGcuRegisters; ++i) {
    FieldSpec field = Operand(7902 + i, i == 0 ? "Registers:" : "", 2 + i, "Invalid register.");
    // Blank registers are accepted, so a list may be shorter than 30 entries or have gaps.
    field.optional = true;
    fields.push_back(In(1, i / 15, field));
  }
  return fields;
}

// Only the display needs a hook; the register fields carry their own parse and message for reading
// back.
void LoadGcu(InstructionDialog& dialog) { ShowPacked(dialog, 7902, 2, kGcuRegisters); }

// ---- Vela 2 update requests: masks, status controls, log limit and filters

// A mask or flag control stored as a constant shows its meaning.
void ShowControl(InstructionDialog& dialog, int id, int slot) {
  const PARAMETER& parameter = dialog.Context().cell->param[slot];
  // Any nonzero constant shows as ALL. A parameter of another kind, such as a register, keeps the
  // text the field already has.
  if (parameter.kind == kParamIntConst) dialog.SetText(id, parameter.value != 0 ? "ALL" : "NONE");
}

// Masks take A(ll), N(one) or a register; status controls N(one) or a
// register. A blank mask is ALL, a blank status control NONE.
Refusal ReadControl(InstructionDialog& dialog, int id, int slot, bool mask, const char* message) {
  PARAMETER& parameter = dialog.Work().param[slot];
  const std::string text = dialog.Text(id);
  // A throwaway copy for the blank test, which may alter what it is given; the working parameter
  // is set explicitly below.
  PARAMETER blank = parameter;
  const char first = text.empty() ? '\0' : text.front();
  if (IsBlankParameter(&blank, text)) {
    MakeIntConstant(parameter, mask ? 1 : 0);
    return std::nullopt;
  }
  // Only the first letter counts, and it is tested before the operand parser sees the text: "A",
  // "all" and "ALL" all store 1. A status control skips this test, so such a text goes on to the
  // parser.
  if (mask && (first == 'A' || first == 'a')) {
    MakeIntConstant(parameter, 1);
    return std::nullopt;
  }
  if (first == 'N' || first == 'n') {
    MakeIntConstant(parameter, 0);
    return std::nullopt;
  }
  PARAMETER parsed = parameter;
  // A number parses as an operand but is still refused, since a control is ALL, NONE or a
  // register.
  if (!dialog.ParseOperand(parsed, text, Parse::Operand) || !IsRegisterOrFormal(parsed, 0))
    return dialog.Fail(message, id);
  parameter = parsed;
  return std::nullopt;
}

// The log limit: a constant 1 to 32760 kept rounded up to whole tens, or a register.
Refusal ReadMaxLogs(InstructionDialog& dialog, int id, int slot, const char* rangeMessage, const char* message) {
  PARAMETER parsed = dialog.Work().param[slot];
  if (!dialog.ParseOperand(parsed, dialog.Text(id), Parse::Operand)) return dialog.Fail(message, id);
  if (parsed.kind == kParamIntConst) {
    if (parsed.value < 1 || parsed.value > 32760) return dialog.Fail(rangeMessage, id);
    // Rounds up in integer arithmetic: 1 becomes 10, 11 becomes 20 and 20 stays 20. The upper
    // limit is itself a multiple of ten, so 32760 stays 32760 and rounding cannot leave the range.
    parsed.value = (parsed.value + 9) / 10 * 10;
  } else if (!IsRegisterOrFormal(parsed, 0)) {
    return dialog.Fail(message, id);
  }
  dialog.Work().param[slot] = parsed;
  return std::nullopt;
}

// Ties a comparison list to its value field, with the range for constants and the refusal texts.
// ShowFilter and ReadFilter work from this alone, so one pair of functions serves both priority
// and user type.
struct Filter {
  int list;
  int field;
  // Both bounds are inclusive and apply to a typed constant, not to a register's contents.
  std::int32_t lowest;
  std::int32_t highest;
  const char* rangeMessage;
  const char* indirectMessage;
};

const Filter kPriority{kPriorityList, kPriorityField, 0, 7, "Invalid priority.",
                       "Invalid priority.\nMust specify a local register (#R...) for indirect mode."};
// Differs from kPriority only in the wording of the range message, which belongs to the single-RTU
// dialog.
const Filter kSinglePriority{kPriorityList, kPriorityField, 0, 7, "Invalid Priority.",
                             "Invalid priority.\nMust specify a local register (#R...) for indirect mode."};
const Filter kUserType{kUserTypeList, kUserTypeField, 1, 31, "Invalid user type.",
                       "Invalid user type.\nMust specify a local register (#R...) for indirect mode."};

void ShowFilter(InstructionDialog& dialog, const Filter& filter, int slot) {
  const PARAMETER& parameter = dialog.Context().cell->param[slot];
  // A stored comparison above 4 has no list item, so the list falls back to ALL.
  dialog.Select(filter.list, parameter.sub2 <= kIndirect ? parameter.sub2 : 0);
  // ALL compares with nothing, so the value field stays empty even though the parameter still
  // holds a number.
  dialog.SetText(filter.field, parameter.sub2 != 0 ? dialog.OperandText(parameter) : "");
}

// The comparison goes into sub2; its value is a constant, or a register in indirect mode.
Refusal ReadFilter(InstructionDialog& dialog, const Filter& filter, int slot) {
  PARAMETER& parameter = dialog.Work().param[slot];
  // A list with no selection counts as ALL, and the result always fits the items and the cast to a
  // byte.
  const int comparison = std::clamp(dialog.Selection(filter.list), 0, kIndirect);
  if (comparison != kIndirect) {
    // Without a comparison the value is not used, and no text is refused.
    std::int32_t kept = dialog.UnusedNumber(filter.field);
    // A real comparison needs a number in range: for priority, ">=" with 7 is stored as the
    // constant 7 with sub2 = 1, while 8 is refused.
    if (comparison != 0) {
      const InstructionDialog::Number number =
          dialog.NumberIn(filter.field, filter.lowest, filter.highest, filter.rangeMessage);
      if (!number.value) return number.refusal;
      kept = *number.value;
    }
    MakeIntConstant(parameter, kept);
  } else {
    PARAMETER parsed = parameter;
    // Indirect mode takes the value from a register at run time, so a typed number is refused even
    // if it lies within the filter's range.
    if (!dialog.ParseOperand(parsed, dialog.Text(filter.field), Parse::Operand) || !IsRegisterOrFormal(parsed, 0))
      return dialog.Fail(filter.indirectMessage, filter.field);
    parameter = parsed;
  }
  // Has to come after the value is stored: the indirect branch replaces the whole parameter,
  // including sub2, with the parsed one.
  parameter.sub2 = static_cast<std::uint8_t>(comparison);
  return std::nullopt;
}

// The RTUs to update, unpacked as typed; the first must be given.
Refusal ReadRtuList(InstructionDialog& dialog, int firstField, int firstSlot, int count) {
  const char* const message = "Invalid RTU address.\nMust specify RTU in range (1-249).";
  for (int i = 0; i < count; ++i) {
    bool blank = false;
    // Refers straight into the working cell, so accepted entries are stored in the slots matching
    // their fields, gaps included.
    PARAMETER& entry = dialog.Work().param[firstSlot + i];
    if (!ReadEntry(dialog, firstField + i, entry, blank) || !ConstantRtuFits(entry, dialog.Code()))
      return dialog.Fail(message, firstField + i);
  }
  // Checked after the loop, when the first slot reflects what was typed. Later fields may be
  // blank, but the list may not start with a gap.
  if (dialog.Work().param[firstSlot].kind == kParamNone) return dialog.Fail(message, firstField);
  return std::nullopt;
}

std::vector<FieldSpec> FilterFields(int group, int prioritySlot, int userTypeSlot) {
  std::vector<std::string> items(std::begin(kFilterItems), std::end(kFilterItems));
  // The list and the value field of a filter name the same slot, because comparison and value
  // share one parameter. Both are bound Free, which leaves them to ShowFilter and ReadFilter.
  return {In(group, 0, {.id = kPriorityList, .label = "Priority (0-7):", .bind = Bind::Free, .slot = prioritySlot,
                        .items = items}),
          In(group, 0, {.id = kPriorityField, .label = "", .limit = 32, .bind = Bind::Free, .slot = prioritySlot}),
          In(group, 0, {.id = kUserTypeList, .label = "User Type (1-32):", .bind = Bind::Free, .slot = userTypeSlot,
                        .items = items}),
          In(group, 0, {.id = kUserTypeField, .label = "", .limit = 32, .bind = Bind::Free, .slot = userTypeSlot})};
}

// RX_UPDAT: RTUs 7901-7916 in slots 8-23, masks 7917-7919, status 7920-7921.
constexpr const char* kLocalMask = "Invalid mask.\nMust specify a local register (#R...)\nor N (for none) or A (for all).";
constexpr const char* kLocalStatus = "Invalid status control.\nMust specify a local register (#R...)\nor N (for none).";
constexpr const char* kNetworkStatus = "Invalid mask.\nMust specify a local register (#R...)\nor N (for none).";

std::vector<FieldSpec> LocalUpdateFields() {
  std::vector<FieldSpec> fields{Comment()};
  static const char* const kNumbers[] = {"1.", "2.", "3.",  "4.",  "5.",  "6.",  "7.",  "8.",
                                         "9.", "10.", "11.", "12.", "13.", "14.", "15.", "16."};
  // Two columns of eight; RTU i has field 7901 + i and parameter 8 + i, the same offsets the load
  // and finish hooks use.
  for (int i = 0; i < 16; ++i) fields.push_back(In(1, i / 8, Hooked(7901 + i, kNumbers[i], 8 + i)));
  fields.push_back(In(2, 0, Hooked(7917, "Realtime Data mask:", 0)));
  fields.push_back(In(2, 0, Hooked(7918, "Event Logs mask:", 1)));
  fields.push_back(In(2, 0, Hooked(7919, "Sync Clocks mask:", 2)));
  fields.push_back(In(3, 0, Hooked(7922, "Max logs to upload:", 5)));
  // The filters go into group 3 beside the log limit, with priority in parameter 6 and user type
  // in parameter 7.
  for (FieldSpec& field : FilterFields(3, 6, 7)) fields.push_back(field);
  fields.push_back(In(4, 0, Hooked(7920, "Pending flags:", 3)));
  fields.push_back(In(4, 0, Hooked(7921, "Status flags:", 4)));
  return fields;
}

void LoadLocalUpdate(InstructionDialog& dialog) {
  ShowPacked(dialog, 7901, 8, 16);
  // Fields 7917 to 7921 match parameters 0 to 4 in order: three masks, then two status controls.
  // Renumbering one of them would break this loop and the two in FinishLocalUpdate.
  for (int i = 0; i < 5; ++i) ShowControl(dialog, 7917 + i, i);
  ShowFilter(dialog, kPriority, 6);
  ShowFilter(dialog, kUserType, 7);
}

Refusal FinishLocalUpdate(InstructionDialog& dialog) {
  // The checks run controls, log limit, filters, then RTUs, and the first refusal ends the work,
  // so this order decides which message appears when several fields are wrong.
  for (int i = 0; i < 3; ++i)
    if (Refusal refused = ReadControl(dialog, 7917 + i, i, true, kLocalMask)) return refused;
  // These two are status controls, so the mask argument is false: a blank stores 0 instead of 1,
  // and a leading A has no special meaning.
  for (int i = 3; i < 5; ++i)
    if (Refusal refused = ReadControl(dialog, 7917 + i, i, false, kLocalStatus)) return refused;
  if (Refusal refused = ReadMaxLogs(dialog, 7922, 5, "Invalid maximum logs value.\nSpecify a value between 1 and 32760.",
                                    "Invalid maximum logs value.\nMust specify an integer (1-32760)\nor a local register (#R...)."))
    return refused;
  if (Refusal refused = ReadFilter(dialog, kPriority, 6)) return refused;
  if (Refusal refused = ReadFilter(dialog, kUserType, 7)) return refused;
  return ReadRtuList(dialog, 7901, 8, 16);
}

// RX_IMAGES: target RTU 7901 in slot 3, RTUs 7902-7917 in slots 4-19, controls 7918-7920.
std::vector<FieldSpec> NetworkUpdateFields() {
  // The target RTU sits outside the groups and uses parameter 3, between the three controls and
  // the list that starts at parameter 4.
  std::vector<FieldSpec> fields{Comment(), Hooked(7901, "RTU:", 3)};
  static const char* const kNumbers[] = {"1.", "2.", "3.",  "4.",  "5.",  "6.",  "7.",  "8.",
                                         "9.", "10.", "11.", "12.", "13.", "14.", "15.", "16."};
  for (int i = 0; i < 16; ++i) fields.push_back(In(1, i / 8, Hooked(7902 + i, kNumbers[i], 4 + i)));
  fields.push_back(In(2, 0, Hooked(7918, "Realtime Data mask:", 0)));
  fields.push_back(In(2, 0, Hooked(7919, "Pending flags:", 1)));
  fields.push_back(In(2, 0, Hooked(7920, "Status flags:", 2)));
  return fields;
}

void LoadNetworkUpdate(InstructionDialog& dialog) {
  ShowPacked(dialog, 7902, 4, 16);
  // Field 7918 is the data mask in parameter 0; 7919 and 7920 are the flag controls in parameters
  // 1 and 2.
  for (int i = 0; i < 3; ++i) ShowControl(dialog, 7918 + i, i);
}

Refusal FinishNetworkUpdate(InstructionDialog& dialog) {
  if (Refusal refused = ReadControl(dialog, 7918, 0, true, kLocalMask)) return refused;
  for (int i = 1; i < 3; ++i)
    if (Refusal refused = ReadControl(dialog, 7918 + i, i, false, kNetworkStatus)) return refused;
  // The target is parsed into a copy and stored after its check, so a refused text leaves the
  // working cell's target alone.
  PARAMETER target = dialog.Work().param[3];
  if (!dialog.ParseOperand(target, dialog.Text(7901), Parse::Operand) || !ConstantRtuFits(target, dialog.Code()))
    return dialog.Fail("Invalid target RTU.\nSpecify RTU in range (1-249) or a local register (#R...).", 7901);
  dialog.Work().param[3] = target;
  // The list comes last; its first RTU is required here as well.
  return ReadRtuList(dialog, 7902, 4, 16);
}

// RX_UPD_S: RTU, control register, log limit and the two filters.
std::vector<FieldSpec> SingleUpdateFields() {
  std::vector<FieldSpec> fields{
      Comment(), Operand(7901, "RTU:", 0, "Invalid RTU address.\nSpecify RTU in range (1-249) or a local register (#R...).",
              {{ConstantRtuFits, "Invalid RTU address.\nSpecify RTU in range (1-249) or a local register (#R...)."}}),
      In(1, 0, Operand(7917, "Control Register:", 1,
                       "Invalid control register.\nMust specify a local register (#R...)\nor leave field blank for default operation.",
                       {{IsRegisterOrFormal,
                         "Invalid control register.\nMust specify a local register (#R...)\nor leave field blank for default operation."}})),
      In(2, 0, Hooked(7922, "Max logs to upload:", 2))};
  // Index 2 is the control register, after the comment and the RTU. A field inserted before it
  // would move the optional mark to the wrong field.
  fields[2].optional = true;
  for (FieldSpec& field : FilterFields(2, 3, 4)) fields.push_back(field);
  return fields;
}

void LoadSingleUpdate(InstructionDialog& dialog) {
  // Parameters 3 and 4 hold the filters here, not 6 and 7 as in the local update; the shared
  // functions take the slot as an argument for this reason.
  ShowFilter(dialog, kSinglePriority, 3);
  ShowFilter(dialog, kUserType, 4);
}

Refusal FinishSingleUpdate(InstructionDialog& dialog) {
  // The RTU and the control register carry their own parse and rules, so this hook reads just the
  // log limit and the two filters.
  if (Refusal refused = ReadMaxLogs(dialog, 7922, 2, "Invalid max logs.\nSpecify a value between 1 and 32760.",
                                    "Invalid max logs.\nMust specify an integer (1-32760) or a local register (#R...)."))
    return refused;
  if (Refusal refused = ReadFilter(dialog, kSinglePriority, 3)) return refused;
  return ReadFilter(dialog, kUserType, 4);
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  // Three commands with titles of their own share this dialog, and the hooks tell them apart by
  // the element code.
  families.push_back({.dialog = DialogFamily::RtuDataComms, .className = "ladderDataCommsDlg", .templateId = 7018, .messageCaption = "Logic Data Comms",
                      .commands = {{LadderFuncCode::TxData, "Vela 2 Comms: Transmit Data"},
                                   {LadderFuncCode::RxData, "Vela 2 Comms: Receive Data"},
                                   {LadderFuncCode::TxImages, "Vela 2 Comms: Tx Update Network RTU Data"}},
                      .fields = DataCommsFields(),
                      .arrange = Arrange::Groups,
                      .groups = {""},
                      .hooks = {.load = LoadDataComms, .finish = FinishDataComms}});

  // The group numbers used in LocalUpdateFields are 1-based positions in this list of titles, so
  // reordering the titles would put them over the wrong fields.
  families.push_back({.dialog = DialogFamily::RxUpdate, .className = "ladderRxUpdateLocalDlg", .templateId = 7048,
                      .caption = "Vela 2 Comms: Receive Update of RTU Info", .messageCaption = "Logic Rx Update Logs",
                      .commands = {{LadderFuncCode::RxUpdate, "Vela 2 Comms: Receive Update of RTU Info"}},
                      .fields = LocalUpdateFields(),
                      .arrange = Arrange::Groups,
                      .groups = {"RTUs to update", "Selection Controls", "Event Log Controls", "Status Controls"},
                      .hooks = {.load = LoadLocalUpdate, .finish = FinishLocalUpdate}});

  families.push_back({.dialog = DialogFamily::RxImages, .className = "ladderRxUpdateNetwkDlg", .templateId = 7049,
                      .caption = "Vela 2 Comms: Receive Update of Network RTU Data",
                      .messageCaption = "Logic Rx Update Network",
                      .commands = {{LadderFuncCode::RxImages, "Vela 2 Comms: Receive Update of Network RTU Data"}},
                      .fields = NetworkUpdateFields(),
                      .arrange = Arrange::Groups,
                      .groups = {"RTUs to update", "Selection and Status Controls"},
                      .hooks = {.load = LoadNetworkUpdate, .finish = FinishNetworkUpdate}});

  families.push_back({.dialog = DialogFamily::RxUpdateSingle, .className = "ladderRxUpdateSingleDlg", .templateId = 7050,
                      .caption = "Vela 2 Comms: Receive Update of Single RTU Info",
                      .messageCaption = "Logic Rx Update Single",
                      .commands = {{LadderFuncCode::RxUpdateSingle, "Vela 2 Comms: Receive Update of Single RTU Info"}},
                      .fields = SingleUpdateFields(),
                      .arrange = Arrange::Groups,
                      .groups = {"Selection and Status Controls", "Event Log Controls"},
                      .hooks = {.load = LoadSingleUpdate, .finish = FinishSingleUpdate}});

  // Each text is used twice below, once for an operand that does not parse and once for one of the
  // wrong kind, so both cases give the same message.
  const char* const pointer = "Invalid event log index pointer.\nSpecify a local register (#R...).";
  const char* const status = "Invalid status register.\nSpecify a local register (#R...).";
  const char* const count = "Invalid number of logs.\nSpecify a constant (0 - 65535) or local register (#R...).";
  families.push_back({.dialog = DialogFamily::TxUpdateLogs, .className = "ladderTxUpdateLogsDlg", .templateId = 7057,
                      .caption = "Vela 2 Comms: Tx Update of Event Logs", .messageCaption = "Logic Tx Update Logs",
                      .commands = {{LadderFuncCode::TxUpdateLogs, "Vela 2 Comms: Tx Update of Event Logs"}},
                      .fields = {Comment(),
                                 Operand(7901, "Destination RTU:", 0, "Invalid target RTU.\nSpecify RTU in range (1-249).",
                                         {{ConstantRtuFits, "Invalid target RTU.\nSpecify RTU in range (1-249)."}}),
                                 Operand(7902, "Event Log Pointer:", 1, pointer, {{IsRegisterOrFormal, pointer}}),
                                 Operand(7903, "Status Register:", 2, status, {{IsRegisterOrFormal, status}}),
                                 Operand(7904, "Max. number of logs:", 3, count, {{IsCountOperand, count}})}});

  // Transmit and receive share one layout and one load hook; nothing in this family depends on the
  // direction except the title.
  families.push_back({.dialog = DialogFamily::Gcu7Comms, .className = "ladderGCU7CommsDlg", .templateId = 7019, .messageCaption = "CPU Comms",
                      .commands = {{LadderFuncCode::TxGcu7, "Data Comms: Tx to GCU7"}, {LadderFuncCode::RxGcu7, "Data Comms: Rx from GCU7"}},
                      .fields = GcuFields(),
                      .arrange = Arrange::Groups,
                      .groups = {""},
                      .hooks = {.load = LoadGcu}});
  return families;
}

}  // namespace

// Built once, on the first call, and shared by every caller as a constant list that lasts until
// the program ends.
const std::vector<InstructionFamily>& RtuDataCommsFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
