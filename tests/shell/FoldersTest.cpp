/*
 * Checks the helpers for paths and folders. ChangeExtension and RemoveBlanks are pure text
 * functions and run through tables of cases. The folder tests point the environment variables at a
 * temporary folder before each call, so that nothing is created in the user's own folders, and
 * compare both the returned path and what is then on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "shell/Folders.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// A dot in a folder name is not an extension: /x/rev1.2/pump gets .VAR added and keeps rev1.2. The
// dot is supplied when the new extension lacks it, and both kinds of slash separate folders.
TEST(ChangeExtension, ReplacesTheExtensionOfTheLastComponentOnly) {
  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"/sites/pump.sdb", ".VAR", "/sites/pump.VAR"},
      {"/sites/pump.sdb", "VAR", "/sites/pump.VAR"},
      {"/x/rev1.2/pump", ".VAR", "/x/rev1.2/pump.VAR"},
      {"C:\\rev1.2\\pump", ".VAR", "C:\\rev1.2\\pump.VAR"},
      {"pump", ".LLO", "pump.LLO"},
      {"prog.ll", ".LL.LLO", "prog.LL.LLO"},
      {"/a/b.c/d.e.f", ".TXT", "/a/b.c/d.e.TXT"},
      {"", ".VAR", ".VAR"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeExtension(c.path, c.extension), c.expected) << c.path;
}

// With "a b c" and a count of 2, a is kept, the blank dropped and b kept; the count is reached, so
// the rest, " c", stays as it is. A tab is not a blank and counts as kept.
TEST(RemoveBlanks, StopsOnceCountCharactersAreKept) {
  struct Case {
    const char* text;
    std::size_t count;
    const char* expected;
  } cases[] = {
      {"a b c", 2, "ab c"},
      {"a b c", 10, "abc"},
      {"a\tb c", 10, "a\tbc"},
      {"   ", 1, ""},
      {" x ", 1, "x "},
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    RemoveBlanks(s, c.count);
    EXPECT_EQ(s, c.expected) << '"' << c.text << "\" " << c.count;
    // The same cases go through the overload that edits a character buffer in place.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    RemoveBlanks(buffer, c.count);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(Folders, DataFolderIsCreatedUnderXdgDataHome) {
  TempFolder home;
  ScopedEnv xdg("XDG_DATA_HOME", home.path().string());
  const std::string expected = (home.path() / "Tarnell/Korvane32/2.5").string();
  EXPECT_EQ(GetLocalAppDataPath(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(GetLocalAppDataPath(), expected);  // the second call finds it
}

TEST(Folders, DataFolderFallsBackToHomeWhenXdgIsUnset) {
  TempFolder home;
  // An empty value counts as not set.
  ScopedEnv xdg("XDG_DATA_HOME", "");
  ScopedEnv homeVar("HOME", home.path().string());
  EXPECT_EQ(GetLocalAppDataPath(), (home.path() / ".local/share/Tarnell/Korvane32/2.5").string());
}

TEST(Folders, DataFolderThatCannotBeMadeIsEmpty) {
  TempFolder home;
  // A plain file with the name of the first folder level makes creating the folder fail.
  testsupport::WriteFileBytes(home / "Tarnell", "a file in the way");
  ScopedEnv xdg("XDG_DATA_HOME", home.path().string());
  EXPECT_EQ(GetLocalAppDataPath(), "");
}

TEST(Folders, TempFolderIsMadeLevelByLevelUnderTmpdir) {
  TempFolder tmp;
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  const std::string folder = GetTempFolder();
  // Unlike the data folder, this path ends in a slash, so a file name can be added directly.
  EXPECT_EQ(folder, (tmp.path() / "Tarnell/Korvane32/").string());
  EXPECT_TRUE(fs::is_directory(tmp.path() / "Tarnell/Korvane32"));
  EXPECT_EQ(GetProductFolderName(), "Tarnell/Korvane32/");
}

TEST(Folders, ExeFolderHoldsTheRunningProgram) {
  // Looks for the test program itself, so the test depends on that executable's name.
  const fs::path folder = GetExeFolder();
  EXPECT_TRUE(fs::exists(folder / "shell_tests"));
}
