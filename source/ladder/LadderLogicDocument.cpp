/*
 * Keeps an open ladder program editable: one page lies unpacked in the stream's grid while the
 * whole program stays packed behind it. Page moves pack the grid with put_llpage before get_llpage
 * refills it, since refilling erases what was not packed. Cut, copy and paste share one clipboard,
 * which also carries the parameter names of copied function blocks. Inserting and deleting pages
 * has to keep the stream, its page indexes and the page numbers in the function-block table in
 * step.
 */
#include "ladder/LadderLogicDocument.h"

#include <algorithm>

#include "ladder/ElementCodes.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"

namespace {

constexpr int kGridRows = LadderPageStream::kGridRows;
constexpr int kColumns = LadderPageStream::kColumns;
constexpr int kOutputColumn = kColumns - 1;

void ShowDocumentError(const std::string& text, const char* caption) {
  platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
}

// A copy of an event-log definition must not claim the original's log number.
void ClearEventLogNumber(FUNCTYPE& cell) {
  if (cell.code == LadderFuncCode::EventLog) cell.param[2].value = 0;
  if (cell.code == LadderFuncCode::EventLog2) cell.param[3].value = 0;
}

bool InGrid(int row, int column) { return row >= 0 && row < kGridRows && column >= 0 && column < kColumns; }

}  // namespace

BlockClipboard& LadderLogicDocument::Clipboard() {
  static BlockClipboard clipboard;
  return clipboard;
}

int LadderLogicDocument::LoadLadderFile() {
  modified = false;
  const int result = stream.load_llfile(path_, false, functionBlocks);
  if (result == 2) modified = true;
  return result;
}

bool LadderLogicDocument::GetPrevPage() {
  if (stream.currentPage == 0) return false;
  stream.put_llpage(false, functionBlocks);
  stream.prev_llpage();
  stream.get_llpage();
  return true;
}

bool LadderLogicDocument::GetNextPage() {
  // Packing closes the shown page with a page marker, even the last one, so next_llpage can step
  // past it onto a blank page, and lastPage grows to count that page. At kMaxPageIndex next_llpage
  // stays where it is.
  stream.put_llpage(false, functionBlocks);
  stream.next_llpage();
  stream.get_llpage();
  stream.lastPage = std::max(stream.lastPage, stream.currentPage);
  return true;
}

// Compares with the current page, so it has to run before that index changes. Inserting at page 2
// turns 2 into 3 and 5 into 6, while 1 and the library entries stay.
void LadderLogicDocument::ShiftFunctionBlockPages(int delta) {
  for (int i = 0; i < functionBlocks.count; ++i) {
    int& page = functionBlocks.page[i];
    if (page != kLibraryPage && page >= stream.currentPage) page += delta;
  }
}

void LadderLogicDocument::InsertPage() {
  // Without room in the stream nothing is inserted (the user has been told).
  if (!stream.put_llpage(true, functionBlocks)) return;
  // The stream now has a blank page at the old start and the shown page after it, so the unchanged
  // current index stands for the blank page that get_llpage shows.
  ShiftFunctionBlockPages(+1);
  stream.get_llpage();
  ++stream.lastPage;
  modified = true;
}

void LadderLogicDocument::DeletePage() {
  ShiftFunctionBlockPages(-1);
  stream.RemoveCurrentPage();
  --stream.lastPage;
  if (stream.currentPage > stream.lastPage) stream.currentPage = std::max(stream.lastPage, 0);
  // The start has to be found again: get_llpage unpacks page 0 from the present start without
  // seeking, and after the last page, index 1, is deleted that start still lies behind page 0.
  stream.seek_llpage(stream.currentPage);
  stream.get_llpage();
  modified = true;
}

// The source row and column become cell (0, 0) of the clipboard, so rows 2 to 4 give a rowCount of
// 3. An end above or left of the start gives a count of 0, and a later paste then changes no cell.
void LadderLogicDocument::CopyBlockToClipboard(int row, int column) {
  BlockClipboard& clip = Clipboard();
  for (auto& cells : clip.grid) {
    for (FUNCTYPE& cell : cells) erase_func(&cell);
  }
  clip.blocks.Clear();
  const int lastRow = std::min(clip.endRow, kGridRows - 1);
  const int lastColumn = std::min(clip.endColumn, kOutputColumn);
  row = std::max(row, 0);
  column = std::max(column, 0);
  for (int r = row; r <= lastRow; ++r) {
    for (int c = column; c <= lastColumn; ++c) {
      const FUNCTYPE& cell = stream.grid[r][c];
      clip.grid[r - row][c - column] = cell;
      if (cell.code != LadderFuncCode::FbStart) continue;
      const int entry = functionBlocks.Find(CellName(cell));
      const int freeEntry = clip.blocks.FirstFree();
      if (entry >= 0 && freeEntry >= 0) functionBlocks.CopyEntryTo(entry, clip.blocks, freeEntry);
    }
  }
  clip.rowCount = std::max(lastRow - row + 1, 0);
  clip.columnCount = std::max(lastColumn - column + 1, 0);
  clip.reachesOutput = clip.endColumn == kOutputColumn;
}

void LadderLogicDocument::CopyMarked(int row, int column) {
  CopyBlockToClipboard(row, column);
  BlockClipboard& clip = Clipboard();
  for (int r = 0; r < clip.rowCount; ++r) {
    for (int c = 0; c < clip.columnCount; ++c) ClearEventLogNumber(clip.grid[r][c]);
  }
}

void LadderLogicDocument::DeleteMarked(int row, int column) {
  CopyBlockToClipboard(row, column);
  const BlockClipboard& clip = Clipboard();
  for (int r = 0; r < clip.rowCount; ++r) {
    for (int c = 0; c < clip.columnCount; ++c) {
      if (!InGrid(row + r, column + c)) continue;
      FUNCTYPE& cell = stream.grid[row + r][column + c];
      // Only code and links are reset here. The unpack below erases the whole grid before reading
      // the page back, so no old parameters stay behind in these cells.
      cell.code = CodeByte(LadderFuncCode::EmptyIn);
      cell.links = 0;
    }
  }
  stream.put_llpage(false, functionBlocks);
  stream.unpack_llpage();
  modified = true;
}

void LadderLogicDocument::InsertMarked(int row, int column) {
  const BlockClipboard& clip = Clipboard();
  for (int i = 0; i < clip.rowCount && i < kGridRows; ++i) {
    for (int j = 0; j < clip.columnCount && j < kColumns; ++j) {
      // Cells that would fall outside the grid are dropped: a three-column block pasted at column
      // kColumns - 2 loses its third column.
      if (!InGrid(row + i, column + j)) continue;
      FUNCTYPE& cell = stream.grid[row + i][column + j];
      cell = clip.grid[i][j];
      if (cell.code == LadderFuncCode::FbStart) {
        if (functionBlocks.IsFull()) {
          ShowDocumentError("Maximum number of function blocks reached.\nParameter names cannot be saved.",
                            "Insert Marked");
        } else {
          CopyFBParm(CellName(cell));
        }
      }
      // A cut block still has its numbers in the clipboard, since only CopyMarked clears them
      // there, so the pasted cell is cleared as well.
      ClearEventLogNumber(cell);
    }
  }
  modified = true;
}

void LadderLogicDocument::CopyFBParm(std::string_view name) {
  if (functionBlocks.IsFull()) return;
  const int entry = functionBlocks.count;
  const BlockClipboard& clip = Clipboard();
  const int source = clip.blocks.FindNamed(name);
  for (int i = 0; i < kFunctionBlockParams; ++i) {
    functionBlocks.SetParamName(entry, i, source >= 0 ? clip.blocks.ParamName(source, i) : std::string_view());
  }
  functionBlocks.SetName(entry, name);
  functionBlocks.page[entry] = stream.currentPage;
  ++functionBlocks.count;
}

bool LadderLogicDocument::SaveLadderLogic() {
  // The result is held back until the file is written, so the pages already in the stream reach
  // the disk even when the shown page found no room.
  const bool packed = stream.put_llpage(false, functionBlocks);
  if (!stream.write_llfile(path_)) {
    ShowDocumentError(SaveFailureText("Could not save the ladder file", path_, stream.WriteFailedFile(), stream.WriteError()),
                      "Ladder Logic Write");
    return false;
  }
  stream.write_logfile(path_);
  // A page that found no room keeps its edits in the grid only.
  if (!packed) return false;
  modified = false;
  KLOG_INFO(path_.string() << " saved.");
  return true;
}

bool LadderLogicDocument::SaveLogicFileAs() {
  platform::FileRequest request;
  request.caption = "Save As";
  request.filter = "Logic files (*.LL)|*.LL";
  request.initialFolder = path_.parent_path();
  request.initialName = path_.filename().string();
  request.defaultExtension = "LL";
  const auto chosen = platform::CurrentPrompter().SaveFile(request);
  if (!chosen) return false;
  SetDocPath(ChangeExtension(chosen->string(), ".LL"));
  // The title carries the ".LL" just given: the reserved names are compared without it.
  const std::string name = path_.stem().string();
  // "Untitled" is matched as a prefix, so "Untitled3" is refused too, while "Uploaded" must be the
  // whole name and "Uploaded2" passes.
  if (name.rfind("Untitled", 0) == 0 || name == "Uploaded") return false;
  if (!SaveLadderLogic()) return false;
  if (app && app->setCaption) app->setCaption(path_.string());
  return true;
}

void LadderLogicDocument::InfoMsg(const std::string& text) {
  if (!infoWindow || infoLineCount >= kInfoLines) return;
  infoWindow(infoLineCount++, text);
}
