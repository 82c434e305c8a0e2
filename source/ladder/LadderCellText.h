#pragma once
// The text of the ladder screen: each cell of the unpacked page as four lines
// of at most 13 characters, the power rails, and the whole 80 x 28 page with
// the cursor and the marked block. Texts come in one of two character sets:
// plain ASCII, or the line-drawing bytes of code page 437. The editor window
// draws this text; the text printout writes the same lines.
#include <array>
#include <cstdint>
#include <string>

#include "ladder/LadderPageStream.h"
#include "shell/AppSettings.h"

class LadderLogicDocument;
struct CellLine;
struct ElementInfo;

namespace ladder_screen {

inline constexpr int kCellWidth = 13;
inline constexpr int kCellHeight = 4;
inline constexpr int kSymbolLine = 2;
inline constexpr int kScreenColumns = 1 + kCellWidth * LadderPageStream::kColumns + 1;  // 80
inline constexpr int kScreenLines = kCellHeight * LadderPageStream::kPageRows;         // 28
inline constexpr int kRightRailX = kScreenColumns - 1;

// Code page 437 line-drawing bytes.
inline constexpr char kVertical = '\xB3';       // │
inline constexpr char kTeeLeft = '\xB4';        // ┤
inline constexpr char kCornerTopRight = '\xBF';  // ┐
inline constexpr char kCornerBottomLeft = '\xC0';  // └
inline constexpr char kTeeUp = '\xC1';          // ┴
inline constexpr char kTeeDown = '\xC2';        // ┬
inline constexpr char kTeeRight = '\xC3';       // ├
inline constexpr char kWire = '\xC4';           // ─
inline constexpr char kCross = '\xC5';          // ┼
inline constexpr char kCornerBottomRight = '\xD9';  // ┘
inline constexpr char kCornerTopLeft = '\xDA';  // ┌
inline constexpr char kDivide = '\xF6';         // ÷

// The x of a cell's first character and the line of its label line.
inline int CellX(int column) { return 1 + kCellWidth * column; }
inline int CellY(int row) { return kCellHeight * row; }

}  // namespace ladder_screen

// The four lines of one cell: label, upper parameter, symbol, lower parameter.
using CellLines = std::array<std::string, ladder_screen::kCellHeight>;

// Renders cells of a document's unpacked page. The character set is read
// from the settings on every call (`lineDrawChars` 0: line drawing).
class LadderCellText {
 public:
  // `app` may be null: line drawing, addresses, no labels.
  LadderCellText(const LadderLogicDocument& document, const Korvane32::AppSettings* app);

  bool LineDrawing() const;
  // The symbol line of the cell at (row, column) without the link column:
  // 12 characters in an input column, 13 (mostly) in the output column.
  std::string FuncSymbolText(int code, int row, int column) const;
  // The four lines of the cell, the link column of an input cell included.
  CellLines FuncParamText(int row, int column) const;
  // False when the cell holds nothing (16 or 31 in an input column, 16 or 48
  // in the output column).
  bool ConnectsRight(int row, int column) const;
  // The rail characters of one screen line (x = 0 and x = 80 - 1).
  char LeftRail(int line) const;
  static char RightRail(int line);
  int CodeAt(int row, int column) const { return Cell(row, column).code; }

 private:
  // A vertical link comes down into the cell from the row above (or, in
  // row 0, from the previous page's last row).
  bool LinkArrives(int row, int column) const;
  const FUNCTYPE& Cell(int row, int column) const;
  std::string Param(const FUNCTYPE& cell, int slot, int width) const;
  // `prefix` and the whole text of the parameter, whose value is shortened
  // to the rest of a line of `lineWidth` rather than cut with the line.
  std::string ParamAfter(const FUNCTYPE& cell, int slot, const std::string& prefix, std::size_t lineWidth) const;
  // A line above or below the symbol, as the element's row describes it, for
  // a line of `lineWidth` characters.
  std::string ParamLine(const FUNCTYPE& cell, const CellLine& form, std::size_t lineWidth) const;
  void MathsBox(const FUNCTYPE& cell, const ElementInfo& element, CellLines& lines) const;
  void AddLinkColumn(int row, int column, CellLines& lines) const;

  const LadderLogicDocument& document;
  const Korvane32::AppSettings* app;
};

// Copies `source` into `destination` and fills it with blanks to `n`
// characters (a longer source is kept whole).
void CopyPadded(std::string& destination, std::string_view source, std::size_t n);

// How a character of the screen is drawn.
enum class ScreenColour : std::uint8_t { Normal, Highlight };

// The whole page as the window shows it: 28 lines of 80 characters and the
// colour of each character.
struct LadderScreen {
  std::array<std::string, ladder_screen::kScreenLines> text;
  std::array<std::array<ScreenColour, ladder_screen::kScreenColumns>, ladder_screen::kScreenLines> colour{};

  LadderScreen();
  // Writes `line` at (x, y), cut at the screen's edge.
  void PutText(int x, int y, std::string_view line, ScreenColour shade = ScreenColour::Normal);
  void Fill(int x, int y, int width, ScreenColour shade);
};

// Where the cursor and the marked block are; the block runs from the cursor
// cell to the far corner.
struct ScreenSelection {
  int cursorRow = 0;
  int cursorCol = 0;
  bool markMode = false;
  int endRow = 0;
  int endColumn = 0;
};

// The pieces of a page: both rails; one cell's four lines; the cursor (the
// cell's symbol line highlighted); a marked cell (all 13 x 4 highlighted).
void DrawRails(const LadderCellText& cells, LadderScreen& screen);
void DrawCell(const LadderCellText& cells, LadderScreen& screen, int row, int column,
              ScreenColour shade = ScreenColour::Normal);
void DrawCursor(const LadderCellText& cells, LadderScreen& screen, int row, int column);
void DrawMarkedCell(LadderScreen& screen, int row, int column);

// Draws the rails, every cell, and the cursor or the marked block.
LadderScreen RenderLadderPage(const LadderCellText& cells, const ScreenSelection& selection);
