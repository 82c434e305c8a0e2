// The phase 1 continuity check both targets share, and the walk that finds
// the further outputs of a rung.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "TempFolder.h"

namespace {

using namespace compilertest;
using Lines = std::vector<std::string>;

// Runs the continuity check alone, without the driver. The compiler is declared last because it is
// built from the ladder path and its callback writes into the lines. Tests that loop over cases
// use one compiler for all of them.
class Continuity : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
  std::string ladder = (folder / "pump.LL").string();
  Lines lines;
  PrologueOnlyCompiler compiler{CompilerTarget::Hitachi, {(folder / "pump.sdb").string(), ladder},
                                [this](const std::string& line) { lines.push_back(line); }};

  // The check works on the program that was loaded last, so each call writes and loads its pages
  // first. Clearing the lines keeps one case's messages out of the next.
  bool Check(const std::vector<Page>& pages) {
    lines.clear();
    WriteProgram(ladder, pages);
    EXPECT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
    return compiler.check_continuity();
  }
};

TEST_F(Continuity, ConnectedRungsPass) {
  EXPECT_TRUE(Check({{RungRow({Contact(1), Contact(2, true)}, Coil(3)),
                      RungRow({Contact(4)}, Coil(5)),  // in parallel with contact 2 through its link
                      RungRow({Bar()}, Coil(6))}}));
  // The streamed text is evaluated only when the assertion fails, so front is not called on an
  // empty list.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(Continuity, ConnectionFaultsAreAllReported) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    Lines lines;
  };
  // Pages, rows and columns in the messages count from 1. The second case uses a plain Row to
  // leave columns 2 to 5 empty, and both ends of the gap are reported, so the check goes on after
  // its first fault. The last case shows that rows count from the start of their own page.
  const Case cases[] = {
      {"a contact with nothing to its left",
       {{RungRow({Empty(), Empty(), Contact(1)}, Coil(2))}},
       {"  ERROR: Page 1 Row 1 Col 3 No Input"}},
      {"a contact with nothing to its right",
       {{Row{Contact(1), Empty(), Empty(), Empty(), Empty(), Coil(2)}}},
       {"  ERROR: Page 1 Row 1 Col 1 No Output", "  ERROR: Page 1 Row 1 Col 6 No Input"}},
      {"a link whose lower end meets nothing",
       {{RungRow({Contact(1), Contact(2, true)}, Coil(3)), {}}},
       {"  ERROR: Page 1 Row 1 Col 2 Unconnected"}},
      {"faults on a later page and row",
       {{RungRow({Contact(1)}, Coil(2))}, {{}, {}, RungRow({Empty(), Contact(1)}, Coil(2))}},
       {"  ERROR: Page 2 Row 3 Col 2 No Input"}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Check(c.pages)) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(Continuity, NamesOfLabelsFunctionBlocksAndLibraries) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    bool passes;
    Lines lines;
  };
  // Labels and function blocks share one set of names. The label's colon is not part of the name,
  // so PUMP: and PUMP collide. A repeated include is no fault, since naming the same library again
  // adds nothing.
  const Case cases[] = {
      {"a label defined twice",
       {{RungRow({WithText(Contact(1), "START:")}, Coil(2)), RungRow({WithText(Contact(3), "START:")}, Coil(4))}},
       false,
       {"  ERROR: Jump Destination START: duplicated"}},
      {"a function block named like a label",
       {{RungRow({WithText(Contact(1), "PUMP:")}, Coil(2)), Row{FunctionBlockStart("PUMP")}}},
       false,
       {"  ERROR: Function Name PUMP duplicated"}},
      {"a repeated include is ignored",
       {{Row{Include("a.lib")}, Row{Include("a.lib")}, RungRow({Contact(1)}, Coil(2))}},
       true,
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.pages), c.passes) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(Continuity, TablesFillFromLabelsFunctionBlocksAndIncludes) {
  ASSERT_TRUE(Check({{RungRow({WithText(Contact(1), "LOOP:")}, Coil(2)), Row{FunctionBlockStart("FLOW")},
                      Row{Include("fb.lib")}}}));
  // Labels and function blocks go into one table in the order they are met, so LOOP gets 0 and
  // FLOW gets 1. The include is kept in a separate list and does not raise this count.
  ASSERT_EQ(compiler.UserJumpCount(), 2);
  EXPECT_EQ(compiler.FindUserJump("LOOP"), 0);
  EXPECT_EQ(compiler.FindUserJump("FLOW"), 1);
  // The parameter types are looked up with the same index that FindUserJump returned for FLOW.
  EXPECT_EQ(compiler.FbParamTypes(1)[0], 2) << "sub-byte 1 of the start element's first parameter";
  EXPECT_EQ(compiler.FbParamTypes(1)[1], 3) << "low byte of its value";
  EXPECT_EQ(compiler.LibraryNames(), std::vector<std::string>{"fb.lib"});
}

TEST_F(Continuity, SeventeenthLibraryIsRefused) {
  Page includes;
  std::vector<Page> pages;
  for (int i = 0; i < 17; ++i) {
    // Every name is different, because a repeated include would be ignored and not counted.
    includes.push_back(Row{Include("lib" + std::to_string(i) + ".lib")});
    // A page takes seven rows here, so the 17 includes are spread over pages of 7, 7 and 3, the
    // last of them added after the loop.
    if (includes.size() == 7) {
      pages.push_back(includes);
      includes.clear();
    }
  }
  pages.push_back(includes);
  EXPECT_FALSE(Check(pages));
  EXPECT_EQ(lines, (Lines{"  ERROR: Too many library files included"}));
}

TEST_F(Continuity, TooComplexBlockNamesItsFirstRow) {
  // Row 2 of the first page is empty, so the block begins at row 3. Its links run on through rows
  // 3 to 7 and across both further pages, 5 + 7 + 7 = 19 rows, and the message names the row where
  // it began.
  const Page linked(7, RungRow({Contact(1, true)}, Coil(2)));
  EXPECT_FALSE(Check({{RungRow({Contact(1)}, Coil(2)), {}, RungRow({Contact(1, true)}, Coil(2)),
                       RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2)),
                       RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2))},
                      linked, linked}));
  EXPECT_EQ(lines, (Lines{"  ERROR: Page 1 Row 3 Logic Block too complex"}));
}

// Sets cells straight into the compiler's grid, so the walk is tested without a ladder file or a
// continuity check before it.
class OutputRows : public ::testing::Test {
 protected:
  PrologueOnlyCompiler compiler{CompilerTarget::Hitachi, {"x.sdb"}, [](const std::string&) {}};

  // Cells are placed from column 0; a shorter list leaves the rest of the row as it was.
  void Place(int row, const Row& cells) {
    for (std::size_t col = 0; col < cells.size(); ++col) compiler.PlaceCell(row, static_cast<int>(col), cells[col]);
  }
  // Empties the whole grid first, so a test has to place just the rows it is about.
  void SetUp() override {
    for (int row = 0; row < LadderCompilerBase::kGridRows; ++row) Place(row, Row(LadderCompilerBase::kGridColumns, Empty()));
  }
};

TEST_F(OutputRows, StackedCoilsShareTheRung) {
  Place(0, {Contact(1), Bar(), Bar(), Bar(), Bar(true), Coil(2)});
  Place(1, {Empty(), Empty(), Empty(), Empty(), Empty(), Coil(3)});
  Place(2, {Contact(4), Bar(), Bar(), Bar(), Bar(), Coil(5)});
  // The link at column 4 of row 0 leads down to the coil at column 5 of row 1. Row 2 has its own
  // contact and no link reaches it, so row 1 answers 0, which stands for no further output.
  EXPECT_EQ(compiler.next_output_row(0), 1);
  EXPECT_EQ(compiler.next_output_row(1), 0);
  EXPECT_EQ(compiler.next_output_row(2), 0);
}

TEST_F(OutputRows, OutputReachedThroughABarAfterALink) {
  // The link leaves column 2; row 1 continues with bars to its own coil.
  Place(0, {Contact(1), Bar(), Bar(true), Bar(), Bar(), Coil(2)});
  Place(1, {Empty(), Empty(), Empty(), Bar(), Bar(), Coil(3)});
  // The walk goes down after column 2, enters row 1 at column 3 and follows two bars to the coil
  // at column 5.
  EXPECT_EQ(compiler.next_output_row(0), 1);
}

TEST_F(OutputRows, ContactBetweenEndsTheWalk) {
  Place(0, {Contact(1), Bar(), Bar(true), Bar(), Bar(), Coil(2)});
  // The grid differs from the test before in one cell: column 3 of row 1 is a contact where a bar
  // was.
  Place(1, {Empty(), Empty(), Empty(), Contact(7), Bar(), Coil(3)});
  EXPECT_EQ(compiler.next_output_row(0), 0) << "row 1's coil has a condition of its own";
}

TEST_F(OutputRows, LoopsOfBarsAndLinksEnd) {
  // Every bar also links down, so the paths branch at each column and meet again. The walk has to
  // end all the same, and it reports no further output although each row ends in an output
  // element.
  for (int row = 0; row < LadderCompilerBase::kGridRows; ++row) {
    Place(row, {Bar(true), Bar(true), Bar(true), Bar(true), Bar(true), Output(48)});
  }
  for (int row = 0; row < 16; ++row) EXPECT_EQ(compiler.next_output_row(row), 0);
}

}  // namespace
