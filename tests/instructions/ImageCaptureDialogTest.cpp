// The image capture dialogs: each operand's kinds and ranges, the refusal's
// message, caption and focus with the cell left as it was, and the cells
// the accepted dialogs write.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// These are the numbers a DialogRun takes to choose its dialog. The statistics number, 7250, is
// also the help context that the older-form test below expects from the open dialog.
constexpr int kConfigure = 7249;
constexpr int kCapture = 7248;
constexpr int kStatistics = 7250;
constexpr int kReceive = 7251;
constexpr int kTransmit = 7252;

using Case = TypedCase;

// Valid texts for every field of the command, overridden by the case's.
std::vector<std::pair<int, const char*>> Filled(int command) {
  // Each set has to be acceptable as it stands, so that a refusal in the table comes from the text
  // the case typed over it. Statistics fills just the slot address, because its six register
  // fields may stay blank. An unlisted command gets an empty set.
  switch (command) {
    case kConfigure: return {{7901, "1"}, {7902, "2"}, {7903, "16"}, {7904, "75"}};
    case kCapture: return {{7901, "3"}};
    case kStatistics: return {{7901, "0"}};
    case kReceive: return {{7901, "12"}, {7902, "4"}, {7903, "#R20"}};
    case kTransmit: return {{7901, "12"}, {7902, "#R20"}};
    default: return {};
  }
}

// A row names the dialog, the texts that differ from the filled set and the outcome as a string:
// "accepted", or a refusal built from message, caption and field id. Most limits appear as a pair,
// such as image format 255 accepted and 256 refused, so moving a limit by one breaks a row.
TEST(ImageCaptureDialogs, OperandsAreCheckedForKindAndRangeAndARefusalChangesNothing) {
  const std::string slot = "Invalid slot address.";
  const char* const kStatisticsRegister = "Invalid destination of total images.\nSpecify a local register (#R).";
  const std::string index = "Invalid index pointer.\nSpecify a local register (#R).";
  // The statistics dialog has two refusal captions: the slot address uses "Get PIC Statistics."
  // with a final period, the registers use it without. Keep the two spellings apart when adding
  // rows. A bit reference such as #R7.3 and another register type such as #AI1.1 are refused where
  // a plain #R is taken.
  const std::vector<Case> cases = {
      // The slot address of every dialog: 0 to 64 or a local register.
      {kConfigure, {{7901, "65"}}, Refused(slot, "PIC Configuration", 7901)},
      {kConfigure, {{7901, "64"}}, "accepted"},
      {kConfigure, {{7901, "0"}}, "accepted"},
      {kConfigure, {{7901, "#R7"}}, "accepted"},
      {kConfigure, {{7901, "#R7.3"}}, Refused(slot, "PIC Configuration", 7901)},
      {kConfigure, {{7901, "#AI1.1"}}, Refused(slot, "PIC Configuration", 7901)},
      {kConfigure, {{7901, "-1"}}, Refused(slot, "PIC Configuration", 7901)},
      {kConfigure, {{7901, ""}}, Refused(slot, "PIC Configuration", 7901)},
      {kConfigure, {{7901, "nonsense"}}, Refused(slot, "PIC Configuration", 7901)},
      {kCapture, {{7901, "65"}}, Refused(slot, "Logic Capture", 7901)},
      {kCapture, {{7901, "64"}}, "accepted"},
      {kCapture, {{7901, "#R1"}}, "accepted"},
      {kCapture, {{7901, "#R1.1"}}, Refused(slot, "Logic Capture", 7901)},
      {kStatistics, {{7901, "65"}}, Refused(slot, "Get PIC Statistics.", 7901)},
      {kStatistics, {{7901, "#R1.1"}}, Refused(slot, "Get PIC Statistics.", 7901)},
      {kStatistics, {{7901, "64"}}, "accepted"},
      {kReceive, {{7902, "65"}}, Refused("Invalid module number.", "Logic Rx", 7902)},
      {kReceive, {{7902, "0"}}, "accepted"},
      {kReceive, {{7902, "#R3"}}, "accepted"},
      // The capture parameters.
      {kConfigure, {{7902, "0"}}, Refused("Invalid channel number.", "PIC Configuration", 7902)},
      {kConfigure, {{7902, "5"}}, Refused("Invalid channel number.", "PIC Configuration", 7902)},
      {kConfigure, {{7902, "4"}}, "accepted"},
      {kConfigure, {{7903, "255"}}, "accepted"},
      {kConfigure, {{7903, "256"}}, Refused("Invalid image format.", "PIC Configuration", 7903)},
      {kConfigure, {{7903, "#F2"}}, Refused("Invalid image format.", "PIC Configuration", 7903)},
      {kConfigure, {{7904, "100"}}, "accepted"},
      {kConfigure, {{7904, "0"}}, Refused("Invalid quality factor.", "PIC Configuration", 7904)},
      {kConfigure, {{7904, "32768"}}, "accepted"},
      {kConfigure, {{7904, "32769"}}, Refused("Invalid quality factor.", "PIC Configuration", 7904)},
      {kConfigure, {{7904, "#R9"}}, "accepted"},
      // The first refusal in field order wins.
      {kConfigure, {{7902, "9"}, {7904, "0"}}, Refused("Invalid channel number.", "PIC Configuration", 7902)},
      // Statistics registers: blank or a local register.
      {kStatistics, {{7903, "5"}}, Refused(kStatisticsRegister, "Get PIC Statistics", 7903)},
      {kStatistics, {{7903, "#R5.1"}}, Refused(kStatisticsRegister, "Get PIC Statistics", 7903)},
      {kStatistics, {{7903, "#AI5"}}, Refused(kStatisticsRegister, "Get PIC Statistics", 7903)},
      {kStatistics,
       {{7902, "1"}},
       Refused("Invalid image pointer.\nSpecify a local register (#R).", "Get PIC Statistics", 7902)},
      {kStatistics,
       {{7904, "1"}},
       Refused("Invalid destination of total images after pointer.\nSpecify a local register (#R).",
               "Get PIC Statistics", 7904)},
      {kStatistics,
       {{7905, "1"}},
       Refused("Invalid destination of first image after pointer.\nSpecify a local register (#R).",
               "Get PIC Statistics", 7905)},
      {kStatistics,
       {{7906, "1"}},
       Refused("Invalid destination of next image number.\nSpecify a local register (#R).", "Get PIC Statistics",
               7906)},
      {kStatistics,
       {{7907, "1"}},
       Refused("Invalid destination of unread images.\nSpecify a local register (#R).", "Get PIC Statistics", 7907)},
      // Read in parameter order, not in the order the fields are shown.
      {kStatistics,
       {{7907, "1"}, {7902, "2"}},
       Refused("Invalid image pointer.\nSpecify a local register (#R).", "Get PIC Statistics", 7902)},
      // RTU numbers: receive takes RTU 0, transmit does not.
      {kReceive, {{7901, "0"}}, "accepted"},
      {kReceive, {{7901, "249"}}, "accepted"},
      {kReceive, {{7901, "250"}}, Refused("Invalid RTU number.", "Logic Rx", 7901)},
      {kReceive, {{7901, "#R2"}}, "accepted"},
      {kTransmit, {{7901, "0"}}, Refused("Invalid RTU number.", "Logic Tx", 7901)},
      {kTransmit, {{7901, "1"}}, "accepted"},
      {kTransmit, {{7901, "249"}}, "accepted"},
      {kTransmit, {{7901, "250"}}, Refused("Invalid RTU number.", "Logic Tx", 7901)},
      {kTransmit, {{7901, "#R2.4"}}, Refused("Invalid RTU number.", "Logic Tx", 7901)},
      // Index pointers: a local register only.
      {kReceive, {{7903, "5"}}, Refused(index, "Logic Rx", 7903)},
      {kReceive, {{7903, ""}}, Refused(index, "Logic Rx", 7903)},
      {kTransmit, {{7902, "5"}}, Refused(index, "Logic Tx", 7902)},
      {kTransmit, {{7902, "#F5"}}, Refused(index, "Logic Tx", 7902)},
  };
  // An older operand in the cell, which a refusal must keep.
  const auto olderOperand = [](DialogRun& run) { run.Cell().param[0] = Param(5, 40); };
  // The preset operand is kind 5 with value 40, which a dialog shows as #R41. It sits in parameter
  // 0, the one an accepted slot address or RTU number overwrites, so a refusal that had already
  // started writing would be seen there.
  for (const Case& c : cases) ExpectOutcome(c, olderOperand, Filled(c.command));
}

// Starts from an empty cell with the given function code and fills the parameters from index 0
// upward, leaving the rest as EmptyCell made them. The list must not be longer than the cell's
// parameter array; the longest one used here has seven entries.
FUNCTYPE Expected(std::uint8_t code, std::vector<PARAMETER> params, const char* comment) {
  FUNCTYPE cell = EmptyCell(code);
  for (std::size_t i = 0; i < params.size(); ++i) cell.param[i] = params[i];
  SetCellText(cell, comment);
  return cell;
}

TEST(ImageCaptureDialogs, AcceptedDialogsWriteTheirCellLayouts) {
  // One row: the dialog to open, the texts to type and the complete cell that OK must produce from
  // them.
  struct Written {
    int command;
    std::vector<std::pair<int, const char*>> typed;
    FUNCTYPE cell;
  };
  // Kind 5 stores a local register counted from zero, kind 11 stores a constant as typed. In the
  // first row "#R9" therefore becomes value 8 of kind 5, while "17" stays 17 of kind 11. Rows that
  // type no comment expect an empty one.
  const std::vector<Written> cases = {
      {kConfigure,
       {{kCommentField, "Camera one"}, {7901, "#R1"}, {7902, "2"}, {7903, "17"}, {7904, "#R9"}},
       Expected(165, {Param(5, 0), Param(11, 2), Param(11, 17), Param(5, 8)}, "Camera one")},
      {kCapture, {{kCommentField, "Snap"}, {7901, "0"}}, Expected(164, {Param(11, 0)}, "Snap")},
      {kReceive,
       {{7901, "0"}, {7902, "#R2"}, {7903, "#R30"}},
       Expected(167, {Param(11, 0), Param(5, 1), Param(5, 29)}, "")},
      {kTransmit, {{7901, "249"}, {7902, "#R30"}}, Expected(168, {Param(11, 249), Param(5, 29)}, "")},
      {kStatistics,
       {{7901, "64"}, {7902, "#R1"}, {7903, "#R2"}, {7904, "#R3"}, {7905, "#R4"}, {7906, "#R5"}, {7907, "#R6"}},
       Expected(188, {Param(11, 64), Param(5, 0), Param(5, 1), Param(5, 2), Param(5, 3), Param(5, 4), Param(5, 5)},
                "")},
  };
  for (const Written& c : cases) {
    // A new run for each row keeps the parameters written by one dialog out of the comparison made
    // for the next.
    DialogRun run(c.command, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    // Comparing the cell makes sense only after an accepted OK, so a refusal ends the test here
    // and the remaining rows are not run.
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << c.command;
    // The whole cell is compared, so a stray write to a parameter the dialog has no field for
    // fails too, not just a wrong operand.
    EXPECT_TRUE(SameBytes(run.Cell(), c.cell)) << c.command;
    // The comparison above shows only that links agrees with what EmptyCell gives; this fixes the
    // value itself at zero.
    EXPECT_EQ(run.Cell().links, 0) << c.command;
  }
}

TEST(ImageStatisticsDialog, BlankRegistersClearTheirParameters) {
  DialogRun run(kStatistics, 5, 48);
  FUNCTYPE& cell = run.Cell();
  cell.code = 188;
  // Parameters 1 to 6 get the values 11 to 16 and nonzero sub-bytes, so that clearing them is
  // visible. Parameter 6 holds 16 and is shown as #R17 in field 7907. This has to happen before
  // Open, which loads the fields from the cell.
  for (int i = 1; i <= 6; ++i) cell.param[i] = Param(5, 10 + i, 3, 4);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7907), "#R17");
  dialog.SetText(7901, "#R1");
  // Even ids get an empty text and odd ids three spaces: 7902 is empty, 7903 is spaces, and so on.
  // Both forms have to count as blank.
  for (int id = 7902; id <= 7907; ++id) dialog.SetText(id, id % 2 == 0 ? "" : "   ");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(cell.code, 188);
  // Starts at 1 because parameter 0 holds the slot address typed above, which must not be cleared.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(cell.param[i].kind, 0) << i;
    EXPECT_EQ(cell.param[i].sub1, 0) << i;
    EXPECT_EQ(int{cell.param[i].value}, 0) << i;
  }
}

TEST(ImageStatisticsDialog, TheOlderFormOpensWithoutUnreadImagesAndIsWrittenAsTheNewer) {
  DialogRun run(kStatistics, 5, 48);
  FUNCTYPE& cell = run.Cell();
  // Code 166 is the older form, whose operands end at parameter 5. The newer form, 188, adds
  // parameter 6 for the unread images.
  cell.code = 166;
  cell.param[0] = Param(11, 3);
  cell.param[1] = Param(5, 4);
  cell.param[6] = Param(5, 99);  // not part of the older form
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7901), "3");
  EXPECT_EQ(dialog.Text(7902), "#R5");
  // Had parameter 6 been read despite the older code, this field would show #R100, the stored 99
  // counted from one.
  EXPECT_EQ(dialog.Text(7907), "");
  EXPECT_EQ(dialog.HelpContext(), 7250);
  dialog.SetText(7907, "#R8");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  // OK rewrites the cell in place under the new code. The typed #R8 lands in parameter 6 as 7, and
  // parameter 1, which was not retyped, keeps its kind 5 and value 4.
  EXPECT_EQ(cell.code, 188);
  EXPECT_EQ(cell.param[6].kind, 5);
  EXPECT_EQ(int{cell.param[6].value}, 7);
  EXPECT_EQ(cell.param[1].kind, 5);
  EXPECT_EQ(int{cell.param[1].value}, 4);
}

// Field texts must come from the cell at each opening, not from what an earlier dialog was left
// showing.
TEST(ImageCaptureDialogs, ReopeningShowsTheStoredCellNotWhatWasCancelled) {
  DialogRun run(kConfigure, 5, 48);
  ASSERT_EQ(run.OkWith({{kCommentField, "A comment too long"}, {7901, "#R3"}, {7902, "3"}, {7903, "2"},
                        {7904, "100"}}),
            "accepted");
  EXPECT_EQ(CellText(run.Cell()), "A comment to");  // 12 characters
  // No OK is sent to this dialog, so the 4 typed next must not reach the cell. The second Open
  // loads the cell again and has to show the stored channel, 3.
  Korvane32::InstructionDialog& cancelled = run.Open();
  cancelled.SetText(7902, "4");  // typed, then the dialog is cancelled
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7901), "#R3");
  EXPECT_EQ(again.Text(7902), "3");
  EXPECT_EQ(again.Text(7903), "2");
  EXPECT_EQ(again.Text(7904), "100");
  // The window's own caption differs from the caption of its refusals, which is "PIC
  // Configuration".
  EXPECT_EQ(again.Caption(), "Configure Image Capture Parameters");
}

}  // namespace
