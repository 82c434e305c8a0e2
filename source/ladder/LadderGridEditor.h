#pragma once
// The editing layer of a ladder window without its window: the cursor cell,
// the marked block, page moves, cut, copy, paste and delete, the bar
// commands, completing a rung, and which editor command a cell opens. The
// window turns keys and mouse clicks into these calls, then repaints, beeps
// or updates its page indicator as their results say. Questions and refusals
// go through platform::MessageBox.
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderPageStream.h"

struct CellPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CellPosition&) const = default;
};

class LadderGridEditor {
 public:
  static constexpr int kRows = LadderPageStream::kPageRows;
  static constexpr int kColumns = LadderPageStream::kColumns;
  static constexpr int kOutputColumn = kColumns - 1;

  explicit LadderGridEditor(LadderLogicDocument& document) : document(document) {}

  // The marked block's far corner: one for all ladder windows.
  static int& EndRow() { return LadderLogicDocument::Clipboard().endRow; }
  static int& EndColumn() { return LadderLogicDocument::Clipboard().endColumn; }

  FUNCTYPE& CursorCell() { return document.stream.grid[cursorRow][cursorCol]; }
  bool InOutputColumn() const { return cursorCol == kOutputColumn; }

  // Cursor moves; false at the page's edge (nothing moved: the window beeps).
  bool CursorUp();
  bool CursorDown();
  bool CursorLeft();
  bool CursorRight();
  void CursorRowStart();
  void CursorRowEnd();
  void MoveCursorTo(CellPosition cell);

  // The marked block runs from the cursor to the far corner and never above
  // or left of the cursor. Down and Right start a one-cell block when none
  // is marked; Up and Left only shrink one. True when the block changed.
  bool MarkExtendDown();
  bool MarkExtendRight();
  bool MarkShrinkUp();
  bool MarkShrinkLeft();
  // The right button: a one-cell block at the cursor.
  void MarkCursorCell();
  // One step of a right-button drag towards `cell`; true when the block changed.
  bool DragMarkTowards(CellPosition cell);

  // Page moves: each packs the shown page back first. False (nothing moved)
  // on the first or last page, or when the page could not be packed.
  bool PrevPage();
  bool NextPage();
  // Any page by index (first page 0); false when the page could not be
  // packed. The cursor and mark are left alone.
  bool ShowPage(int index);

  void CopyBlock();
  void CutBlock();
  // Asks and refuses with the paste messages; true when the block was pasted.
  bool PasteBlock();
  // Asks "Delete element?"; true when the element was deleted.
  bool DeleteElement();
  // Input columns only: true when the cell changed.
  bool HorizontalBar();
  bool VerticalBar();
  // After an instruction dialog's OK on the output cell of `row`.
  void CompleteRow(int row);

  // The editor command that edits the cursor cell; 0 when the cell has none
  // and the popup menu of new elements for its column is due instead.
  int EditCommand() const;

  // The cell under a point of the client area, in pixels, with the screen's
  // character size and scroll offsets. A cell's 13th character column
  // belongs to the cell on its right.
  static CellPosition CellAt(int x, int y, int charWidth, int charHeight, int firstCol, int firstLine);

  int cursorRow = 0;
  int cursorCol = 0;
  bool markMode = false;

 private:
  // The target cell of a paste holds something to overwrite.
  bool PasteOverwrites(int rows, int columns) const;
  FUNCTYPE& At(int row, int column) { return document.stream.grid[row][column]; }

  LadderLogicDocument& document;
};
