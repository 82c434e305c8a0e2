// Loading ladder files into the compiler, decoding them block by block, and
// numbering their event logs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "TempFolder.h"

namespace {

using namespace compilertest;
using Bytes = std::vector<std::uint8_t>;

// The member order matters: the paths are built from the folder, and the compiler takes the paths,
// so each must be initialised before the next. Messages are gathered in lines for the whole test,
// so tests that compare them clear the list first.
class ProgramLoading : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
  std::string site = (folder / "pump.sdb").string();
  std::string ladder = (folder / "pump.LL").string();
  std::vector<std::string> lines;
  PrologueOnlyCompiler compiler{CompilerTarget::X86, {site, ladder},
                                [this](const std::string& line) { lines.push_back(line); }};

  struct Block {
    int page;
    int row;
    int rows;  // grid rows holding records
    // Lets EXPECT_EQ compare whole lists of blocks.
    bool operator==(const Block&) const = default;
  };

  // Every block of the loaded file, and the result that ended the walk.
  std::vector<Block> Blocks(int* end = nullptr) {
    std::vector<Block> blocks;
    // The walk continues from wherever the stream stands, so it is rewound first and Blocks can be
    // called after any load.
    compiler.rewind_stream();
    int page = -1;
    int row = -1;
    int result = 0;
    // A result of 0 means a block was decoded. Other values end the walk: 1 at the end of the
    // program, 2 for a block with too many linked rows.
    while ((result = compiler.read_block(&page, &row)) == 0) {
      // Counts rows down to the first whose output column, 5, holds code 16, the empty cell. The
      // limit of 16 keeps the count inside the grid when each row is filled.
      int rows = 0;
      while (rows < 16 && compiler.GridCell(rows, 5).code != 16) ++rows;
      blocks.push_back({page, row, rows});
    }
    if (end) *end = result;
    return blocks;
  }
};

TEST_F(ProgramLoading, BufferHoldsTheFileAndAtLeast132072Bytes) {
  WriteProgram(ladder, {{RungRow({Contact(1)}, Coil(2))}});
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  // The small file is far below the minimum, so the size is the minimum itself.
  EXPECT_EQ(compiler.StreamSize(), 132072);

  // A large file: one page of a long comment-free program repeated.
  std::vector<Page> pages(700, Page(7, RungRow({Contact(1), Contact(2), Contact(3)}, Coil(2))));
  WriteProgram(ladder, pages);
  const auto length = std::filesystem::file_size(ladder);
  // Makes sure the file is long enough for its own length, and not the minimum, to decide the
  // buffer size.
  ASSERT_GT(length + 4096, 132072u);
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  EXPECT_EQ(compiler.StreamSize(), static_cast<int>(length + 4096));
  // The page count wraps at 256: 700 % 256 is 188, and the value kept is one less, 187.
  EXPECT_EQ(compiler.PageCount(), static_cast<int>(700 % 256) - 1);
  // The first byte of the file is the page count and is not part of the stream, which is therefore
  // one byte shorter.
  EXPECT_EQ(compiler.Stream().size(), length - 1);
}

TEST_F(ProgramLoading, MissingFileLoadsAsAnEmptyProgram) {
  // A missing file is no error: loading returns 0 and the first read already reports the end, 1.
  // Files that exist but cannot be used return 3 instead.
  EXPECT_EQ(compiler.load_ladder_file((folder / "none.LL").string().c_str()), 0);
  int end = 0;
  EXPECT_TRUE(Blocks(&end).empty());
  EXPECT_EQ(end, 1);
}

TEST_F(ProgramLoading, BadRecordCutsTheStreamAfterTheSoundPart) {
  Bytes bytes = ProgramBytes({{RungRow({Contact(1)}, Coil(2)), RungRow({Contact(3)}, Coil(4)),
                               RungRow({Contact(5)}, Coil(6))}});
  // The 3 bytes taken off are the row marker, page marker and end, which leaves the page-count
  // byte plus one row's records.
  const std::size_t oneRung = ProgramBytes({{RungRow({Contact(1)}, Coil(2))}}).size() - 3;
  // With R bytes of records in a row, oneRung is R + 1 and the index comes to 2R + 3. Byte 0 is
  // the page count, row one takes 1 to R with its marker at R + 1, row two takes R + 2 to 2R + 1
  // with its marker at 2R + 2, and row three starts at 2R + 3.
  bytes[oneRung + 1 + oneRung - 1 + 1] = 0xFF;  // the third row's first record
  testsupport::WriteFileBytes(ladder, std::string(bytes.begin(), bytes.end()));
  // Result 2 means loaded but cut. The stream is marked both truncated and changed and ends in 0,
  // so the two sound rows still decode and the walk stops after them.
  EXPECT_EQ(compiler.load_ladder_file(ladder.c_str()), 2);
  EXPECT_TRUE(compiler.StreamTruncated());
  EXPECT_TRUE(compiler.StreamChanged());
  EXPECT_EQ(compiler.Stream().back(), 0);
  EXPECT_EQ(Blocks(), (std::vector<Block>{{0, 0, 1}, {0, 1, 1}}));
}

// The second argument of Contact sets the down link, which joins a row to the one below it into
// one block.
TEST_F(ProgramLoading, BlocksFollowDownLinks) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    std::vector<Block> blocks;
    int end;
  };
  const Page sevenLinked(7, RungRow({Contact(1, true)}, Coil(2)));
  const Page oneLinkedThenPlain = {RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(3)}, Coil(4))};
  Page seventeenth = sevenLinked;
  // A block is reported at the page and row where it starts. In the second case two linked rows
  // end page 0 and six rows follow on page 1, giving {0, 5, 8}. Three pages of seven linked rows
  // make 21, more than a block can hold, so the walk ends with 2 and no block.
  const Case cases[] = {
      {"one row without links", {{RungRow({Contact(1)}, Coil(2))}}, {{0, 0, 1}}, 1},
      {"rows linked across a page end",
       {{{}, {}, {}, {}, {}, RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2))},
        {RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2)),
         RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1, true)}, Coil(2)), RungRow({Contact(1)}, Coil(2))}},
       {{0, 5, 8}},
       1},
      {"seventeen linked rows", {sevenLinked, sevenLinked, sevenLinked}, {}, 2},
      {"empty rows between unlinked rows give no blocks",
       {{RungRow({Contact(1)}, Coil(2)), {}, {}, RungRow({Contact(1)}, Coil(2))}, {{}, {}, RungRow({Contact(1)}, Coil(2))}},
       {{0, 0, 1}, {0, 3, 1}, {1, 2, 1}},
       1},
      {"an empty row after a linked row ends the block",
       {{RungRow({Contact(1, true)}, Coil(2)), {}, RungRow({Contact(1)}, Coil(2))}},
       {{0, 0, 1}, {0, 2, 1}},
       1},
      {"a linked row then a plain one", {oneLinkedThenPlain}, {{0, 0, 2}}, 1},
  };
  for (const Case& c : cases) {
    WriteProgram(ladder, c.pages);
    // The same compiler is used for all cases, so each load must replace the stream of the one
    // before.
    ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0) << c.what;
    int end = 0;
    EXPECT_EQ(Blocks(&end), c.blocks) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
  }
}

TEST_F(ProgramLoading, RowLinkedIntoTheEndOfTheProgramIsStillABlock) {
  Bytes bytes = ProgramBytes({{RungRow({Contact(1, true)}, Coil(2))}});
  // Only the end byte is left after the linked row, so the search for the next row meets the end
  // at once. The row already read must still be delivered, and the end is reported by the
  // following read.
  bytes.erase(bytes.end() - 3, bytes.end() - 1);  // no row or page marker before the end
  testsupport::WriteFileBytes(ladder, std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  int end = 0;
  EXPECT_EQ(Blocks(&end), (std::vector<Block>{{0, 0, 1}}));
  EXPECT_EQ(end, 1);
}

TEST_F(ProgramLoading, BlockCellsAreDecodedIntoTheirColumns) {
  // Contacts fill columns from the left, while the output goes to column 5 however few contacts
  // there are. Both rows land in one block because the first is linked down.
  WriteProgram(ladder, {{RungRow({Bar(), Contact(7, true)}, Coil(9)), RungRow({Bar(), Contact(8)}, Output(54))}});
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  int page = 0;
  int row = 0;
  ASSERT_EQ(compiler.read_block(&page, &row), 0);
  EXPECT_EQ(compiler.GridCell(0, 0).code, 17);
  EXPECT_EQ(compiler.GridCell(0, 1).code, 18);
  EXPECT_EQ(int{compiler.GridCell(0, 1).param[0].value}, 7);  // a packed field: copied, never bound
  EXPECT_EQ(compiler.GridCell(0, 1).links, 1);
  EXPECT_EQ(int{compiler.GridCell(0, 5).param[0].value}, 9);
  EXPECT_EQ(compiler.GridCell(1, 5).code, 54);
  EXPECT_EQ(compiler.GridCell(2, 0).code, 16) << "rows past the block are empty cells";
}

class EventLogNumbering : public ProgramLoading {
 protected:
  // read_log_index takes no path, so this name must match the one the compiler works out from the
  // files it was given.
  std::string logFile = (folder / "pump.LOG").string();

  // Event-log numbers in stream order.
  std::vector<int> Numbers() {
    // Reads the numbers back through the decoder, so it sees what the stream holds now and not
    // what was written to disk. A block can hold several outputs, hence the scan of all grid rows.
    std::vector<int> numbers;
    compiler.rewind_stream();
    int page = 0;
    int row = 0;
    while (compiler.read_block(&page, &row) == 0) {
      for (int gridRow = 0; gridRow < LadderCompilerBase::kGridRows; ++gridRow) {
        const FUNCTYPE& out = compiler.GridCell(gridRow, LadderCompilerBase::kOutputColumn);
        // The number sits in parameter 2 for code 113 but in parameter 3 for code 173.
        if (out.code == 113) numbers.push_back(int{out.param[2].value});
        if (out.code == 173) numbers.push_back(int{out.param[3].value});
      }
    }
    return numbers;
  }

  // Puts one event log on each row and starts a new page after seven rows. For 250 logs that gives
  // 35 full pages and a last page of 5.
  void WriteLogs(const std::vector<std::pair<int, std::uint8_t>>& logs) {
    Page page;
    std::vector<Page> pages;
    for (const auto& [number, code] : logs) {
      page.push_back(RungRow({Contact(1)}, EventLog(number, code)));
      if (page.size() == 7) {
        pages.push_back(page);
        page.clear();
      }
    }
    // Writes the last, partly filled page; an exact multiple of seven leaves none, and no empty
    // page is added.
    if (!page.empty()) pages.push_back(page);
    WriteProgram(ladder, pages);
  }

  void WriteIndex(int count) {
    // The index starts with four bytes, the third being the count, followed by 20 bytes for each
    // entry. A count of 5 gives 104 bytes.
    std::string bytes = {1, 0, static_cast<char>(count), 0};
    bytes.append(static_cast<std::size_t>(count) * 20, '\0');
    testsupport::WriteFileBytes(logFile, bytes);
  }
};

TEST_F(EventLogNumbering, WithoutIndexFileEveryEventLogIsNumberedFrom1) {
  WriteLogs({{7, 113}, {0, 173}, {7, 113}});
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  // A count of -1 means no usable index. In that state existing numbers are not kept: both logs
  // numbered 7 are replaced, and the count becomes 3.
  EXPECT_EQ(compiler.EventLogCount(), -1);
  EXPECT_EQ(compiler.number_event_logs(), 0);
  EXPECT_TRUE(compiler.StreamChanged());
  EXPECT_EQ(compiler.EventLogCount(), 3);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(EventLogNumbering, WithIndexFileOnlyUnnumberedOnesAreNumberedAfterTheCount) {
  // Number 0 marks a log as unnumbered. With a count of 5 the two zeros become 6 and 7, while 3
  // and 5 stay as they are.
  WriteLogs({{3, 113}, {0, 113}, {5, 173}, {0, 173}});
  WriteIndex(5);
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  EXPECT_EQ(compiler.EventLogCount(), 5);
  EXPECT_EQ(compiler.number_event_logs(), 0);
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 6, 5, 7}));
}

TEST_F(EventLogNumbering, NumberedProgramIsLeftUnchanged) {
  WriteLogs({{1, 113}, {2, 113}});
  WriteIndex(2);
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  EXPECT_EQ(compiler.number_event_logs(), 0);
  // No log has number 0, so numbering writes nothing and the stream keeps its unchanged mark.
  EXPECT_FALSE(compiler.StreamChanged());
}

TEST_F(EventLogNumbering, CountAbove250InTheIndexRenumbersEverything) {
  WriteLogs({{9, 113}, {4, 113}});
  // The highest count accepted is 250. One more makes the index unusable, so 9 and 4 become 1 and
  // 2 as if there were no file.
  WriteIndex(251);
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  EXPECT_EQ(compiler.EventLogCount(), -1);
  EXPECT_EQ(compiler.number_event_logs(), 0);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
}

TEST_F(EventLogNumbering, The251stEventLogFails) {
  // Both sides of the limit: 250 logs still get numbers and return 0, and one more returns 1. No
  // index is written, so numbering starts from 1.
  for (int count : {250, 251}) {
    WriteLogs(std::vector<std::pair<int, std::uint8_t>>(static_cast<std::size_t>(count), {0, 113}));
    ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
    compiler.read_log_index();
    EXPECT_EQ(compiler.number_event_logs(), count > 250 ? 1 : 0) << count;
  }
}

// A folder at the backup's name stops the rewrite, as with every writer:
// the ladder file stays as it was and the reason names the folder.
TEST_F(EventLogNumbering, AFolderAtTheBackupsNameStopsTheRewrite) {
  WriteLogs({{0, 113}, {0, 113}});
  const std::string before = testsupport::ReadFileBytes(ladder);
  std::filesystem::create_directory(folder / "pump.BAK");
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  // Numbering works on the loaded stream alone and succeeds; only the rewrite touches the disk and
  // fails.
  ASSERT_EQ(compiler.number_event_logs(), 0);
  EXPECT_FALSE(compiler.rewrite_ladder_file());
  EXPECT_EQ(testsupport::ReadFileBytes(ladder), before);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "pump.BAK"));
}

TEST_F(EventLogNumbering, RewriteKeepsABackupAndTheIndexIsWrittenUpToTheLastUsedEntry) {
  WriteLogs({{0, 113}, {0, 113}});
  const std::string before = testsupport::ReadFileBytes(ladder);
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  compiler.read_log_index();
  ASSERT_EQ(compiler.number_event_logs(), 0);
  ASSERT_TRUE(compiler.rewrite_ladder_file());
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "pump.BAK"), before);
  const std::string after = testsupport::ReadFileBytes(ladder);
  // Numbers are replaced in place, so the file keeps its length. The page-count byte is not in the
  // stream and has to be put back in front of it.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]) << "the page-count byte";
  // Loading again shows that the new numbers reached the file and not just the stream in memory.
  ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));

  // An index of 10 entries of which only entry 4 is in use.
  std::string tenEntries = {1, 0, 10, 0};
  tenEntries.append(10 * 20, '\0');
  // Entries count from 0, so entry 4 starts at byte 4 + 4 * 20 = 84, and its byte 14 is at 98.
  tenEntries[4 + 4 * 20] = 'A';
  tenEntries[4 + 4 * 20 + 14] = 0x21;  // in use: priority and user type
  testsupport::WriteFileBytes(logFile, tenEntries);
  compiler.read_log_index();
  compiler.write_log_index();
  const std::string index = testsupport::ReadFileBytes(logFile);
  // Entries after the last used one are dropped: entry 4 is the last, so five are written, 4 + 100
  // bytes, and the count in the header and in memory falls from 10 to 5. Unused entries before it
  // are kept, since an entry's position must not shift.
  ASSERT_EQ(index.size(), 4u + 5 * 20);
  EXPECT_EQ(index.substr(0, 4), std::string({1, 0, 5, 0}));
  EXPECT_EQ(index[4 + 4 * 20], 'A');
  EXPECT_EQ(compiler.EventLogCount(), 5);
  // Files are listed in the order they were written, the ladder first.
  EXPECT_EQ(compiler.RewrittenFiles(), (std::vector<std::string>{ladder, logFile}));
}

// An index that is there but cannot be used numbers every event log anew,
// as a missing one does, and says so among the compile's lines; fast,
// whatever its size, and never blocking on a FIFO.
TEST_F(EventLogNumbering, IndexThatCannotBeUsedIsToldAndRenumbersEverything) {
  const std::string notIndex = "  It is not an event log index. Every event log is numbered again.";
  // Copies the bytes into the returned function, because it runs later, inside the loop, when the
  // argument is gone.
  const auto garbage = [&](std::string bytes) { return [this, bytes] { testsupport::WriteFileBytes(logFile, bytes); }; };
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"folder", [&] { std::filesystem::create_directory(logFile); }, "  It is not a regular file. Every event log is numbered again."},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(logFile.c_str(), 0600), 0); }, "  It is not a regular file. Every event log is numbered again."},
      {"huge sparse file",
       [&] {
         // A valid header comes first, so the size alone causes the refusal. Growing the file
         // afterwards makes it 4 GB without writing that much data.
         testsupport::WriteFileBytes(logFile, std::string({1, 0, 2, 0}));
         std::filesystem::resize_file(logFile, std::uintmax_t{4} << 30);
       },
       "  It is larger than 1 MB, more than a file of this kind can hold. Every event log is numbered again."},
      {"empty", garbage(""), notIndex},
      {"no count", garbage(std::string({1, 0})), notIndex},
      {"another header", garbage(std::string({'M', 'Z', 2, 0}) + std::string(40, 'x')), notIndex},
      {"fewer entries than its count", garbage(std::string({1, 0, 9, 0}) + std::string(20, '\x21')), notIndex},
      {"count above 250", garbage(std::string({1, 0, static_cast<char>(0xFB), 0}) + std::string(251 * 20, '\0')), notIndex},
  };
  WriteLogs({{9, 113}, {4, 113}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a folder or a FIFO at this name, which would get in the way
    // of the next.
    std::filesystem::remove_all(logFile);
    c.make();
    lines.clear();
    // Numbering changed the stream in the previous round. Loading again brings back 9 and 4 from
    // the file, so the renumbering is tested each time.
    ASSERT_EQ(compiler.load_ladder_file(ladder.c_str()), 0);
    compiler.read_log_index();
    EXPECT_EQ(compiler.EventLogCount(), -1);
    EXPECT_EQ(lines, (std::vector<std::string>{"  WARNING: Cannot read event log index " + logFile, c.reason}));
    EXPECT_EQ(compiler.number_event_logs(), 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
  }
  // A sound index, and a missing one, say nothing.
  for (const bool present : {true, false}) {
    std::filesystem::remove_all(logFile);
    if (present) WriteIndex(3);
    lines.clear();
    compiler.read_log_index();
    EXPECT_EQ(compiler.EventLogCount(), present ? 3 : -1);
    EXPECT_TRUE(lines.empty()) << present;
  }
}

// A ladder file that is no regular file or is too large stops the compile
// with the reason, instead of compiling an empty program in its place.
TEST_F(ProgramLoading, LadderFileThatIsNoRegularFileOrTooLargeIsRefusedWithTheReason) {
  // The link points to itself, so following it never reaches a file. The last file is only
  // extended to 1100 MB, not filled, which keeps the test quick.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { std::filesystem::create_directory(ladder); }, "  It is not a regular file."},
      {[&] { ASSERT_EQ(::mkfifo(ladder.c_str(), 0600), 0); }, "  It is not a regular file."},
      {[&] { std::filesystem::create_symlink(ladder, ladder); }, "  It is not a regular file."},
      {[&] {
         testsupport::WriteFileBytes(ladder, "");
         std::filesystem::resize_file(ladder, std::uintmax_t{1100} << 20);
       },
       "  It is larger than 64 MB, more than a file of this kind can hold."},
  };
  for (const auto& [make, reason] : cases) {
    SCOPED_TRACE(reason);
    // Clears what the previous case made; for the link this removes the link itself.
    std::filesystem::remove_all(ladder);
    make();
    lines.clear();
    // Result 3 keeps this apart from a missing file, which loads as an empty program with 0, and
    // from a cut stream, which gives 2.
    EXPECT_EQ(compiler.load_ladder_file(ladder.c_str()), 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"ERROR: cannot open file " + ladder + " for reading", reason}));
  }
}

TEST_F(EventLogNumbering, EmptyTableWritesNoIndex) {
  // Nothing has been read or numbered, so the table is empty and no file may be created.
  compiler.write_log_index();
  EXPECT_FALSE(std::filesystem::exists(logFile));
}

}  // namespace
