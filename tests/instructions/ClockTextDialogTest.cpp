// Clock sync, string copy, report printer and pager dialogs: refusals leave
// the cell as it was; numbers, strings and settings land in the cell as the
// generators read them; the report file is chosen and created beside the
// ladder program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "TempFolder.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

using Case = TypedCase;

// Each row runs through ExpectOutcome in a fresh DialogRun, so no row sees what another typed.
// Fields without a typed text keep the dialog's starting value, which the pager rows use to show
// the order: the sequence starts as "0", itself out of range, yet a wrong acknowledge bit is what
// gets reported. The sequence is judged once "#R2.1" has passed, with 0 and 6 refused and 5
// accepted.
TEST(ClockTextDialogs, RefuseInOrderAndLeaveTheCellAsItWas) {
  testsupport::TempFolder folder;
  // The RTU rows separate two refusals: "-3" is read as a number and is out of range, while "#R1"
  // is not a number at all. For the acknowledge field "#R2" fails because it has no bit, and
  // "#DI1.1" fails although it has one. An empty string to copy is accepted.
  const std::vector<Case> cases = {
      {7212, {{7901, "0"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", "Logic Sync", 7901)},
      {7212, {{7901, "256"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", "Logic Sync", 7901)},
      {7212, {{7901, "#R1"}}, Refused("Invalid RTU address.\nNot a number. Enter a number from 1 to 255.", "Logic Sync", 7901)},
      {7212, {{7901, "-3"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", "Logic Sync", 7901)},
      {7212, {{7901, "255"}}, "accepted"},
      {7258, {{7901, "#Q"}}, Refused("Invalid destination.", "String Copy", 7901)},
      {7258, {{7901, "#R1"}, {7902, ""}}, "accepted"},
      {7257, {{7902, "#Q"}}, Refused("Invalid port.", "Logic Report", 7902)},
      {7188, {{7903, "#R2"}}, Refused("Invalid acknowledge bit.", "Logic Pager", 7903)},
      {7188, {{7903, "#DI1.1"}}, Refused("Invalid acknowledge bit.", "Logic Pager", 7903)},
      {7188, {{7903, "#R2.1"}, {7902, "0"}}, Refused("Invalid pager sequence.\nOut of range. Enter a number from 1 to 5.", "Logic Pager", 7902)},
      {7188, {{7903, "#R2.1"}, {7902, "6"}}, Refused("Invalid pager sequence.\nOut of range. Enter a number from 1 to 5.", "Logic Pager", 7902)},
      {7188, {{7903, "#R2.1"}, {7902, "5"}}, "accepted"},
  };
  // The path is set before the dialog opens, so the report row has a folder and a free name.
  // Without it the check below for a missing PUMPS.RP1 would prove nothing, as there would be no
  // place to create it.
  for (const Case& c : cases)
    ExpectOutcome(c, [&folder](DialogRun& run) { run.document.SetDocPath(folder / "PUMPS.LL"); });
  // A refused report creates no file.
  EXPECT_FALSE(std::filesystem::exists(folder / "PUMPS.RP1"));
}

// The comparison is made against a whole expected cell built from the same EmptyCell(48) the run
// starts with, so a byte the dialog changes beyond the code, parameter 0 and the comment also
// fails the test.
TEST(ClockSyncDialog, StoresTheRtuAsAConstantWithTheGlobalFlagInSub1) {
  DialogRun run(7212, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Clock Synchronization");
  EXPECT_EQ(dialog.Text(7901), "0");
  EXPECT_FALSE(dialog.Checked(7535));
  dialog.SetText(kCommentField, "sync all clocks");
  dialog.SetText(7901, "255");
  dialog.SetChecked(7535, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 133;
  // Kind 11 is a constant; the ticked box is the 1 in sub1, beside the value 255.
  expected.param[0] = Param(11, 255, 1);
  SetCellText(expected, "sync all cloc");  // 13 characters
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
  // Open builds a new dialog in place of the old one, so what it shows comes from the cell and not
  // from the texts typed earlier.
  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7901), "255");
  EXPECT_TRUE(reopened.Checked(7535));
  EXPECT_EQ(reopened.HelpContext(), 7212);
}

// Registers are stored counting from zero, so "#R10" becomes kind 5 with value 9. The source
// string goes into the cell's name field and not into a parameter.
TEST(StringCopyDialog, KeepsTheStringInTheNameAndTheSwapInParameterOnesValue) {
  DialogRun run(7258, 5, 48);
  // Sub1 and sub2 are given the odd values 7 and 9 so that a dialog that rebuilt the whole
  // parameter would be caught. After OK the value has gone from 0 to 1 for the ticked box, and 7
  // and 9 are still there.
  run.Cell().param[1] = Param(5, 0, 7, 9);  // only its value is the dialog's
  Korvane32::InstructionDialog& dialog = run.Open();
  dialog.SetText(7901, "#R10");
  dialog.SetText(7902, "Pump station 4 - north reservoir!");  // 31 characters kept
  dialog.SetChecked(7535, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 175;
  expected.param[0] = Param(5, 9);
  expected.param[1] = Param(5, 1, 7, 9);
  SetCellName(expected, "Pump station 4 - north reservoi");
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7901), "#R10");
  EXPECT_EQ(reopened.Text(7902), "Pump station 4 - north reservoi");
  EXPECT_TRUE(reopened.Checked(7535));
}

// Follows one report cell through its life: name proposed, file created on OK, then reopened with
// the file edited and again with it deleted. The steps build on each other, since the cell and the
// folder carry over from one Open to the next.
TEST(ReportDialog, ChoosesTheNextFreeNameAndCreatesItOnlyOnOk) {
  testsupport::TempFolder folder;
  testsupport::WriteFileBytes(folder / "PUMPS.RP1", "TEXT:\r\nmine\r\n");
  DialogRun run(7257, 5, 48);
  run.document.SetDocPath(folder / "PUMPS.LL");
  // PUMPS.RP1 exists, so the proposal moves on to RP2. This dialog is dropped without OK, which
  // stands for Cancel; the next Open replaces it.
  Korvane32::InstructionDialog& cancelled = run.Open();
  EXPECT_EQ(cancelled.Text(7901), "PUMPS.RP2");
  EXPECT_FALSE(cancelled.Enabled(7901));
  EXPECT_FALSE(std::filesystem::exists(folder / "PUMPS.RP2"));  // Cancel creates nothing

  Korvane32::InstructionDialog& dialog = run.Open();
  dialog.SetText(7902, "#R4");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 174);
  // The cell keeps the bare file name; the folder comes from the document's path.
  EXPECT_EQ(CellName(run.Cell()), "PUMPS.RP2");
  EXPECT_EQ(run.Cell().param[0].kind, 5);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMPS.RP2"), "TEXT:\r\n\r\nVARIABLES:\r\n\r\nEND\r\n");
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMPS.RP1"), "TEXT:\r\nmine\r\n");

  // Reopened: the stored name stays, even with a free lower number; a deleted
  // file comes back as the empty template, an edited one is kept.
  std::filesystem::remove(folder / "PUMPS.RP1");
  // With RP1 gone, a fresh search would propose RP1 again. The cell already holds RP2, so that
  // name must win, and OK must leave the edited text alone.
  testsupport::WriteFileBytes(folder / "PUMPS.RP2", "TEXT:\r\nedited\r\n");
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7901), "PUMPS.RP2");
  EXPECT_EQ(again.Text(7902), "#R4");
  ASSERT_EQ(Describe(again.Ok()), "accepted");
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMPS.RP2"), "TEXT:\r\nedited\r\n");
  std::filesystem::remove(folder / "PUMPS.RP2");
  // No field is typed here: the name and port stored in the cell are enough for OK to succeed and
  // to write the template again.
  ASSERT_EQ(Describe(run.Open().Ok()), "accepted");
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMPS.RP2"), "TEXT:\r\n\r\nVARIABLES:\r\n\r\nEND\r\n");
}

// The search for a free name ends at 9: with RP1 to RP9 all present the dialog still proposes RP9
// and does not go on to a two-digit ending.
TEST(ReportDialog, AllNineTakenGivesNineAndNamesOutsideTheFolderAreRefused) {
  testsupport::TempFolder folder;
  for (int n = 1; n <= 9; ++n) testsupport::WriteFileBytes(folder / ("PUMPS.RP" + std::to_string(n)), "x");
  DialogRun run(7257, 5, 48);
  run.document.SetDocPath(folder / "PUMPS.LL");
  EXPECT_EQ(run.Open().Text(7901), "PUMPS.RP9");

  // A stored name up to its first line feed; one that leads out of the folder is never written.
  for (const char* name : {"../OTHER.RP1", "..\\OTHER.RP1", "C:REP.RP1"}) {
    // Code 174 marks the cell as a stored report, so the dialog shows the name in the cell and
    // does not search for a free one. The names cover a parent folder with either slash and a
    // drive prefix.
    run.Cell().code = 174;
    SetCellName(run.Cell(), name);
    const FUNCTYPE before = run.Cell();
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Text(7901), name);
    dialog.SetText(7902, "#R1");
    // The port is valid, so the name is the sole reason to refuse. The focus is 0 and not 7901,
    // the name field being disabled.
    EXPECT_EQ(Describe(dialog.Ok()),
              Refused("Invalid report file name.\nThe report file must be in the ladder program's folder.",
                      "Logic Report", 0));
    EXPECT_TRUE(SameBytes(run.Cell(), before)) << name;
  }
  // The folder's parent is where "../OTHER.RP1" would have landed.
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "OTHER.RP1"));
  SetCellName(run.Cell(), "REP.RP3\nrest");
  EXPECT_EQ(run.Open().Text(7901), "REP.RP3");
}

// SetDocPath is not called here, so there is no folder to search or write in. The name stays
// blank, and OK refuses even with a valid port.
TEST(ReportDialog, AnUnsavedProgramHasNoReportFolder) {
  DialogRun run(7257, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7901), "");
  dialog.SetText(7902, "#R1");
  EXPECT_EQ(Describe(dialog.Ok()),
            Refused("Save the ladder program first.\nIts report file is kept in the same folder.", "Logic Report", 0));
  EXPECT_EQ(run.Cell().code, 48);
}

// Both lines are typed one character too long, 17 each, and are cut to 16. They share the name
// field with a line feed between them.
TEST(PagerDialog, PacksSettingsIntoSub2AndBothLinesIntoTheName) {
  DialogRun run(7188, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7902), "0");
  EXPECT_EQ(dialog.Text(7901), "");
  configtest::Type(dialog, {{7904, "alarm"}, {7900, "ABCDEFGHIJKLMNOPQ"}, {7901, "0123456789abcdefg"},
                            {7902, "3"}, {7903, "#R2.1"}});
  dialog.SetChecked(7556, true);
  dialog.SetChecked(7557, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  // A reference into the run's row, so it follows later changes to the cell and stays valid when
  // Open replaces the dialog.
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 119);
  EXPECT_EQ(CellText(cell), "alarm");
  // The whole field is compared, including the closing zero: 16 + 1 + 16 characters and the
  // terminator make 34 bytes.
  EXPECT_EQ(std::string(cell.name, sizeof cell.name),
            std::string("ABCDEFGHIJKLMNOP\n0123456789abcdef") + '\0');  // 33 characters fill the field
  EXPECT_EQ(cell.param[0].kind, 14);
  // The sequence sits in the low bits with a flag bit for each box, here 0xC3. Unticking 7557
  // below leaves 0x43, which ties 0x80 to 7557 and 0x40 to 7556.
  EXPECT_EQ(cell.param[0].sub2, 0x80 | 0x40 | 3);

  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7900), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(reopened.Text(7901), "0123456789abcdef");
  EXPECT_EQ(reopened.Text(7902), "3");
  EXPECT_EQ(reopened.Text(7903), "#R2.1");
  EXPECT_TRUE(reopened.Checked(7556));
  reopened.SetChecked(7557, false);
  ASSERT_EQ(Describe(reopened.Ok()), "accepted");
  EXPECT_EQ(run.Cell().param[0].sub2, 0x40 | 3);

  // A name without a line feed belongs wholly to the first line, and the second opens blank.
  SetCellName(run.Cell(), "only one line");
  Korvane32::InstructionDialog& single = run.Open();
  EXPECT_EQ(single.Text(7900), "only one line");
  EXPECT_EQ(single.Text(7901), "");
}

}  // namespace
