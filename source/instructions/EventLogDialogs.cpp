// The dialogs of the event-log instructions: the event log definition, the
// transfer of logs between RTUs with their filters (transmit, receive, get
// the count), setting the log pointer, receiving the logs of a period and
// packing the log buffer by retention time per priority.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "config/ConfigDialogModel.h"
#include "ladder/ElementCodes.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/LadderRecords.h"
#include "ladder/ParameterText.h"

namespace Korvane32 {

namespace {

// One dialog serves transmit, receive and count, so the text of this label and the next is chosen
// in LoadTransfer from the instruction code.
constexpr int kRtuLabel = 32101;
constexpr int kFlagLabel = 32102;

// Event log definition.
constexpr int kVariableField = 7901;
constexpr int kUserTypeField = 7902;
// Field ids have meaning within one dialog. 7903 is the priority here, but the flag or destination
// in the transfer dialog, so a constant from one group must not be used in another dialog's hooks.
constexpr int kPriorityField = 7903;
constexpr int kReferenceField = 7904;

// Event log transfer.
constexpr int kFlagField = 7903;
// Ties one filter's parts together: the field id of its mode list, the field id of its number box
// and the index of the cell parameter that stores both.
struct Filter {
  int list;
  int value;
  int slot;
};
constexpr Filter kPriorityFilter{7909, 7904, 3};
constexpr Filter kUserTypeFilter{7910, 7905, 4};
// This list has just two entries, so its "=" is mode 1, while "=" is mode 3 in the priority and
// user type lists. FinishTransfer depends on that 1.
constexpr Filter kRtuFilter{7911, 7906, 5};

// Receive by period: the filters keep their mode in sub2; mode 4 is a
// register holding the filter.
constexpr Filter kPeriodPriorityFilter{7576, 7906, 5};
// The mode of both period filters is in sub2 and that of the transfer filters in sub1, so the load
// and read functions of the two dialogs can't be swapped.
constexpr Filter kPeriodUserTypeFilter{7577, 7907, 6};
// Must stay equal to the position of "Indirect" in the list that PeriodFields builds, since the
// selected index is compared with it and stored as it is.
constexpr int kIndirectMode = 4;
// A multiple of ten, so the rounding up in FinishPeriod can't push an accepted maximum past it:
// (32760 + 9) / 10 * 10 is 32760 again.
constexpr std::int32_t kMostLogs = 32760;

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// Describes a field bound straight to parameter `slot`. The parse and each rule carry their own
// message, which is why callers often pass the same text twice.
FieldSpec Operand(int id, const char* label, int slot, Parse parse, const char* message,
                  std::vector<FieldRule> rules = {}) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = parse,
          .message = message, .rules = std::move(rules)};
}

// A formal parameter passes as well as a register. The unnamed code argument is there to fit the
// signature shared by the rule functions.
bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegister || parameter.kind == kParamFormal;
}

// The counterpart of IsLocalRegister for a single bit; FinishTransfer demands it for the
// 'finished' flag.
bool IsRegisterBit(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamRegisterBit || parameter.kind == kParamFormal;
}

bool NotConstant(const PARAMETER& parameter, std::uint8_t) { return parameter.kind != kParamIntConst; }

bool IsConstant(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamIntConst; }

bool IsMinutes(const PARAMETER& parameter, std::uint8_t code) {
  return IsConstant(parameter, code) || IsLocalRegister(parameter, code);
}

// Limits constants alone: the number a register will hold isn't known while the dialog is open, so
// other kinds pass. IsMinutes stands before it in the rule list and settles which kinds are
// allowed.
bool MaxLogsInRange(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind != kParamIntConst || (parameter.value >= 1 && parameter.value <= kMostLogs);
}

// A filter's number: while the filter compares, its whole text as one
// number from `lowest` to `highest`, refused under `message` otherwise;
// while it compares nothing the value is not used and no text is refused.
// Into `parameter`'s value: the parameter is packed, so no reference to its
// fields is handed on.
Refusal ReadFilterNumber(const InstructionDialog& dialog, int id, bool compares, std::int32_t lowest,
                         std::int32_t highest, const char* message, PARAMETER& parameter) {
  // With "ALL" selected, leftover text in the number box must not block OK, so it isn't range
  // checked and the call ends without a refusal.
  if (!compares) {
    parameter.value = dialog.UnusedNumber(id);
    return std::nullopt;
  }
  const InstructionDialog::Number number = dialog.NumberIn(id, lowest, highest, message);
  // On a refusal the parameter's value is left as it was; it is written after the range test has
  // passed.
  if (!number.value) return number.refusal;
  parameter.value = *number.value;
  return std::nullopt;
}

// A list with no selection gives a negative index, which counts here as entry 0, "ALL". The result
// can therefore be stored in a byte without wrapping.
int Mode(const InstructionDialog& dialog, int list) { return std::max(dialog.Selection(list), 0); }

// A stored mode that the list has no entry for falls back to "ALL". Mode 3 in the two-entry RTU
// list, for example, selects entry 0.
void SelectMode(InstructionDialog& dialog, int list, int mode) {
  const int items = static_cast<int>(dialog.At(list).items.size());
  dialog.Select(list, mode >= 0 && mode < items ? mode : 0);
}

// ---- event log definition

// What the definition dialog showed when it last closed with OK: a new
// event log starts from the previous one's comment and variable.
struct LastDefinition {
  std::string comment;
  std::string variable;
};
// The one shared copy, created empty on first use and kept for the life of the program.
// CommitEventLog writes it and LoadEventLog reads it for a new cell.
LastDefinition& Last() {
  static LastDefinition last;
  return last;
}

// Recognises three cases by the cell's code: the older layout, the newer one, and a cell that
// isn't an event log yet and gets starting values.
void LoadEventLog(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  if (cell.code == LadderFuncCode::EventLog) {
    // In the older layout the user type and priority share parameter 1, as value and sub1: value 5
    // with sub1 2 shows "5" and "2". Shown as digits, they can be read back as the separate
    // operands the fields are bound to, slots 1 and 2.
    dialog.SetText(kUserTypeField, std::to_string(cell.param[1].value));
    dialog.SetText(kPriorityField, std::to_string(cell.param[1].sub1));
    dialog.SetText(kReferenceField, std::to_string(cell.param[2].value));
  } else if (cell.code == LadderFuncCode::EventLog2) {
    // Here user type and priority have a parameter each, so either can be something other than a
    // number and is shown as operand text. That moves the reference to slot 3.
    dialog.SetText(kUserTypeField, dialog.OperandText(cell.param[1]));
    dialog.SetText(kPriorityField, dialog.OperandText(cell.param[2]));
    dialog.SetText(kReferenceField, std::to_string(cell.param[3].value));
  } else {
    dialog.SetText(kCommentField, Last().comment);
    dialog.SetText(kVariableField, Last().variable);
    dialog.SetText(kUserTypeField, "1");
    dialog.SetText(kPriorityField, "0");
    dialog.SetText(kReferenceField, "0");
  }
}

// The reference number is the log's identity in the RTU: a new log gets 0
// (numbered at the next compile); an older definition keeps its number,
// moved to where the newer layout keeps it.
Refusal FinishEventLog(InstructionDialog& dialog) {
  // The layout is judged from the cell in the ladder, not from the working copy, where slot 2
  // belongs to the priority field and no longer to the old reference.
  const FUNCTYPE& cell = *dialog.Context().cell;
  PARAMETER& reference = dialog.Work().param[3];
  if (cell.code == LadderFuncCode::EventLog) {
    // The slot is cleared before it is filled, so that no sub-bytes of an earlier operand stay
    // beside the constant.
    reference = PARAMETER{};
    reference.kind = kParamIntConst;
    // An older cell with reference 17 in slot 2 gets 17 in slot 3. Losing the number here would
    // make the RTU's log look like a new one.
    reference.value = cell.param[2].value;
  } else if (cell.code != LadderFuncCode::EventLog2) {
    reference = PARAMETER{};
    reference.kind = kParamIntConst;
  }
  return std::nullopt;
}

// This hook stores the working copy in the ladder cell itself, so the copy must stay if more is
// added here.
void CommitEventLog(InstructionDialog& dialog) {
  *dialog.Context().cell = dialog.Work();
  // Saved at the commit and not in FinishEventLog, so that a dialog which is cancelled or refused
  // doesn't change what the next new event log starts with.
  Last() = {dialog.Text(kCommentField), dialog.Text(kVariableField)};
}

// ---- event log transfer

bool IsTransfer(std::uint8_t code) {
  // These three codes share one parameter layout, so a cell with any of them can be loaded by
  // LoadTransfer even if it was stored under another of the three.
  return code == LadderFuncCode::TxLogs || code == LadderFuncCode::RxLogs || code == LadderFuncCode::LogCount;
}

void LoadFilter(InstructionDialog& dialog, const Filter& filter) {
  const PARAMETER& parameter = dialog.Context().cell->param[filter.slot];
  // The list must be set before the text, because the next line asks the list, not the cell, for
  // the mode. A mode that fell back to "ALL" then also gets an empty number box. With sub1 1 and
  // value 12 the RTU filter shows "=" and "12".
  SelectMode(dialog, filter.list, parameter.sub1);
  dialog.SetText(filter.value, Mode(dialog, filter.list) != 0 ? std::to_string(parameter.value) : "");
}

void LoadTransfer(InstructionDialog& dialog) {
  const bool count = dialog.Code() == LadderFuncCode::LogCount;
  // The labels are set ahead of the early return below, so a new cell gets them too.
  dialog.AddLabel(kRtuLabel, dialog.Code() == LadderFuncCode::TxLogs   ? "Dest RTU:"
                             : dialog.Code() == LadderFuncCode::RxLogs ? "Source RTU:"
                                                                       : "RTU (0 for local logs):");
  dialog.AddLabel(kFlagLabel, count ? "Destination:" : "'Finished' flag:");
  const FUNCTYPE& cell = *dialog.Context().cell;
  // The parameters of a cell with another code mean something else, so they are not shown. The
  // fields get starting texts instead: RTU 0, the local logs, for a count and RTU 1 for a
  // transfer.
  if (!IsTransfer(cell.code)) {
    dialog.SetText(kCommentField, "");
    dialog.SetText(7901, count ? "0" : "1");
    // Clears the log pointer, the flag or destination and the three filter numbers, which have
    // consecutive ids.
    for (int id = 7902; id <= 7906; ++id) dialog.SetText(id, "");
    return;
  }
  // The flag field is not bound to its slot, so its text has to be put in here and read again in
  // FinishTransfer.
  dialog.SetText(kFlagField, dialog.OperandText(cell.param[2]));
  for (const Filter& filter : {kPriorityFilter, kUserTypeFilter, kRtuFilter}) LoadFilter(dialog, filter);
}

// A filter kept as a constant: its mode in sub1, its number in the value.
Refusal ReadConstantFilter(InstructionDialog& dialog, const Filter& filter, std::int32_t lowest, std::int32_t highest,
                           const char* message) {
  // Changes the working copy, so a filter refused halfway, with its mode already written, has not
  // touched the ladder cell.
  PARAMETER& parameter = dialog.Work().param[filter.slot];
  parameter.kind = kParamIntConst;
  parameter.sub1 = static_cast<std::uint8_t>(Mode(dialog, filter.list));
  // Mode 0, "ALL", turns the range test off; modes 1 and up turn it on.
  return ReadFilterNumber(dialog, filter.value, parameter.sub1 != 0, lowest, highest, message, parameter);
}

// Reads the fields that aren't bound to a parameter: the flag or destination, whose test depends
// on the command, and the three filters. The first refusal ends it.
Refusal FinishTransfer(InstructionDialog& dialog) {
  const bool count = dialog.Code() == LadderFuncCode::LogCount;
  // Parsed into a local copy, so rejected text leaves parameter 2 of the working copy as it was.
  PARAMETER flag = dialog.Work().param[2];
  const bool accepted = dialog.ParseOperand(flag, dialog.Text(kFlagField), Parse::Destination) &&
                        (count ? IsLocalRegister(flag, dialog.Code()) : IsRegisterBit(flag, dialog.Code()));
  // A count is a number and needs a whole register, while 'finished' is a single bit. That
  // difference picks both the test above and the message here.
  if (!accepted) return dialog.Fail(count ? "Invalid destination." : "Invalid 'finished' bit.", kFlagField);
  dialog.Work().param[2] = flag;

  if (Refusal refused = ReadConstantFilter(dialog, kPriorityFilter, 0, 7, "Invalid priority.")) return refused;
  if (Refusal refused = ReadConstantFilter(dialog, kUserTypeFilter, 1, 31, "Invalid user type.")) return refused;
  if (Refusal refused = ReadConstantFilter(dialog, kRtuFilter, 0, 255, "Invalid RTU filter.")) return refused;
  // Only "=" names an RTU; with "ALL" the filter keeps none.
  PARAMETER& rtu = dialog.Work().param[kRtuFilter.slot];
  // ReadFilterNumber stores the dialog's unused number when nothing is compared; this puts 0 in
  // its place for the RTU filter.
  if (rtu.sub1 != 1) rtu.value = 0;
  return std::nullopt;
}

std::vector<FieldSpec> TransferFields() {
  // A mode is stored as its position in this list, 0 for "ALL" up to 3 for "=". Reordering the
  // entries would change the meaning of filters in existing cells.
  const std::vector<std::string> kModes = {"ALL", ">=", "<=", "="};
  constexpr int kGroup = 1;  // "Filter logs by"
  return {Comment(),
          {.id = 7901, .labelId = kRtuLabel, .limit = 32, .bind = Bind::Param, .slot = 0, .parse = Parse::Operand,
           .message = "Invalid RTU.", .rules = {{RtuNumberFits<>, "Invalid RTU."}}},
          Operand(7902, "Event log pointer reg:", 1, Parse::Destination,
                  "Invalid event log pointer.\nSpecify a local register (#R...).",
                  {{IsLocalRegister, "Invalid event log pointer.\nSpecify a local register (#R...)."}}),
          {.id = kFlagField, .labelId = kFlagLabel, .limit = 32, .bind = Bind::Free},
          {.id = kPriorityFilter.list, .label = "Priority (0-7):", .bind = Bind::Free, .items = kModes,
           .group = kGroup},
          {.id = kPriorityFilter.value, .limit = 32, .bind = Bind::Free, .group = kGroup, .sameRow = true},
          {.id = kUserTypeFilter.list, .label = "User type (1-32):", .bind = Bind::Free, .items = kModes,
           .group = kGroup},
          {.id = kUserTypeFilter.value, .limit = 32, .bind = Bind::Free, .group = kGroup, .sameRow = true},
          {.id = kRtuFilter.list, .label = "RTU:", .bind = Bind::Free, .items = {"ALL", "="}, .group = kGroup},
          {.id = kRtuFilter.value, .limit = 32, .bind = Bind::Free, .group = kGroup, .sameRow = true}};
}

// ---- receive event logs from a period

void LoadPeriodFilter(InstructionDialog& dialog, const Filter& filter) {
  const PARAMETER& parameter = dialog.Context().cell->param[filter.slot];
  // The kind of the parameter, not the mode in sub2, decides that a filter is indirect.
  // ReadPeriodFilter must therefore keep the two in step.
  if (parameter.kind == kParamRegister || parameter.kind == kParamFormal) {
    SelectMode(dialog, filter.list, kIndirectMode);
    dialog.SetText(filter.value, dialog.OperandText(parameter));
    return;
  }
  // A constant whose sub2 is 4 or more has no register to show, so it is loaded as "ALL" with an
  // empty box. With sub2 1 and value 3 the dialog shows ">=" and "3".
  SelectMode(dialog, filter.list, parameter.sub2 < kIndirectMode ? parameter.sub2 : 0);
  dialog.SetText(filter.value, Mode(dialog, filter.list) != 0 ? dialog.OperandText(parameter) : "");
}

void LoadPeriod(InstructionDialog& dialog) {
  for (const Filter& filter : {kPeriodPriorityFilter, kPeriodUserTypeFilter}) LoadPeriodFilter(dialog, filter);
}

Refusal ReadPeriodFilter(InstructionDialog& dialog, const Filter& filter, std::int32_t lowest, std::int32_t highest,
                         const char* rangeMessage, const char* indirectMessage) {
  PARAMETER& parameter = dialog.Work().param[filter.slot];
  const int mode = Mode(dialog, filter.list);
  // Set before the branch, so the mode is stored for the indirect filter too.
  parameter.sub2 = static_cast<std::uint8_t>(mode);
  if (mode == kIndirectMode) {
    // The copy is taken after sub2 is set and so starts with the new mode. It replaces the
    // parameter once the text has proved to be a local register.
    PARAMETER parsed = parameter;
    if (!dialog.ParseOperand(parsed, dialog.Text(filter.value), Parse::Operand) ||
        !IsLocalRegister(parsed, dialog.Code()))
      return dialog.Fail(indirectMessage, filter.value);
    parameter = parsed;
    return std::nullopt;
  }
  // The slot may still hold a register from an earlier indirect filter. If its kind stayed,
  // LoadPeriodFilter would show the filter as "Indirect" next time.
  parameter.kind = kParamIntConst;
  return ReadFilterNumber(dialog, filter.value, mode != 0, lowest, highest, rangeMessage, parameter);
}

Refusal FinishPeriod(InstructionDialog& dialog) {
  // A constant maximum counts whole blocks of ten logs.
  PARAMETER& most = dialog.Work().param[4];
  // Integer division rounds up to the next ten: 1 becomes 10, 10 stays 10 and 11 becomes 20.
  // Rounding twice changes nothing, so a second OK after a refused filter gives the same number. A
  // register is left alone, as its content isn't known here.
  if (most.kind == kParamIntConst) most.value = (most.value + 9) / 10 * 10;
  if (Refusal refused = ReadPeriodFilter(dialog, kPeriodPriorityFilter, 0, 7, "Invalid Priority.",
                                         "Invalid priority.\nSpecify local register (#R...) for indirect mode."))
    return refused;
  return ReadPeriodFilter(dialog, kPeriodUserTypeFilter, 1, 31, "Invalid user type.",
                          "Invalid user type.\nSpecify a local register (#R...) for indirect mode.");
}

std::vector<FieldSpec> PeriodFields() {
  const char* const kMaxLogsText = "Invalid max logs.\nSpecify an integer (1-32760) or local register (#R...).";
  // The first four positions match the modes of the transfer dialog; "Indirect" must stay at
  // position 4, the value of kIndirectMode.
  const std::vector<std::string> kModes = {"ALL", ">=", "<=", "=", "Indirect"};
  // Group numbers count from 1 in the order of the titles in the family's `groups`, so 1 is the
  // interval box and 2 the log filter box.
  constexpr int kInterval = 1;
  constexpr int kLogFilter = 2;
  FieldSpec start = Operand(7903, "Start Time (minutes before now):", 2, Parse::Operand,
                            "Invalid start time.\nSpecify minutes (1-32767) or local register (#R...).",
                            {{IsMinutes, "Invalid start time.\nSpecify minutes (1-32767) or local register (#R...)."}});
  start.group = kInterval;
  FieldSpec period = Operand(7904, "Period (minutes):", 3, Parse::Operand,
                             "Invalid period.\nSpecify minutes (1-32767) or local register (#R...).",
                             {{IsMinutes, "Invalid period.\nSpecify minutes (1-32767) or local register (#R...)."}});
  period.group = kInterval;
  // The rules narrow in turn: first constant or register, then the range of a constant. A constant
  // 0 passes the first and is refused by the second with the shorter message.
  FieldSpec most = Operand(7905, "Max logs to upload:", 4, Parse::Operand, kMaxLogsText,
                           {{IsMinutes, kMaxLogsText},
                            {MaxLogsInRange, "Invalid max logs.\nSpecify a value between 1 and 32760."}});
  most.group = kLogFilter;
  FieldSpec status = Operand(7902, "Status Register:", 1, Parse::Operand,
                             "Invalid status reg.\nSpecify a local register (#R...).\nor leave field blank for "
                             "default operation.",
                             {{IsLocalRegister, "Invalid status reg.\nSpecify a local register (#R...).\nor leave "
                                                "field blank for default operation."}});
  // Lets the field stay blank, which its message offers as the default operation; text that is
  // entered must still name a local register.
  status.optional = true;
  return {Comment(),
          Operand(7901, "RTU:", 0, Parse::Operand, "Invalid RTU.", {{RtuNumberFits<>, "Invalid RTU."}}),
          status,
          start,
          period,
          most,
          {.id = kPeriodPriorityFilter.list, .label = "Priority (0-7):", .bind = Bind::Free, .items = kModes,
           .group = kLogFilter},
          {.id = kPeriodPriorityFilter.value, .limit = 32, .bind = Bind::Free, .group = kLogFilter, .sameRow = true},
          {.id = kPeriodUserTypeFilter.list, .label = "User Type (1-32):", .bind = Bind::Free, .items = kModes,
           .group = kLogFilter},
          {.id = kPeriodUserTypeFilter.value, .limit = 32, .bind = Bind::Free, .group = kLogFilter,
           .sameRow = true}};
}

// ---- pack event logs

constexpr int kPriorities = 8;

// The parameter index is the priority itself: parameter 0 holds the hours for priority 0 and
// parameter 7 those for priority 7.
void LoadPack(InstructionDialog& dialog) {
  for (int i = 0; i < kPriorities; ++i)
    dialog.SetText(kFirstOperandField + i, std::to_string(dialog.Context().cell->param[i].value));
}

std::vector<FieldSpec> PackFields() {
  static const char* const kLabels[kPriorities] = {"Priority 0 Logs", "Priority 1 Logs", "Priority 2 Logs",
                                                   "Priority 3 Logs", "Priority 4 Logs", "Priority 5 Logs",
                                                   "Priority 6 Logs", "Priority 7 Logs"};
  const char* const kMessage = "Invalid retention time.\nMust specify a constant (number of hours).";
  std::vector<FieldSpec> fields{Comment()};
  // Label, field id and parameter slot all come from the same index. LoadPack counts the same way,
  // so a change to the numbering has to be made in both.
  for (int i = 0; i < kPriorities; ++i) {
    // A register is refused here, unlike in the period dialog: retention times have to be
    // constants.
    FieldSpec hours = Operand(kFirstOperandField + i, kLabels[i], i, Parse::Operand, kMessage, {{IsConstant, kMessage}});
    hours.group = 1;
    hours.note = "hours";
    fields.push_back(hours);
  }
  return fields;
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  // The newer code alone is offered as a command, while LoadEventLog and FinishEventLog still take
  // in the older layout and carry it over.
  families.push_back({.dialog = DialogFamily::EventLog, .className = "ladderEventLogDlg", .templateId = 7016, .caption = "Event Log",
                      .messageCaption = "Event Log",
                      .commands = {{LadderFuncCode::EventLog2, "Event Log"}},
                      .fields = {Comment(),
                                 Operand(kVariableField, "Variable:", 0, Parse::Operand, "Invalid Variable.",
                                         {{NotConstant, "Invalid Variable."}}),
                                 Operand(kUserTypeField, "User Type (1 - 31):", 1, Parse::Operand,
                                         "Invalid user type."),
                                 Operand(kPriorityField, "Priority (0 - 7; 0=high):", 2, Parse::Operand,
                                         "Invalid priority."),
                                 {.id = kReferenceField, .label = "Ref:", .limit = 32, .bind = Bind::Free,
                                  .shownOnly = true}},
                      .pointLabelToComment = true,
                      .hooks = {.load = LoadEventLog, .finish = FinishEventLog, .commit = CommitEventLog}});

  // Has no caption of its own, as the three commands have different titles.
  families.push_back({.dialog = DialogFamily::EventLogComms, .className = "ladderEventLogCommsDlg", .templateId = 7039,
                      .messageCaption = "Event Log Comms",
                      .commands = {{LadderFuncCode::TxLogs, "Tx Event Logs"},
                                   {LadderFuncCode::RxLogs, "Rx Event Logs"},
                                   {LadderFuncCode::LogCount, "Get Event Log Count"}},
                      .fields = TransferFields(),
                      .groups = {"Filter logs by"},
                      .hooks = {.load = LoadTransfer, .finish = FinishTransfer}});

  // Works without hooks: its fields are bound to parameters 0 to 2, and parsing and rules do the
  // checking.
  families.push_back(
      {.dialog = DialogFamily::EventLogPointer, .className = "ladderEventLogClearDlg", .templateId = 7040, .caption = "Set Event Log Pointer",
       .messageCaption = "Event Log Clear",
       .commands = {{LadderFuncCode::SetLogPointer, "Set Event Log Pointer"}},
       .fields = {Comment(), Operand(7901, "RTU (1-255, 0 for local):", 0, Parse::Operand, "Invalid RTU.",
                          {{RtuNumberFits<>, "Invalid RTU."}}),
                  [] {
                    const char* const kMessage =
                        "Invalid pointer override.\nSpecify a local register (#Rnnn)\nor nothing to use system log "
                        "pointer (#YLLOGIDXnnn)";
                    FieldSpec field = Operand(7902, "Log Pointer override:", 1, Parse::Operand, kMessage,
                                              {{IsLocalRegister, kMessage}});
                    // The shared builder makes required fields, so this one is built in a small
                    // function that can mark it optional afterwards. A blank override selects the
                    // system log pointer.
                    field.optional = true;
                    return field;
                  }(),
                  Operand(7903, "Time before now (minutes):", 2, Parse::Operand,
                          "Invalid time.\nSpecify minutes (1-32767) or a local register (#R...)")}});

  families.push_back({.dialog = DialogFamily::RxLogPeriod, .className = "ladderRxEventLogPeriodDlg", .templateId = 7051,
                      .caption = "Receive Event Logs from Specific Period", .messageCaption = "Event Log Period",
                      .commands = {{LadderFuncCode::RxLogPeriod, "Receive Event Logs from Specific Period"}},
                      .fields = PeriodFields(),
                      .groups = {" Interval ", " Log Filter "},
                      .hooks = {.load = LoadPeriod, .finish = FinishPeriod}});

  // The hours are bound fields, so OK needs no hook; the load hook just shows them as plain
  // numbers.
  families.push_back({.dialog = DialogFamily::PackLogs, .className = "ladderPackLogsDlg", .templateId = 7052, .caption = "Pack Event Logs",
                      .messageCaption = "Pack Logs",
                      .commands = {{LadderFuncCode::PackLogs, "Pack Event Logs"}},
                      .fields = PackFields(),
                      .groups = {"Log Retention Period"},
                      .hooks = {.load = LoadPack}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& EventLogFamilies() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
