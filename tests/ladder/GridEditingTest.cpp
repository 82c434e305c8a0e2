// The editing layer of the ladder window: marking, paste checks, deleting,
// the bar commands, completing a rung, cells under the mouse, and the
// project's library lines.
#include <gtest/gtest.h>

#include <string>

#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderGridEditor.h"
#include "ladder/LadderLibraries.h"
#include "platform/MessageBox.h"

namespace {

using sample::Element;
// Column 5, the last of the page; columns 0 to 4 before it hold the inputs.
constexpr int kOut = LadderGridEditor::kOutputColumn;

class GridEditing : public ::testing::Test {
 protected:
  GridEditing() {
    // The clipboard is shared by all documents, so a block copied in an earlier test would still
    // be there without this reset.
    LadderLogicDocument::Clipboard() = BlockClipboard{};
    // Every test starts from an empty page: erased cells, with the output column given its own
    // empty code.
    for (auto& row : doc.stream.grid) {
      for (FUNCTYPE& cell : row) erase_func(&cell);
      row[kOut].code = CodeByte(LadderFuncCode::EmptyOut);
    }
  }
  FUNCTYPE& At(int row, int column) { return doc.stream.grid[row][column]; }
  // Marks rows r0..r1, columns c0..c1 and copies them.
  void CopyBlock(int r0, int c0, int r1, int c1) {
    editor.MoveCursorTo({r0, c0});
    editor.MarkCursorCell();
    // The end corner is shared state reached through static accessors. It is set after
    // MarkCursorCell, which starts the mark at the cursor's own cell and would overwrite it.
    LadderGridEditor::EndRow() = r1;
    LadderGridEditor::EndColumn() = c1;
    editor.CopyBlock();
    // Switching mark mode off leaves later cursor moves and commands in the test free of the
    // copied block's mark.
    editor.markMode = false;
  }

  // Declaration order matters: scoped refers to the prompter and editor to doc, so each is built
  // after, and destroyed before, what it uses.
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{prompter};
  LadderLogicDocument doc;
  LadderGridEditor editor{doc};
};

struct PasteCase {
  const char* name;
  int fromColumn, toColumn;  // the copied block's columns (rows 0 to 1)
  int at;                    // pasted at row 2 of this column
  const char* refusal;       // nullptr: pasted
};

class Pasting : public GridEditing, public testing::WithParamInterface<PasteCase> {};

TEST_P(Pasting, RefusesBlocksThatDoNotFit) {
  const PasteCase c = GetParam();
  // Only the block's top left cell holds a contact, which is enough to tell a pasted block from an
  // untouched page.
  At(0, c.fromColumn) = Element(18, "A");
  CopyBlock(0, c.fromColumn, 1, c.toColumn);
  editor.MoveCursorTo({2, c.at});
  EXPECT_EQ(editor.PasteBlock(), c.refusal == nullptr);
  if (c.refusal) {
    // ASSERT stops the test here if no message came, so the index 0 accesses below are valid.
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0], c.refusal);
    EXPECT_EQ(prompter.Questions()[0].caption, "Insert Logic");
    // A refused paste must leave the target as the fixture made it, and the empty code differs
    // between the output column and the others.
    EXPECT_EQ(At(2, c.at).code, c.at == kOut ? CodeByte(LadderFuncCode::EmptyOut) : CodeByte(LadderFuncCode::EmptyIn));
  } else {
    EXPECT_TRUE(prompter.Messages().empty());  // only empty cells underneath: no question
    EXPECT_EQ(At(2, c.at).code, 18);
    EXPECT_TRUE(doc.modified);
  }
}

// Columns 0 to 5 pasted at 1 would end at 6, beyond the page. Columns 2 to 5 pasted at 1 would end
// at 4, moving an output off its column, and 0 to 2 pasted at 3 would put inputs into column 5.
// Columns 3 to 5 pasted at 3 end at 5 again and are accepted.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Pasting,
    testing::Values(PasteCase{"WholeRowsAtColumn1", 0, 5, 1, "Not enough space to insert block."},
                    PasteCase{"OutputBlockShort", 2, 5, 1, "Block must be aligned with right-hand column."},
                    PasteCase{"InputBlockAtTheRight", 0, 2, 3, "Block must not be aligned with right-hand column."},
                    PasteCase{"TooLow", 0, 1, 0, nullptr}, PasteCase{"OutputBlockAligned", 3, 5, 3, nullptr}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(GridEditing, PasteOverLogicAsksFirst) {
  At(0, 0) = Element(18);
  CopyBlock(0, 0, 0, 0);
  At(3, 1) = Element(CodeByte(LadderFuncCode::Horizontal));
  editor.MoveCursorTo({3, 1});
  // Each Answer scripts the reply to the next question. The refusal leaves cursor and clipboard
  // alone, so the second paste aims at the same cell and asks again.
  prompter.Answer(platform::IDNO);
  EXPECT_FALSE(editor.PasteBlock());
  EXPECT_EQ(At(3, 1).code, CodeByte(LadderFuncCode::Horizontal));
  prompter.Answer(platform::IDYES);
  EXPECT_TRUE(editor.PasteBlock());
  EXPECT_EQ(At(3, 1).code, 18);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Overwrite existing logic?", "Overwrite existing logic?"}));
}

TEST_F(GridEditing, PasteRowsBelowThePageAreRefused) {
  CopyBlock(0, 0, 2, 1);
  // Three rows starting at row 5 would need row 7, but the last row is 6.
  editor.MoveCursorTo({5, 0});
  EXPECT_FALSE(editor.PasteBlock());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Not enough space to insert block."});
}

TEST_F(GridEditing, DeletingOneCellOfACommentEmptiesTheWholeComment) {
  // A comment fills neighbouring cells of one row, here columns 1 to 3; the contact in column 0
  // bounds it and must survive.
  for (int c = 1; c <= 3; ++c) {
    At(2, c) = Element(CodeByte(LadderFuncCode::Comment));
    SetCellText(At(2, c), "part " + std::to_string(c));
  }
  At(2, 0) = Element(18, "KEEP");
  At(2, 2).links = 1;
  // The cursor stands on the middle cell, so the deletion has to spread in both directions.
  editor.MoveCursorTo({2, 2});
  prompter.Answer(platform::IDYES);
  ASSERT_TRUE(editor.DeleteElement());
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(At(2, c).code, CodeByte(LadderFuncCode::EmptyIn)) << c;
    EXPECT_EQ(At(2, c).links, 0) << c;
    // Only the neighbours' text is checked; nothing is asserted about text left in the cursor's
    // own cell.
    if (c != 2) {
      EXPECT_EQ(CellText(At(2, c)), "") << c;
    }
  }
  EXPECT_EQ(At(2, 0).code, 18);
  EXPECT_EQ(prompter.Questions()[0].caption, "Logic Delete");
  EXPECT_TRUE(doc.modified);
}

TEST_F(GridEditing, DeletingAnOutputLeavesCode16AndNoAnswerKeepsIt) {
  At(1, kOut) = Element(49, "COIL");
  editor.MoveCursorTo({1, kOut});
  prompter.Answer(platform::IDNO);
  // Answering No gives false and changes nothing, so the same cell can be deleted straight
  // afterwards.
  EXPECT_FALSE(editor.DeleteElement());
  EXPECT_EQ(At(1, kOut).code, 49);
  prompter.Answer(platform::IDYES);
  EXPECT_TRUE(editor.DeleteElement());
  EXPECT_EQ(At(1, kOut).code, CodeByte(LadderFuncCode::EmptyIn));
  EXPECT_EQ(CellText(At(1, kOut)), "COIL");  // text and parameters stay
}

TEST_F(GridEditing, BarCommands) {
  editor.MoveCursorTo({0, 0});
  EXPECT_TRUE(editor.HorizontalBar());
  EXPECT_EQ(At(0, 0).code, CodeByte(LadderFuncCode::Horizontal));
  // Drawing a horizontal bar moves the cursor one column right, ready for the next cell, while a
  // vertical bar below leaves it in place.
  EXPECT_EQ(editor.cursorCol, 1);
  At(0, 1) = Element(18);
  EXPECT_FALSE(editor.HorizontalBar());  // on a contact nothing happens
  EXPECT_EQ(editor.cursorCol, 1);
  // A vertical bar only sets the cell's link, so it works on a contact, where a horizontal bar
  // would have to replace the element.
  EXPECT_TRUE(editor.VerticalBar());
  EXPECT_EQ(At(0, 1).links, 1);
  EXPECT_EQ(editor.cursorCol, 1);
  editor.MoveCursorTo({0, kOut});
  EXPECT_FALSE(editor.HorizontalBar());
  EXPECT_FALSE(editor.VerticalBar());
  EXPECT_EQ(At(0, kOut).links, 0);
}

TEST_F(GridEditing, CompletingARungFillsItsGapsWithBars) {
  At(2, 0) = Element(18);
  At(2, 2) = Element(19);
  At(2, kOut) = Element(49);
  editor.CompleteRow(2);
  // Columns 1, 3 and 4 were empty and become bars; the contacts in 0 and 2 keep their codes.
  const int expected[] = {18, 17, 19, 17, 17};
  for (int c = 0; c < kOut; ++c) EXPECT_EQ(At(2, c).code, expected[c]) << c;
}

TEST_F(GridEditing, ANewOutputUnderAFinishedRungHangsOffIt) {
  At(1, 0) = Element(18);
  for (int c = 1; c < kOut; ++c) At(1, c) = Element(CodeByte(LadderFuncCode::Horizontal));
  At(1, kOut) = Element(49);
  At(2, kOut) = Element(50);
  editor.CompleteRow(2);
  // Row 2 has an output but no inputs, so instead of drawing bars CompleteRow links the last input
  // cell of the finished row above, column 4, down to it.
  EXPECT_EQ(At(1, kOut - 1).links, 1);
  for (int c = 0; c < kOut; ++c) EXPECT_EQ(At(2, c).code, CodeByte(LadderFuncCode::EmptyIn));
}

TEST_F(GridEditing, ARowReachedByALinkIsNotFilled) {
  At(1, 0) = Element(18);
  // This link already joins row 1 to row 2, which is why the gaps in row 2 stay empty even though
  // it has both a contact and an output.
  At(1, 0).links = 1;
  At(2, 0) = Element(18);
  At(2, kOut) = Element(49);
  editor.CompleteRow(2);
  EXPECT_EQ(At(2, 1).code, CodeByte(LadderFuncCode::EmptyIn));
}

TEST_F(GridEditing, MarkGrowsAndShrinksButNeverPastTheCursor) {
  editor.MoveCursorTo({2, 2});
  EXPECT_FALSE(editor.MarkShrinkUp());  // nothing marked: Up does nothing
  EXPECT_FALSE(editor.markMode);
  editor.MarkCursorCell();
  // One call moves the mark's end by at most one row and one column: heading for {4, 4} from {2,
  // 2} gives {3, 3}.
  EXPECT_TRUE(editor.DragMarkTowards({4, 4}));
  EXPECT_EQ(CellPosition({LadderGridEditor::EndRow(), LadderGridEditor::EndColumn()}), CellPosition({3, 3}));
  // Three steps from {3, 3} run through {4, 4} and {5, 5} to {6, 5}; the column stops at its
  // target while the row goes on.
  editor.DragMarkTowards({6, 5});
  editor.DragMarkTowards({6, 5});
  editor.DragMarkTowards({6, 5});
  EXPECT_EQ(CellPosition({LadderGridEditor::EndRow(), LadderGridEditor::EndColumn()}), CellPosition({6, 5}));
  EXPECT_FALSE(editor.MarkExtendDown());
  // Four calls bring the end from row 6 back to row 2; the others change nothing, because the mark
  // cannot shrink past the cursor's cell.
  for (int i = 0; i < 10; ++i) editor.DragMarkTowards({0, 0});
  EXPECT_EQ(CellPosition({LadderGridEditor::EndRow(), LadderGridEditor::EndColumn()}), CellPosition({2, 2}));
  EXPECT_FALSE(editor.DragMarkTowards({2, 2}));  // onto the cursor cell: nothing
}

// Mouse position in pixels, and the scroll offset as the first visible character column and text
// line.
struct PointCase {
  int x, y, firstCol, firstLine;
  CellPosition cell;
};

class MousePoint : public testing::TestWithParam<PointCase> {};

TEST_P(MousePoint, NamesTheCellUnderIt) {
  const PointCase c = GetParam();
  // Characters 10 pixels wide, 20 high.
  EXPECT_EQ(LadderGridEditor::CellAt(c.x, c.y, 10, 20, c.firstCol, c.firstLine), c.cell);
}

INSTANTIATE_TEST_SUITE_P(Points, MousePoint,
                         testing::Values(PointCase{5, 5, 0, 0, {0, 0}},       // the left rail: column 0
                                         PointCase{125, 5, 0, 0, {0, 0}},     // the 12th character of cell 0
                                         PointCase{135, 5, 0, 0, {0, 1}},     // its 13th: the cell to the right
                                         PointCase{5, 85, 0, 0, {1, 0}},      // line 4: row 1
                                         PointCase{5, 5, 13, 4, {1, 1}},      // scrolled
                                         PointCase{2000, 2000, 0, 0, {6, 5}},  // clamped to the page
                                         PointCase{-15, -25, 0, 0, {0, 0}}));

struct LibraryCase {
  const char* value;
  const char* path;  // under the temporary folder
};

class LibraryPath : public testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryPath, IsFoundFromTheLaddersFolder) {
  const LibraryCase c = GetParam();
  // This folder is not created by the test; the path is worked out from its text alone.
  const std::filesystem::path ladder = "/data/SITES/NORTH/PUMP.LL";
  EXPECT_EQ(ResolveLibraryPath(ladder, c.value), std::filesystem::path(c.path));
}

// Both slash styles separate folders, and each ".." removes one. The fourth case has five of them
// against a folder three deep, and the surplus stops at the root. An absolute value ignores the
// ladder's folder.
INSTANTIATE_TEST_SUITE_P(Values, LibraryPath,
                         testing::Values(LibraryCase{"..\\LIB\\PUMPS.LL", "/data/SITES/LIB/PUMPS.LL"},
                                         LibraryCase{".\\VALVES.LL", "/data/SITES/NORTH/VALVES.LL"},
                                         LibraryCase{"../../COMMON.LL", "/data/COMMON.LL"},
                                         LibraryCase{"..\\..\\..\\..\\..\\TOP.LL", "/TOP.LL"},
                                         LibraryCase{"/lib/ALL.LL", "/lib/ALL.LL"}));

TEST(ProjectLibraries, TakesTheNumberedLinesOfTheSitesSectionOnly) {
  testsupport::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "NORTH");
  const auto ladder = folder.path() / "NORTH" / "PUMP.LL";
  testsupport::WriteFileBytes(folder.path() / "PLANT.PRJ",
                              "[SOUTH]\r\n1=.\\OTHER.LL\r\n"
                              "[north]\r\nADDRESS=4\r\nSDB=.\\PUMP.SDB\r\n1=..\\LIB\\PUMPS.LL\r\n"
                              "2=.\\PUMP.LL\r\n3=.\\VALVES.LL\r\n\r\n4=.\\AFTER.LL\r\n");
  const auto libraries = ProjectLibraryPaths(folder.path() / "PLANT.PRJ", "NORTH", ladder);
  ASSERT_EQ(libraries.size(), 2u);
  // Neither library exists in the folder, so the paths are listed without checking for the files.
  EXPECT_EQ(libraries[0], folder.path() / "LIB" / "PUMPS.LL");
  EXPECT_EQ(libraries[1], folder.path() / "NORTH" / "VALVES.LL");
  // An unknown site and a missing project file both give an empty list and not an error.
  EXPECT_TRUE(ProjectLibraryPaths(folder.path() / "PLANT.PRJ", "EAST", ladder).empty());
  EXPECT_TRUE(ProjectLibraryPaths(folder.path() / "MISSING.PRJ", "NORTH", ladder).empty());
  // The open project's path with ".PRJ" names a file saved as "plant.prj" too.
  std::filesystem::rename(folder.path() / "PLANT.PRJ", folder.path() / "plant.prj");
  EXPECT_EQ(ProjectLibraryPaths(folder.path() / "plant.PRJ", "NORTH", ladder).size(), 2u);
}

}  // namespace
