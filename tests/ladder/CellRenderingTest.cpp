// The text of the ladder screen: cell symbols, parameter lines, the link
// column, the rails and whole pages, in both character sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "LongestValueTexts.h"
#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "TempFolder.h"
#include "ladder/LadderCellText.h"
#include "ladder/LadderLogicDocument.h"
#include "platform/Codepage.h"

namespace {

using sample::Element;

// Index of the last column, the output column. Its cells have no link column, so their lines may
// use all 13 characters, while in the other columns a symbol takes 12 and the 13th shows the
// junction.
constexpr int kOut = LadderPageStream::kColumns - 1;

// Line-drawing texts are written in the tests with the glyphs they show.
std::string Cp437(const std::string& utf8) { return platform::Utf8ToCp437(utf8); }

// Gives each test a fresh, blank page and the settings the renderer reads. Tests place elements
// through At and then read text through Cells, so a test states only the cells that matter to it.
class CellRendering : public ::testing::Test {
 protected:
  // Erasing comes first because it would wipe the code that the second loop puts into the output
  // column.
  CellRendering() {
    for (auto& row : doc.stream.grid)
      for (FUNCTYPE& cell : row) erase_func(&cell);
    for (auto& row : doc.stream.grid) row[kOut].code = CodeByte(LadderFuncCode::EmptyOut);
  }

  // The setting is inverted: 0 selects line drawing and 1 selects plain text. Both character sets
  // share the one settings member, so a call also changes what earlier results were built on; the
  // tests finish with one result before asking for the other.
  LadderCellText Cells(bool lineDraw) {
    settings.lineDrawChars = lineDraw ? 0 : 1;
    return LadderCellText(doc, &settings);
  }
  // Returns a reference into the page, row first, so assigning to it edits the document that Cells
  // renders.
  FUNCTYPE& At(int row, int column) { return doc.stream.grid[row][column]; }

  LadderLogicDocument doc;
  Korvane32::AppSettings settings;
};

// One code in one column with its symbol in both sets. The column matters because the same code
// can be longer in the output column: 70 gives 12 characters in column 0 and 13 in the last.
struct SymbolCase {
  int code;
  int column;
  // Codes 208, 210 and 211 take their direction from this value: for 208, 100 shows RX and 101
  // shows TX. A value of -1 counts as 4294967295 and therefore shows TX.
  std::int32_t slot1;  // parameter slot 1's value
  const char* text;
  const char* lineDraw;  // UTF-8 glyphs
};

class SymbolText : public CellRendering, public testing::WithParamInterface<SymbolCase> {};

TEST_P(SymbolText, InBothCharacterSets) {
  const SymbolCase c = GetParam();
  // Element replaces the whole cell, so the parameter value has to be set after it.
  At(0, c.column) = Element(static_cast<std::uint8_t>(c.code));
  At(0, c.column).param[1].value = c.slot1;
  EXPECT_EQ(Cells(false).FuncSymbolText(c.code, 0, c.column), c.text);
  EXPECT_EQ(Cells(true).FuncSymbolText(c.code, 0, c.column), Cp437(c.lineDraw));
}

// The line-drawing forms are not the text forms with "─" for "-": brackets
// and names move, and code 189 is one character longer.
INSTANTIATE_TEST_SUITE_P(
    Codes, SymbolText,
    testing::Values(SymbolCase{18, 0, 0, "-----| |----", "─────┤ ├────"},
                    SymbolCase{19, 0, 0, "-----|/|----", "─────┤/├────"},
                    SymbolCase{21, 0, 0, "----[=<]----", "─────[<=]───"},
                    SymbolCase{23, 0, 0, "----[>=]----", "─────[>=]───"},
                    SymbolCase{35, 0, 0, "----[<>]----", "─────[<>]───"},
                    SymbolCase{29, 0, 0, "--[UP-EDGE]-", "──[UP-EDGE]─"},
                    SymbolCase{166, kOut, 0, "-(ImageStats)", "(ImageStats)─"},
                    SymbolCase{188, kOut, 0, "-(ImageStats)", "(ImageStats)─"},
                    SymbolCase{189, kOut, 0, "(AGA8Detail)", "(AGA8Detail)─"},
                    SymbolCase{192, kOut, 0, "(RX_DATATKR)-", "─(RX_DATATKR)"},
                    SymbolCase{196, kOut, 0, "(RX_GERELAY)-", "─(RX_GERELAY)"},
                    SymbolCase{176, kOut, 0, "--(BCD-Bin)--", "──(BCD-Bin)──"},
                    SymbolCase{70, 0, 0, "--( CALL )--", "──( CALL )──"},
                    SymbolCase{70, kOut, 0, "--( CALL )---", "──( CALL )───"},
                    SymbolCase{208, kOut, 100, "-(RX_COOPER)-", "─(RX_COOPER)─"},
                    SymbolCase{208, kOut, 101, "-(TX_COOPER)-", "─(TX_COOPER)─"},
                    SymbolCase{210, kOut, -1, "-(TX_TI500)--", "─(TX_TI500)──"},  // unsigned: above 100
                    SymbolCase{211, kOut, 101, "--(TX_PEEK)--", "──(TX_PEEK)──"},
                    SymbolCase{16, 0, 0, "            ", "            "},
                    SymbolCase{16, kOut, 0, "             ", "             "},
                    SymbolCase{48, kOut, 0, "             ", "             "},
                    SymbolCase{40, 0, 0, "-----xxx----", "─────xxx────"},
                    SymbolCase{221, kOut, 0, "-----xxx----", "─────xxx────"}));

// The link column of an input cell: whether a link arrives from above (A),
// whether the cell links down (D), whether it is empty-like, and whether the
// cell to its right holds something (N).
struct LinkCase {
  // A link is stored in the cell it leaves downwards, so "above" is the links field of the cell
  // one row up and "down" is the tested cell's own.
  bool above;
  bool down;
  // 16 is an empty cell, which brings no line in from the left; 17 and 18 do, and that turns "├"
  // into "┼" when the other three conditions are equal. 31 is the comment, which takes the empty
  // cell's junctions once a link touches it.
  int code;
  bool right;
  char text;
  const char* lineDraw;
};

class LinkColumn : public CellRendering, public testing::WithParamInterface<LinkCase> {};

// The cell under test sits at row 1, column 1, so that it has a real neighbour above and to its
// right and does not depend on links carried in from another page.
TEST_P(LinkColumn, JunctionOnTheSymbolLine) {
  const LinkCase c = GetParam();
  At(0, 1).links = c.above ? 1 : 0;
  At(1, 1) = Element(static_cast<std::uint8_t>(c.code));
  // Exactly 13 characters, so the last one, "m", lands in the link column and shows whether the
  // comment or a junction won.
  if (c.code == CodeByte(LadderFuncCode::Comment)) SetCellText(At(1, 1), "abcdefghijklm");
  // Set after Element, which would otherwise overwrite the link along with the rest of the cell.
  At(1, 1).links = c.down ? 1 : 0;
  if (c.right) At(1, 2) = Element(18);

  const CellLines text = Cells(false).FuncParamText(1, 1);
  const CellLines lines = Cells(true).FuncParamText(1, 1);
  // The junction is compared as a one-character string because substr(12) yields whatever follows
  // the 12 symbol characters.
  const std::string expectText = c.text ? std::string(1, c.text) : std::string();
  EXPECT_EQ(text[2].substr(12), expectText);
  // In code page 437 a glyph is one byte, so the converted junction has length one just like its
  // text form.
  EXPECT_EQ(lines[2].substr(12), Cp437(c.lineDraw));
  // Lines 0 and 1 carry the link from above; line 3 the link down.
  EXPECT_EQ(lines[0].size() == 13 && lines[0][12] == '\xB3', c.above);
  // The size test comes first so that index 12 is read only when the line reaches the link column.
  EXPECT_EQ(lines[1].size() == 13 && lines[1][12] == '\xB3', c.above);
  EXPECT_EQ(lines[3].size() == 13 && lines[3][12] == '\xB3', c.down);
  // The lower line stops at 12 characters only when a link arrives from above and ends here. With
  // no link at all it is still padded to 13.
  EXPECT_EQ(lines[3].size(), c.above && !c.down ? 12u : 13u);
}

// Trace of two rows: links above and below, code 18 and a right neighbour join four directions,
// "┼"; take the neighbour away and the right arm goes, "┤". Plain text has only "+", "-" and "|",
// so several glyphs share one character.
INSTANTIATE_TEST_SUITE_P(
    Matrix, LinkColumn,
    testing::Values(
        // above, down, code, right: text, line drawing
        LinkCase{true, true, 16, true, '+', "├"}, LinkCase{true, true, 16, false, '|', "│"},
        LinkCase{true, true, 18, true, '+', "┼"}, LinkCase{true, true, 18, false, '+', "┤"},
        LinkCase{true, false, 16, true, '+', "└"}, LinkCase{true, false, 16, false, '+', "└"},
        LinkCase{true, false, 18, true, '+', "┴"}, LinkCase{true, false, 18, false, '+', "┘"},
        LinkCase{false, true, 16, true, '+', "┌"}, LinkCase{false, true, 17, true, '+', "┬"},
        LinkCase{false, true, 17, false, '+', "┐"}, LinkCase{false, false, 16, false, '+', "┼"},
        LinkCase{false, false, 17, false, '-', "─"},
        // A comment covers its link column unless a link runs through it.
        LinkCase{false, false, 31, false, 'm', "m"}, LinkCase{false, true, 31, false, '+', "┌"},
        LinkCase{true, false, 31, true, '+', "└"}));

// The text is exactly 13 characters long. Setting the link costs it the final "r", which "┌"
// replaces.
TEST_F(CellRendering, CommentShowsThirteenCharactersOnlyWithoutALink) {
  At(0, 0) = Element(CodeByte(LadderFuncCode::Comment));
  SetCellText(At(0, 0), "Thirteen char");
  EXPECT_EQ(Cells(true).FuncParamText(0, 0)[2], "Thirteen char");
  At(0, 0).links = 1;
  EXPECT_EQ(Cells(true).FuncParamText(0, 0)[2], "Thirteen cha" + Cp437("┌"));
  // Its label line stays blank: the text is the comment itself.
  EXPECT_EQ(Cells(true).FuncParamText(0, 0)[0], std::string(13, ' '));
}

TEST_F(CellRendering, RowZeroTakesTheLinksCarriedInFromThePreviousPage) {
  // Indexed by column. The flag stays set throughout the test, so only the change of currentPage
  // can alter the junction.
  doc.stream.carryInLinks[2] = true;
  doc.stream.currentPage = 0;
  EXPECT_EQ(Cells(true).FuncParamText(0, 2)[2].substr(12), Cp437("┼"));  // the first page has none
  doc.stream.currentPage = 1;
  // With the carried link, row 0 behaves like a cell linked from above: "└" on the symbol line and
  // "│" on the lines over it.
  EXPECT_EQ(Cells(true).FuncParamText(0, 2)[2].substr(12), Cp437("└"));
  EXPECT_EQ(Cells(true).FuncParamText(0, 2)[0].substr(12), Cp437("│"));
}

struct LinesCase {
  // Becomes part of the test's name, so it has to be unique in the list and hold only letters and
  // digits.
  const char* name;
  int code;
  // Runs after the element is placed, so it changes just the parameter fields the case is about.
  std::function<void(FUNCTYPE&)> fill;
  const char* upper;  // line 1, 13 characters in the output column
  const char* lower;  // line 3
};

class ParameterLines : public CellRendering, public testing::WithParamInterface<LinesCase> {};

TEST_P(ParameterLines, OfTheOutputColumn) {
  const LinesCase& c = GetParam();
  At(0, kOut) = Element(static_cast<std::uint8_t>(c.code), "LABEL");
  c.fill(At(0, kOut));
  const CellLines lines = Cells(false).FuncParamText(0, kOut);
  EXPECT_EQ(lines[0], "LABEL        ");
  EXPECT_EQ(lines[1], c.upper);
  EXPECT_EQ(lines[3], c.lower);
}

// The numbers show the padding rule: type 5 is filled to "005", while 1234 exceeds three digits
// and is shown in full. A long constant gets an "L" in front, as in "L70000".
INSTANTIATE_TEST_SUITE_P(
    Codes, ParameterLines,
    testing::Values(
        LinesCase{"EventLogType", 113, [](FUNCTYPE& f) { f.param[1].value = 5; }, "  TYPE 005   ", "             "},
        LinesCase{"EventLogLongType", 113, [](FUNCTYPE& f) { f.param[1].value = 1234; }, "  TYPE 1234  ",
                  "             "},
        LinesCase{"FormCommand", 104,
                  [](FUNCTYPE& f) {
                    f.param[0].sub1 = 2;
                    f.param[0].value = 7;
                    // sub2 is the port and value the number after "#", leaving sub1 to choose the
                    // command on the lower line. A port out of range, such as 8 in the next case,
                    // is shown as port 1.
                    f.param[0].sub2 = 3;
                  },
                  " PORT 3 #7   ", " TRIP & LOUT "},
        LinesCase{"FormCommandOutOfRange", 104, [](FUNCTYPE& f) { f.param[0].sub2 = 8; }, " PORT 1 #0   ",
                  "             "},
        LinesCase{"ReturnTrue", 71, [](FUNCTYPE& f) { f.param[0].value = 1; }, "             ", " TRUE        "},
        LinesCase{"ReturnFalse", 71, [](FUNCTYPE& f) { f.param[0].value = 2; }, "             ", " FALSE       "},
        LinesCase{"Gcu7Network", 103, [](FUNCTYPE& f) { f.param[1].value = 12; }, "  RTU        ",
                  "   NDT 012   "},
        LinesCase{"ModbusLongCount", 117, [](FUNCTYPE& f) { f.param[2] = LongConst(70000); }, " RTU         ",
                  "  L70000     "},
        LinesCase{"OmronWrite", 128,
                  [](FUNCTYPE& f) {
                    f.param[0].value = 9;
                    f.param[0].sub1 = 16;
                  },
                  " PLC #9      ", " DM Write    "},
        LinesCase{"LocalLogCount", 136, [](FUNCTYPE&) {}, " Local RTU   ", "             "}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST_F(CellRendering, InvalidCodeShowsOnlyItsSymbol) {
  At(0, 0) = Element(40, "LABEL");
  // A label and a register are given on purpose: both would appear for a valid code, and here
  // neither may.
  At(0, 0).param[0] = Param(kParamRegister, 3);
  const CellLines lines = Cells(false).FuncParamText(0, 0);
  EXPECT_EQ(lines[0], std::string(13, ' '));
  EXPECT_EQ(lines[1], std::string(12, ' '));
  // The 13th character is the link column's "-", drawn because the cell is not empty and has no
  // links.
  EXPECT_EQ(lines[2], "-----xxx-----");
}

TEST_F(CellRendering, LongLabelsAreCutAtTheCellsWidth) {
  At(0, 0) = Element(18, "ABCDEFGHIJKLM");
  At(0, kOut) = Element(49, "ABCDEFGHIJKLM");
  // The label's 13th character is dropped in an input column to leave the link column free; the
  // output column shows it.
  EXPECT_EQ(Cells(false).FuncParamText(0, 0)[0], "ABCDEFGHIJKL ");
  EXPECT_EQ(Cells(false).FuncParamText(0, kOut)[0], "ABCDEFGHIJKLM");
}

// A number a cell shows from a parameter's fields (an RTU, a device, a
// table) is shown whole or, when the line has no room for it, as the
// no-room mark over the rest of the line: never cut into another number.
TEST_F(CellRendering, NumbersOfTheCellsFieldsAreWholeOrTheNoRoomMark) {
  // The room is 13 minus the fixed text. "   RTU " takes 7 and leaves 6, so 123456 fits and
  // 1234567 becomes six asterisks. A minus sign counts too: -99999 just fills the 6 places after "
  // NDT ".
  const struct {
    int code;
    int slot;
    std::int32_t value;
    int line;
    const char* shown;
  } cases[] = {
      {115, 0, 5, 1, "   RTU 005   "},           // TX_MAC: "   RTU " and value:3
      {115, 0, 123456, 1, "   RTU 123456"},
      {115, 0, 1234567, 1, "   RTU ******"},
      {115, 0, std::numeric_limits<std::int32_t>::min(), 1, "   RTU ******"},
      {115, 1, 2147483647, 3, "  CARD  *****"},       // "  CARD  " and value
      {138, 0, 1234567, 1, " PLC #1234567"},          // TX_AB: " PLC #" and value
      {138, 0, 12345678, 1, " PLC #*******"},
      {104, 0, std::numeric_limits<std::int32_t>::min(), 1, " PORT 1 #****"},      // TX_4C: " PORT ", port, " #", value
      {102, 1, 99999, 3, "   NDT 99999 "},           // TX_GCU7: "   NDT " and value:3
      {102, 1, -99999, 3, "   NDT -99999"},
      {102, 1, 1234567, 3, "   NDT ******"},
      {117, 2, 123456789, 3, "    123456789"},         // TX_MBUS, an address that is no long constant
      {117, 2, 1234567890, 3, "    *********"},
  };
  for (const auto& c : cases) {
    // A new element for each case keeps the parameters of the previous one from showing up in this
    // one.
    At(0, kOut) = Element(static_cast<std::uint8_t>(c.code));
    // The kind matters for code 117, where a long constant in slot 2 would be shown with its "L"
    // prefix.
    At(0, kOut).param[c.slot].kind = kParamIntConst;
    At(0, kOut).param[c.slot].value = c.value;
    EXPECT_EQ(Cells(false).FuncParamText(0, kOut)[c.line], c.shown) << c.code << " with " << c.value;
  }
}

// The longest text of each kind of constant in every kind of value field:
// a value with too little room is shown with fewer digits, never cut into
// another number (11111111111111111 as ".1111112e+16").
class ValueFields : public CellRendering, public testing::WithParamInterface<valuetexts::ValueCase> {};

// Places one value in the fields of a whole page, then reads each field back from the rendered
// text. The check is on the number read, not on exact characters, so a shortened form passes as
// long as it still reads as the value.
TEST_P(ValueFields, ReadAsTheirValueInBothCharacterSets) {
  const valuetexts::ValueCase& value = GetParam();
  valuetexts::FillValuePage(doc, value.p);
  for (const bool lineDraw : {false, true}) {
    const LadderCellText cells = Cells(lineDraw);
    for (const valuetexts::Field& field : valuetexts::ValueFields()) {
      // Not every field can show every kind of constant; those that cannot are left out.
      if (!valuetexts::Shows(field, value.p)) continue;
      const CellLines lines = cells.FuncParamText(field.row, field.column);
      const std::string line = lines[field.line];
      // An assertion rather than an expectation: a line too long for its cell ends the test before
      // a field is cut out of it.
      ASSERT_LE(line.size(), 13u) << field.name;
      const std::string shown = line.substr(field.from, field.width);
      EXPECT_TRUE(valuetexts::ReadsAsValue(shown, value.p)) << field.name << ": \"" << line << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LongestTexts, ValueFields, testing::ValuesIn(valuetexts::LongestValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });
// The separate prefix keeps these tests apart from the first group, even where both lists use the
// same case name.
INSTANTIATE_TEST_SUITE_P(Limits, ValueFields, testing::ValuesIn(valuetexts::LimitValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });

// The sample page against its golden screens; K32_UPDATE_GOLDEN=1 rewrites them.
class GoldenPage : public CellRendering, public testing::WithParamInterface<bool> {};

// Ends every line with a newline, the last included, so a golden file must end with one as well.
std::string ScreenAsUtf8(const LadderScreen& screen) {
  std::string text;
  for (const std::string& line : screen.text) text += platform::Cp437ToUtf8(line) + "\n";
  return text;
}

TEST_P(GoldenPage, MatchesItsGoldenText) {
  const bool lineDraw = GetParam();
  sample::FillPage(doc);
  const LadderCellText cells = Cells(lineDraw);
  const LadderScreen screen = RenderLadderPage(cells, ScreenSelection{});
  // The width is checked on the code page 437 text, where a byte is a column; in UTF-8 the
  // line-drawing glyphs take several bytes.
  for (const std::string& line : screen.text) ASSERT_EQ(line.size(), 80u);
  const std::filesystem::path golden =
      std::filesystem::path(K32_LADDER_GOLDEN) / (lineDraw ? "SamplePageLineDraw.txt" : "SamplePageText.txt");
  // Any set value triggers the rewrite, even "0", since only the variable's presence is tested.
  // The comparison below then reads what was just written, so such a run says nothing about the
  // old file.
  if (std::getenv("K32_UPDATE_GOLDEN")) testsupport::WriteFileBytes(golden, ScreenAsUtf8(screen));
  EXPECT_EQ(ScreenAsUtf8(screen), testsupport::ReadFileBytes(golden));
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, GoldenPage, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "LineDraw" : "Text"; });

TEST_F(CellRendering, RailsAreTheSameInBothSetsExceptOnTheLeft) {
  const LadderScreen text = RenderLadderPage(Cells(false), ScreenSelection{});
  const LadderScreen lines = RenderLadderPage(Cells(true), ScreenSelection{});
  EXPECT_EQ(text.text[0].front(), '|');
  EXPECT_EQ(text.text[2].front(), '+');
  EXPECT_EQ(lines.text[0].front(), '\xB3');
  EXPECT_EQ(lines.text[2].front(), '\xC3');
  for (const LadderScreen* screen : {&text, &lines}) {
    EXPECT_EQ(screen->text[1].back(), '\xB3');
    EXPECT_EQ(screen->text[6].back(), '\xB4');
  }
}

// Column c starts at x = 1 + 13c, after the left rail, and row r at y = 4r. The cursor cell is
// thus x 66 to 78, with its symbol line at y = 3 * 4 + 2 = 14.
TEST_F(CellRendering, CursorHighlightsTheSymbolLineAndAMarkWholeCells) {
  At(3, kOut) = Element(49);
  ScreenSelection selection;
  selection.cursorRow = 3;
  selection.cursorCol = kOut;
  LadderScreen screen = RenderLadderPage(Cells(true), selection);
  // Captures the screen by reference, so after the second render it looks at the new screen.
  // Colours are indexed line first, although the arguments are x, y.
  auto highlighted = [&](int x, int y) { return screen.colour[y][x] == ScreenColour::Highlight; };
  EXPECT_TRUE(highlighted(66, 14) && highlighted(78, 14));
  // One step outside on the left, on the right rail, and on the line above within the same cell.
  EXPECT_FALSE(highlighted(65, 14) || highlighted(79, 14) || highlighted(66, 13));

  selection = {1, 1, true, 2, 2};  // rows 1-2, columns 1-2
  screen = RenderLadderPage(Cells(true), selection);
  // The marked block runs from x = 1 + 13 = 14, y = 4 to x = 1 + 26 + 12 = 39, y = 2 * 4 + 3 = 11,
  // so these are its opposite corners. The points below lie one step outside each edge.
  EXPECT_TRUE(highlighted(14, 4) && highlighted(39, 11));  // the link columns too
  EXPECT_FALSE(highlighted(13, 4) || highlighted(40, 11) || highlighted(14, 3) || highlighted(14, 12));
}

}  // namespace
