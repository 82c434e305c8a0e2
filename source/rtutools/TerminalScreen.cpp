/*
 * Interprets a stream of bytes as terminal output and keeps the picture in one flat string. A byte
 * joins the escape sequence being collected or, when none is open, acts at the cursor; a finished
 * sequence moves the cursor or blanks cells. Cell writes do not check their bounds: they rely on
 * Feed bringing the cursor back into the grid after each byte.
 */
#include "rtutools/TerminalScreen.h"

#include <algorithm>

#include "shell/NumberText.h"

namespace Korvane32 {
namespace {

constexpr std::uint8_t kEsc = 27;

constexpr std::uint64_t kPositionCap = 1000;  // past every row and column: kept on the screen

}  // namespace

TerminalScreen::TerminalScreen() {
  text.reserve(kRows * kRowStride);
  for (int r = 0; r < kRows; ++r) text += std::string(kColumns, ' ') + "\r\n";
}

void TerminalScreen::Feed(const std::uint8_t* bytes, int count) {
  for (int i = 0; bytes && i < count; ++i) Feed(bytes[i]);
}

void TerminalScreen::Feed(std::uint8_t c) {
  // ESC inside an open sequence drops that one and starts afresh, so a sequence cut short does not
  // swallow the next.
  if (c == kEsc) {
    sequence.assign(1, static_cast<char>(kEsc));
  } else if (SequenceOpen()) {
    FeedSequence(c);
  } else {
    FeedPlain(c);
  }
  KeepCursorOnScreen();
}

void TerminalScreen::FeedSequence(std::uint8_t c) {
  sequence += static_cast<char>(c);
  // The second byte decides: '[' goes on collecting, while '(', ')' and '#' take one more byte,
  // which is dropped with them. So ESC ( B prints nothing.
  if (sequence.size() == 2) {
    if (c != '[' && c != '(' && c != ')' && c != '#') sequence.clear();
    return;
  }
  // Eight characters, such as ESC [12;40H, are still carried out; a ninth drops the sequence, and
  // what follows it is plain text.
  if (sequence[1] != '[' || sequence.size() > kMaxSequence) {
    sequence.clear();
    return;
  }
  // Digits and ';' lie below 'A', so they keep the sequence open.
  if (c >= 'A' && c < 0x80) {
    Carry(static_cast<char>(c));
    sequence.clear();
  }
}

void TerminalScreen::FeedPlain(std::uint8_t c) {
  switch (c) {
    case '\n':
      ++row;
      return;
    case '\r':
      column = 0;
      return;
    case '\b':
      if (column > 0) {
        --column;
        text[row * kRowStride + column] = ' ';
      }
      return;
    default:
      if (c < 32) return;
      text[row * kRowStride + column] = static_cast<char>(c);
      ++column;
  }
}

void TerminalScreen::Carry(char finalChar) {
  // Without a parameter this is the final character itself: ESC [K gives 'K', which the erase
  // methods treat like 0.
  const char p = sequence[2];
  switch (finalChar) {
    case 'K':
      EraseInLine(p);
      break;
    case 'J':
      EraseInDisplay(p);
      break;
    case 'H':
    case 'f':
      CursorPosition();
      break;
    default:
      break;
  }
}

void TerminalScreen::CursorPosition() {
  // ESC [ row ; column H, both counted from 1; a missing number is 0.
  const std::size_t end = sequence.size() - 1;  // the final character
  const std::string_view numbers = std::string_view(sequence).substr(2, end - 2);
  const DigitRun newRow = ReadDigits(numbers, kPositionCap);
  // Skips the separator: in "12;40" the second number starts at 3, giving row 11, column 39. The
  // min keeps substr from throwing when nothing follows the first number.
  const DigitRun newColumn = ReadDigits(numbers.substr(std::min(numbers.size(), newRow.length + 1)), kPositionCap);
  row = newRow.value > 0 ? static_cast<int>(newRow.value) - 1 : 0;
  column = newColumn.value > 0 ? static_cast<int>(newColumn.value) - 1 : 0;
}

void TerminalScreen::Blank(int r, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) text[r * kRowStride + c] = ' ';
}

void TerminalScreen::EraseInLine(char p) {
  const int start = (p == '1' || p == '2') ? 0 : column;
  const int end = p == '1' ? column : kColumns - 1;
  Blank(row, start, end);
}

// As a VT100 does: 0 (or none) from the cursor to the end of the screen,
// 1 from the start of the screen to the cursor, 2 the whole screen.
void TerminalScreen::EraseInDisplay(char p) {
  // Cells are counted without the CR LF: row 2, column 5 is cell 165, and 165 / 80 and 165 % 80
  // give them back.
  const int cursor = row * kColumns + column;
  int first = cursor;
  int last = kRows * kColumns - 1;
  if (p == '1') first = 0, last = cursor;
  if (p == '2') first = 0;
  for (int cell = first; cell <= last; ++cell) Blank(cell / kColumns, cell % kColumns, cell % kColumns);
}

void TerminalScreen::KeepCursorOnScreen() {
  // The column goes first because its wrap can push the row past the end: after the last cell, row
  // 25 becomes 26 and then 0.
  if (column >= kColumns) {
    column = 0;
    ++row;
  }
  if (row >= kRows) row = 0;
}

}  // namespace Korvane32
