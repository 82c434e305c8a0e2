/*
 * Checks the recent-files list through the ini file that holds it: what adding stores, what a
 * later list reads back, and how a path is cut to fit a menu. Each test that touches the disk
 * works in its own temporary folder, so no list sees another test's entries. Expected bytes are
 * compared exactly, CRLF line ends included.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "TempFolder.h"
#include "shell/RecentFiles.h"

using Korvane32::RecentFiles;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

TEST(RecentFiles, KeepsEightNewestFirstWithoutDuplicatesAcrossRuns) {
  TempFolder folder;
  const auto ini = folder / "korvane.ini";
  {
    RecentFiles list(ini);
    for (int i = 1; i <= 9; ++i) list.Add("/sites/s" + std::to_string(i) + ".sdb");
    list.Add("/sites/s5.sdb");  // moves up, not listed twice
  }
  // After nine adds s1 has dropped off, leaving s9 to s2; adding s5 again lifts it to the front
  // and keeps the count at eight.
  RecentFiles reread(ini);
  const std::vector<std::string> expected = {"/sites/s5.sdb", "/sites/s9.sdb", "/sites/s8.sdb", "/sites/s7.sdb",
                                             "/sites/s6.sdb", "/sites/s4.sdb", "/sites/s3.sdb", "/sites/s2.sdb"};
  EXPECT_EQ(reread.Entries(), expected);
  // Eight entries have indexes 0 to 7, so 8 is one past the end and must give an empty string.
  EXPECT_EQ(reread.Entry(8), "");
  EXPECT_EQ(ReadFileBytes(ini).substr(0, 31), "[Recent Files]\r\nFile1=/sites/s5");
}

TEST(RecentFiles, ReadsOnlyItsOwnSectionAndIgnoresBadLines) {
  TempFolder folder;
  const auto ini = folder / "korvane.ini";
  // Numbers set the order, not lines: File2 stands before File1 yet comes second. Numbers 9 and 0,
  // a non-number, an empty path, a repeat of /a.sdb and a 5000-character line add nothing.
  WriteFileBytes(ini,
                 "[Other]\nFile1=/not/this.sdb\n[Recent Files]\r\nFile2=/b.sdb\r\nFile1=/a.sdb\r\n"
                 "File9=/too/far.sdb\nFile0=/zero.sdb\nFilex=/x.sdb\nFile3=\nFile4=/a.sdb\n" +
                     std::string(5000, 'z') + "\n");
  RecentFiles list(ini);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/a.sdb", "/b.sdb"}));
}

TEST(RecentFiles, MissingFileGivesAnEmptyList) {
  TempFolder folder;
  RecentFiles list(folder / "none.ini");
  EXPECT_TRUE(list.Entries().empty());
}

TEST(RecentFiles, MenuTextIsShortenedToThirtyKeepingTheFileName) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/sites/pump.sdb", "/sites/pump.sdb"},
      {"/home/engineer/sites/north/pump.sdb", "/home/engineer/sit.../pump.sdb"},
      {"/a/an_extremely_long_site_file_name.sdb", "...ely_long_site_file_name.sdb"},
  };
  for (const auto& c : cases) {
    const std::string text = RecentFiles::Shorten(c.path, 30);
    EXPECT_EQ(text, c.expected);
    EXPECT_LE(text.size(), 30u);
  }
}

// The list is saved as any file of the user's: a linked "korvane.ini" stays
// a link and its file takes the list, a second name of it sees the list; a
// list that cannot be saved says why.
TEST(RecentFiles, SavesThroughLinksAndKeepsOtherNames) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "shared");
  WriteFileBytes(folder / "shared/korvane.ini", "[Recent Files]\r\n");
  std::filesystem::create_hard_link(folder / "shared/korvane.ini", folder / "shared/other.ini");
  std::filesystem::create_symlink("shared/korvane.ini", folder / "korvane.ini");
  RecentFiles list(folder / "korvane.ini");
  list.Add("/sites/a.sdb");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "korvane.ini"));
  // Read while the list is still alive, so Add itself must have written the file.
  EXPECT_EQ(ReadFileBytes(folder / "shared/other.ini"), "[Recent Files]\r\nFile1=/sites/a.sdb\r\n");
  EXPECT_EQ(std::set<std::string>({"korvane.ini", "other.ini"}), [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "shared"))
      names.insert(entry.path().filename().string());
    return names;
  }());

  // Constructing on a missing folder is no error; only Save reports it, as an errno value.
  RecentFiles nowhere(folder / "missing" / "korvane.ini");
  EXPECT_EQ(nowhere.Save(), ENOENT);
}
