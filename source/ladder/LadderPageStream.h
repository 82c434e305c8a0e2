#pragma once
// A ladder program in memory: one contiguous element stream with slack, of
// which exactly one page is unpacked into a grid of cells. Moving to another
// page packs the grid back first, so the stream stays the single store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "ladder/LadderRecords.h"

struct FunctionBlockTable;

class LadderPageStream {
 public:
  static constexpr int kGridRows = 16;
  static constexpr int kPageRows = 7;
  static constexpr int kColumns = 6;
  static constexpr int kInputColumns = 5;
  static constexpr int kMaxPageIndex = 999;
  static constexpr std::size_t kMinBufferSize = 132072;
  static constexpr std::size_t kSlack = 4096;
  static constexpr int kEventLogEntries = 250;
  static constexpr int kEventLogEntrySize = 20;
  static constexpr int kPageCountByteLimit = 250;

  using EventLogEntry = std::uint8_t[kEventLogEntrySize];

  // Starts as an empty program (the end marker alone).
  LadderPageStream();

  // Loads a ladder file (an empty program when it cannot be opened), enters
  // its function-block starts in `blocks` (page 999 for a library) and
  // unpacks page 0. Returns 0, or 2 when the stream had to be cut.
  int load_llfile(const std::filesystem::path& path, bool isLibrary, FunctionBlockTable& blocks);
  // Checks the stream; a stream that does not end in a sound end marker is
  // cut at the first bad record and false is returned. Sets the last page.
  bool check_llfile();

  void next_llpage();
  void prev_llpage();
  void seek_llpage(int page);
  // Unpacks the current page and sets the carry-in links from the page before.
  void get_llpage();
  void unpack_llpage();
  // Packs rows 0 to 6 of the grid in place of the current page; with
  // `insertNewPage` an empty page goes before them. False (nothing changed)
  // when the stream has no room for it.
  bool put_llpage(bool insertNewPage, const FunctionBlockTable& blocks);
  // Removes the current page's bytes and its page marker without packing.
  void RemoveCurrentPage();

  // Writes the ladder file, keeping the previous one as the ".BAK" file;
  // false when it cannot be written, with the system's reason in WriteError()
  // and the file it concerns (the ladder file or its backup) in
  // WriteFailedFile().
  bool write_llfile(const std::filesystem::path& path);
  int WriteError() const { return writeError_; }
  const std::filesystem::path& WriteFailedFile() const { return writeFailedFile_; }
  // Writes the event-log side file when the table holds entries.
  void write_logfile(const std::filesystem::path& path);

  // The stream from its start to one past its final 0.
  std::span<const std::uint8_t> Stream() const { return {buffer_.data(), streamEnd_}; }
  std::size_t BufferSize() const { return buffer_.size(); }
  std::size_t PageStart() const { return pageStart_; }

  FUNCTYPE grid[kGridRows][kColumns] = {};
  bool carryInLinks[kInputColumns] = {};
  int rows = kPageRows;
  int columns = kColumns;
  int currentPage = 0;
  int lastPage = 0;
  EventLogEntry eventLogTable[kEventLogEntries] = {};
  // The entry count written by the last write_logfile.
  int eventLogCount = 0;

 private:
  void NewProgram();
  bool read_llfile(const std::filesystem::path& path);
  void ScanFunctionBlocks(bool isLibrary, FunctionBlockTable& blocks) const;
  void ClearGrid();
  // Ends the stream with an end marker at `position`.
  void CutStreamAt(std::size_t position);
  // Bytes of the current page with its page marker (none for a new page);
  // cuts the stream and reports false when a record cannot be passed.
  bool MeasureCurrentPage(std::size_t& length);

  std::vector<std::uint8_t> buffer_;
  std::size_t pageStart_ = 0;
  std::size_t streamEnd_ = 0;
  int writeError_ = 0;
  std::filesystem::path writeFailedFile_;
};

// A side file of a ladder file: its path less the last three characters,
// followed by `suffix` (LOGIC.LL and ".LOG" give LOGIC.LOG).
std::filesystem::path LadderSidePath(const std::filesystem::path& ladderPath, const char* suffix);
