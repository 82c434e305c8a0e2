/*
 * Turns the document's unpacked page into the characters of the ladder screen. FuncParamText
 * builds a cell's four lines: FuncSymbolText supplies the symbol, ParamLine or MathsBox the lines
 * around it, and AddLinkColumn the 13th character of an input cell. DrawCell puts those lines into
 * a LadderScreen at the cell's place, and RenderLadderPage does so for the whole page before it
 * highlights the cursor or the marked block. The grid and the settings are only read, so a text
 * reflects their state at the time of the call.
 */
#include "ladder/LadderCellText.h"

#include <algorithm>
#include <cstdio>

#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterText.h"

using namespace ladder_screen;

namespace {

constexpr int kInputWidth = kCellWidth - 1;  // an input cell's element; its 13th character is the link column
constexpr int kOutputColumn = LadderPageStream::kColumns - 1;

constexpr const char* kInvalidSymbol = "-----xxx----";

// A fixed symbol in code page 437: the row's own, or its text with the
// leading and trailing dashes drawn as wires.
std::string LineDrawSymbol(const CellSymbol& symbol) {
  if (symbol.lineDraw) return symbol.lineDraw;
  std::string line = symbol.text;
  // Only the outer dashes become wires; a dash between other characters stays. "-----xxx----"
  // turns into five wires, xxx and four wires.
  for (std::size_t k = 0; k < line.size() && line[k] == '-'; ++k) line[k] = kWire;
  for (std::size_t k = line.size(); k > 0 && (line[k - 1] == '-' || line[k - 1] == kWire); --k) line[k - 1] = kWire;
  return line;
}

// A comment carries no wire, so links beside it are joined up as if the cell were empty.
bool EmptyLike(std::uint8_t code) { return code == LadderFuncCode::EmptyIn || code == LadderFuncCode::Comment; }

// The unsigned comparison makes negative values large: 101 and -1 pass, 0 to 100 do not.
bool Transmitting(const FUNCTYPE& cell) { return static_cast<std::uint32_t>(cell.param[1].value) > 100; }

std::string Number(long long value) { return std::to_string(value); }

// At least three digits with leading zeros; a longer number stays whole.
std::string Number3(std::int32_t value) {
  // 7 gives 007 and 1234 stays 1234. The longest 32-bit value, -2147483648, needs 12 bytes with
  // its NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(value));
  return text;
}

// Works both ways: a short line is padded with blanks, a long one loses its end.
void FitTo(std::string& line, std::size_t width) { line.resize(width, ' '); }

// A number after its line's own text: whole, or the no-room mark over the
// rest of the line; cut by the line it would read as another number.
std::string NumberAfter(const std::string& prefix, std::string number, std::size_t lineWidth) {
  // " PORT 2 #" takes 9 of 12 characters, so its number gets 3. A prefix that fills the line would
  // leave 0 or less, hence the floor of 1 below.
  const int room = static_cast<int>(lineWidth) - static_cast<int>(prefix.size());
  return prefix + NumberTextWithin(std::move(number), std::max(room, 1));
}

}  // namespace

void CopyPadded(std::string& destination, std::string_view source, std::size_t n) {
  destination.assign(source);
  if (destination.size() < n) destination.resize(n, ' ');
}

// Neither the document nor the settings are copied, so both must outlive this object.
LadderCellText::LadderCellText(const LadderLogicDocument& document, const Korvane32::AppSettings* app)
    : document(document), app(app) {}

bool LadderCellText::LineDrawing() const { return !app || app->lineDrawChars == 0; }

const FUNCTYPE& LadderCellText::Cell(int row, int column) const { return document.stream.grid[row][column]; }

std::string LadderCellText::Param(const FUNCTYPE& cell, int slot, int width) const {
  return ParameterToText(&cell.param[slot], width, &document, app);
}

std::string LadderCellText::ParamAfter(const FUNCTYPE& cell, int slot, const std::string& prefix,
                                       std::size_t lineWidth) const {
  const int room = static_cast<int>(lineWidth) - static_cast<int>(prefix.size());
  return prefix + ParameterToTextWithin(&cell.param[slot], room, &document, app);
}

bool LadderCellText::ConnectsRight(int row, int column) const {
  const std::uint8_t code = Cell(row, column).code;
  if (column == kOutputColumn) return code != LadderFuncCode::EmptyIn && code != LadderFuncCode::EmptyOut;
  return !EmptyLike(code);
}

// The code comes from the caller but the operands and texts from the grid cell, so `code` has to
// be that cell's own code for the two to agree.
std::string LadderCellText::FuncSymbolText(int code, int row, int column) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool lineDraw = LineDrawing();
  const bool output = column == kOutputColumn;
  switch (static_cast<LadderFuncCode>(code)) {
    case LadderFuncCode::EmptyIn: return std::string(output ? kCellWidth : kInputWidth, ' ');
    case LadderFuncCode::EmptyOut: return std::string(kCellWidth, ' ');
    case LadderFuncCode::Comment: {
      std::string text;
      CopyPadded(text, CellText(cell), kCellWidth);
      return text;
    }
    default: break;
  }
  const ElementInfo* element = FindElement(static_cast<std::uint8_t>(code));
  if (element && element->symbol.mathsSign != 0) {
    // The operand after the first, with the box's operator (multiply/divide: the multiplier).
    const int first = element->symbol.mathsFirst;
    std::string line = lineDraw ? std::string(1, kTeeLeft) : std::string("|");
    line += first == 1 ? '*' : '=';
    line += Param(cell, first + 1, 10);
    line += lineDraw ? kTeeRight : '|';
    return line;
  }
  // A code with no table row or no symbol text shows xxx on a wire, so an unknown element stays
  // visible on the page.
  if (!element || !element->symbol.text) {
    static const CellSymbol invalid{kInvalidSymbol};
    return lineDraw ? LineDrawSymbol(invalid) : kInvalidSymbol;
  }
  std::string line = lineDraw ? LineDrawSymbol(element->symbol) : element->symbol.text;
  // An element offered on both sides reaches the rail from the output column.
  if (element->side == ElementSide::Both && output) line += lineDraw ? kWire : '-';
  // Only one letter changes, RX_ to TX_, so the line keeps its width.
  if (element->menu.transmit.command != 0 && Transmitting(cell)) {
    if (const std::size_t rx = line.find("RX_"); rx != std::string::npos) line[rx] = 'T';
  }
  return line;
}

// The result is not padded and may be too long; FuncParamText brings it to the line width. The
// form's slot is looked up for every kind, even one that ignores it, so it has to be a valid index
// in each table row.
std::string LadderCellText::ParamLine(const FUNCTYPE& cell, const CellLine& form, std::size_t lineWidth) const {
  const PARAMETER& p0 = cell.param[0];
  const PARAMETER& slot = cell.param[form.slot];
  const std::string prefix = form.prefix;
  switch (form.kind) {
    case CellLineKind::None: return {};
    case CellLineKind::Param:
      // Width 0 stands for whatever the prefix leaves of the line.
      if (form.width == 0) return ParamAfter(cell, form.slot, prefix, lineWidth);
      return prefix + Param(cell, form.slot, form.width);
    case CellLineKind::Fixed: return prefix;
    case CellLineKind::Number3: return NumberAfter(prefix, Number3(slot.value), lineWidth);
    case CellLineKind::Value: return NumberAfter(prefix, Number(slot.value), lineWidth);
    case CellLineKind::Sub1: return prefix + Number(p0.sub1);
    case CellLineKind::Sub2: return prefix + Number(p0.sub2);
    case CellLineKind::Name: return std::string(CellName(cell));
    case CellLineKind::NameCentred: return CentreText(CellName(cell), 12);
    case CellLineKind::Text: return std::string(CellText(cell));
    case CellLineKind::GlobalFlag: return p0.sub1 != 0 ? prefix : "";
    case CellLineKind::ClockSyncFlag: return cell.param[1].value != 0 ? prefix : "";
    case CellLineKind::Form4cPort:
      // `sub1` counts ports from 0 and the screen from 1, so 0 reads PORT 1.
      return NumberAfter(" PORT " + Number(p0.sub1 + 1) + " #", Number(p0.value), lineWidth);
    case CellLineKind::Form4cCommand: {
      static constexpr const char* kCommands[] = {"",           "   TRIP",      "   CLOSE",    " TRIP & LOUT",
                                                  " NON REC ON", " NON REC OFF", "   RESET ON", "   RESET OFF"};
      // The range test keeps the index inside the eight entries; a number outside 1 to 7 gives a
      // blank line.
      return p0.sub2 >= 1 && p0.sub2 <= 7 ? kCommands[p0.sub2] : "";
    }
    case CellLineKind::AdsLogger: {
      // With `sub1` 3, a `sub2` of 2 gives "DL# 3, LD2"; a `sub2` of 6 leaves just "DL# 3".
      std::string line = "DL# " + Number(p0.sub1);
      if (p0.sub2 <= 5) line += ", LD" + Number(p0.sub2);
      return line;
    }
    case CellLineKind::LocalOrRtu: return p0.value == 0 ? " Local RTU" : ParamAfter(cell, 0, "   RTU ", lineWidth);
    case CellLineKind::FbReturnValue: return p0.value == 1 ? " TRUE " : p0.value == 2 ? " FALSE" : "";
    case CellLineKind::Gcu7Table:
      return cell.param[1].value == 0 ? "   SDT " : NumberAfter("   NDT ", Number3(cell.param[1].value), lineWidth);
    case CellLineKind::ModbusAddress:
      if (cell.param[2].kind == kParamLongConst) return ParamAfter(cell, 2, "  L", lineWidth);
      return NumberAfter("    ", Number(cell.param[2].value), lineWidth);
    case CellLineKind::OmronCommand:
      // A write has its read's number plus 10: IR is 2 and 12, DM is 6 and 16. Status Read has no
      // write, and other numbers leave the line blank.
      switch (p0.sub1) {
        case 1: return " Status Read";
        case 2: return " IR Read";
        case 3: return " HR Read";
        case 4: return " AR Read";
        case 5: return " LR Read";
        case 6: return " DM Read";
        case 12: return " IR Write";
        case 13: return " HR Write";
        case 14: return " AR Write";
        case 15: return " LR Write";
        case 16: return " DM Write";
        default: return {};
      }
  }
  return {};
}

void LadderCellText::MathsBox(const FUNCTYPE& cell, const ElementInfo& element, CellLines& lines) const {
  const bool lineDraw = LineDrawing();
  const int first = element.symbol.mathsFirst;
  char sign = element.symbol.mathsSign;
  if (sign == '/' && lineDraw) sign = kDivide;
  // The braces make a string of two characters; parentheses would take the corner byte as a repeat
  // count. Two characters in front, a ten-character operand and one behind fill the 13 of an
  // output cell.
  lines[1] = (lineDraw ? std::string{kCornerTopLeft, ' '} : std::string("| ")) + Param(cell, first, 10) +
             (lineDraw ? kCornerTopRight : '|');
  lines[3] = std::string(1, lineDraw ? kCornerBottomLeft : '|') + sign + Param(cell, first + 2, 10) +
             (lineDraw ? kCornerBottomRight : '|');
}

CellLines LadderCellText::FuncParamText(int row, int column) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool output = column == kOutputColumn;
  const std::size_t width = output ? kCellWidth : kInputWidth;
  CellLines lines;
  lines[kSymbolLine] = FuncSymbolText(cell.code, row, column);
  if (const ElementInfo* element = FindElement(cell.code)) {
    // A comment's text is its symbol line and must not appear again as a label. An empty cell gets
    // no label even if it still holds text, which the grid editor's EmptyCell does not clear.
    if (cell.code != LadderFuncCode::EmptyIn && cell.code != LadderFuncCode::Comment && cell.code != LadderFuncCode::EmptyOut)
      lines[0] = std::string(CellText(cell));
    if (element->symbol.mathsSign != 0) {
      MathsBox(cell, *element, lines);
    } else {
      lines[1] = ParamLine(cell, element->upper, width);
      lines[3] = ParamLine(cell, element->lower, width);
    }
  }
  // This has to come before AddLinkColumn: with each line at exactly 12 characters, the link
  // character lands in the 13th place.
  for (std::string& line : lines) FitTo(line, width);
  if (output) return lines;

  if (cell.code == LadderFuncCode::Comment) {
    // A link through the link column takes the comment's 13th character.
    const bool linked = LinkArrives(row, column) || cell.links != 0;
    lines[kSymbolLine] = std::string(CellText(cell));
    // `linked` has to agree with the tests in AddLinkColumn. With a link, 12 characters and the
    // joint make 13; without one, the text fills all 13 and nothing is added to it.
    FitTo(lines[kSymbolLine], linked ? kInputWidth : kCellWidth);
  }
  AddLinkColumn(row, column, lines);
  return lines;
}

bool LadderCellText::LinkArrives(int row, int column) const {
  // `links` belongs to the cell that a link leaves downwards, so the answer lies one row up. On
  // the first page nothing can arrive in row 0.
  if (row > 0) return Cell(row - 1, column).links != 0;
  return document.stream.currentPage > 0 && document.stream.carryInLinks[column];
}

// Picks the joint from four directions: above, down, left (the cell itself is not empty) and
// right. It looks at column + 1, so `column` must be an input column. A link from above that ends
// between two elements gives kTeeUp; if it also goes on down, kCross. Lines without a link
// character may stay at 12, and the screen's own blank then shows.
void LadderCellText::AddLinkColumn(int row, int column, CellLines& lines) const {
  const FUNCTYPE& cell = Cell(row, column);
  const bool above = LinkArrives(row, column);
  const bool down = cell.links != 0;
  const bool right = ConnectsRight(row, column + 1);
  const bool empty = EmptyLike(cell.code);
  const bool lineDraw = LineDrawing();
  const char bar = lineDraw ? kVertical : '|';
  std::string& symbol = lines[kSymbolLine];
  if (above) {
    lines[0] += bar;
    lines[1] += bar;
    if (down) lines[3] += bar;
    if (!lineDraw) {
      // In plain ASCII the bar stays only where a link passes straight through with nothing on
      // either side; every other joint is '+'.
      symbol += down && empty && !right ? '|' : '+';
    } else if (down) {
      symbol += empty ? (right ? kTeeRight : kVertical) : (right ? kCross : kTeeLeft);
    } else {
      symbol += empty ? kCornerBottomLeft : (right ? kTeeUp : kCornerBottomRight);
    }
    return;
  }
  lines[0] += ' ';
  if (down) {
    lines[3] += bar;
    if (!lineDraw)
      symbol += '+';
    else
      symbol += empty ? kCornerTopLeft : (right ? kTeeDown : kCornerTopRight);
    return;
  }
  lines[3] += ' ';
  if (cell.code == LadderFuncCode::Comment) return;  // its text covers the link column
  // Without any link, an empty cell shows a lone cross here, while an element carries its wire on
  // to the next cell.
  if (cell.code == LadderFuncCode::EmptyIn)
    symbol += lineDraw ? kCross : '+';
  else
    symbol += lineDraw ? kWire : '-';
}

char LadderCellText::LeftRail(int line) const {
  const bool junction = line % kCellHeight == kSymbolLine;
  if (LineDrawing()) return junction ? kTeeRight : kVertical;
  return junction ? '+' : '|';
}

char LadderCellText::RightRail(int line) { return line % kCellHeight == kSymbolLine ? kTeeLeft : kVertical; }

LadderScreen::LadderScreen() {
  // PutText replaces characters in place, so the lines need their full length from the start; they
  // then stay at 80.
  for (std::string& line : text) line.assign(kScreenColumns, ' ');
}

void LadderScreen::PutText(int x, int y, std::string_view line, ScreenColour shade) {
  // A start outside the screen drops the whole text, also when x is negative; only the right-hand
  // end is clipped.
  if (y < 0 || y >= kScreenLines || x < 0 || x >= kScreenColumns) return;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - x);
  const std::size_t count = std::min(line.size(), room);
  text[y].replace(static_cast<std::size_t>(x), count, line.substr(0, count));
  std::fill_n(colour[y].begin() + x, count, shade);
}

void LadderScreen::Fill(int x, int y, int width, ScreenColour shade) {
  if (y < 0 || y >= kScreenLines || x < 0 || x >= kScreenColumns) return;
  // At x 75 a width of 13 is cut to 5. A negative width colours nothing.
  const int count = std::min(width, kScreenColumns - x);
  std::fill_n(colour[y].begin() + x, std::max(count, 0), shade);
}

void DrawRails(const LadderCellText& cells, LadderScreen& screen) {
  // The rails take x 0 and 79 and the cells x 1 to 78, so neither overwrites the other.
  for (int y = 0; y < kScreenLines; ++y) {
    screen.PutText(0, y, std::string(1, cells.LeftRail(y)));
    screen.PutText(kRightRailX, y, std::string(1, LadderCellText::RightRail(y)));
  }
}

void DrawCell(const LadderCellText& cells, LadderScreen& screen, int row, int column, ScreenColour shade) {
  const CellLines lines = cells.FuncParamText(row, column);
  // PutText sets the colour as well, so drawing a cell wipes a highlight under its characters.
  // RenderLadderPage therefore highlights last.
  for (int k = 0; k < kCellHeight; ++k) screen.PutText(CellX(column), CellY(row) + k, lines[k], shade);
}

void DrawCursor(const LadderCellText& cells, LadderScreen& screen, int row, int column) {
  // The symbol line alone, without the link column.
  const std::string symbol = cells.FuncSymbolText(cells.CodeAt(row, column), row, column);
  // The width follows the symbol: 12 characters in column 1 highlight x 14 to 25.
  screen.Fill(CellX(column), CellY(row) + kSymbolLine, static_cast<int>(symbol.size()), ScreenColour::Highlight);
}

void DrawMarkedCell(LadderScreen& screen, int row, int column) {
  for (int k = 0; k < kCellHeight; ++k) screen.Fill(CellX(column), CellY(row) + k, kCellWidth, ScreenColour::Highlight);
}

LadderScreen RenderLadderPage(const LadderCellText& cells, const ScreenSelection& selection) {
  LadderScreen screen;
  DrawRails(cells, screen);
  for (int row = 0; row < LadderPageStream::kPageRows; ++row)
    for (int column = 0; column < LadderPageStream::kColumns; ++column) DrawCell(cells, screen, row, column);
  const int cursorRow = std::clamp(selection.cursorRow, 0, LadderPageStream::kPageRows - 1);
  const int cursorCol = std::clamp(selection.cursorCol, 0, LadderPageStream::kColumns - 1);
  if (!selection.markMode) {
    DrawCursor(cells, screen, cursorRow, cursorCol);
    return screen;
  }
  // The far corner needs only an upper limit: if it lies before the cursor, the loops do not run
  // and nothing is highlighted.
  const int endRow = std::min(selection.endRow, LadderPageStream::kPageRows - 1);
  const int endColumn = std::min(selection.endColumn, LadderPageStream::kColumns - 1);
  for (int row = cursorRow; row <= endRow; ++row)
    for (int column = cursorCol; column <= endColumn; ++column) DrawMarkedCell(screen, row, column);
  return screen;
}
