/*
 * Carries out the editing commands of the ladder screen on the document's unpacked page. The
 * cursor is one corner of the marked block, EndRow and EndColumn give the other, and markMode
 * tells whether a block is marked. Element edits change the grid directly; ShowPage packs the grid
 * into the stream before it unpacks another page over it. Copy, cut and paste pass the cursor's
 * position to the document, which does the work, but PasteBlock first checks that the clipboard's
 * block fits.
 */
#include "ladder/LadderGridEditor.h"

#include <algorithm>

#include "ladder/ElementCodes.h"
#include "ladder/LadderCellText.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

constexpr const char* kPasteCaption = "Insert Logic";

void RefusePaste(const char* text) { MessageBox(text, kPasteCaption, MB_OK | MB_ICONSTOP | MB_TASKMODAL); }

// Resets code, link and name only; the parameters and the text keep their old contents.
void EmptyCell(FUNCTYPE& cell) {
  cell.code = CodeByte(LadderFuncCode::EmptyIn);
  cell.links = 0;
  SetCellName(cell, {});
}

}  // namespace

// The four cursor steps stop at the page's edge instead of wrapping or turning the page, and
// return false there. They leave the mark as it is.
bool LadderGridEditor::CursorUp() {
  if (cursorRow == 0) return false;
  --cursorRow;
  return true;
}

bool LadderGridEditor::CursorDown() {
  if (cursorRow >= kRows - 1) return false;
  ++cursorRow;
  return true;
}

bool LadderGridEditor::CursorLeft() {
  if (cursorCol == 0) return false;
  --cursorCol;
  return true;
}

bool LadderGridEditor::CursorRight() {
  if (cursorCol >= kColumns - 1) return false;
  ++cursorCol;
  return true;
}

void LadderGridEditor::CursorRowStart() { cursorCol = 0; }
void LadderGridEditor::CursorRowEnd() { cursorCol = kOutputColumn; }

void LadderGridEditor::MoveCursorTo(CellPosition cell) {
  cursorRow = std::clamp(cell.row, 0, kRows - 1);
  cursorCol = std::clamp(cell.column, 0, kColumns - 1);
}

// A new mark is a single cell, with both corners on the cursor.
void LadderGridEditor::MarkCursorCell() {
  EndRow() = cursorRow;
  EndColumn() = cursorCol;
  markMode = true;
}

bool LadderGridEditor::MarkExtendDown() {
  // The first call only marks the cursor cell; the block grows from the second call on.
  // MarkExtendRight works the same way.
  if (!markMode) {
    MarkCursorCell();
    return true;
  }
  if (EndRow() >= kRows - 1) return false;
  ++EndRow();
  return true;
}

bool LadderGridEditor::MarkExtendRight() {
  if (!markMode) {
    MarkCursorCell();
    return true;
  }
  if (EndColumn() >= kColumns - 1) return false;
  ++EndColumn();
  return true;
}

bool LadderGridEditor::MarkShrinkUp() {
  // The cursor is the fixed corner, so shrinking stops at its row and at least one row stays
  // marked.
  if (!markMode || EndRow() <= cursorRow) return false;
  --EndRow();
  return true;
}

bool LadderGridEditor::MarkShrinkLeft() {
  if (!markMode || EndColumn() <= cursorCol) return false;
  --EndColumn();
  return true;
}

// Moves the far corner by at most one row and one column per call, so a distant cell takes several
// calls. From a marked cell (1,1) towards (3,4) the corner goes to (2,2), (3,3) and (3,4). A press
// that stays on the cursor cell starts no mark.
bool LadderGridEditor::DragMarkTowards(CellPosition cell) {
  if (cell.row == cursorRow && cell.column == cursorCol) return false;
  bool changed = false;
  if (EndRow() < cell.row)
    changed |= MarkExtendDown();
  else if (EndRow() > cell.row)
    changed |= MarkShrinkUp();
  if (EndColumn() < cell.column)
    changed |= MarkExtendRight();
  else if (EndColumn() > cell.column)
    changed |= MarkShrinkLeft();
  return changed;
}

bool LadderGridEditor::ShowPage(int index) {
  LadderPageStream& stream = document.stream;
  // A page that finds no room in the stream stays shown, so its edits are
  // not thrown away by unpacking another page over them.
  if (!stream.put_llpage(false, document.functionBlocks)) return false;
  // std::clamp needs an upper bound not below the lower one, so a negative lastPage is raised to 0
  // first.
  stream.seek_llpage(std::clamp(index, 0, std::max(stream.lastPage, 0)));
  stream.get_llpage();
  return true;
}

bool LadderGridEditor::PrevPage() {
  if (document.stream.currentPage <= 0) return false;
  return ShowPage(document.stream.currentPage - 1);
}

bool LadderGridEditor::NextPage() {
  if (document.stream.currentPage >= document.stream.lastPage) return false;
  return ShowPage(document.stream.currentPage + 1);
}

// Copying leaves the block marked, so it can be cut next; CutBlock ends the mark.
void LadderGridEditor::CopyBlock() { document.CopyMarked(cursorRow, cursorCol); }

void LadderGridEditor::CutBlock() {
  document.DeleteMarked(cursorRow, cursorCol);
  markMode = false;
}

// Does not check the page's edges, so PasteBlock calls it only after the size test. Wires and
// comments count as logic; a vertical link on an empty cell does not.
bool LadderGridEditor::PasteOverwrites(int rows, int columns) const {
  for (int r = cursorRow; r < cursorRow + rows; ++r) {
    for (int c = cursorCol; c < cursorCol + columns; ++c) {
      const std::uint8_t code = document.stream.grid[r][c].code;
      if (code != LadderFuncCode::EmptyIn && code != LadderFuncCode::EmptyOut) return true;
    }
  }
  return false;
}

bool LadderGridEditor::PasteBlock() {
  const BlockClipboard& clip = LadderLogicDocument::Clipboard();
  const int rows = clip.rowCount;
  const int columns = clip.columnCount;
  if (rows <= 0 || columns <= 0) return false;  // nothing was ever copied
  if (cursorRow + rows > kRows || cursorCol + columns > kColumns) {
    RefusePaste("Not enough space to insert block.");
    return false;
  }
  // Output elements belong in the last column, so a block that has them must end there and any
  // other block must stop short of it. On six columns, a two-column block with outputs fits at
  // column 4 only, one without at columns 0 to 3.
  if (clip.reachesOutput && cursorCol + columns < kColumns) {
    RefusePaste("Block must be aligned with right-hand column.");
    return false;
  }
  if (!clip.reachesOutput && cursorCol + columns == kColumns) {
    RefusePaste("Block must not be aligned with right-hand column.");
    return false;
  }
  // The question comes last, once the block is known to fit. Declining leaves the grid and the
  // mark unchanged.
  if (PasteOverwrites(rows, columns) &&
      MessageBox("Overwrite existing logic?", kPasteCaption, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
    return false;
  document.InsertMarked(cursorRow, cursorCol);
  markMode = false;
  return true;
}

bool LadderGridEditor::DeleteElement() {
  if (MessageBox("Delete element?", "Logic Delete", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
    return false;
  FUNCTYPE& cell = CursorCell();
  // Both values are saved because EmptyCell resets them, and the comment test below needs the old
  // code.
  const std::uint8_t oldCode = cell.code;
  const std::uint8_t links = cell.links;
  EmptyCell(cell);
  if (InOutputColumn()) cell.links = links;  // the output column has no link to clear
  if (oldCode == LadderFuncCode::Comment) {
    // A comment's text spreads over its neighbours: the whole comment goes.
    auto clear = [](FUNCTYPE& part) {
      EmptyCell(part);
      SetCellText(part, {});
    };
    // The cursor cell's code is already EmptyIn, so each walk starts beside it. It ends at the
    // first cell that is not a comment; the cells cleared on the way lose their vertical links
    // too.
    for (int c = cursorCol - 1; c >= 0 && At(cursorRow, c).code == LadderFuncCode::Comment; --c) clear(At(cursorRow, c));
    for (int c = cursorCol + 1; c < kOutputColumn && At(cursorRow, c).code == LadderFuncCode::Comment; ++c)
      clear(At(cursorRow, c));
  }
  markMode = false;
  document.modified = true;
  return true;
}

bool LadderGridEditor::HorizontalBar() {
  if (InOutputColumn()) return false;
  FUNCTYPE& cell = CursorCell();
  if (cell.code == LadderFuncCode::Horizontal)
    cell.code = CodeByte(LadderFuncCode::EmptyIn);
  else if (cell.code == LadderFuncCode::EmptyIn)
    cell.code = CodeByte(LadderFuncCode::Horizontal);
  else
    return false;
  // The cursor moves on after drawing and erasing alike, so repeated calls work along the row up
  // to the output column.
  CursorRight();
  markMode = false;
  document.modified = true;
  return true;
}

bool LadderGridEditor::VerticalBar() {
  if (InOutputColumn()) return false;
  FUNCTYPE& cell = CursorCell();
  // The link is independent of the element, so any input cell can carry one.
  cell.links = cell.links == 0 ? 1 : 0;
  markMode = false;
  document.modified = true;
  return true;
}

void LadderGridEditor::CompleteRow(int row) {
  if (row < 0 || row >= kRows) return;
  const std::uint8_t first = At(row, 0).code;
  // A row that begins with an element and has no link from above is a rung of its own: its empty
  // input cells become wires up to the output. With a link from above it may be a branch, and its
  // gaps are left alone.
  const bool startsWithElement =
      first != LadderFuncCode::EmptyIn && first != LadderFuncCode::Comment && first != LadderFuncCode::FbStart && first != LadderFuncCode::Include;
  bool linkFromAbove = false;
  if (row > 0) {
    for (int c = 0; c < kOutputColumn; ++c) linkFromAbove |= At(row - 1, c).links != 0;
  }
  if (startsWithElement && !linkFromAbove) {
    for (int c = 1; c < kOutputColumn; ++c) {
      if (At(row, c).code == LadderFuncCode::EmptyIn) At(row, c).code = CodeByte(LadderFuncCode::Horizontal);
    }
    return;
  }
  // A new output under a finished rung hangs off that rung.
  const int lastInput = kOutputColumn - 1;
  // Links the two rows just before the output column, provided the row above has an output, no
  // link there yet, and this row's last input cell is empty.
  if (row > 0 && At(row - 1, lastInput).links == 0 && At(row, lastInput).code == LadderFuncCode::EmptyIn) {
    const std::uint8_t above = At(row - 1, kOutputColumn).code;
    if (above != LadderFuncCode::EmptyIn && above != LadderFuncCode::EmptyOut) At(row - 1, lastInput).links = 1;
  }
}

int LadderGridEditor::EditCommand() const {
  return EditCommandOf(document.stream.grid[cursorRow][cursorCol]);
}

CellPosition LadderGridEditor::CellAt(int x, int y, int charWidth, int charHeight, int firstCol, int firstLine) {
  const int line = y / std::max(charHeight, 1) + firstLine;
  const int character = x / std::max(charWidth, 1) + firstCol;
  return {std::clamp(line / ladder_screen::kCellHeight, 0, kRows - 1),
          std::clamp(character / ladder_screen::kCellWidth, 0, kColumns - 1)};
}
