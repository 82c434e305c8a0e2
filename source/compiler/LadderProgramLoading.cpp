// Loading a ladder file into the compiler's element stream, decoding it a
// logic block (or a page) at a time, and the event-log numbering that
// rewrites the ladder file and its ".LOG" index.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <iterator>
#include <system_error>

#include "compiler/LadderCompilerBase.h"
#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/LadderPageStream.h"
#include "shell/FileSizeLimits.h"
#include "shell/Folders.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"
#include "shell/SideFile.h"
#include "shell/SystemReason.h"

namespace {

// An offset into an eventLogTable entry, not into an element record like the two below;
// write_log_index takes a nonzero byte here as the mark of an entry in use.
constexpr std::uint8_t kEventLogUsedByte = 14;
// Where the event-log number lies in the element records that carry one.
constexpr std::size_t kEventLogNumberAt = 14;   // EventLog: parameter 2's value
// Both offsets count from the element code byte at the start of the record, and the number there
// is two bytes, low byte first.
constexpr std::size_t kEventLog2NumberAt = 19;  // EventLog2: parameter 3's value

bool IsMarker(std::uint8_t byte) { return byte == kStreamEnd || byte == kPageEnd || byte == kRowEnd; }

// A row end is left out on purpose: PageEnd has to run past the rows and stop only where the page
// or the program stops.
bool IsEmptyOrEnd(std::uint8_t byte) { return byte == kStreamEnd || byte == kPageEnd; }

}  // namespace

// ---- loading ----

int LadderCompilerBase::ReadLadderBytes(const char* path) {
  // Result 1 means there is no program to load, and nothing is reported; load_ladder_file turns it
  // into an empty program. A refused file gives 3 and has been reported by then.
  if (!path || !*path) return 1;
  OutsideFileFault fault = OutsideFileFault::kNone;
  const std::optional<std::string> bytes = ReadWholeFile(path, FileSizeLimits::kLadderFile, &fault);
  if (IsRefusal(fault)) {
    ReportRefusedFile(path, fault, FileSizeLimits::kLadderFile);
    return 3;
  }
  if (!bytes || bytes->empty()) return 1;
  const std::size_t length = bytes->size();
  // The zero fill and the slack leave room behind the stream for a page that grows in store_page
  // and for an end marker set by CutStreamAt. The stream pointers are taken after this call
  // because assign may move the buffer.
  streamBuffer.assign(std::max(length + LadderPageStream::kSlack, LadderPageStream::kMinBufferSize), 0);
  // The file's first byte is the page count plus one and is no part of the stream: a 3 gives
  // pageCount 2, and rewrite_ladder_file writes 3 again.
  state.pageCount = static_cast<std::uint8_t>((*bytes)[0]) - 1;
  std::memcpy(streamBuffer.data(), bytes->data() + 1, length - 1);
  state.streamStart = streamBuffer.data();
  state.streamEnd = state.streamStart + (length - 1);
  return 0;
}

void LadderCompilerBase::ReportRefusedFile(const std::string& path, OutsideFileFault fault, std::uintmax_t limit) {
  Report("ERROR: cannot open file %s for reading", path.c_str());
  Report("  %s", RefusalReason(fault, limit).c_str());
}

// Answers 0 for a sound or an empty program, 1 when memory runs out, 2 when the stream had to be
// cut, and 3 for a refused file. With 3 the stream pointers are not set from the new file, so a
// caller must not go on to read blocks.
int LadderCompilerBase::load_ladder_file(const char* path) {
  std::memset(state.eventLogTable, 0, sizeof state.eventLogTable);
  state.pageIndex = 0;
  state.pageCount = 0;
  state.loadedPath = path ? path : "";
  try {
    const int read = ReadLadderBytes(path);
    if (read == 3) return 3;
    if (read != 0) {
      streamBuffer.assign(LadderPageStream::kMinBufferSize, 0);  // an empty program: the end marker alone
      state.streamStart = streamBuffer.data();
      state.streamEnd = state.streamStart + 1;
    }
  } catch (const std::bad_alloc&) {
    // Releases what was allocated and nulls the pointers, so later readers find no stream instead
    // of a half-built one.
    free_ladder_file();
    return 1;
  }
  state.streamSize = static_cast<int>(streamBuffer.size());

  // A sound stream ends with its only end marker; anything else is cut at
  // the first record that cannot be passed.
  const std::uint8_t* p = state.streamStart;
  while (p < state.streamEnd && *p != kStreamEnd)
    if (skip_llfunc(p, state.streamEnd) != 0) break;
  int result = 0;
  // The position is compared first, so the byte at streamEnd is never read. In a 10-byte stream
  // with an end marker at offset 6, p stops at 6 instead of 9, and the cut leaves 7 bytes.
  if (p != state.streamEnd - 1 || *p != kStreamEnd) {
    CutStreamAt(const_cast<std::uint8_t*>(p));
    // Marks the stream as differing from its file, so NumberEventLogsOfFile writes the cut program
    // back even if no event log gets a new number.
    state.streamChanged = 1;
    state.streamTruncated = 1;
    result = 2;
  }
  // The block reader and the page view share pageIndex, so both are set to the start of the
  // program here.
  rewind_stream();
  show_page(0);
  return result;
}

// Ends the stream at the given place, the marker included. The place is held to the buffer's last
// byte, so the marker fits even when the buffer is full; the buffer must not be empty.
void LadderCompilerBase::CutStreamAt(std::uint8_t* at) {
  at = std::min(at, streamBuffer.data() + streamBuffer.size() - 1);
  *at = kStreamEnd;
  state.streamEnd = at + 1;
}

void LadderCompilerBase::free_ladder_file() {
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity. The
  // pointers all lead into this buffer and must be nulled with it.
  std::vector<std::uint8_t>().swap(streamBuffer);
  state.streamStart = state.streamCursor = state.streamEnd = state.pageStart = nullptr;
  state.streamSize = 0;
}

// Needed before reading blocks again after show_page, which moves pageIndex but leaves
// streamCursor where it was.
void LadderCompilerBase::rewind_stream() {
  state.streamCursor = state.streamStart;
  state.pageIndex = 0;
  state.rowIndex = 0;
}

// ---- logic blocks ----

int LadderCompilerBase::read_block(int* page, int* row) {
  // The grid is shared with decode_page, so reading a block discards the page shown there.
  for (auto& gridRow : state.grid)
    for (FUNCTYPE& cell : gridRow) erase_func(&cell);
  state.blockPage = state.pageIndex;
  state.blockRow = state.rowIndex;
  if (!state.streamCursor) return 1;
  int filled = 0;  // grid rows in use
  bool started = false;
  for (;;) {
    bool rowHasRecords = false;
    int column = 0;
    while (state.streamCursor < state.streamEnd && !IsMarker(*state.streamCursor) && column < columns) {
      // Rows that keep linking down can outnumber the grid's rows; this stops the block before it
      // writes past them.
      if (filled >= kGridRows) return 2;
      if (!started) {
        started = true;
        state.blockPage = state.pageIndex;
        state.blockRow = state.rowIndex;
        *page = state.pageIndex;
        *row = state.rowIndex;
      }
      // Decoding moves a copy of the cursor, so after a failure streamCursor still points at the
      // record that could not be read.
      const std::uint8_t* cursor = state.streamCursor;
      if (get_llfunc(cursor, state.streamEnd, &state.grid[filled][column]) != 0) return 2;
      state.streamCursor = const_cast<std::uint8_t*>(cursor);
      ++column;
      rowHasRecords = true;
    }
    if (state.streamCursor >= state.streamEnd || *state.streamCursor == kStreamEnd) {
      // A started block is never dropped, even when its last row links down
      // into the end of the program.
      return started ? 0 : 1;
    }
    const std::uint8_t marker = *state.streamCursor;
    if (!IsMarker(marker)) return 2;  // more records in a row than it has cells
    ++state.streamCursor;
    if (marker == kRowEnd) {
      ++state.rowIndex;
    } else {
      // The index stops at the last page number, though the stream itself is read on.
      state.pageIndex = std::min(state.pageIndex + 1, kLastPageIndex);
      state.rowIndex = 0;
    }
    if (rowHasRecords) {
      // A link in one input column is enough to carry the block into the next row. With links in
      // the first row and none in the second, the block returns after the second row's marker, two
      // grid rows filled.
      const bool linksDown = std::any_of(state.grid[filled], state.grid[filled] + kInputColumns,
                                         [](const FUNCTYPE& cell) { return cell.links != 0; });
      ++filled;
      // A blank row closes a block whose last row linked down. A page end without records does
      // not, so a block can continue on the next page. Blank rows ahead of the first record are
      // passed over.
      if (!linksDown) return 0;
    } else if (started && marker != kPageEnd) {
      return 0;
    }
  }
}

// ---- pages ----

std::uint8_t* LadderCompilerBase::PageEnd(std::uint8_t* from) const {
  // Stops at the page's end marker, at the stream's end marker, at a record that cannot be passed
  // or at streamEnd, so callers must test what they got before using it as a page end.
  const std::uint8_t* p = from;
  while (p < state.streamEnd && !IsEmptyOrEnd(*p))
    if (skip_llfunc(p, state.streamEnd) != 0) break;
  return const_cast<std::uint8_t*>(p);
}

bool LadderCompilerBase::skip_page() {
  if (!state.pageStart) return false;
  std::uint8_t* end = PageEnd(state.pageStart);
  // On a refusal neither pageStart nor pageIndex has changed, which lets seek_page stop on the
  // last page it could reach.
  if (end >= state.streamEnd || *end != kPageEnd || state.pageIndex >= kLastPageIndex) return false;
  state.pageStart = end + 1;
  ++state.pageIndex;
  return true;
}

// Pages have no index, so each seek walks from the start of the stream. If the program has fewer
// pages, pageIndex ends lower than asked.
void LadderCompilerBase::seek_page(int page) {
  state.pageStart = state.streamStart;
  state.pageIndex = 0;
  while (state.pageIndex < page && skip_page()) {
  }
}

// Fills the grid from pageStart without moving it. Rows not in the stream stay erased, and a
// record that cannot be decoded ends the work with the earlier cells kept.
void LadderCompilerBase::decode_page() {
  for (auto& gridRow : state.grid)
    for (FUNCTYPE& cell : gridRow) erase_func(&cell);
  if (!state.pageStart) return;
  const std::uint8_t* p = state.pageStart;
  for (int row = 0; row < state.rowsPerPage && p < state.streamEnd && !IsEmptyOrEnd(*p); ++row) {
    for (int column = 0; column < columns && p < state.streamEnd && !IsMarker(*p); ++column)
      if (get_llfunc(p, state.streamEnd, &state.grid[row][column]) != 0) return;
    // Only a row end leads to another row; extra records in a full row end the decoding too.
    if (p >= state.streamEnd || *p != kRowEnd) break;
    ++p;
  }
}

void LadderCompilerBase::show_page(int page) {
  page = std::clamp(page, 0, kLastPageIndex);
  if (page == 0) {
    std::fill(std::begin(state.linksFromPreviousPage), std::end(state.linksFromPreviousPage), 0);
  } else {
    // The previous page is decoded into the same grid first, and the links of its bottom row are
    // saved before the wanted page overwrites them.
    seek_page(page - 1);
    decode_page();
    for (int column = 0; column < kInputColumns; ++column)
      state.linksFromPreviousPage[column] = state.grid[state.rowsPerPage - 1][column].links != 0;
  }
  seek_page(page);
  decode_page();
}

// Packs the grid and puts it in place of the bytes of the page at pageStart. False leaves the
// stream as it was. streamCursor is not adjusted, so blocks must be read from a rewind afterwards.
bool LadderCompilerBase::store_page() {
  if (!state.pageStart) return false;
  std::vector<std::uint8_t> packed;
  for (int row = 0; row < state.rowsPerPage; ++row) {
    const bool hasContent =
        std::any_of(state.grid[row], state.grid[row] + columns, [](const FUNCTYPE& cell) { return !IsEmptyCell(cell); });
    // A row with content stores all its columns, empty cells too, so each record keeps its column;
    // a blank row is its row end alone.
    if (hasContent)
      for (int column = 0; column < columns; ++column) put_llfunc(packed, state.grid[row][column]);
    packed.push_back(kRowEnd);
  }
  packed.push_back(kPageEnd);

  std::uint8_t* oldEnd = PageEnd(state.pageStart);
  // The old page end goes, since the packed page brings its own. A stream end is left in place and
  // follows the new page.
  if (oldEnd < state.streamEnd && *oldEnd == kPageEnd) ++oldEnd;
  const std::size_t oldLength = static_cast<std::size_t>(oldEnd - state.pageStart);
  const std::size_t used = static_cast<std::size_t>(state.streamEnd - state.streamStart);
  // With 100 bytes in use, an old page of 30 and a new one of 50, the buffer must hold 120. It is
  // not enlarged, as that could move it away from the pointers.
  if (used - oldLength + packed.size() > streamBuffer.size()) return false;
  // The rest of the program moves before the new page is copied in, or a longer page would
  // overwrite it; memmove is needed because the ranges can overlap.
  std::memmove(state.pageStart + packed.size(), oldEnd, static_cast<std::size_t>(state.streamEnd - oldEnd));
  std::memcpy(state.pageStart, packed.data(), packed.size());
  state.streamEnd = state.streamEnd - oldLength + packed.size();
  return true;
}

// ---- event-log numbering ----

std::string LadderCompilerBase::EventLogIndexPath() const {
  if (fileNames.empty()) return {};
  return FindSideFile(ChangeExtension(fileNames[0], ".LOG")).string();
}

void LadderCompilerBase::read_log_index() {
  std::memset(state.eventLogTable, 0, sizeof state.eventLogTable);
  // The value -1 tells number_event_logs to number everything anew; it stays on both early returns
  // below.
  state.eventLogCount = -1;
  const std::string path = EventLogIndexPath();
  OutsideFileFault fault = OutsideFileFault::kNone;
  const std::optional<std::string> bytes = ReadWholeFile(path, FileSizeLimits::kEventLogIndex, &fault);
  // A missing index numbers every event log anew, silently; one that is
  // there but cannot be used does the same and says so.
  if (!bytes) {
    if (fault != OutsideFileFault::kCannotOpen) ReportUnusableLogIndex(path, RefusalReason(fault, FileSizeLimits::kEventLogIndex));
    return;
  }
  const std::size_t size = bytes->size();
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>((*bytes)[at]); };
  // The count is stored low byte first: bytes 44 and 1 give 300. The shift binds tighter than the
  // or.
  const int count = size >= 4 ? byte(2) | byte(3) << 8 : 0;
  if (size < 4 || byte(0) != 1 || byte(1) != 0 || count > kEventLogs ||
      size < 4 + static_cast<std::size_t>(count) * kEventLogEntrySize) {
    ReportUnusableLogIndex(path, "It is not an event log index.");
    return;
  }
  state.eventLogCount = count;
  std::memcpy(state.eventLogTable, bytes->data() + 4, std::min(size - 4, sizeof state.eventLogTable));
}

void LadderCompilerBase::ReportUnusableLogIndex(const std::string& path, const std::string& reason) {
  Report("  WARNING: Cannot read event log index %s", path.c_str());
  Report("  %s Every event log is numbered again.", reason.c_str());
}

// Gives the event logs in the stream their numbers, counting on from eventLogCount. Answers 1 when
// the numbers run out, with those already given left in the stream.
int LadderCompilerBase::number_event_logs() {
  const bool renumberAll = state.eventLogCount == -1;
  if (renumberAll) state.eventLogCount = 0;
  const std::uint8_t* p = state.streamStart;
  while (p && p < state.streamEnd && *p != kStreamEnd) {
    std::uint8_t* record = const_cast<std::uint8_t*>(p);
    if (skip_llfunc(p, state.streamEnd) != 0) break;
    std::size_t numberAt = 0;
    if (*record == LadderFuncCode::EventLog) numberAt = kEventLogNumberAt;
    if (*record == LadderFuncCode::EventLog2) numberAt = kEventLog2NumberAt;
    // p is past the record by now, so this skips other elements and records too short to hold both
    // bytes of the number.
    if (numberAt == 0 || record + numberAt + 2 > p) continue;
    std::uint8_t* number = record + numberAt;
    // Zero means not numbered yet, so the first number given is 1; existing numbers are kept
    // unless all are renewed.
    if (!renumberAll && (number[0] | number[1]) != 0) continue;
    if (state.eventLogCount + 1 > kEventLogs) return 1;
    ++state.eventLogCount;
    number[0] = static_cast<std::uint8_t>(state.eventLogCount);
    number[1] = static_cast<std::uint8_t>(state.eventLogCount >> 8);
    state.streamChanged = 1;
  }
  return 0;
}

void LadderCompilerBase::write_log_index() {
  // The index reaches to the last entry in use, unused ones before it included, so an entry's
  // place stays the same. With none in use, no index is written.
  int last = kEventLogs - 1;
  while (last >= 0 && state.eventLogTable[last][kEventLogUsedByte] == 0) --last;
  if (last < 0) return;
  state.eventLogCount = last + 1;
  std::string bytes = {1, 0, static_cast<char>(state.eventLogCount & 0xFF), static_cast<char>(state.eventLogCount >> 8)};
  bytes.append(reinterpret_cast<const char*>(state.eventLogTable), static_cast<std::size_t>(state.eventLogCount) * kEventLogEntrySize);
  const std::string path = EventLogIndexPath();
  // A file that cannot be read gives no value, which never equals the bytes, so the index is then
  // written.
  if (ReadWholeFile(path, FileSizeLimits::kEventLogIndex) == bytes) return;  // unchanged
  if (WriteFileSafely(path, bytes) == 0) state.rewrittenFiles.push_back(path);
}

bool LadderCompilerBase::NumberEventLogsOfFile() {
  constexpr int kIndexedFirmware = 0x130A;
  // Other targets, firmware from 0x130A on and RTU type 9 count as success with the file
  // untouched.
  if (Target() != CompilerTarget::X86 || state.targetFirmware >= kIndexedFirmware || state.rtuType == 9) return true;
  read_log_index();
  if (number_event_logs() != 0) {
    message_out("  Too many event logs, try reset log file !");
    return false;
  }
  if (!state.streamChanged) return true;
  // The stream holds the new numbers already: it is written back as it is.
  if (!rewrite_ladder_file()) {
    Report("  ERROR: Cannot rewrite ladder file %s", state.loadedPath.c_str());
    if (!rewriteFailedFile.empty() && rewriteFailedFile != state.loadedPath)
      Report("  ERROR: Cannot keep backup file %s: %s", rewriteFailedFile.c_str(), SystemReason(rewriteError).c_str());
    return false;
  }
  // The index follows only after the ladder file was written, so a failed rewrite leaves the old
  // index, and streamChanged still set.
  write_log_index();
  state.streamChanged = 0;
  return true;
}

bool LadderCompilerBase::rewrite_ladder_file() {
  if (state.loadedPath.empty() || !state.streamStart) return false;
  // The empty stream is tested first because it has no last byte to look at; either way the file
  // written ends with an end marker.
  if (state.streamEnd == state.streamStart || state.streamEnd[-1] != kStreamEnd) CutStreamAt(state.streamEnd);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(state.streamEnd - state.streamStart) + 1);
  bytes.push_back(static_cast<char>(state.pageCount + 1));
  bytes.append(reinterpret_cast<const char*>(state.streamStart), static_cast<std::size_t>(state.streamEnd - state.streamStart));
  rewriteFailedFile.clear();
  rewriteError = WriteFileSafely(state.loadedPath, bytes, LadderSidePath(state.loadedPath, ".BAK"),
                                 BackupNeed::kWhenPossible, &rewriteFailedFile);
  if (rewriteError != 0) return false;
  state.rewrittenFiles.push_back(state.loadedPath);
  return true;
}
