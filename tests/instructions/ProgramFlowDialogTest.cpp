// The program-structure dialogs: labels, function-block definitions against
// the document's table of known blocks, calls, returns and library includes.
#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ScriptedPrompter.h"
#include "platform/Prompter.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// A document that knows `count` blocks named B0, B1, ... with parameter names.
void KnowBlocks(LadderLogicDocument& document, int count) {
  // Slot i gets the name Bi with INi and OUTi as parameters 0 and 1, so the text shown tells which
  // slot was read: block 2 shows IN2 and OUT2. Further parameter names are left untouched.
  FunctionBlockTable& table = document.functionBlocks;
  for (int i = 0; i < count; ++i) {
    table.SetName(i, "B" + std::to_string(i));
    table.SetParamName(i, 0, "IN" + std::to_string(i));
    table.SetParamName(i, 1, "OUT" + std::to_string(i));
  }
  table.count = count;
}

TEST(FunctionBlockStartDialog, ShowsItsBlocksNamesAndRefusesAnotherBlocksName) {
  DialogRun run(7202, 0);
  KnowBlocks(run.document, 4);
  run.Cell().code = 68;
  SetCellName(run.Cell(), "B2");
  // Code, name and table have to be set before Open, because the fields are checked as they stand
  // right after it.
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_FALSE(dialog.OpeningNotice().has_value());
  EXPECT_EQ(dialog.Text(7901), "B2");
  EXPECT_EQ(dialog.Text(7902), "IN2");
  EXPECT_EQ(dialog.Text(7903), "OUT2");
  EXPECT_EQ(Describe(dialog.Ok()), "accepted");  // its own slot is no duplicate

  // Copied by value: run.Cell() refers to the live cell, and a reference would compare the cell
  // with itself.
  const FUNCTYPE before = run.Cell();
  Korvane32::InstructionDialog& renamed = run.Open();
  // B3 sits in slot 3 while this cell defines slot 2, so the name belongs to another block. After
  // the refusal both the cell and the table must still say B2.
  renamed.SetText(7901, "B3");
  EXPECT_EQ(Describe(renamed.Ok()),
            Refused("Function block name is already used.\nChoose a unique name.", "Function Block Name", 7901));
  EXPECT_TRUE(SameBytes(run.Cell(), before));
  EXPECT_EQ(run.document.functionBlocks.Name(2), "B2");
}

TEST(FunctionBlockStartDialog, StoresTypesAndReturnTypeAndEntersANewBlock) {
  DialogRun run(7202, 0);
  KnowBlocks(run.document, 1);
  run.document.stream.currentPage = 3;
  Korvane32::InstructionDialog& dialog = run.Open();
  // 7901 takes the block name and 7902 + j the name of parameter j. 7903 stays blank, so START and
  // SPEED are parameters 0 and 2.
  dialog.SetText(7901, "PUMPS");
  dialog.SetText(7902, "START");
  dialog.SetText(7904, "SPEED");
  ASSERT_TRUE(dialog.SelectItem(7576, "BOOLEAN"));
  ASSERT_TRUE(dialog.SelectItem(7577, "BOOLEAN"));
  ASSERT_TRUE(dialog.SelectItem(7579, "FLOAT"));
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 68);
  EXPECT_EQ(CellName(cell), "PUMPS");
  // param[0] carries two list choices, one in sub1 and one in value; both are 1 because both lists
  // were set to BOOLEAN. The skipped parameter keeps an empty slot of kind 0, and SPEED does not
  // move down to fill it.
  EXPECT_EQ(cell.param[0].kind, 11);
  EXPECT_EQ(cell.param[0].sub1, 1);
  EXPECT_EQ(int{cell.param[0].value}, 1);
  EXPECT_EQ(cell.param[1].kind, 0);
  EXPECT_EQ(cell.param[2].kind, 11);
  EXPECT_EQ(int{cell.param[2].value}, 3);
  // With one block known, the new one takes index 1 and raises the count to 2. Its page is the
  // stream's current page, 3.
  const FunctionBlockTable& table = run.document.functionBlocks;
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(table.Name(1), "PUMPS");
  EXPECT_EQ(table.page[1], 3);
  EXPECT_EQ(table.ParamName(1, 0), "START");
  EXPECT_EQ(table.ParamName(1, 2), "SPEED");
}

TEST(FunctionBlockStartDialog, WithFiftyBlocksWarnsFirstAndKeepsNoNames) {
  DialogRun run(7202, 0);
  KnowBlocks(run.document, 50);
  Korvane32::InstructionDialog& dialog = run.Open();
  // ASSERT rather than EXPECT, since the lines below read through the optional, which is undefined
  // when it is empty.
  ASSERT_TRUE(dialog.OpeningNotice().has_value());
  EXPECT_EQ(dialog.OpeningNotice()->message,
            "Max number of function blocks reached.\nParameter names cannot be saved.");
  EXPECT_EQ(dialog.OpeningNotice()->caption, "Function Block Definition");
  EXPECT_EQ(dialog.Text(7902), "");
  // At the limit the block can still be entered: its name reaches the cell, while the table stays
  // at 50 entries and cannot find it.
  dialog.SetText(7901, "NEW");
  dialog.SetText(7902, "X");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(CellName(run.Cell()), "NEW");
  EXPECT_EQ(run.document.functionBlocks.count, 50);
  EXPECT_EQ(run.document.functionBlocks.Find("NEW"), -1);
}

TEST(FunctionBlockCallDialog, NamesFormalsOfKnownBlocksAndParsesActuals) {
  DialogRun run(7204, 5, 48);
  KnowBlocks(run.document, 2);
  run.Cell().code = 70;
  SetCellName(run.Cell(), "B1");
  Korvane32::InstructionDialog& known = run.Open();
  EXPECT_EQ(known.Text(32103), "IN1");
  EXPECT_EQ(known.Text(32104), "OUT1");

  SetCellName(run.Cell(), "NOSUCH");
  Korvane32::InstructionDialog& unknown = run.Open();
  // The labels at 32103 + j name the formals of the actuals typed at 7902 + j.
  for (int j = 0; j < 32; ++j) EXPECT_EQ(unknown.Text(32103 + j), "???") << j;
  unknown.SetText(7902, "#R1");
  unknown.SetText(7903, " ");
  // "#R1" gives kind 5, a lone space counts as blank (kind 0), and "%2" gives kind 48 with value 1
  // because the number is stored counting from zero.
  unknown.SetText(7904, "%2");
  ASSERT_EQ(Describe(unknown.Ok()), "accepted");  // an unknown block is called all the same
  EXPECT_EQ(run.Cell().param[0].kind, 5);
  EXPECT_EQ(run.Cell().param[1].kind, 0);
  EXPECT_EQ(run.Cell().param[2].kind, 48);
  EXPECT_EQ(int{run.Cell().param[2].value}, 1);

  const FUNCTYPE before = run.Cell();
  Korvane32::InstructionDialog& bad = run.Open();
  bad.SetText(7906, "not a register");
  EXPECT_EQ(Describe(bad.Ok()), Refused("Invalid parameter.", "Logic Parameter", 7906));
  EXPECT_TRUE(SameBytes(run.Cell(), before));
}

TEST(FunctionBlockReturnDialog, KeepsAStoredValueOutsideItsListUntilOneIsChosen) {
  DialogRun run(7205, 5, 48);
  run.Cell().code = 71;
  run.Cell().param[0] = Param(11, 7);
  // The stored 7 matches no list entry, so nothing is selected (-1). OK must then keep the 7
  // instead of writing the missing selection over it.
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Selection(7576), -1);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().param[0].kind, 11);
  EXPECT_EQ(int{run.Cell().param[0].value}, 7);
}

TEST(ProgramFlowDialog, StoresTheLabelEvenEmptyWithCaptionByCode) {
  DialogRun jump(7165, 5, 48);
  Korvane32::InstructionDialog& dialog = jump.Open();
  EXPECT_EQ(dialog.Caption(), "Program Jump");
  EXPECT_EQ(dialog.Text(32101), "Destination:");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(jump.Cell().code, 64);
  DialogRun end(7168, 5, 48);
  Korvane32::InstructionDialog& endDialog = end.Open();
  EXPECT_EQ(endDialog.Caption(), "End Program");
  EXPECT_EQ(endDialog.Text(32101), "Label:");
  endDialog.SetText(kCommentField, "DONE:");
  ASSERT_EQ(Describe(endDialog.Ok()), "accepted");
  EXPECT_EQ(end.Cell().code, 67);
  EXPECT_EQ(CellText(end.Cell()), "DONE:");
}

TEST(LibraryDialog, SearchKeepsTheBareFileName) {
  testsupport::ScriptedPrompter prompter;
  // Declared after the prompter, so it is destroyed first, while the prompter still exists.
  platform::ScopedPrompter installed(prompter);
  DialogRun run(7206, 0);
  Korvane32::InstructionDialog& dialog = run.Open();
  dialog.SetText(kCommentField, "pumps");
  prompter.AnswerPath("/projects/site/libs/pumps.lib");
  EXPECT_EQ(Describe(dialog.Command(Korvane32::kSearchButton)), "accepted");
  EXPECT_EQ(dialog.Text(7901), "pumps.lib");
  // A cancelled search leaves the name from the earlier one in the field.
  prompter.Cancel();
  dialog.Command(Korvane32::kSearchButton);
  EXPECT_EQ(dialog.Text(7901), "pumps.lib");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 72);
  EXPECT_EQ(CellName(run.Cell()), "pumps.lib");
  EXPECT_EQ(CellText(run.Cell()), "pumps");
}

}  // namespace
