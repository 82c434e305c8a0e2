#pragma once
// The comms terminal's small VT100 screen: 26 rows of 80 characters, each
// row followed by CR LF, so the cell of row r and column c is character
// r * 82 + c of the text the terminal window shows. It understands cursor
// position, erase in line and erase in display; it never scrolls (writing
// past the last row goes on at the first).
#include <cstdint>
#include <string>

namespace Korvane32 {

class TerminalScreen {
 public:
  static constexpr int kRows = 26;
  static constexpr int kColumns = 80;
  static constexpr int kRowStride = kColumns + 2;

  TerminalScreen();

  void Feed(std::uint8_t c);
  void Feed(const std::uint8_t* bytes, int count);

  const std::string& Text() const { return text; }
  int Row() const { return row; }
  int Column() const { return column; }
  // Where the window puts its caret.
  int CaretPosition() const { return row * kRowStride + column; }
  bool SequenceOpen() const { return !sequence.empty(); }

 private:
  static constexpr std::size_t kMaxSequence = 8;

  void FeedSequence(std::uint8_t c);
  void FeedPlain(std::uint8_t c);
  void Carry(char finalChar);
  void CursorPosition();
  void Blank(int r, int c0, int c1);
  void EraseInLine(char p);
  void EraseInDisplay(char p);
  void KeepCursorOnScreen();

  std::string text;
  int row = 0;
  int column = 0;
  std::string sequence;  // ESC and what followed it; empty when none is open
};

}  // namespace Korvane32
