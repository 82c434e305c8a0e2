// The dialogs of the outputs that carry text or plain numbers besides their
// operands: clock synchronisation of an RTU, copying a literal string into
// registers, printing a report from its report file (which the dialog
// creates beside the ladder program) and a two-line pager message.
#include <filesystem>
#include <string>
#include <string_view>

#include "config/ConfigDialogModel.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/SideFile.h"

namespace Korvane32 {

namespace {

// The id is a parameter because the pager template keeps its comment under kPagerComment, while
// the other three families take the default kCommentField.
FieldSpec Comment(int id = kCommentField) {
  return {.id = id, .label = "Comment:", .limit = 14, .bind = Bind::Text};
}

// ---- clock synchronisation: the RTU is a plain number, the global flag its sub1.

constexpr int kSyncRtuField = 7901;


// The RTU number needs no code here, since its field is bound as an integer constant. Any nonzero
// sub1 shows as a ticked box.
void LoadSync(InstructionDialog& dialog) {
  dialog.SetChecked(kVerticalBarBox, dialog.Context().cell->param[0].sub1 != 0);
}

// Only the flag is written. A stored sub1 other than 0 or 1 comes back as 1 when the box stays
// ticked.
Refusal FinishSync(InstructionDialog& dialog) {
  dialog.Work().param[0].sub1 = dialog.Checked(kVerticalBarBox) ? 1 : 0;
  return std::nullopt;
}

// ---- string copy: the string lives in the name field.

constexpr int kStringDestinationField = 7901;

// The destination operand is in parameter 0 and the swap flag is the value of parameter 1. The
// source string is not loaded here because its field is bound to the cell's name.
void LoadStringCopy(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kStringDestinationField, dialog.OperandText(cell.param[0]));
  dialog.SetChecked(kVerticalBarBox, cell.param[1].value != 0);
}

Refusal FinishStringCopy(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  // The operand is parsed straight into the working cell, and a refusal returns before the swap
  // flag is stored.
  if (!dialog.ParseOperand(cell.param[0], dialog.Text(kStringDestinationField), Parse::Operand))
    return dialog.Fail("Invalid destination.", kStringDestinationField);
  cell.param[1].value = dialog.Checked(kVerticalBarBox) ? 1 : 0;
  return std::nullopt;
}

// ---- report printer: the report file beside the ladder program.

constexpr int kReportFileField = 7901;
constexpr int kReportPortField = 7902;
constexpr int kReportNumbers = 9;
// What a newly created report file holds: the section headings with nothing under them, using CRLF
// line ends.
constexpr std::string_view kEmptyReport = "TEXT:\r\n\r\nVARIABLES:\r\n\r\nEND\r\n";

// An empty result covers both a missing document and a document without a path. LoadReport then
// suggests no name and FinishReport refuses.
std::filesystem::path LadderPath(const InstructionDialog& dialog) {
  const LadderLogicDocument* document = dialog.Context().document;
  return document != nullptr ? document->GetDocPath() : std::filesystem::path();
}

bool ReportExists(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload returns false instead of throwing, so a path that cannot be examined
  // counts as absent.
  return std::filesystem::exists(FindSideFile(path), error);
}

// A report file is a bare name in the ladder program's folder: a name that
// leads elsewhere is never read or created.
bool IsBareName(std::string_view name) {
  // Separators and the drive colon are refused anywhere in the name, so "sub/a.RP1", "..\a.RP1"
  // and "C:a.RP1" all fail, while "pump.RP1" passes.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

// A name already stored in the cell wins; a free one is suggested only for a cell that has none.
void LoadReport(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  dialog.SetText(kReportPortField, dialog.OperandText(cell.param[0]));
  const std::string_view stored = CellName(cell);
  if (!stored.empty()) {
    // Only the text before the first newline is the file name. Without a newline, find gives npos
    // and substr takes the whole string.
    dialog.SetText(kReportFileField, stored.substr(0, stored.find('\n')));
    return;
  }
  const std::filesystem::path ladder = LadderPath(dialog);
  if (ladder.empty() || !ladder.has_filename()) return;
  int number = 1;
  // The search needs the full path to test for files on disk. With .RP1 and .RP2 present it stops
  // at 3. The loop ends at 9 without testing that number, so .RP9 may be offered although it
  // exists; CommitReport would then keep that file as it is.
  const std::string stem = ChangeExtension(ladder.string(), ".RP");
  while (number < kReportNumbers && ReportExists(stem + std::to_string(number))) ++number;
  // The field gets the name without its folder, because IsBareName refuses anything with a
  // separator.
  dialog.SetText(kReportFileField, ChangeExtension(ladder.filename().string(), ".RP") + std::to_string(number));
}

// The folder is checked first, since the report's location is derived from it, then the name, then
// the port. Changes go to the working cell, so a refusal at the port leaves the ladder's own cell
// unchanged.
Refusal FinishReport(InstructionDialog& dialog) {
  const std::string& name = dialog.Text(kReportFileField);
  if (LadderPath(dialog).empty())
    return dialog.Fail("Save the ladder program first.\nIts report file is kept in the same folder.", 0);
  if (!IsBareName(name))
    return dialog.Fail("Invalid report file name.\nThe report file must be in the ladder program's folder.", 0);
  SetCellName(dialog.Work(), name);
  if (!dialog.ParseOperand(dialog.Work().param[0], dialog.Text(kReportPortField), Parse::Operand))
    return dialog.Fail("Invalid port.", kReportPortField);
  return std::nullopt;
}

// Stores the accepted cell, then makes sure its report file exists. It relies on FinishReport's
// checks of the ladder path and the name.
void CommitReport(InstructionDialog& dialog) {
  *dialog.Context().cell = dialog.Work();
  // The path operator drops the left side when the right side is absolute, so the file stays in
  // the ladder's folder only because the name is bare.
  const std::filesystem::path report = LadderPath(dialog).parent_path() / dialog.Text(kReportFileField);
  // An existing report is never overwritten with the empty template.
  if (ReportExists(report)) return;
  // A failed write is only logged; the cell stored above stays, naming a file that is not there
  // yet.
  if (const int error = WriteFileSafely(report, kEmptyReport); error != 0)
    KLOG_WARN("Could not create report file " << report.string() << " (error " << error << ")");
}

// ---- pager: two lines in the name field, the settings in sub2 of the acknowledge bit.

constexpr int kPagerLine1 = 7900;
constexpr int kPagerLine2 = 7901;
constexpr int kPagerSequence = 7902;
constexpr int kPagerAcknowledge = 7903;
constexpr int kPagerComment = 7904;
constexpr int kPrependSite = 7556;
constexpr int kAppendStamp = 7557;
// Layout of the settings byte: the sequence in the low four bits, the site flag in 0x40 and the
// stamp flag in 0x80. Sequence 3 with both flags is 0xC3.
constexpr std::uint8_t kSequenceBits = 0x0F;
constexpr std::uint8_t kPrependBit = 0x40;
constexpr std::uint8_t kStampBit = 0x80;

// Splits the stored name at its newlines: "PUMP\nFAIL" fills the two lines, and anything after a
// second newline is not shown.
void LoadPager(InstructionDialog& dialog) {
  const FUNCTYPE& cell = *dialog.Context().cell;
  const std::string_view message = CellName(cell);
  const std::size_t end1 = message.find('\n');
  dialog.SetText(kPagerLine1, message.substr(0, end1));
  // This test is needed because npos + 1 wraps to 0, which would repeat the first line in the
  // second field.
  if (end1 != std::string_view::npos) {
    const std::string_view rest = message.substr(end1 + 1);
    dialog.SetText(kPagerLine2, rest.substr(0, rest.find('\n')));
  } else {
    dialog.SetText(kPagerLine2, "");
  }
  const std::uint8_t settings = cell.param[0].sub2;
  // Masking keeps the flags out of the number: 0xC3 shows as 3. A stored 0 shows as "0", which
  // FinishPager refuses until it is changed to 1 to 5.
  dialog.SetText(kPagerSequence, std::to_string(settings & kSequenceBits));
  dialog.SetChecked(kPrependSite, (settings & kPrependBit) != 0);
  dialog.SetChecked(kAppendStamp, (settings & kStampBit) != 0);
}

// The rule for the acknowledge operand: it must be a single register bit. The second argument is
// unused and is there to fit the rule signature.
bool IsRegisterBit(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamRegisterBit; }

Refusal FinishPager(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  const InstructionDialog::Number sequence = dialog.NumberIn(kPagerSequence, 1, 5, "Invalid pager sequence.");
  if (!sequence.value) return sequence.refusal;
  // The range 1 to 5 fits the low four bits, so the number cannot touch the flags added below. The
  // byte is built afresh, which clears 0x10 and 0x20.
  std::uint8_t settings = static_cast<std::uint8_t>(*sequence.value);
  if (dialog.Checked(kAppendStamp)) settings |= kStampBit;
  if (dialog.Checked(kPrependSite)) settings |= kPrependBit;
  // Parameter 0 also carries the acknowledge bit, bound to slot 0, so only its sub2 is replaced
  // here.
  cell.param[0].sub2 = settings;
  // The newline is written even when a line is empty, so LoadPager can tell an empty first line
  // from an empty second one.
  SetCellName(cell, dialog.Text(kPagerLine1) + "\n" + dialog.Text(kPagerLine2));
  return std::nullopt;
}

// Fields bound as Bind::Free are filled and read by the family's hooks, so a new one needs code in
// both load and finish. The ids 7901 and 7902 recur with different meanings, so they make sense
// only within one family.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  families.push_back({.dialog = DialogFamily::ClockSync, .className = "ladderSyncDlg", .templateId = 7038, .caption = "Clock Synchronization",
                      .messageCaption = "Logic Sync",
                      .commands = {{LadderFuncCode::ClockSync, "Clock Synchronization"}},
                      .fields = {Comment(),
                                 {.id = kSyncRtuField, .label = "RTU # (1-255):", .limit = 32, .bind = Bind::IntConst,
                                  .show = Show::UnsignedInt, .message = "Invalid RTU address.", .lowest = 1, .highest = 255},
                                 {.id = kVerticalBarBox, .label = "Global Sync Command", .bind = Bind::Check,
                                  .note = "(works only on selected RTU's comms port)"}},
                      .hooks = {.load = LoadSync, .finish = FinishSync}});

  families.push_back({.dialog = DialogFamily::StringCopy, .className = "ladderStringCopyDlg", .templateId = 7066, .caption = "String Copy",
                      .messageCaption = "String Copy",
                      .commands = {{LadderFuncCode::StringCopy, "String Copy"}},
                      .fields = {Comment(),
                                 {.id = kStringDestinationField, .label = "Destination:", .limit = 32,
                                  .bind = Bind::Free},
                                 {.id = 7902, .label = "Source:", .limit = 32, .bind = Bind::Name},
                                 {.id = kVerticalBarBox, .label = "Swap Bytes", .bind = Bind::Check}},
                      .hooks = {.load = LoadStringCopy, .finish = FinishStringCopy}});

  // The file name is displayed but not edited, so its text comes from LoadReport. This is the one
  // family here with a commit hook, because accepting it also touches the disk.
  families.push_back({.dialog = DialogFamily::ReportPrinter, .className = "ladderReportDlg", .templateId = 7065, .caption = "Report Printer",
                      .messageCaption = "Logic Report",
                      .commands = {{LadderFuncCode::ReportPrinter, "Report Printer"}},
                      .fields = {Comment(),
                                 {.id = kReportFileField, .label = "Filename:", .bind = Bind::Free,
                                  .shownOnly = true},
                                 {.id = kReportPortField, .label = "Port:", .limit = 32, .bind = Bind::Free}},
                      .hooks = {.load = LoadReport, .finish = FinishReport, .commit = CommitReport}});

  // Both message lines belong to group 1, the "Message:" entry. The doubled ampersand in the site
  // label displays as a single one.
  families.push_back({.dialog = DialogFamily::Pager, .className = "ladderPagerDlg", .templateId = 7022, .caption = "Pager Message",
                      .messageCaption = "Logic Pager",
                      .commands = {{LadderFuncCode::Pager, "Pager Message"}},
                      .fields = {Comment(kPagerComment),
                                 {.id = kPagerLine1, .label = "Line 1", .limit = 17, .bind = Bind::Free, .group = 1},
                                 {.id = kPagerLine2, .label = "Line 2", .limit = 17, .bind = Bind::Free, .group = 1},
                                 {.id = kPrependSite, .label = "Prepend Site Address && Name", .bind = Bind::Check},
                                 {.id = kAppendStamp, .label = "Append Date/Time Stamp", .bind = Bind::Check},
                                 {.id = kPagerSequence, .label = "Pager Seq (1-5):", .limit = 32, .bind = Bind::Free},
                                 {.id = kPagerAcknowledge, .label = "Acknowledge Bit:", .limit = 32,
                                  .bind = Bind::Param, .slot = 0, .parse = Parse::Destination,
                                  .message = "Invalid acknowledge bit.",
                                  .rules = {{IsRegisterBit, "Invalid acknowledge bit."}}}},
                      .groups = {"Message:"},
                      .hooks = {.load = LoadPager, .finish = FinishPager}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& ClockTextFamilies() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
