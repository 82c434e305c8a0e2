// The terminal's VT100 screen: cursor moves, erasing, sequences it drops or
// swallows, wrapping at the last column and row.
#include <gtest/gtest.h>

#include <string>

#include "rtutools/TerminalScreen.h"

using namespace Korvane32;

namespace {

// Feeds text and escape sequences to the screen byte by byte, as a port would deliver them, and
// compares rows, cursor and caret. The screen is one string of 26 rows, each 80 columns plus CR
// LF, so a cell lies at row * 82 + column. Rows and columns count from 0 in the code but from 1 in
// the sequences, so 5;10 lands on row 4, column 9.
void Feed(TerminalScreen& screen, const std::string& bytes) {
  for (char c : bytes) screen.Feed(static_cast<std::uint8_t>(c));
}

std::string Row(const TerminalScreen& screen, int r) {
  return screen.Text().substr(r * TerminalScreen::kRowStride, TerminalScreen::kColumns);
}

// The text must not be longer than a row: the subtraction is unsigned and would wrap to a huge
// count.
std::string Padded(const std::string& text) {
  return text + std::string(TerminalScreen::kColumns - text.size(), ' ');
}

const std::string kBlankRow(TerminalScreen::kColumns, ' ');

TEST(TerminalScreen, StartsBlankWithEveryRowEndingInCrLf) {
  TerminalScreen screen;
  ASSERT_EQ(screen.Text().size(), 2132u);
  for (int r = 0; r < TerminalScreen::kRows; ++r) {
    EXPECT_EQ(Row(screen, r), kBlankRow);
    EXPECT_EQ(screen.Text().substr(r * 82 + 80, 2), "\r\n");
  }
}

TEST(TerminalScreen, CursorPositionSequences) {
  // A missing or zero parameter counts as 1. Past the edge the cursor wraps instead of stopping:
  // row 27 goes to the top, and column 81 of the first row to the start of the second.
  struct Case {
    const char* sequence;
    int row;
    int column;
  } cases[] = {
      {"\x1b[5;10H", 4, 9}, {"\x1b[H", 0, 0}, {"\x1b[3f", 2, 0}, {"\x1b[;7H", 0, 6},
      {"\x1b[0;0H", 0, 0},  {"\x1b[26;80H", 25, 79}, {"\x1b[27;1H", 0, 0}, {"\x1b[1;81H", 1, 0},
  };
  for (const auto& c : cases) {
    TerminalScreen screen;
    // Text is put down first so that the last check can show that moving the cursor erases
    // nothing.
    Feed(screen, "abc\r\nde");
    Feed(screen, c.sequence);
    EXPECT_EQ(screen.Row(), c.row) << c.sequence + 1;
    EXPECT_EQ(screen.Column(), c.column) << c.sequence + 1;
    EXPECT_FALSE(screen.SequenceOpen());
    EXPECT_EQ(Row(screen, 0), Padded("abc"));
  }
  TerminalScreen screen;
  Feed(screen, "\x1b[5;10Hx");
  EXPECT_EQ(screen.CaretPosition(), 4 * 82 + 10);
  EXPECT_EQ(Row(screen, 4), Padded("         x"));
}

TEST(TerminalScreen, EraseInLine) {
  struct Case {
    const char* sequence;
    const char* row;
  } cases[] = {
      {"\x1b[K", "0123"}, {"\x1b[0K", "0123"}, {"\x1b[1K", "     56789"}, {"\x1b[2K", ""},
  };
  for (const auto& c : cases) {
    TerminalScreen screen;
    // The cursor ends on the digit 4. Both partial erases include its cell: K keeps 0123, and 1K
    // blanks five cells, 0 to 4.
    Feed(screen, "first\r\n0123456789\x1b[2;5H");
    Feed(screen, c.sequence);
    EXPECT_EQ(Row(screen, 1), Padded(c.row)) << c.sequence + 1;
    EXPECT_EQ(Row(screen, 0), Padded("first"));
    EXPECT_EQ(screen.Column(), 4);
  }
}

// As a VT100: from the cursor to the end, from the start to the cursor, all.
TEST(TerminalScreen, EraseInDisplay) {
  struct Case {
    const char* sequence;
    const char* row0;
    const char* row1;
    const char* row2;
  } cases[] = {
      {"\x1b[J", "aaaaaa", "bbb", ""},
      {"\x1b[0J", "aaaaaa", "bbb", ""},
      {"\x1b[1J", "", "    bb", "cccccc"},
      {"\x1b[2J", "", "", ""},
  };
  for (const auto& c : cases) {
    TerminalScreen screen;
    Feed(screen, "aaaaaa\r\nbbbbbb\r\ncccccc\x1b[2;4H");
    Feed(screen, c.sequence);
    EXPECT_EQ(Row(screen, 0), Padded(c.row0)) << c.sequence + 1;
    EXPECT_EQ(Row(screen, 1), Padded(c.row1)) << c.sequence + 1;
    EXPECT_EQ(Row(screen, 2), Padded(c.row2)) << c.sequence + 1;
    // Erasing across rows must step over the CR LF pairs, or the rows would run together.
    EXPECT_EQ(screen.Text().substr(80, 2), "\r\n");
    EXPECT_EQ(screen.Row(), 1);
    EXPECT_EQ(screen.Column(), 3);
  }
}

TEST(TerminalScreen, SequencesDroppedOrSwallowed) {
  // The ESC itself counts towards the limit: ESC, [ and seven digits make nine characters, so an
  // eighth digit is printed as text.
  struct Case {
    const char* bytes;
    const char* row0;
  } cases[] = {
      {"a\x1b(Bb", "ab"},               // character set: swallowed whole
      {"a\x1b[1234567", "a"},           // 9 characters without a final one: dropped
      {"a\x1b[12345678", "a8"},         // dropped at the 9th; what follows is text again
      {"a\x1bxb", "ab"},                // not a sequence: dropped with its second character
      {"a\x1b[12\x1b[3Cb", "ab"},       // ESC restarts; an unknown final does nothing
      {"a\x1b#8b", "ab"},
  };
  for (const auto& c : cases) {
    TerminalScreen screen;
    Feed(screen, c.bytes);
    EXPECT_EQ(Row(screen, 0), Padded(c.row0)) << c.bytes;
  }
}

TEST(TerminalScreen, WrapsAtTheLastColumnAndRow) {
  TerminalScreen screen;
  Feed(screen, "\x1b[1;80Hz");
  EXPECT_EQ(Row(screen, 0).back(), 'z');
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Column(), 0);
  // A line feed on the last row goes back to the top; the screen does not scroll.
  Feed(screen, "\x1b[26;1H\n");
  EXPECT_EQ(screen.Row(), 0);
  Feed(screen, "\x1b[26;80Hy");
  EXPECT_EQ(screen.Row(), 0);
  EXPECT_EQ(screen.Column(), 0);
  EXPECT_EQ(screen.Text().size(), 2132u);
}

TEST(TerminalScreen, ControlCharacters) {
  TerminalScreen screen;
  // Backspace erases: abc becomes a, X makes it aX, and after the CR the > replaces the a. Bell
  // and tab leave both the text and the column alone.
  Feed(screen, "abc\b\bX\r>\x07\t");
  EXPECT_EQ(Row(screen, 0), Padded(">X"));
  EXPECT_EQ(screen.Column(), 1);
  // One backspace removes the > and the others stop at column 0.
  Feed(screen, "\b\b\b");
  EXPECT_EQ(screen.Column(), 0);
  EXPECT_EQ(Row(screen, 0), Padded(" X"));
  screen.Feed(static_cast<std::uint8_t>(0xE9));
  // char may be signed, so the byte is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned char>(Row(screen, 0)[0]), 0xE9);
}

}  // namespace
