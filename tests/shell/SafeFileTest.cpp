#include "shell/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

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

}  // namespace
