/*
 * Drives a LadderLogicDocument against real files in a temporary folder and compares the bytes on
 * disk with the unpacked page in memory. A typical test opens a path through the fixture, edits
 * cells in the grid of the current page, then turns the page or saves, which packs the grid back
 * into the byte stream. In the file one byte with the page count comes first; in the stream after
 * it a 2 ends a row, a 1 ends a page and a 0 ends the whole. Message boxes go to a scripted
 * prompter, which supplies answers and records what was said.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FullDisk.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "ladder/LadderLogicDocument.h"
#include "platform/MessageBox.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Takes ints so that numbers and characters can be mixed in one list without narrowing errors.
// Pushing byte by byte keeps the zeros, at which a C string would end.
std::string Str(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

// Seven empty rows and the page's end.
const std::string kEmptyPage = Str({2, 2, 2, 2, 2, 2, 2, 1});

// Erasing first clears links, text and the other parameters, so the packed bytes depend on word
// and bit alone. Word 4 with bit 2 is packed as 12, 2, 0, 4, 0: kind, sub1, sub2, then the low and
// high byte of the value.
void PlaceContact(FUNCTYPE& cell, std::uint8_t word, std::uint8_t bit) {
  erase_func(&cell);
  cell.code = 18;
  cell.param[0].kind = kParamDigitalInBit;
  cell.param[0].sub1 = bit;
  cell.param[0].value = word;
}

// Googletest builds a new fixture object for each test, so folder, prompter and loadResult start
// fresh. The clipboard belongs to the document class and is shared between documents, so SetUp has
// to empty it or a block copied by one test would reach the next.
class LadderDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { LadderLogicDocument::Clipboard() = BlockClipboard{}; }

  // A document on `name` in the temporary folder, loaded.
  LadderLogicDocument& Open(const std::string& name, LadderLogicDocument& doc) {
    // The path must be set before the load, which reads from it. It may name a file that does not
    // exist yet: the document then starts as a new program and the load still gives 0.
    doc.SetDocPath(folder / name);
    loadResult = doc.LoadLadderFile();
    return doc;
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  // Must stay declared after prompter: members are built in this order and destroyed in reverse,
  // so the prompter outlives the scope that refers to it.
  platform::ScopedPrompter scoped{prompter};
  // Differs from the results the tests expect, 0 for a load without a cut and 2 for a stream that
  // was cut, so a forgotten Open shows up.
  int loadResult = -1;
};

TEST_F(LadderDocumentTest, NewProgramSavesAsOneEmptyPage) {
  LadderLogicDocument doc;
  Open("NEW.LL", doc);
  EXPECT_EQ(loadResult, 0);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.stream.BufferSize(), 132072u);
  ASSERT_TRUE(doc.SaveLadderLogic());
  // Ten bytes: the page count, eight bytes for the empty page and the closing zero.
  EXPECT_EQ(ReadFileBytes(folder / "NEW.LL"), Str({1}) + kEmptyPage + Str({0}));
  // A backup is made from the file being replaced, and the first save replaces none.
  EXPECT_FALSE(std::filesystem::exists(folder / "NEW.BAK"));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(LadderDocumentTest, OneContactPageIsByteExact) {
  LadderLogicDocument doc;
  Open("ONE.LL", doc);
  PlaceContact(doc.stream.grid[0][0], 4, 2);
  ASSERT_TRUE(doc.SaveLadderLogic());
  // Page count 1, then the contact: code 18, links 0 and its one parameter in five bytes. The
  // value 4 takes two bytes, low byte first.
  std::string expected = Str({1, 18, 0, 12, 2, 0, 4, 0});
  for (int i = 0; i < 5; ++i) expected += Str({16, 0});  // unpacked empty cells, the output column's too
  expected += Str({2});
  // The six rows below hold nothing, so each shrinks to its end byte; a row with one used cell
  // writes out its six cells instead. Page end and stream end follow.
  expected += Str({2, 2, 2, 2, 2, 2, 1, 0});
  EXPECT_EQ(ReadFileBytes(folder / "ONE.LL"), expected);
}

TEST_F(LadderDocumentTest, LoadUnpacksPageZeroAndCountsPages) {
  // Two pages: on the first a linked contact with value 3 in an otherwise empty grid, on the
  // second a single 17. The second page ends after one row, which the loader accepts as it does a
  // short row.
  WriteFileBytes(folder / "TWO.LL", Str({2, 18, 1, 12, 0, 0, 3, 0, 2}) + Str({2, 2, 2, 2, 2, 2, 1}) +
                                         Str({17, 0, 2, 1, 0}));
  LadderLogicDocument doc;
  Open("TWO.LL", doc);
  EXPECT_EQ(loadResult, 0);
  // GetNumOfPages gives the number of the last page, counted from 0, so two pages give 1.
  EXPECT_EQ(doc.GetNumOfPages(), 1);
  EXPECT_EQ(doc.stream.grid[0][0].code, 18);
  EXPECT_EQ(doc.stream.grid[0][0].links, 1);
  EXPECT_EQ(int{doc.stream.grid[0][0].param[0].value}, 3);
  EXPECT_EQ(doc.stream.grid[0][1].code, 16);  // a short row leaves the rest empty
  ASSERT_TRUE(doc.GetNextPage());
  EXPECT_EQ(doc.stream.currentPage, 1);
  EXPECT_EQ(doc.stream.grid[0][0].code, 17);
  EXPECT_FALSE(doc.stream.carryInLinks[0]);  // row 6 of page 0 has no links
}

TEST_F(LadderDocumentTest, CarryInLinksComeFromTheBottomRowOfThePreviousPage) {
  LadderLogicDocument doc;
  Open("LINK.LL", doc);
  // Row 6 is the last of the seven rows a page stores. Its links lead into the next page, which
  // holds them by column in carryInLinks.
  doc.stream.grid[6][2].links = 1;
  doc.GetNextPage();
  EXPECT_TRUE(doc.stream.carryInLinks[2]);
  EXPECT_FALSE(doc.stream.carryInLinks[1]);
}

TEST_F(LadderDocumentTest, NextPageOnTheLastPageOpensAnEmptyPage) {
  LadderLogicDocument doc;
  Open("NEXT.LL", doc);
  // Moving past the end succeeds and makes page 1 exist at once, before anything is drawn on it.
  ASSERT_TRUE(doc.GetNextPage());
  EXPECT_EQ(doc.stream.currentPage, 1);
  EXPECT_EQ(doc.GetNumOfPages(), 1);
  // The stream in memory carries no page count; that byte is added in the file. Two empty pages
  // are therefore two page images and one closing zero.
  ASSERT_TRUE(doc.GetPrevPage());  // leaving the page packs it
  EXPECT_EQ(std::string(doc.stream.Stream().begin(), doc.stream.Stream().end()),
            kEmptyPage + kEmptyPage + Str({0}));
  EXPECT_FALSE(doc.GetPrevPage());
  EXPECT_EQ(doc.stream.currentPage, 0);
}

TEST_F(LadderDocumentTest, ThreeHundredPagesStoreTwoHundredFiftyAsTheCount) {
  // The count byte stops at 250, so it cannot tell how long a larger program is. The loader has to
  // find the 300 pages by walking the stream, and saving must write 250 again.
  std::string file = Str({250});
  for (int i = 0; i < 300; ++i) file += kEmptyPage;
  file += Str({0});
  WriteFileBytes(folder / "BIG.LL", file);
  LadderLogicDocument doc;
  Open("BIG.LL", doc);
  EXPECT_EQ(doc.GetNumOfPages(), 299);
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "BIG.LL"), file);
  LadderLogicDocument again;
  Open("BIG.LL", again);
  EXPECT_EQ(again.GetNumOfPages(), 299);
}

// The editor holds pages 0 to 999. A file of 1000 pages loads whole; one
// that goes on (here 100,000 bare page markers) is cut after page 999 as a
// damaged file is, so the view says the logic was truncated.
TEST_F(LadderDocumentTest, PagesBeyondTheEditorsThousandAreCutAsATruncation) {
  std::string thousand = Str({250});
  for (int i = 0; i < 1000; ++i) thousand += kEmptyPage;
  WriteFileBytes(folder / "FULL.LL", thousand + Str({0}));
  LadderLogicDocument full;
  Open("FULL.LL", full);
  EXPECT_EQ(loadResult, 0);
  EXPECT_EQ(full.GetNumOfPages(), 999);

  // A bare 1 is a complete page without rows, so 100,000 of them are 100,000 pages in very little
  // space. The cut keeps the first 1000 and closes the stream with a zero.
  WriteFileBytes(folder / "MARKERS.LL", Str({250}) + std::string(100000, '\x01') + Str({0}));
  LadderLogicDocument markers;
  Open("MARKERS.LL", markers);
  EXPECT_EQ(loadResult, 2);
  EXPECT_TRUE(markers.modified);
  EXPECT_EQ(markers.GetNumOfPages(), 999);
  EXPECT_EQ(std::string(markers.stream.Stream().begin(), markers.stream.Stream().end()),
            std::string(1000, '\x01') + Str({0}));

  // One page over the limit is enough for a cut: pages 0 to 999 stay and the load gives 2.
  WriteFileBytes(folder / "MORE.LL", thousand + kEmptyPage + Str({0}));
  LadderLogicDocument more;
  Open("MORE.LL", more);
  EXPECT_EQ(loadResult, 2);
  EXPECT_EQ(more.GetNumOfPages(), 999);
}

TEST_F(LadderDocumentTest, CutStreamIsRepairedAndMarkedModified) {
  // A contact whose parameter is cut off by the end of the file.
  WriteFileBytes(folder / "CUT.LL", Str({1, 17, 0, 2}) + Str({18, 0, 12, 0}));
  LadderLogicDocument doc;
  Open("CUT.LL", doc);
  EXPECT_EQ(loadResult, 2);
  EXPECT_TRUE(doc.modified);
  // The contact needs seven bytes and has four, so it is dropped whole rather than filled up. The
  // cut falls after the last complete record, here the row end, and a zero is added to close the
  // stream.
  EXPECT_EQ(std::string(doc.stream.Stream().begin(), doc.stream.Stream().end()), Str({17, 0, 2, 0}));
  EXPECT_EQ(doc.stream.grid[0][0].code, 17);
}

TEST_F(LadderDocumentTest, StreamWithoutFinalZeroIsCut) {
  WriteFileBytes(folder / "NOZERO.LL", Str({1}) + kEmptyPage);
  LadderLogicDocument doc;
  Open("NOZERO.LL", doc);
  EXPECT_EQ(loadResult, 2);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(std::string(doc.stream.Stream().begin(), doc.stream.Stream().end()), kEmptyPage + Str({0}));
  // The last page number is 1 and not 0: the page marker is not followed by a closing zero in the
  // file, so another page counts as begun.
  EXPECT_EQ(doc.GetNumOfPages(), 1);
}

TEST_F(LadderDocumentTest, InvalidRecordEndsThePageQuietly) {
  // The walk of the loader cuts at the invalid code; the page keeps what came before it.
  WriteFileBytes(folder / "BAD.LL", Str({1, 17, 0, 40, 17, 0, 2, 1, 0}));
  LadderLogicDocument doc;
  Open("BAD.LL", doc);
  EXPECT_EQ(loadResult, 2);
  EXPECT_EQ(doc.stream.grid[0][0].code, 17);
  // Reading does not pick up again behind the bad code: the valid 17 after the 40 is lost as well,
  // and this cell stays empty.
  EXPECT_EQ(doc.stream.grid[0][1].code, 16);
}

TEST_F(LadderDocumentTest, BackupEqualsThePreviousFile) {
  LadderLogicDocument doc;
  Open("KEEP.LL", doc);
  ASSERT_TRUE(doc.SaveLadderLogic());
  const std::string first = ReadFileBytes(folder / "KEEP.LL");
  PlaceContact(doc.stream.grid[1][0], 0, 0);
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.BAK"), first);
  const std::string second = ReadFileBytes(folder / "KEEP.LL");
  EXPECT_NE(second, first);
  // A third, different state shows that each save replaces the backup: it must now equal the
  // second file, not the first.
  doc.stream.grid[1][0].param[0].value = 9;
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.BAK"), second);
}

// A folder at the backup's name stops the save, as with every writer, and
// the message names the file and the folder as its backup: the file and
// the folder stay as they were.
TEST_F(LadderDocumentTest, AFolderAtTheBackupsNameStopsTheSaveAndIsSaid) {
  LadderLogicDocument doc;
  Open("KEEP.LL", doc);
  ASSERT_TRUE(doc.SaveLadderLogic());
  const std::string first = ReadFileBytes(folder / "KEEP.LL");
  // The first save of a new file leaves no backup, and remove then just returns false. Either way
  // the name is free for the folder.
  std::filesystem::remove(folder / "KEEP.BAK");
  std::filesystem::create_directory(folder / "KEEP.BAK");
  PlaceContact(doc.stream.grid[1][0], 0, 0);
  EXPECT_FALSE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.LL"), first);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "KEEP.BAK"));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Could not save the ladder file\n" +
                                                          (folder / "KEEP.LL").string() +
                                                          "\nIts backup could not be kept:\n" +
                                                          (folder / "KEEP.BAK").string() + "\nIs a directory"});
}

// The event-log file found under another letter case is saved under that name.
TEST_F(LadderDocumentTest, TheEventLogFileIsSavedUnderTheNameItWasFoundBy) {
  LadderLogicDocument doc;
  Open("KEEP.LL", doc);
  testsupport::WriteFileBytes(folder / "keep.log", "old");
  // One nonzero byte in the table is enough to make the save write the event-log file.
  doc.stream.eventLogTable[0][14] = 1;
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_NE(ReadFileBytes(folder / "keep.log"), "old");
  EXPECT_FALSE(std::filesystem::exists(folder / "KEEP.LOG"));
}

TEST_F(LadderDocumentTest, EventLogSideFileOnlyWhenTheTableHasEntries) {
  LadderLogicDocument doc;
  Open("LOGS.LL", doc);
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_FALSE(std::filesystem::exists(folder / "LOGS.LOG"));
  // Entries 0 and 1 stay empty on purpose, to show that a gap before a used entry is kept.
  doc.stream.eventLogTable[2][0] = 'X';
  doc.stream.eventLogTable[2][14] = 0x21;
  ASSERT_TRUE(doc.SaveLadderLogic());
  // Four header bytes, with the count 3 in the third and fourth, then 20 bytes per entry. The 40
  // zeros are entries 0 and 1; in entry 2 the X is byte 0 and 0x21 is byte 14.
  std::string expected = Str({1, 0, 3, 0}) + std::string(40, '\0');
  expected += 'X' + std::string(13, '\0') + Str({0x21}) + std::string(5, '\0');
  EXPECT_EQ(ReadFileBytes(folder / "LOGS.LOG"), expected);
  // The count reaches up to the last used entry, index 2 plus one, and includes the empty ones
  // before it.
  EXPECT_EQ(doc.stream.eventLogCount, 3);
}

TEST_F(LadderDocumentTest, FailedSaveIsReportedAndKeepsTheDocumentModified) {
  LadderLogicDocument doc;
  Open("FAIL.LL", doc);
  // Changing the path after the load lets the document open normally, so the save is the step that
  // fails.
  doc.SetDocPath(folder / "missing-folder" / "FAIL.LL");
  doc.modified = true;
  EXPECT_FALSE(doc.SaveLadderLogic());
  EXPECT_TRUE(doc.modified);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].caption, "Ladder Logic Write");
}

// A save that fails (a full disk) leaves the program and its older backup
// as they were: the backup moves on only once the new file is in place.
TEST_F(LadderDocumentTest, FailedSaveKeepsTheFileAndItsOlderBackup) {
  LadderLogicDocument doc;
  Open("KEEP.LL", doc);
  ASSERT_TRUE(doc.SaveLadderLogic());
  PlaceContact(doc.stream.grid[1][0], 0, 0);
  ASSERT_TRUE(doc.SaveLadderLogic());
  const std::string file = ReadFileBytes(folder / "KEEP.LL");
  const std::string backup = ReadFileBytes(folder / "KEEP.BAK");
  ASSERT_NE(file, backup);
  // Makes the new file larger than the old one. One contact gives 27 bytes; 35 contacts give seven
  // rows of 38 bytes plus three, or 269, which cannot fit in the 27 allowed below.
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column) PlaceContact(doc.stream.grid[row][column], 1, 2);
  {
    // The limit lasts until the end of this block, so the save after it runs without it.
    const testsupport::FullDisk disk(file.size());
    EXPECT_FALSE(doc.SaveLadderLogic());
  }
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.LL"), file);
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.BAK"), backup);
  // The two entries are the program and its backup; a partly written file left in the folder would
  // make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "nothing else left";
  ASSERT_TRUE(doc.SaveLadderLogic());
  // The retry shows that the failed save did no lasting harm: the old program becomes the backup
  // now, when its successor is in place.
  EXPECT_EQ(ReadFileBytes(folder / "KEEP.BAK"), file);
}

// What is no ladder file opens as a new program, as a missing file does,
// but says why: at once, whatever its size, and never blocking on a FIFO.
TEST_F(LadderDocumentTest, WhatIsNoRegularFileOrTooLargeIsToldAndOpensEmpty) {
  std::filesystem::create_directory(folder / "DIR.LL");
  ASSERT_EQ(::mkfifo((folder / "FIFO.LL").c_str(), 0600), 0);
  // The link names itself, so following it never reaches a file.
  std::filesystem::create_symlink("LOOP.LL", folder / "LOOP.LL");
  testsupport::WriteFileBytes(folder / "HUGE.LL", "");
  std::filesystem::resize_file(folder / "HUGE.LL", std::uintmax_t{1100} << 20);  // sparse, 1.1 GB
  const std::string notRegular = "It is not a regular file.";
  const std::string tooLarge = "It is larger than 64 MB, more than a file of this kind can hold.";
  const std::pair<const char*, std::string> cases[] = {
      {"DIR.LL", notRegular}, {"FIFO.LL", notRegular}, {"LOOP.LL", notRegular}, {"HUGE.LL", tooLarge}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    // A prompter of its own for each round, so the count of one message below applies to this path
    // alone.
    testsupport::ScriptedPrompter told;
    const platform::ScopedPrompter scope(told);
    LadderLogicDocument doc;
    Open(name, doc);
    EXPECT_EQ(loadResult, 0);
    EXPECT_EQ(doc.stream.lastPage, 0);
    EXPECT_EQ(doc.stream.BufferSize(), 132072u) << "a new program's stream";
    ASSERT_EQ(told.Messages().size(), 1u);
    EXPECT_EQ(told.Messages()[0], "Cannot open " + (folder / name).string() + ".\n" + reason);
    EXPECT_EQ(told.Questions()[0].caption, "Ladder Logic");
    EXPECT_EQ(told.Questions()[0].icon, platform::Icon::Stop);
  }
}

TEST_F(LadderDocumentTest, DeletingTheOnlyPageLeavesAnEmptyStream) {
  LadderLogicDocument doc;
  Open("DEL.LL", doc);
  ASSERT_TRUE(doc.SaveLadderLogic());
  PlaceContact(doc.stream.grid[0][0], 1, 1);  // dropped: deleting does not pack
  doc.DeletePage();
  EXPECT_EQ(doc.stream.currentPage, 0);
  // Page 0 is still current, but the stream holds nothing except its closing zero. With no page in
  // it the last page number is -1.
  EXPECT_EQ(doc.GetNumOfPages(), -1);
  EXPECT_EQ(doc.stream.Stream().size(), 1u);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.stream.grid[0][0].code, 16);
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "DEL.LL")[0], 0);
}

TEST_F(LadderDocumentTest, DeletingTheLastPageMovesBackAPage) {
  LadderLogicDocument doc;
  Open("DEL2.LL", doc);
  PlaceContact(doc.stream.grid[0][0], 7, 0);
  doc.GetNextPage();
  doc.stream.grid[0][0].code = 17;
  // Going back packs page 1 into the stream and going forward unpacks it again, so the delete
  // removes a page that really has stored content.
  doc.GetPrevPage();
  doc.GetNextPage();
  ASSERT_EQ(doc.GetNumOfPages(), 1);
  doc.DeletePage();
  EXPECT_EQ(doc.stream.currentPage, 0);
  EXPECT_EQ(doc.GetNumOfPages(), 0);
  // Page 0 has to come back from the stream, with its contact and value 7, to fill the grid of the
  // deleted page.
  EXPECT_EQ(doc.stream.grid[0][0].code, 18);
  EXPECT_EQ(int{doc.stream.grid[0][0].param[0].value}, 7);
}

TEST_F(LadderDocumentTest, InsertPagePutsAnEmptyPageBeforeTheCurrentOne) {
  LadderLogicDocument doc;
  Open("INS.LL", doc);
  PlaceContact(doc.stream.grid[0][0], 3, 0);
  // One block sits on page 0 and one comes from the library. The insert must raise the first to
  // page 1 and leave the library mark alone, since that is no place in this program.
  doc.functionBlocks.count = 2;
  doc.functionBlocks.page[0] = 0;
  doc.functionBlocks.page[1] = kLibraryPage;
  doc.InsertPage();
  EXPECT_EQ(doc.stream.currentPage, 0);
  EXPECT_EQ(doc.GetNumOfPages(), 1);
  // The grid now shows the new page; the contact was packed first and moved to page 1, where the
  // next step finds it.
  EXPECT_EQ(doc.stream.grid[0][0].code, 16);
  EXPECT_EQ(doc.functionBlocks.page[0], 1);
  EXPECT_EQ(doc.functionBlocks.page[1], kLibraryPage);
  EXPECT_TRUE(doc.modified);
  doc.GetNextPage();
  EXPECT_EQ(doc.stream.grid[0][0].code, 18);
  EXPECT_EQ(int{doc.stream.grid[0][0].param[0].value}, 3);
}

TEST_F(LadderDocumentTest, FunctionBlocksAreEnteredOnLoadWithTheirParameterNames) {
  // Page 0 empty; page 1 holds a function-block start with two parameters and their names.
  std::string file = Str({2}) + kEmptyPage;
  // Code, links, the name with its zero, the parameter count 2 and two parameters of five bytes
  // each. The names follow as records that start with 4 and end with a zero.
  file += Str({68, 0, 'F', 'B', '1', 0, 2, 5, 0, 0, 0, 0, 5, 0, 0, 1, 0});
  file += Str({4, 'I', 'n', 0, 4, 'O', 'u', 't', 0});
  // Four empty cells fill the row up to the last column, whose 48 is a single byte with no links
  // byte after it. The next 2 therefore ends the row.
  file += Str({16, 0, 16, 0, 16, 0, 16, 0, 48, 2, 2, 2, 2, 2, 2, 2, 1, 0});
  WriteFileBytes(folder / "FB.LL", file);
  LadderLogicDocument doc;
  doc.SetDocPath(folder / "FB.LL");
  // Loaded into the same table before the program. A missing library gives 0 and adds no block, so
  // FB1 gets index 0.
  ASSERT_EQ(doc.stream.load_llfile(folder / "LIB.LL", true, doc.functionBlocks), 0);  // a missing library
  ASSERT_EQ(doc.LoadLadderFile(), 0);
  ASSERT_EQ(doc.functionBlocks.count, 1);
  EXPECT_EQ(doc.functionBlocks.Name(0), "FB1");
  EXPECT_EQ(doc.functionBlocks.page[0], 1);
  EXPECT_EQ(doc.functionBlocks.ParamName(0, 0), "In");
  EXPECT_EQ(doc.functionBlocks.ParamName(0, 1), "Out");
  EXPECT_EQ(doc.functionBlocks.ParamName(0, 2), "");
  // Saving writes the names back after the start element: the file is unchanged.
  doc.GetNextPage();
  // Saving from page 1 packs the block anew from the grid, so its parameter names must come from
  // the table.
  ASSERT_TRUE(doc.SaveLadderLogic());
  EXPECT_EQ(ReadFileBytes(folder / "FB.LL"), file);
  // As a library the same file enters its block with page 999.
  FunctionBlockTable library;
  LadderPageStream stream;
  ASSERT_EQ(stream.load_llfile(folder / "FB.LL", true, library), 0);
  EXPECT_EQ(library.page[0], kLibraryPage);
}

TEST_F(LadderDocumentTest, CopiedEventLogLosesItsNumberOnPaste) {
  LadderLogicDocument doc;
  Open("EV.LL", doc);
  FUNCTYPE& log = doc.stream.grid[0][5];
  erase_func(&log);
  log.code = 113;
  log.param[2].kind = kParamIntConst;
  log.param[2].value = 17;
  BlockClipboard& clip = LadderLogicDocument::Clipboard();
  // CopyMarked takes one corner of the marked block as arguments and reads the other from the
  // clipboard, so this must be set before the call.
  clip.endRow = 0;
  clip.endColumn = 5;
  doc.CopyMarked(0, 5);
  EXPECT_EQ(clip.rowCount, 1);
  EXPECT_EQ(clip.columnCount, 1);
  EXPECT_TRUE(clip.reachesOutput);
  // The number is cleared in the copy alone; the cell in the document keeps its 17.
  EXPECT_EQ(int{clip.grid[0][0].param[2].value}, 0);
  EXPECT_EQ(int{log.param[2].value}, 17);
  // A cut keeps the number in the clipboard; the paste clears it.
  doc.DeleteMarked(0, 5);
  EXPECT_EQ(int{clip.grid[0][0].param[2].value}, 17);
  EXPECT_EQ(doc.stream.grid[0][5].code, 16);
  doc.InsertMarked(1, 5);
  EXPECT_EQ(doc.stream.grid[1][5].code, 113);
  EXPECT_EQ(int{doc.stream.grid[1][5].param[2].value}, 0);
  EXPECT_TRUE(doc.modified);
}

TEST_F(LadderDocumentTest, FunctionBlockMovesBetweenDocumentsWithItsNames) {
  LadderLogicDocument source;
  Open("SRC.LL", source);
  source.functionBlocks.count = 1;
  source.functionBlocks.SetName(0, "MIXER");
  source.functionBlocks.SetParamName(0, 0, "Level");
  FUNCTYPE& start = source.stream.grid[2][0];
  erase_func(&start);
  start.code = 68;
  SetCellName(start, "MIXER");
  BlockClipboard& clip = LadderLogicDocument::Clipboard();
  clip.endRow = 2;
  clip.endColumn = 1;
  // The table entry and the start cell share the name MIXER. The cut carries that entry with its
  // parameter names in clip.blocks, since another document has a table of its own.
  source.DeleteMarked(2, 0);
  EXPECT_EQ(clip.blocks.Name(0), "MIXER");
  EXPECT_EQ(source.functionBlocks.count, 1);  // the old entry stays

  LadderLogicDocument target;
  Open("DST.LL", target);
  // Pasting on page 1 shows that the new entry records the page of the paste; on page 0 an unset
  // number would look the same.
  target.GetNextPage();
  target.InsertMarked(0, 0);
  EXPECT_EQ(target.stream.grid[0][0].code, 68);
  ASSERT_EQ(target.functionBlocks.count, 1);
  EXPECT_EQ(target.functionBlocks.Name(0), "MIXER");
  EXPECT_EQ(target.functionBlocks.page[0], 1);
  EXPECT_EQ(target.functionBlocks.ParamName(0, 0), "Level");
}

TEST_F(LadderDocumentTest, PasteBeyondFiftyFunctionBlocksWarns) {
  LadderLogicDocument doc;
  Open("FULL.LL", doc);
  doc.functionBlocks.count = kMaxFunctionBlocks;
  BlockClipboard& clip = LadderLogicDocument::Clipboard();
  erase_func(&clip.grid[0][0]);
  clip.grid[0][0].code = 68;
  clip.rowCount = 1;
  clip.columnCount = 1;
  doc.InsertMarked(0, 0);
  // The element itself is still pasted. Just the table entry, and with it the parameter names, is
  // left out.
  EXPECT_EQ(doc.stream.grid[0][0].code, 68);
  EXPECT_EQ(doc.functionBlocks.count, kMaxFunctionBlocks);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0], "Maximum number of function blocks reached.\nParameter names cannot be saved.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Insert Marked");
}

TEST_F(LadderDocumentTest, PasteNeverWritesOutsideTheGrid) {
  LadderLogicDocument doc;
  Open("EDGE.LL", doc);
  BlockClipboard& clip = LadderLogicDocument::Clipboard();
  clip.rowCount = 16;
  clip.columnCount = 6;
  for (auto& row : clip.grid) {
    for (FUNCTYPE& cell : row) {
      erase_func(&cell);
      cell.code = 17;
    }
  }
  // A block of 16 rows and 6 columns placed here would run to row 25 and column 8. The part beyond
  // row 15 and column 5 has to be dropped.
  doc.InsertMarked(10, 3);
  EXPECT_EQ(doc.stream.grid[15][5].code, 17);
  EXPECT_EQ(doc.stream.grid[9][5].code, 16);
}

TEST_F(LadderDocumentTest, SaveAsTakesTheLlExtensionAndSetsTheCaption) {
  LadderLogicDocument doc;
  Open("OLD.LL", doc);
  std::string caption;
  Korvane32::AppSettings app;
  app.setCaption = [&](const std::string& path) { caption = path; };
  doc.app = &app;
  // The answer is queued before the call, as the question is asked during it. The .txt is replaced
  // by .LL, not followed by it.
  prompter.AnswerPath((folder / "renamed.txt").string());
  ASSERT_TRUE(doc.SaveLogicFileAs());
  EXPECT_EQ(doc.GetDocPath(), folder / "renamed.LL");
  EXPECT_EQ(caption, (folder / "renamed.LL").string());
  EXPECT_TRUE(std::filesystem::exists(folder / "renamed.LL"));

  prompter.AnswerPath((folder / "Untitled3").string());
  EXPECT_FALSE(doc.SaveLogicFileAs());
  EXPECT_FALSE(std::filesystem::exists(folder / "Untitled3.LL"));
  // The refused save has already given the document its new name, although no file was written.
  EXPECT_EQ(doc.GetTitle(), "Untitled3.LL");

  // The name is refused with no extension, with .LL and with another one, so the test applies to
  // the name after its extension is settled. Uploaded2 below shows that the whole name has to
  // match.
  for (const char* reserved : {"Uploaded", "Uploaded.LL", "Uploaded.txt"}) {
    prompter.AnswerPath((folder / reserved).string());
    EXPECT_FALSE(doc.SaveLogicFileAs()) << reserved;
    EXPECT_FALSE(std::filesystem::exists(folder / "Uploaded.LL")) << reserved;
  }
  prompter.AnswerPath((folder / "Uploaded2").string());
  EXPECT_TRUE(doc.SaveLogicFileAs());

  prompter.Cancel();
  EXPECT_FALSE(doc.SaveLogicFileAs());
}

TEST_F(LadderDocumentTest, InfoMessagesStopAfterTenLines) {
  LadderLogicDocument doc;
  // Without a window the message is dropped and uses up no line, so the ten lines below still
  // start at 0.
  doc.InfoMsg("nobody listens");
  std::vector<std::string> lines;
  doc.infoWindow = [&](int line, const std::string& text) { lines.push_back(std::to_string(line) + text); };
  for (int i = 0; i < 12; ++i) doc.InfoMsg("x");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.back(), "9x");
}

// Cuts by count, so the path must end in a dot and two letters, in either case.
TEST(LadderSidePath, CutsThreeCharactersAndAppends) {
  EXPECT_EQ(LadderSidePath("/a/LOGIC.LL", ".BAK"), std::filesystem::path("/a/LOGIC.BAK"));
  EXPECT_EQ(LadderSidePath("/a/site.ll", ".LOG"), std::filesystem::path("/a/site.LOG"));
}

}  // namespace
