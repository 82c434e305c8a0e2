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

constexpr int kLastInputColumn = LadderPageStream::kInputColumns - 1;
constexpr std::size_t kCommentPiece = 13;  // characters of a comment per cell

FieldSpec Comment(int limit = 13) { return {.id = kCommentField, .label = "Comment:", .limit = limit, .bind = Bind::Text}; }

FieldSpec VerticalBar(const char* label = "Vertical Bar") {
  return {.id = kVerticalBarBox, .label = label, .bind = Bind::Flags};
}

FieldSpec Operand(int id, const char* label, int slot, const char* message, std::vector<FieldRule> rules = {},
                  Show show = Show::Text) {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = slot, .parse = Parse::Operand,
          .show = show, .message = message, .rules = std::move(rules)};
}

bool IsTimerRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamTimer; }

bool IsTimerPeriod(const PARAMETER& parameter, std::uint8_t) {
  if (parameter.kind == kParamIntConst) return parameter.value != 0;
  return parameter.kind == kParamRegister && (parameter.value & 0xE000) == 0;
}

// Edge triggers keep the previous state of one fixed bit.
bool EdgeNotIndirect(const PARAMETER& parameter, std::uint8_t code) {
  return (code != LadderFuncCode::PositiveEdge && code != LadderFuncCode::NegativeEdge) || NotIndirect(parameter, code);
}

// ---- the comment: one text over the row's comment cells from its first.

int FirstCommentColumn(const FUNCTYPE* row, int column) {
  column = std::clamp(column, 0, kLastInputColumn);
  while (column > 0 && row[column - 1].code == LadderFuncCode::Comment) --column;
  return column;
}

void LoadComment(InstructionDialog& dialog) {
  const FUNCTYPE* row = dialog.Context().rowStart;
  const int start = FirstCommentColumn(row, dialog.Context().column);
  dialog.slot = start;
  std::string text(CellText(row[start]));
  for (int i = start + 1; i <= kLastInputColumn && row[i].code == LadderFuncCode::Comment; ++i) text += CellText(row[i]);
  dialog.SetLimit(kCommentField, kCommentPiece * (kLastInputColumn + 1 - start));
  dialog.SetText(kCommentField, text);
}

void CommitComment(InstructionDialog& dialog) {
  FUNCTYPE* row = dialog.Context().rowStart;
  const std::string& text = dialog.Text(kCommentField);
  const int start = dialog.slot;
  std::size_t placed = std::min(text.size(), kCommentPiece);
  row[start].code = CodeByte(LadderFuncCode::Comment);
  row[start].links = 0;
  SetCellText(row[start], text.substr(0, placed));
  int i = start + 1;
  for (; i <= kLastInputColumn && placed < text.size(); ++i) {
    if (row[i].code != LadderFuncCode::Comment && row[i].code != LadderFuncCode::EmptyIn) break;
    row[i].code = CodeByte(LadderFuncCode::Comment);
    SetCellText(row[i], text.substr(placed, kCommentPiece));
    placed += kCommentPiece;
  }
  for (; i <= kLastInputColumn && row[i].code == LadderFuncCode::Comment; ++i) row[i].code = CodeByte(LadderFuncCode::EmptyIn);
}

const std::vector<std::string> kUnits = {"100ths", "Seconds", "Minutes", "Hours", "Days", "Weeks", "Months", "Years"};

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  families.push_back({.className = "ladderCommentDlg", .templateId = 7000, .caption = "Ladder Logic Comment",
                      .commands = {{7145, "Ladder Logic Comment", LadderFuncCode::Comment}},
                      .fields = {Comment(14)},
                      .storesComment = false,
                      .hooks = {.load = LoadComment, .commit = CommitComment}});

  families.push_back({.className = "ladderHorizBarDlg", .templateId = 7001, .caption = "Horizontal Bar",
                      .commands = {{7131, "Horizontal Bar", LadderFuncCode::Horizontal}},
                      .fields = {Comment(14), VerticalBar(" Vertical Bar")}});

  families.push_back({.className = "ladderContactDlg", .templateId = 7002, .messageCaption = "Contact",
                      .commands = {{7132, "Normally Open Contact", LadderFuncCode::NormallyOpen},
                                   {7133, "Normally Closed Contact", LadderFuncCode::NormallyClosed},
                                   {7143, "Positive Edge Trigger", LadderFuncCode::PositiveEdge},
                                   {7144, "Negative Edge Trigger", LadderFuncCode::NegativeEdge}},
                      .fields = {Comment(),
                                 Operand(7901, "Test Bit:", 0, "Invalid register bit.",
                                         {{EdgeNotIndirect, "Indirect addressing not allowed."}}),
                                 VerticalBar()}});

  families.push_back({.className = "ladderChangeDlg", .templateId = 7053, .caption = "Change Detect",
                      .messageCaption = "Change Logic",
                      .commands = {{7239, "Change Detect", LadderFuncCode::ChangeDetect}},
                      .fields = {Comment(),
                                 Operand(7901, "Parameter:", 0, "Invalid parameter.",
                                         {{NotIndirect, "Indirect addressing not allowed."}}),
                                 VerticalBar()}});

  families.push_back({.className = "ladderCompareDlg", .templateId = 7003, .messageCaption = "Compare",
                      .commands = {{7134, "Compare: Less Than", LadderFuncCode::LessThan},
                                   {7135, "Compare: Less Or Equal", LadderFuncCode::LessOrEqual},
                                   {7136, "Compare: Equal To", LadderFuncCode::Equal},
                                   {7137, "Compare: Greater Or Equal", LadderFuncCode::GreaterOrEqual},
                                   {7138, "Compare: Greater Than", LadderFuncCode::GreaterThan},
                                   {7149, "Compare: Not Equal To", LadderFuncCode::NotEqual}},
                      .fields = {Comment(), Operand(7901, "Parameter 1:", 0, "Invalid parameter 1."),
                                 Operand(7902, "Parameter 2:", 1, "Invalid parameter 2."), VerticalBar()}});

  families.push_back({.className = "ladderMaskDlg", .templateId = 7004, .messageCaption = "Logic Mask",
                      .commands = {{7139, "Logical OR Mask", LadderFuncCode::MaskOr},
                                   {7140, "Logical AND Mask", LadderFuncCode::MaskAnd},
                                   {7141, "Logical NOR Mask", LadderFuncCode::MaskNor},
                                   {7142, "Logical NAND Mask", LadderFuncCode::MaskNand}},
                      .fields = {Comment(), Operand(7901, "Test Register:", 0, "Invalid register."),
                                 Operand(7902, "Bit Mask:", 1, "Invalid bit mask.", {}, Show::Cut30),
                                 VerticalBar()}});

  families.push_back(
      {.className = "ladderTimerDlg", .templateId = 7005, .messageCaption = "Timer",
       .commands = {{7146, "Periodic Timer", LadderFuncCode::PeriodicTimer}, {7147, "On-Delay Timer", LadderFuncCode::OnDelay}, {7148, "Off-Delay Timer", LadderFuncCode::OffDelay}},
       .fields = {Comment(),
                  Operand(7901, "Timer Register:", 0, "Invalid register.\nMust be a timer register",
                          {{IsTimerRegister, "Invalid register.\nMust be a timer register"}}),
                  Operand(7902, "Period:", 1,
                          "Invalid period.\nMust be a positive integer or a direct-addressed register.",
                          {{IsTimerPeriod,
                            "Invalid period.\nMust be a positive integer or a direct-addressed register."}},
                          Show::UnsignedInt),
                  {.id = 7903, .label = "Units:", .bind = Bind::Sub2List, .slot = 1, .items = kUnits},
                  VerticalBar()}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& RungConditionFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
