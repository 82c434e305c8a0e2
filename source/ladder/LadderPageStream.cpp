/*
 * Holds a ladder program as one packed byte stream and unpacks a single page of it into the grid
 * for editing. Records vary in length, so a page's start is found by walking the stream from page
 * 0, and pageStart_, currentPage and streamEnd_ have to stay in step. Loading checks the stream,
 * scans it for function blocks and unpacks page 0. Grid edits reach the stream through put_llpage,
 * which must run before another page is unpacked over them. The load check and the page walks cut
 * a damaged stream where they stopped and close it with a new end marker.
 */
#include "ladder/LadderPageStream.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/FunctionBlockTable.h"
#include "platform/MessageBox.h"
#include "shell/FileSizeLimits.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"
#include "shell/SideFile.h"

namespace {

void ShowStreamError(const char* text, const char* caption) {
  platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
}

bool IsPageBoundary(std::uint8_t byte) { return byte == kPageEnd || byte == kStreamEnd; }

bool RowHasContent(const FUNCTYPE (&row)[LadderPageStream::kColumns]) {
  return std::any_of(std::begin(row), std::end(row), [](const FUNCTYPE& cell) { return !IsEmptyCell(cell); });
}

}  // namespace

// Takes off three characters whatever they are, which fits a ".LL" name: "Pump.LL" with ".BAK"
// gives "Pump.BAK". A shorter path loses all its text.
std::filesystem::path LadderSidePath(const std::filesystem::path& ladderPath, const char* suffix) {
  std::string text = ladderPath.string();
  text.erase(text.size() - std::min<std::size_t>(3, text.size()));
  return text + suffix;
}

LadderPageStream::LadderPageStream() { NewProgram(); }

void LadderPageStream::NewProgram() {
  buffer_.assign(kMinBufferSize, 0);
  // One byte, not none, because put_llpage and write_llfile read the byte before streamEnd_.
  streamEnd_ = 1;
  pageStart_ = 0;
}

bool LadderPageStream::read_llfile(const std::filesystem::path& path) {
  // A folder, FIFO, link loop or oversized file is told, then read as a new
  // program, as a missing file is.
  const std::optional<std::string> bytes = ReadWholeFileTelling(path, FileSizeLimits::kLadderFile, "Ladder Logic");
  if (!bytes) return false;
  const std::size_t size = bytes->size();
  // put_llpage never enlarges the buffer, so the spare bytes set here are all the room the program
  // has to grow until it is loaded again.
  buffer_.assign(std::max(size + kSlack, kMinBufferSize), 0);
  // The page count byte is informative only.
  if (size > 1) std::memcpy(buffer_.data(), bytes->data() + 1, size - 1);
  // The first byte is not part of the stream. A file of 0 or 1 bytes gives length 0, which
  // check_llfile turns into a lone end marker and reports as cut.
  streamEnd_ = size > 0 ? size - 1 : 0;
  pageStart_ = 0;
  return true;
}

int LadderPageStream::load_llfile(const std::filesystem::path& path, bool isLibrary, FunctionBlockTable& blocks) {
  std::memset(eventLogTable, 0, sizeof(eventLogTable));
  currentPage = 0;
  lastPage = 0;
  bool cut = false;
  if (read_llfile(path)) {
    cut = !check_llfile();
    ScanFunctionBlocks(isLibrary, blocks);
  } else {
    NewProgram();
  }
  pageStart_ = 0;
  currentPage = 0;
  get_llpage();
  return cut ? 2 : 0;
}

bool LadderPageStream::check_llfile() {
  const std::uint8_t* start = buffer_.data();
  const std::uint8_t* end = start + streamEnd_;
  const std::uint8_t* p = start;
  int pageMarkers = 0;
  while (p < end && *p != kStreamEnd) {
    if (*p == kPageEnd) ++pageMarkers;
    if (skip_llfunc(p, end) != 0) break;
    // The editor holds pages 0 to 999: a stream that goes on after the
    // marker ending page 999 is cut there, as a damaged one is.
    if (pageMarkers > kMaxPageIndex && p < end && *p != kStreamEnd) {
      lastPage = kMaxPageIndex;
      CutStreamAt(static_cast<std::size_t>(p - start));
      return false;
    }
  }
  const bool stoppedOnEnd = p < end && *p == kStreamEnd;
  // With a proper end, the last marker closes a page and starts no new one: three markers give
  // last index 2. When the walk broke off instead, what follows the third marker counts as page 3.
  lastPage = pageMarkers - (stoppedOnEnd && pageMarkers > 0 ? 1 : 0);
  if (stoppedOnEnd && p == end - 1) return true;
  CutStreamAt(static_cast<std::size_t>(p - start));
  return false;
}

void LadderPageStream::ScanFunctionBlocks(bool isLibrary, FunctionBlockTable& blocks) const {
  const std::uint8_t* start = buffer_.data();
  const std::uint8_t* end = start + streamEnd_;
  const std::uint8_t* p = start;
  int pagesPassed = 0;
  while (p < end && *p != kStreamEnd && !blocks.IsFull()) {
    const std::uint8_t* record = p;
    if (*p == kPageEnd) ++pagesPassed;
    if (skip_llfunc(p, end) != 0) break;
    if (*record != LadderFuncCode::FbStart) continue;
    // A whole record: code, links, name and its NUL, list count, operands.
    const char* name = reinterpret_cast<const char*>(record + 2);
    const std::size_t nameLength = strnlen(name, p - record - 2);
    // For the name PUMP the text fills bytes 2 to 5, the NUL is byte 6 and the list count byte 7.
    const int listCount = record[2 + nameLength + 1];
    const int entry = blocks.count++;
    blocks.SetName(entry, std::string_view(name, nameLength));
    blocks.page[entry] = isLibrary ? kLibraryPage : pagesPassed;
    // Parameter names follow the block as text records, and p moves past each one read so that the
    // outer walk resumes behind them. Slots without a record get an empty name.
    for (int i = 0; i < kFunctionBlockParams; ++i) {
      std::string_view paramName;
      if (i < listCount && p < end && *p == kTextRecord) {
        const std::uint8_t* text = p + 1;
        const void* nul = std::memchr(text, 0, end - text);
        if (nul) {
          paramName = std::string_view(reinterpret_cast<const char*>(text), static_cast<const std::uint8_t*>(nul) - text);
          p = static_cast<const std::uint8_t*>(nul) + 1;
        }
      }
      blocks.SetParamName(entry, i, paramName);
    }
  }
}

void LadderPageStream::CutStreamAt(std::size_t position) {
  position = std::min(position, buffer_.size() - 1);
  buffer_[position] = kStreamEnd;
  streamEnd_ = position + 1;
  pageStart_ = std::min(pageStart_, position);
}

void LadderPageStream::next_llpage() {
  if (currentPage == kMaxPageIndex || pageStart_ >= streamEnd_) return;
  ++currentPage;
  const std::uint8_t* start = buffer_.data();
  const std::uint8_t* end = start + streamEnd_;
  const std::uint8_t* p = start + pageStart_;
  while (p < end && !IsPageBoundary(*p)) {
    if (skip_llfunc(p, end) != 0) break;
  }
  if (p >= end || !IsPageBoundary(*p)) {
    ShowStreamError("End of file was corrupted.", "Ladder Logic Next Page");
    CutStreamAt(static_cast<std::size_t>(p - start));
    pageStart_ = streamEnd_ - 1;
    return;
  }
  // The end marker is not stepped over, so a move past the last page stays on it and unpacks as a
  // blank page.
  if (*p == kPageEnd) ++p;
  pageStart_ = static_cast<std::size_t>(p - start);
}

void LadderPageStream::prev_llpage() {
  if (currentPage > 0) seek_llpage(currentPage - 1);
}

void LadderPageStream::seek_llpage(int page) {
  pageStart_ = 0;
  currentPage = 0;
  for (int i = 0; i < page && currentPage < kMaxPageIndex; ++i) next_llpage();
}

void LadderPageStream::ClearGrid() {
  for (auto& row : grid) {
    for (FUNCTYPE& cell : row) erase_func(&cell);
  }
}

void LadderPageStream::unpack_llpage() {
  ClearGrid();
  const std::uint8_t* start = buffer_.data();
  const std::uint8_t* end = start + streamEnd_;
  const std::uint8_t* p = start + pageStart_;
  if (p < end && IsPageBoundary(*p)) return;
  for (int row = 0; row < kPageRows && p < end; ++row) {
    for (int column = 0; column < kColumns && p < end; ++column) {
      if (*p == kRowEnd || IsPageBoundary(*p)) break;
      if (get_llfunc(p, end, &grid[row][column]) != 0) return;  // a bad record ends the page quietly
    }
    if (p >= end || IsPageBoundary(*p)) break;
    ++p;  // the row's end marker
  }
  if (p < end) return;
  ShowStreamError("Logic file has been truncated.", "Ladder Logic");
  CutStreamAt(static_cast<std::size_t>(p - start));
  lastPage = currentPage;
}

void LadderPageStream::get_llpage() {
  if (currentPage == 0) {
    std::fill(std::begin(carryInLinks), std::end(carryInLinks), false);
    unpack_llpage();
    return;
  }
  // The links entering from above lie in the bottom row of the page before, so that page is
  // unpacked into the grid first. For page 3 the stream goes to page 2, its links are noted, and
  // next_llpage brings it back to 3.
  seek_llpage(currentPage - 1);
  unpack_llpage();
  for (int column = 0; column < kInputColumns; ++column) {
    carryInLinks[column] = grid[kPageRows - 1][column].links != 0;
  }
  next_llpage();
  unpack_llpage();
}

// The length counts a closing page marker but not the end marker, so replacing or removing that
// many bytes keeps the stream's end. After damage it runs up to the cut and stays usable, so the
// callers can go on without the result.
bool LadderPageStream::MeasureCurrentPage(std::size_t& length) {
  const std::uint8_t* start = buffer_.data();
  const std::uint8_t* end = start + streamEnd_;
  pageStart_ = std::min(pageStart_, streamEnd_ - 1);
  const std::uint8_t* p = start + pageStart_;
  bool sound = true;
  while (p < end && !IsPageBoundary(*p)) {
    if (skip_llfunc(p, end) != 0) {
      sound = false;
      break;
    }
  }
  if (!sound || p >= end) {
    ShowStreamError("End of file was corrupted.", "Ladder Logic Put Page");
    CutStreamAt(static_cast<std::size_t>(p - start));
    sound = false;
  } else if (*p == kPageEnd) {
    ++p;
  }
  length = static_cast<std::size_t>(p - start) - pageStart_;
  return sound;
}

bool LadderPageStream::put_llpage(bool insertNewPage, const FunctionBlockTable& blocks) {
  std::vector<std::uint8_t> packed;
  packed.reserve(5000);
  if (insertNewPage) packed.push_back(kPageEnd);
  for (int row = 0; row < kPageRows; ++row) {
    if (RowHasContent(grid[row])) {
      for (const FUNCTYPE& cell : grid[row]) put_llcell(packed, cell, blocks);
    }
    packed.push_back(kRowEnd);
  }
  packed.push_back(kPageEnd);

  std::size_t oldLength = 0;
  MeasureCurrentPage(oldLength);
  // The sizes are compared first because they are unsigned, and a shrinking page would wrap the
  // subtraction.
  if (packed.size() > oldLength && streamEnd_ + (packed.size() - oldLength) > buffer_.size()) {
    ShowStreamError("Not enough memory to save page.\nSave file, reload ladder and try again.",
                    "Ladder Logic Put Page");
    return false;
  }
  std::uint8_t* pageAt = buffer_.data() + pageStart_;
  // The tail, end marker included, moves before the new page is written, or a longer page would
  // overwrite it. With start 100, old length 40, new length 50 and stream end 300, the 160 bytes
  // at 140 go to 150 and the end becomes 310.
  std::memmove(pageAt + packed.size(), pageAt + oldLength, streamEnd_ - pageStart_ - oldLength);
  std::memcpy(pageAt, packed.data(), packed.size());
  streamEnd_ = streamEnd_ + packed.size() - oldLength;
  if (buffer_[streamEnd_ - 1] != kStreamEnd) {
    ShowStreamError("End of file is corrupted.", "Ladder Logic Put Page");
  }
  return true;
}

// Only closes the gap: pageStart_ then points at what followed the page, while the grid,
// currentPage and lastPage are left for the caller to bring up to date.
void LadderPageStream::RemoveCurrentPage() {
  std::size_t length = 0;
  MeasureCurrentPage(length);
  std::uint8_t* pageAt = buffer_.data() + pageStart_;
  std::memmove(pageAt, pageAt + length, streamEnd_ - pageStart_ - length);
  streamEnd_ -= length;
}

bool LadderPageStream::write_llfile(const std::filesystem::path& path) {
  if (buffer_[streamEnd_ - 1] != kStreamEnd) {
    ShowStreamError("End of file was corrupted.", "Ladder Logic Write");
    CutStreamAt(streamEnd_);
  }
  std::string bytes;
  bytes.reserve(streamEnd_ + 1);
  // read_llfile skips this byte, so a count held at the limit loses no pages.
  bytes.push_back(static_cast<char>(std::clamp(lastPage + 1, 0, kPageCountByteLimit)));
  bytes.append(reinterpret_cast<const char*>(buffer_.data()), streamEnd_);
  // The new file replaces the old one in a single rename; the backup keeps the old one.
  writeFailedFile_ = path;
  writeError_ = WriteFileSafely(path, bytes, LadderSidePath(path, ".BAK"), BackupNeed::kWhenPossible, &writeFailedFile_);
  return writeError_ == 0;
}

void LadderPageStream::write_logfile(const std::filesystem::path& path) {
  // Walks back to the last entry whose byte 14 is set. Entries before it are written even when
  // unused, so each keeps its index: with entries 0 and 4 in use, the count is 5.
  int last = kEventLogEntries - 1;
  while (last >= 0 && eventLogTable[last][14] == 0) --last;
  if (last < 0) return;
  const int count = last + 1;
  std::string bytes = {1, 0, static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
  bytes.append(reinterpret_cast<const char*>(eventLogTable), count * kEventLogEntrySize);
  // Saved under the name it is read from, whatever its letter case.
  if (WriteFileSafely(FindSideFile(LadderSidePath(path, ".LOG")), bytes) == 0) eventLogCount = count;
}
