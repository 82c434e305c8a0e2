// Find, Repeat Find and Translate over a two-page program: the order of the
// hits, the options, the messages, and what a replacement stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "ScriptedPrompter.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderSearch.h"
#include "ladder/ParameterText.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"

namespace {

using namespace Korvane32;
using sample::Element;

// A position in the program, zero-based as the grid is. The defaulted comparison takes in page,
// row and column, so a hit in the right cell of the wrong page does not pass.
struct Hit {
  int page, row, column;
  bool operator==(const Hit&) const = default;
};

// GoogleTest finds this operator by argument lookup and uses it to print a Hit when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const Hit& hit) {
  return out << "page " << hit.page << " row " << hit.row << " col " << hit.column;
}

// Page 0: the sample page (MOTOR coil, #R12 compare, #R20/#R21 add, the
// PUMPCTL block, ...). Page 1: a "motor" coil, a copy #R2 <- #R12 and a
// contact on a register bit. Page 0 is shown.
class LadderSearch : public ::testing::Test {
 protected:
  // The prompter is declared before the object that installs it, so it exists first and outlives
  // the installation.
  LadderSearch() : installed(prompter) {
    sample::FillPage(doc);
    erase_func(&doc.stream.grid[4][2]);  // the stream cannot hold invalid codes
    doc.stream.grid[4][5].code = CodeByte(LadderFuncCode::EmptyOut);
    doc.GetNextPage();
    auto& g = doc.stream.grid;
    // Fills the output column before the elements go in, since the coil and the copy below
    // overwrite two of these cells.
    for (int r = 0; r < LadderPageStream::kPageRows; ++r) g[r][LadderPageStream::kColumns - 1].code = CodeByte(LadderFuncCode::EmptyOut);
    g[1][0] = Element(18, "pump");
    g[1][0].param[0] = Param(kParamRegisterBit, 4, 3);
    g[2][5] = Element(49, "motor");
    g[2][5].param[0] = Param(kParamDigitalOutBit, 0, 2);
    g[3][5] = Element(53);
    // Indexes are stored from zero: value 1 shows as #R2 and value 11 in the next line as #R12.
    g[3][5].param[0] = Param(kParamRegister, 1);
    g[3][5].param[1] = Param(kParamRegister, 11);
    doc.GetPrevPage();
    // Clears the flag after the setup, so that a test which finds it set knows the search or the
    // replacement did it.
    doc.modified = false;
    // Records the page shown at the moment of the call and moves the cursor as a window would.
    // Repeat Find continues from that cursor, so without the move it would keep finding the same
    // cell.
    window.select = [this](int row, int column) {
      selected.push_back({doc.stream.currentPage, row, column});
      window.cursorRow = row;
      window.cursorColumn = column;
    };
  }

  // Leaves the requested page shown. No settings are passed, so the text is in native names, such
  // as #R13.
  std::string Text(int page, int row, int column, int param) {
    ShowPage(page);
    return ParameterToText(&doc.stream.grid[row][column].param[param], 0, &doc, nullptr);
  }
  // The shown page is packed back into the stream before the seek; otherwise edits in the grid
  // would be lost when the other page is unpacked over it.
  void ShowPage(int page) {
    doc.stream.put_llpage(false, doc.functionBlocks);
    doc.stream.seek_llpage(page);
    doc.stream.get_llpage();
  }
  Hit Last() const { return selected.empty() ? Hit{-1, -1, -1} : selected.back(); }

  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed;
  LadderLogicDocument doc;
  SearchWindow window;
  std::vector<Hit> selected;
};

struct FindCase {
  const char* text;
  bool whole;
  bool matchCase;
  Hit hit;  // page -1: not found
};

TEST_F(LadderSearch, FindsTheFirstMatchingFieldInPageRowAndColumnOrder) {
  const FindCase cases[] = {
      {"motor", false, false, {0, 0, 5}},  // the text field, any case
      {"motor", false, true, {1, 2, 5}},
      {"#R2", false, false, {0, 1, 5}},    // "#R20", a parameter
      {"#R2", true, false, {1, 3, 5}},     // only a whole "#R2"
      {"#r12", true, false, {0, 1, 0}},
      {"#r12", true, true, {-1, -1, -1}},
      {"pumpctl", false, false, {0, 3, 0}},  // the name field
      {"", false, false, {-1, -1, -1}},      // an empty text finds nothing
  };
  for (const FindCase& c : cases) {
    selected.clear();
    // The cursor starts behind the hits expected on page 0, so finding those shows that a first
    // search begins at the top and not at the cursor. It also gives the failed searches a place to
    // come back to.
    window.cursorRow = 4;
    window.cursorColumn = 2;
    const bool found = SearchLadder(doc, nullptr, window, {c.text, c.whole, c.matchCase, false});
    EXPECT_EQ(found, c.hit.page >= 0) << c.text;
    if (found) {
      EXPECT_EQ(Last(), c.hit) << c.text;
      EXPECT_EQ(doc.stream.currentPage, c.hit.page) << c.text;
    } else {
      EXPECT_EQ(Last(), (Hit{0, 4, 2})) << c.text << ": the page and cursor come back";
    }
    // A hit on page 1 leaves that page shown, and the next failed case expects to return to page
    // 0.
    ShowPage(0);
  }
  // Only the two failed cases give a message, in table order; the second one starts with the empty
  // search text.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"#r12 not found.", " not found."}));
  EXPECT_EQ(prompter.Questions()[0].caption, "Ladder Search");
  EXPECT_FALSE(doc.modified);
}

TEST_F(LadderSearch, ThisPageOnlySearchesTheShownPage) {
  ShowPage(1);
  // START stands in the first cell of page 0, so the search fails only because page 1 is shown and
  // the last option keeps it there.
  EXPECT_FALSE(SearchLadder(doc, nullptr, window, {"START", false, false, true}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"START not found."});
  EXPECT_EQ(doc.stream.currentPage, 1);
  EXPECT_TRUE(SearchLadder(doc, nullptr, window, {"#R", false, false, true}));
  EXPECT_EQ(Last(), (Hit{1, 1, 0}));
}

TEST_F(LadderSearch, RepeatFindContinuesAfterTheCursorWithoutWrapping) {
  const SearchOptions options{"#R", false, false, false};
  ASSERT_TRUE(SearchLadder(doc, nullptr, window, options));
  std::vector<Hit> hits{Last()};
  while (RepeatSearchLadder(doc, nullptr, window, options)) hits.push_back(Last());
  // A cell counts once however many of its fields match: the add box with #R20 and #R21 and the
  // copy with #R2 and #R12 each appear a single time.
  EXPECT_EQ(hits, (std::vector<Hit>{{0, 1, 0}, {0, 1, 5}, {0, 3, 5}, {0, 5, 5}, {1, 1, 0}, {1, 3, 5}}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"#R not found"});
  EXPECT_EQ(Last(), (Hit{1, 3, 5}));  // back where the last hit was
}

TEST_F(LadderSearch, RepeatFindFromTheLastCellOfAPageOnlyFailsAtOnce) {
  window.cursorRow = LadderPageStream::kPageRows - 1;
  window.cursorColumn = LadderPageStream::kColumns - 1;
  // No cell follows the cursor on this page, so the search fails. The same text is found on page 1
  // once the page limit is dropped below.
  EXPECT_FALSE(RepeatSearchLadder(doc, nullptr, window, {"motor", false, true, true}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"motor not found"});
  EXPECT_TRUE(RepeatSearchLadder(doc, nullptr, window, {"motor", false, true, false}));
  EXPECT_EQ(Last(), (Hit{1, 2, 5}));
}

TEST_F(LadderSearch, ReplacesEveryWholeMatchAndReturnsToThePageAndCursor) {
  window.cursorRow = 2;
  window.cursorColumn = 3;
  // The two matches are the first operand of the compare on page 0 and the second operand of the
  // copy on page 1. #R2 in that copy is left alone, because the match must be whole.
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"#R12", "#R13", true, false, false, false}), 2);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Done: 2 replacements."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Ladder Search and Replace");
  EXPECT_EQ(Last(), (Hit{0, 2, 3}));
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(Text(0, 1, 0, 0), "#R13");
  EXPECT_EQ(Text(1, 3, 5, 1), "#R13");
  EXPECT_EQ(Text(1, 3, 5, 0), "#R2");
}

TEST_F(LadderSearch, PartialReplacementsChangeTheFirstOccurrenceOfEachFieldOnce) {
  // "OT" -> "OOT" in "MOTOR" gives "MOOTOR", which is not looked at again.
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"OT", "OOT", false, true, true, false}), 2);
  // The result still contains OT from its third character on, so a search that looked at the field
  // again would never finish. The count of 2 is one for each changed field.
  EXPECT_EQ(CellText(doc.stream.grid[0][5]), "MOOTOR");
  EXPECT_EQ(CellText(doc.stream.grid[1][5]), "TOOTAL");
}

TEST_F(LadderSearch, AReplacementThatDoesNotFitOrParseIsRefusedWithItsPlace) {
  prompter.Answer(platform::IDOK).Answer(platform::IDOK);
  // The contact's text would grow past 13 characters; the register text is no register.
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"START", "START-THE-PUMPS", true, true, true, false}), 0);
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"#R12", "XYZ", true, false, true, false}), 0);
  // Messages count rows and columns from 1, so cell [0][0] is row 1, col 1. The first replacement
  // has 15 characters; after each refusal the run goes on to its summary with nothing counted.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Invalid field 'START-THE-PUMPS' at row 1, col 1.",
                                                           "Done: 0 replacements.",
                                                           "Invalid field 'XYZ' at row 2, col 1.",
                                                           "Done: 0 replacements."}));
  EXPECT_EQ(CellText(doc.stream.grid[0][0]), "START");
  EXPECT_EQ(Text(0, 1, 0, 0), "#R12");
}

TEST_F(LadderSearch, CancelAtAnInvalidFieldEndsWithoutSummary) {
  prompter.Answer(platform::IDCANCEL);
  // The partial match turns #R20 into #Q0, which is no register. Cancelling returns nullopt, which
  // a caller can tell from a finished run with 0 replacements.
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"#R2", "#Q", false, false, false, false}), std::nullopt);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid field '#Q0' at row 2, col 6."});
}

TEST_F(LadderSearch, PromptedReplacementsFollowTheAnswers) {
  prompter.Answer(platform::IDNO).Answer(platform::IDYES);
  // The last option asks before each change. No skips MOTOR on page 0 and Yes changes the coil on
  // page 1, so just the accepted one is counted.
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"motor", "PUMP", true, false, false, true}), 1);
  EXPECT_EQ(CellText(doc.stream.grid[0][5]), "MOTOR");
  ShowPage(1);
  EXPECT_EQ(CellText(doc.stream.grid[2][5]), "PUMP");
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Replace this occurrence?", "Replace this occurrence?",
                                                           "Done: 1 replacements."}));
}

TEST_F(LadderSearch, CancelAtTheFirstPromptLeavesTheHitAndNoSummary) {
  prompter.Answer(platform::IDCANCEL);
  EXPECT_EQ(ReplaceInLadder(doc, nullptr, window, {"motor", "PUMP", true, false, false, true}), std::nullopt);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Replace this occurrence?"});
  // Unlike a finished run, a cancelled one does not go back to the old cursor: the last selection
  // is the cell that was asked about.
  EXPECT_EQ(Last(), (Hit{0, 0, 5}));
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(CellText(doc.stream.grid[0][5]), "MOTOR");
}

TEST(SearchText, FindAndReplaceFirst) {
  // The exact search passes over the capitals and gives offset 3, while the next one ignores case
  // and stops at offset 1. A pattern longer than the text gives nullopt.
  EXPECT_EQ(FindText("ABCabc", "abc"), 3u);
  EXPECT_EQ(FindTextNoCase("xABCabc", "abc"), 1u);
  EXPECT_EQ(FindTextNoCase("ab", "abc"), std::nullopt);
  std::string text = "#R12.R12";
  EXPECT_TRUE(ReplaceFirstNoCase("r12", "R7", text));
  EXPECT_EQ(text, "#R7.R12");
  // By now the text holds just the capital R12, so the case-sensitive call finds nothing, returns
  // false and leaves the text as it was.
  EXPECT_FALSE(ReplaceFirst("r12", "R7", text));
  EXPECT_EQ(text, "#R7.R12");
}

}  // namespace
