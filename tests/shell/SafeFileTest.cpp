#include "shell/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FullDisk.h"
#include "TempFolder.h"
#include "shell/FilePairLock.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

std::set<std::string> FileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(SafeFile, ReplacesTheFileWholeAndLeavesNothingElse) {
  TempFolder folder;
  WriteFileBytes(folder / "SITE.SDB", "old");
  ASSERT_EQ(WriteFileSafely(folder / "SITE.SDB", "new bytes"), 0);
  EXPECT_EQ(ReadFileBytes(folder / "SITE.SDB"), "new bytes");
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"SITE.SDB"});
}

TEST(SafeFile, FailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "SITE.SDB");  // a folder cannot be replaced by a file
  EXPECT_NE(WriteFileSafely(folder / "SITE.SDB", "new"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "SITE.SDB"));
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"SITE.SDB"});
  EXPECT_NE(WriteFileSafely(folder / "missing" / "SITE.SDB", "new"), 0);
}

// Two windows saving one file at the same moment: every save succeeds and
// the file is always one writer's whole bytes, never a mix or a half.
TEST(SafeFile, ConcurrentWritersNeverLeaveAMixedOrHalfFile) {
  TempFolder folder;
  const std::filesystem::path path = folder / "SHARED.SDB";
  constexpr int kWriters = 4;
  constexpr int kRounds = 25;
  std::vector<std::string> contents;
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(200000 + w, static_cast<char>('a' + w)));
  std::vector<int> failures(kWriters, 0);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round)
        if (WriteFileSafely(path, contents[static_cast<std::size_t>(w)]) != 0) ++failures[static_cast<std::size_t>(w)];
    });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  const std::string final = ReadFileBytes(path);
  EXPECT_NE(std::find(contents.begin(), contents.end(), final), contents.end()) << final.size() << " bytes";
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"SHARED.SDB"});
}

// Files that belong together are replaced together or not at all: when the
// second cannot take its place, the first is put back as it was.
TEST(SafeFile, FilesWrittenTogetherAreReplacedTogetherOrNotAtAll) {
  TempFolder folder;
  WriteFileBytes(folder / "SITE.SDB", "old site");
  std::filesystem::create_directories(folder / "SITE.VAR");  // nothing can be renamed over it
  const SafeFileContent files[] = {{folder / "SITE.SDB", "new site"}, {folder / "SITE.VAR", "new variables"}};
  std::size_t failed = 9;
  EXPECT_NE(WriteFilesSafely(files, &failed), 0);
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(ReadFileBytes(folder / "SITE.SDB"), "old site");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"SITE.SDB", "SITE.VAR"}));

  std::filesystem::remove(folder / "SITE.VAR");
  std::filesystem::remove(folder / "SITE.SDB");
  std::filesystem::create_directories(folder / "SITE.VAR");
  EXPECT_NE(WriteFilesSafely(files), 0);
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"SITE.VAR"}) << "a new first file is taken away again";

  std::filesystem::remove(folder / "SITE.VAR");
  WriteFileBytes(folder / "SITE.SDB", "old site");
  ASSERT_EQ(WriteFilesSafely(files), 0);
  EXPECT_EQ(ReadFileBytes(folder / "SITE.SDB"), "new site");
  EXPECT_EQ(ReadFileBytes(folder / "SITE.VAR"), "new variables");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"SITE.SDB", "SITE.VAR"}));
}

// Another save of the same files under way: this one writes nothing, says
// EBUSY, and leaves no temporary file; once that save is done, saving works
// and takes its lock away with it.
TEST(SafeFile, FilesWrittenTogetherWhileAnotherSaveHoldsThemAreRefused) {
  TempFolder folder;
  WriteFileBytes(folder / "SITE.SDB", "old site");
  WriteFileBytes(folder / "SITE.VAR", "old variables");
  const SafeFileContent files[] = {{folder / "SITE.SDB", "new site"}, {folder / "SITE.VAR", "new variables"}};
  {
    const FilePairLock otherSave(folder / "SITE.SDB", FilePairLock::Purpose::kReplace);
    ASSERT_TRUE(otherSave.Held());
    const FilePairLock thirdSave(folder / "SITE.SDB", FilePairLock::Purpose::kReplace);
    EXPECT_FALSE(thirdSave.Held());
    std::size_t failed = 9;
    EXPECT_EQ(WriteFilesSafely(files, &failed), EBUSY);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(ReadFileBytes(folder / "SITE.SDB"), "old site");
    EXPECT_EQ(ReadFileBytes(folder / "SITE.VAR"), "old variables");
    EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{".SITE.SDB.lock", "SITE.SDB", "SITE.VAR"}));
  }
  ASSERT_EQ(WriteFilesSafely(files), 0);
  EXPECT_EQ(ReadFileBytes(folder / "SITE.VAR"), "new variables");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"SITE.SDB", "SITE.VAR"}));
}

// The backup moves on only with the new file in place: a write that fails
// keeps the file and its older backup; one that succeeds makes the file it
// replaced the backup, and leaves nothing else.
TEST(SafeFile, BackupIsReplacedOnlyWhenTheNewFileIsInPlace) {
  TempFolder folder;
  WriteFileBytes(folder / "LOGIC.LL", "current");
  WriteFileBytes(folder / "LOGIC.BAK", "older");
  {
    const testsupport::FullDisk disk(4);
    EXPECT_NE(WriteFileSafely(folder / "LOGIC.LL", "the new program", folder / "LOGIC.BAK"), 0);
  }
  EXPECT_EQ(ReadFileBytes(folder / "LOGIC.LL"), "current");
  EXPECT_EQ(ReadFileBytes(folder / "LOGIC.BAK"), "older");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"LOGIC.BAK", "LOGIC.LL"}));

  ASSERT_EQ(WriteFileSafely(folder / "LOGIC.LL", "the new program", folder / "LOGIC.BAK"), 0);
  EXPECT_EQ(ReadFileBytes(folder / "LOGIC.LL"), "the new program");
  EXPECT_EQ(ReadFileBytes(folder / "LOGIC.BAK"), "current");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"LOGIC.BAK", "LOGIC.LL"}));
}

// A save that must keep the file it replaces refuses to replace it when no
// backup can be made (here a folder holds the backup's name), and leaves
// everything as it was; one that may go on without a backup does.
TEST(SafeFile, ARequiredBackupThatCannotBeMadeStopsTheSave) {
  TempFolder folder;
  WriteFileBytes(folder / "V.reg", "current");
  std::filesystem::create_directories(folder / "V.BAK");
  WriteFileBytes(folder / "V.BAK" / "inside", "kept");
  EXPECT_NE(WriteFileSafely(folder / "V.reg", "new", folder / "V.BAK", BackupNeed::kRequired), 0);
  EXPECT_EQ(ReadFileBytes(folder / "V.reg"), "current");
  EXPECT_EQ(ReadFileBytes(folder / "V.BAK" / "inside"), "kept");
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"V.BAK", "V.reg"}));
  // A file named as its own backup would have none.
  EXPECT_NE(WriteFileSafely(folder / "V.reg", "new", folder / "V.reg", BackupNeed::kRequired), 0);
  EXPECT_EQ(ReadFileBytes(folder / "V.reg"), "current");

  ASSERT_EQ(WriteFileSafely(folder / "V.reg", "new", folder / "V.BAK"), 0);
  EXPECT_EQ(ReadFileBytes(folder / "V.reg"), "new");
  // A new file has nothing to keep: it is written.
  ASSERT_EQ(WriteFileSafely(folder / "W.reg", "first", folder / "W.BAK", BackupNeed::kRequired), 0);
  EXPECT_EQ(ReadFileBytes(folder / "W.reg"), "first");
}

}  // namespace
