#pragma once
// The document of an open ladder program: its element stream with the one
// unpacked page, page moves, insertion and deletion, the function-block
// table, the block clipboard that every ladder window shares, and saving.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ladder/FunctionBlockTable.h"
#include "ladder/LadderPageStream.h"
#include "ladder/LadderRecords.h"
#include "shell/AppSettings.h"

class korvaneSiteDocument;
class korvaneSiteView;

// Cut, copied and pasted cells, one store for the whole program so that a
// block moves between ladder windows.
struct BlockClipboard {
  FUNCTYPE grid[LadderPageStream::kGridRows][LadderPageStream::kColumns] = {};
  // Names and parameter names of the function-block starts in the block; an
  // entry is in use while its name is not empty.
  FunctionBlockTable blocks;
  // The marked block's last cell, set by the view while the user marks.
  int endRow = 0;
  int endColumn = 0;
  // Set by a copy or cut.
  int rowCount = 0;
  int columnCount = 0;
  bool reachesOutput = false;
};

class LadderLogicDocument {
 public:
  static constexpr int kInfoLines = 10;

  LadderLogicDocument() = default;

  // The document's file; its title is the file name.
  void SetDocPath(const std::filesystem::path& path) { path_ = path; }
  const std::filesystem::path& GetDocPath() const { return path_; }
  std::string GetTitle() const { return path_.filename().string(); }

  // Loads the document's path; 0, or 2 when the stream had to be cut (the
  // document is then modified).
  int LoadLadderFile();

  bool GetPrevPage();
  bool GetNextPage();
  void InsertPage();
  void DeletePage();
  // The last page index (0 for a one-page program).
  int GetNumOfPages() const { return stream.lastPage; }

  // The block from (row, column) to the clipboard's end row and column.
  void CopyMarked(int row, int column);
  void DeleteMarked(int row, int column);
  // Pastes the clipboard's block with its top-left cell at (row, column).
  void InsertMarked(int row, int column);
  // Enters a pasted function block with the clipboard's parameter names.
  void CopyFBParm(std::string_view name);

  // Packs the page, writes the file with its backup and the event-log side
  // file. False when the file could not be written (reported to the user;
  // the document stays modified) or the page could not be packed.
  bool SaveLadderLogic();
  // Asks for a new name and saves under it; false on Cancel, for an
  // "Untitled..." or "Uploaded" title, and when the save fails.
  bool SaveLogicFileAs();

  // Writes the next of up to ten lines of an attached info window.
  void InfoMsg(const std::string& text);

  static BlockClipboard& Clipboard();

  // Where InfoMsg writes (line index, text); nothing is attached by default.
  std::function<void(int line, const std::string& text)> infoWindow;
  int infoLineCount = 0;
  bool modified = false;
  // The site whose ladder this is and its window; null for a ladder opened
  // on its own.
  korvaneSiteDocument* siteDocument = nullptr;
  korvaneSiteView* siteView = nullptr;
  // The application's settings and hooks; may be null.
  const Korvane32::AppSettings* app = nullptr;
  LadderPageStream stream;
  FunctionBlockTable functionBlocks;

 private:
  void CopyBlockToClipboard(int row, int column);
  // Moves the program's own function blocks at or after the current page.
  void ShiftFunctionBlockPages(int delta);

  std::filesystem::path path_;
};
