#include "shell/ReadWholeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "shell/FileSizeLimits.h"

namespace {

using testsupport::ScriptedPrompter;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

TEST(OutsideFile, RegularFileUpToItsBoundIsReadWhole) {
  TempFolder folder;
  WriteFileBytes(folder / "a.txt", std::string(1000, 'x') + "\r\nend");
  OutsideFileFault fault = OutsideFileFault::kReadFailed;
  EXPECT_EQ(ReadWholeFile(folder / "a.txt", 1005, &fault), std::string(1000, 'x') + "\r\nend");
  EXPECT_EQ(fault, OutsideFileFault::kNone);
  WriteFileBytes(folder / "empty.txt", "");
  EXPECT_EQ(ReadWholeFile(folder / "empty.txt", 0), std::string());
}

// The size it had when opened is read in one piece; bytes beyond it (a file
// that grew meanwhile) still count against the bound. A kernel status file
// stands for the grown file: regular, size 0, yet it has bytes.
TEST(OutsideFile, BytesBeyondTheOpeningSizeAreReadUnderTheBound) {
  TempFolder folder;
  std::string large(3 * 65536 + 7, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  WriteFileBytes(folder / "large.bin", large);
  EXPECT_EQ(ReadWholeFile(folder / "large.bin", large.size()), large);

  ASSERT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
  const std::optional<std::string> status = ReadWholeFile("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
  OutsideFileFault fault = OutsideFileFault::kNone;
  EXPECT_FALSE(ReadWholeFile("/proc/self/status", 10, &fault));
  EXPECT_EQ(fault, OutsideFileFault::kTooLarge);
}

// Each is refused at once, before a byte is read: a FIFO without a writer
// would block the opening thread for ever, a device never ends, a folder or
// a link leading round in a loop reads as nothing, and a file beyond its
// bound would cost its size.
TEST(OutsideFile, WhatIsNoRegularFileOrBeyondItsBoundIsRefusedBeforeReading) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder");
  std::filesystem::create_symlink("loop", folder / "loop");  // leads round to itself
  WriteFileBytes(folder / "big", "");
  std::filesystem::resize_file(folder / "big", std::uintmax_t{8} << 30);  // sparse
  WriteFileBytes(folder / "just over", std::string(101, 'y'));
  const std::pair<std::filesystem::path, OutsideFileFault> cases[] = {
      {folder / "fifo", OutsideFileFault::kNotRegular},
      {folder / "folder", OutsideFileFault::kNotRegular},
      {folder / "loop", OutsideFileFault::kNotRegular},
      {"/dev/zero", OutsideFileFault::kNotRegular},
      {folder / "big", OutsideFileFault::kTooLarge},
      {folder / "just over", OutsideFileFault::kTooLarge},
      {folder / "missing", OutsideFileFault::kCannotOpen},
  };
  for (const auto& [path, expected] : cases) {
    OutsideFileFault fault = OutsideFileFault::kNone;
    EXPECT_FALSE(ReadWholeFile(path, 100, &fault)) << path;
    EXPECT_EQ(fault, expected) << path;
    fault = OutsideFileFault::kNone;
    EXPECT_FALSE(OpenOutsideFile(path, 100, &fault)) << path;
    EXPECT_EQ(fault, expected) << path;
    EXPECT_EQ(IsRefusal(fault), expected != OutsideFileFault::kCannotOpen) << path;
  }
}

TEST(OutsideFile, RefusalSaysWhichFileAndWhy) {
  EXPECT_EQ(OutsideFileRefusal("/x/PUMP.SDB", OutsideFileFault::kNotRegular, 16 << 20),
            "Cannot open /x/PUMP.SDB.\nIt is not a regular file.");
  EXPECT_EQ(OutsideFileRefusal("/x/PUMP.SDB", OutsideFileFault::kTooLarge, FileSizeLimits::kSiteFile),
            "Cannot open /x/PUMP.SDB.\nIt is larger than 16 MB, more than a file of this kind can hold.");
  EXPECT_EQ(RefusalReason(OutsideFileFault::kTooLarge, 1000),
            "It is larger than 1000 bytes, more than a file of this kind can hold.");
}

// Kinds whose missing file is silent (a new document) still tell a refusal.
TEST(OutsideFile, TellingReaderShowsARefusalButNotAMissingFile) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pcport.cfg").c_str(), 0600), 0);
  ScriptedPrompter prompter;
  platform::ScopedPrompter scope(prompter);
  EXPECT_FALSE(ReadWholeFileTelling(folder / "missing.cfg", 100, "Caption"));
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_FALSE(ReadWholeFileTelling(folder / "pcport.cfg", 100, "Caption"));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Cannot open " + (folder / "pcport.cfg").string() + ".\nIt is not a regular file.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Caption");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
}

}  // namespace
