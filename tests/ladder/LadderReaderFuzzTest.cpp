// Untrusted ladder files: random bytes and cut files must never crash a
// reader nor make it write outside a cell. Run under AddressSanitizer to
// catch any read past the bytes given.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/LadderLogicDocument.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes that look like a ladder stream often enough to reach deep into it.
Bytes RandomStream(std::mt19937& rng, std::size_t length) {
  static const std::uint8_t kLikely[] = {0, 1, 2, 4, 16, 17, 18, 31, 48, 62, 68, 70, 72, 96, 98, 101, 114, 150, 220};
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> likely(0, sizeof kLikely - 1);
  Bytes bytes(length);
  for (std::uint8_t& b : bytes) b = (byte(rng) & 1) ? kLikely[likely(rng)] : static_cast<std::uint8_t>(byte(rng));
  return bytes;
}

// Cells with guard cells on both sides that must stay untouched.
struct GuardedCell {
  FUNCTYPE before;
  FUNCTYPE cell;
  FUNCTYPE after;
  GuardedCell() {
    std::memset(reinterpret_cast<std::uint8_t*>(this), 0x5A, sizeof *this);
    erase_func(&cell);
  }
  bool GuardsIntact() const {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&before);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(FUNCTYPE); ++i) {
      if (b[i] != 0x5A || a[i] != 0x5A) return false;
    }
    return true;
  }
};

TEST(LadderReaderFuzz, RandomBytesNeverEscapeTheCell) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const Bytes bytes = RandomStream(rng, rng() % 80);
    const std::uint8_t* end = bytes.data() + bytes.size();
    GuardedCell guarded;
    const std::uint8_t* cursor = bytes.data();
    while (cursor < end) {
      const std::uint8_t* start = cursor;
      get_llfunc(cursor, end, &guarded.cell);
      ASSERT_TRUE(guarded.GuardsIntact());
      ASSERT_LE(cursor, end);
      if (cursor == start) ++cursor;
    }
    cursor = bytes.data();
    while (cursor < end && *cursor != 0 && skip_llfunc(cursor, end) == 0) ASSERT_LE(cursor, end);
  }
}

// A program that uses every element code, over three pages.
std::string SavedProgram(const std::filesystem::path& path) {
  LadderLogicDocument doc;
  doc.SetDocPath(path);
  doc.LoadLadderFile();
  int code = 0;
  for (int page = 0; page < 3; ++page) {
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 6; ++column) {
        while (code < 256 && !IsValidElementCode(static_cast<std::uint8_t>(code))) ++code;
        FUNCTYPE& cell = doc.stream.grid[row][column];
        erase_func(&cell);
        cell.code = static_cast<std::uint8_t>(code < 256 ? code : 17);
        cell.links = static_cast<std::uint8_t>(column < 5 ? (row + column) % 2 : 0);
        for (int i = 0; i < llfunc_param_count(cell.code); ++i) {
          cell.param[i].kind = static_cast<std::uint8_t>(1 + i % 60);
          cell.param[i].value = row * 100 + i;
        }
        SetCellText(cell, "T" + std::to_string(code));
        SetCellName(cell, "N" + std::to_string(code));
        ++code;
      }
    }
    doc.GetNextPage();
  }
  doc.SaveLadderLogic();
  return testsupport::ReadFileBytes(path);
}

// Loads a file and walks every page as the editor does.
void Exercise(const std::filesystem::path& path) {
  LadderLogicDocument doc;
  doc.SetDocPath(path);
  const int result = doc.LoadLadderFile();
  ASSERT_TRUE(result == 0 || result == 2);
  ASSERT_FALSE(doc.stream.Stream().empty());
  ASSERT_EQ(doc.stream.Stream().back(), 0);
  for (int i = 0; i <= doc.GetNumOfPages() + 1 && i < 20; ++i) doc.GetNextPage();
  while (doc.GetPrevPage()) {
  }
  doc.InsertPage();
  doc.DeletePage();
  ASSERT_EQ(doc.stream.Stream().back(), 0);
}

TEST(LadderReaderFuzz, CutFilesLoadAndPageSafely) {
  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  const std::string whole = SavedProgram(folder / "WHOLE.LL");
  ASSERT_GT(whole.size(), 500u);
  const auto path = folder / "CUT.LL";
  // Every cut near the start, then cuts spread over the rest of the file.
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length < 40; ++length) lengths.push_back(length);
  for (std::size_t length = 40; length <= whole.size(); length += whole.size() / 50) lengths.push_back(length);
  lengths.push_back(whole.size() - 1);
  for (std::size_t length : lengths) {
    testsupport::WriteFileBytes(path, whole.substr(0, length));
    Exercise(path);
  }
  // The whole file reads back whole.
  LadderLogicDocument doc;
  doc.SetDocPath(folder / "WHOLE.LL");
  EXPECT_EQ(doc.LoadLadderFile(), 0);
  EXPECT_EQ(doc.GetNumOfPages(), 3);
}

TEST(LadderReaderFuzz, RandomFilesLoadAndPageSafely) {
  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  std::mt19937 rng(11);
  const auto path = folder / "RANDOM.LL";
  for (int round = 0; round < 100; ++round) {
    const Bytes bytes = RandomStream(rng, rng() % 400);
    testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    Exercise(path);
  }
}

}  // namespace
