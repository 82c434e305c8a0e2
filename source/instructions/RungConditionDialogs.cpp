// The dialogs of the input side of a rung: comment, horizontal bar, contacts
// and edge triggers, change detect, compares, logic masks and timers.
#include <algorithm>
#include <string>

#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderPageStream.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

// Highest index an input cell may have. The comment code below uses it as an inclusive bound, so
// its loops run with <= and must not read past it.
constexpr int kLastInputColumn = LadderPageStream::kInputColumns - 1;
constexpr std::size_t kCommentPiece = 13;  // characters of a comment per cell

// The limit given here is only a starting value for the comment dialog, since LoadComment replaces
// it with one that depends on the free columns.
FieldSpec Comment(int limit = 13) { return {.id = kCommentField, .label = "Comment:", .limit = limit, .bind = Bind::Text}; }

FieldSpec VerticalBar(const char* label = "Vertical Bar") {
  return {.id = kVerticalBarBox, .label = label, .bind = Bind::Flags};
}

// Builds the spec of an edit whose text is parsed as an operand into parameter number slot. A rule
// pairs a predicate with its own message, apart from the message given for the field as a whole.
FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {},
                  Show show = Show::Text) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .show = show, .message = message, .rules = std::move(rules)};
}

// The element code is not needed here; the second argument is there to match the signature the
// field rules share.
bool IsTimerRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamTimer; }

// Accepts a constant other than zero, or a register whose bits 13 to 15 are clear. The mask 0xE000
// lets register numbers 0 to 8191 through and refuses 8192 (0x2000).
bool IsTimerPeriod(const PARAMETER& parameter, std::uint8_t) {
  if (parameter.kind == kParamIntConst) return parameter.value != 0;
  return parameter.kind == kParamRegister && (parameter.value & 0xE000) == 0;
}

// Edge triggers keep the previous state of one fixed bit.
bool EdgeNotIndirect(const PARAMETER& parameter, std::uint8_t code) {
  // All four contact commands share one operand field, so the rule has to look at the code: open
  // and closed contacts pass at once, and only the two edge triggers go on to NotIndirect.
  return (code != LadderFuncCode::PositiveEdge && code != LadderFuncCode::NegativeEdge) || NotIndirect(parameter, code);
}

// ---- the comment: one text over the row's comment cells from its first.

int FirstCommentColumn(const FUNCTYPE* row, int column) {
  // Clamping first keeps row[column - 1] and the returned index inside the input cells. The walk
  // tests the cell to the left, not the opened one: with comments in columns 2 to 4, opening
  // column 4 or an empty column 5 both give 2.
  column = std::clamp(column, 0, kLastInputColumn);
  while (column > 0 && row[column - 1].code == LadderFuncCode::Comment) --column;
  return column;
}

// Joins the pieces of neighbouring comment cells into one text. The start column is kept in
// dialog.slot, where CommitComment picks it up, so both work on the same run of cells.
void LoadComment(InstructionDialog& dialog) {
  const FUNCTYPE* row = dialog.Context().rowStart;
  const int start = FirstCommentColumn(row, dialog.Context().column);
  dialog.slot = start;
  std::string text(CellText(row[start]));
  for (int i = start + 1; i <= kLastInputColumn && row[i].code == LadderFuncCode::Comment; ++i) text += CellText(row[i]);
  // Room for 13 characters in each column from the start to the last input column; a comment that
  // starts in the last one is limited to 13.
  dialog.SetLimit(kCommentField, kCommentPiece * (kLastInputColumn + 1 - start));
  dialog.SetText(kCommentField, text);
}

// Cuts the text into pieces of 13 and writes them from the start column on. The first cell becomes
// a comment whatever it held and even when the text is empty; 30 characters fill three cells with
// 13, 13 and 4.
void CommitComment(InstructionDialog& dialog) {
  FUNCTYPE* row = dialog.Context().rowStart;
  const std::string& text = dialog.Text(kCommentField);
  const int start = dialog.slot;
  // Capped at the text's size, so a short text leaves placed equal to size() and the loop below
  // does not run.
  std::size_t placed = std::min(text.size(), kCommentPiece);
  row[start].code = CodeByte(LadderFuncCode::Comment);
  row[start].links = 0;
  SetCellText(row[start], text.substr(0, placed));
  int i = start + 1;
  for (; i <= kLastInputColumn && placed < text.size(); ++i) {
    // Later cells are taken only if they already belong to a comment or are empty, so the text
    // never overwrites another instruction further along the rung.
    if (row[i].code != LadderFuncCode::Comment && row[i].code != LadderFuncCode::EmptyIn) break;
    row[i].code = CodeByte(LadderFuncCode::Comment);
    SetCellText(row[i], text.substr(placed, kCommentPiece));
    placed += kCommentPiece;
  }
  // Frees the comment cells the new text no longer reaches. Cutting 30 characters to 10 empties
  // the second and third cell; without this LoadComment would join their old pieces to the new
  // text.
  for (; i <= kLastInputColumn && row[i].code == LadderFuncCode::Comment; ++i) row[i].code = CodeByte(LadderFuncCode::EmptyIn);
}

// A namespace-scope object that MakeFamilies copies, so RungConditionFamilies must not be called
// before this file's static objects are initialised.
const std::vector<std::string> kUnits = {"100ths", "Seconds", "Minutes", "Hours", "Days", "Weeks", "Months", "Years"};

// Designated initialisers must follow the member order of InstructionFamily and FieldSpec; members
// left out take their defaults.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  // The generic comment storing is switched off because CommitComment spreads the text over
  // several cells itself.
  families.push_back({.dialog = DialogFamily::Comment, .className = "ladderCommentDlg", .templateId = 7000, .caption = "Ladder Logic Comment",
                      .commands = {{LadderFuncCode::Comment, "Ladder Logic Comment"}},
                      .fields = {Comment(14)},
                      .storesComment = false,
                      .hooks = {.load = LoadComment, .commit = CommitComment}});

  families.push_back({.dialog = DialogFamily::HorizontalBar, .className = "ladderHorizBarDlg", .templateId = 7001, .caption = "Horizontal Bar",
                      .commands = {{LadderFuncCode::Horizontal, "Horizontal Bar"}},
                      .fields = {Comment(14), VerticalBar(" Vertical Bar")}});

  // One dialog serves four element codes, each with its own title in the command table, so no
  // single caption is given.
  families.push_back({.dialog = DialogFamily::Contact, .className = "ladderContactDlg", .templateId = 7002, .messageCaption = "Contact",
                      .commands = {{LadderFuncCode::NormallyOpen, "Normally Open Contact"},
                                   {LadderFuncCode::NormallyClosed, "Normally Closed Contact"},
                                   {LadderFuncCode::PositiveEdge, "Positive Edge Trigger"},
                                   {LadderFuncCode::NegativeEdge, "Negative Edge Trigger"}},
                      .fields = {Comment(),
                                 Operand(7901, "Test Bit:", 0, "Invalid register bit.",
                                         {{EdgeNotIndirect, "Indirect addressing not allowed."}}),
                                 VerticalBar()},
                      .pointLabelToComment = true});

  // With a single element code, NotIndirect can be used as the rule directly, without a check of
  // the code as in EdgeNotIndirect.
  families.push_back({.dialog = DialogFamily::ChangeDetect, .className = "ladderChangeDlg", .templateId = 7053, .caption = "Change Detect",
                      .messageCaption = "Change Logic",
                      .commands = {{LadderFuncCode::ChangeDetect, "Change Detect"}},
                      .fields = {Comment(),
                                 Operand(7901, "Parameter:", 0, "Invalid parameter.",
                                         {{NotIndirect, "Indirect addressing not allowed."}}),
                                 VerticalBar()},
                      .pointLabelToComment = true});

  // The six comparisons differ only in element code and title; parameter 1 goes to slot 0 and
  // parameter 2 to slot 1 for all of them.
  families.push_back({.dialog = DialogFamily::Compare, .className = "ladderCompareDlg", .templateId = 7003, .messageCaption = "Compare",
                      .commands = {{LadderFuncCode::LessThan, "Compare: Less Than"},
                                   {LadderFuncCode::LessOrEqual, "Compare: Less Or Equal"},
                                   {LadderFuncCode::Equal, "Compare: Equal To"},
                                   {LadderFuncCode::GreaterOrEqual, "Compare: Greater Or Equal"},
                                   {LadderFuncCode::GreaterThan, "Compare: Greater Than"},
                                   {LadderFuncCode::NotEqual, "Compare: Not Equal To"}},
                      .fields = {Comment(), Operand(7901, "Parameter 1:", 0, "Invalid parameter 1."),
                                 Operand(7902, "Parameter 2:", 1, "Invalid parameter 2."), VerticalBar()},
                      .pointLabelToComment = true});

  // The empty rule list for the bit mask is there only to reach the show argument that follows it.
  families.push_back({.dialog = DialogFamily::LogicMask, .className = "ladderMaskDlg", .templateId = 7004, .messageCaption = "Logic Mask",
                      .commands = {{LadderFuncCode::MaskOr, "Logical OR Mask"},
                                   {LadderFuncCode::MaskAnd, "Logical AND Mask"},
                                   {LadderFuncCode::MaskNor, "Logical NOR Mask"},
                                   {LadderFuncCode::MaskNand, "Logical NAND Mask"}},
                      .fields = {Comment(), Operand(7901, "Test Register:", 0, "Invalid register."),
                                 Operand(7902, "Bit Mask:", 1, "Invalid bit mask.", {}, Show::Cut30),
                                 VerticalBar()},
                      .pointLabelToComment = true});

  // The rule messages repeat the field messages, so text that does not parse and an operand of the
  // wrong kind read the same to the user. The units list names slot 1, the same parameter as the
  // period.
  families.push_back(
      {.dialog = DialogFamily::Timer, .className = "ladderTimerDlg", .templateId = 7005, .messageCaption = "Timer",
       .commands = {{LadderFuncCode::PeriodicTimer, "Periodic Timer"}, {LadderFuncCode::OnDelay, "On-Delay Timer"}, {LadderFuncCode::OffDelay, "Off-Delay Timer"}},
       .fields = {Comment(),
                  Operand(7901, "Timer Register:", 0, "Invalid register.\nMust be a timer register",
                          {{IsTimerRegister, "Invalid register.\nMust be a timer register"}}),
                  Operand(7902, "Period:", 1,
                          "Invalid period.\nMust be a positive integer or a direct-addressed register.",
                          {{IsTimerPeriod,
                            "Invalid period.\nMust be a positive integer or a direct-addressed register."}},
                          Show::UnsignedInt),
                  {.id = 7903, .label = "Units:", .bind = Bind::Sub2List, .slot = 1, .items = kUnits},
                  VerticalBar()},
                      .pointLabelToComment = true});
  return families;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it.
const std::vector<InstructionFamily>& RungConditionFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
