#include "shell/SafeFile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FullDisk.h"
#include "RunAsNobody.h"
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

// Four writers' bytes, each of its own letter and length.
std::vector<std::string> WritersBytes(std::size_t size) {
  std::vector<std::string> contents;
  for (std::size_t w = 0; w < 4; ++w) contents.push_back(std::string(size + w, static_cast<char>('a' + w)));
  return contents;
}

// Each writer saves its bytes to `path` `rounds` times, all at once: how
// many of each writer's saves failed. With `retryInUse`, a save that found
// the file in use by another one for longer than it waits (a loaded
// machine) is made again, as the user would.
std::vector<int> SaveAtOnce(const std::filesystem::path& path, const std::vector<std::string>& contents, int rounds,
                            bool retryInUse = false) {
  std::vector<int> failures(contents.size(), 0);
  std::vector<std::thread> writers;
  for (std::size_t w = 0; w < contents.size(); ++w)
    writers.emplace_back([&, w] {
      for (int round = 0; round < rounds; ++round) {
        int error = WriteFileSafely(path, contents[w]);
        while (retryInUse && error == EBUSY) error = WriteFileSafely(path, contents[w]);
        if (error != 0) ++failures[w];
      }
    });
  for (auto& writer : writers) writer.join();
  return failures;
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
  const std::vector<std::string> contents = WritersBytes(200000);
  EXPECT_EQ(SaveAtOnce(path, contents, 25), std::vector<int>(contents.size(), 0));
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
// everything as it was; one that may go on without a backup (a file named as
// its own backup) does.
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

  ASSERT_EQ(WriteFileSafely(folder / "V.reg", "new", folder / "V.reg"), 0);
  EXPECT_EQ(ReadFileBytes(folder / "V.reg"), "new");
  // A new file has nothing to keep: it is written.
  ASSERT_EQ(WriteFileSafely(folder / "W.reg", "first", folder / "W.BAK", BackupNeed::kRequired), 0);
  EXPECT_EQ(ReadFileBytes(folder / "W.reg"), "first");
}

// ---- files reached through symbolic links, and the file's own mode ----

namespace fs = std::filesystem;

// Every name under `folder`, links not followed, with "@" and what a link
// holds after a link's name.
std::set<std::string> TreeNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) name += "@" + fs::read_symlink(entry.path()).string();
    names.insert(name);
  }
  return names;
}

struct stat Facts(const fs::path& path) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0) << path;
  return facts;
}

mode_t UsualMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

struct Link {
  const char* at;
  const char* to;  // a leading "/" stands for the test's folder
};
struct OldFile {
  const char* at;
  mode_t mode;
};
struct NewFile {
  const char* at;    // where the new bytes must be
  std::size_t from;  // of which saved name
  mode_t mode;       // 0: the usual mode of a new file
};
enum class How { kWhole, kWithBackup, kTogether, kInSteps };

struct LinkCase {
  const char* name;
  std::vector<const char*> folders;
  std::vector<Link> links;
  std::vector<OldFile> old;
  How how;
  std::vector<const char*> saved;
  std::vector<NewFile> expected;
  const char* backup = nullptr;       // must be a file of its own with the first old file's bytes
  const char* backupLeadsTo = nullptr;  // an old file a link at the backup's name led to, left alone
};

const LinkCase kLinkCases[] = {
    {"an absolute link", {"work", "data"}, {{"work/s.SDB", "/data/s.SDB"}}, {{"data/s.SDB", 0644}}, How::kWhole,
     {"work/s.SDB"}, {{"data/s.SDB", 0, 0644}}},
    {"a chain of relative links",
     {"work", "data/real"},
     {{"work/a.SDB", "b.SDB"}, {"work/b.SDB", "../data/c.SDB"}, {"data/c.SDB", "real/s.SDB"}},
     {{"data/real/s.SDB", 0644}}, How::kWhole, {"work/a.SDB"}, {{"data/real/s.SDB", 0, 0644}}},
    // ".." after a linked folder leads where that folder really lies.
    {"a relative link in a linked folder",
     {"work", "data/deep/er"},
     {{"work/lk", "../data/deep/er"}, {"data/deep/er/s.SDB", "../s.SDB"}},
     {{"data/deep/s.SDB", 0644}}, How::kWhole, {"work/lk/s.SDB"}, {{"data/deep/s.SDB", 0, 0644}}},
    {"a link to a file not there yet", {"work", "data"}, {{"work/n.SDB", "../data/n.SDB"}}, {}, How::kWhole,
     {"work/n.SDB"}, {{"data/n.SDB", 0, 0}}},
    {"a link with a backup", {"work", "data"}, {{"work/V.reg", "/data/real.reg"}}, {{"data/real.reg", 0644}},
     How::kWithBackup, {"work/V.reg"}, {{"data/real.reg", 0, 0644}}, "work/V.BAK"},
    {"a backup that was a link", {"work", "data"},
     {{"work/V.reg", "/data/real.reg"}, {"work/V.BAK", "/data/keep.BAK"}},
     {{"data/real.reg", 0644}, {"data/keep.BAK", 0644}}, How::kWithBackup, {"work/V.reg"},
     {{"data/real.reg", 0, 0644}}, "work/V.BAK", "data/keep.BAK"},
    {"mode 600", {"data"}, {}, {{"data/s.SDB", 0600}}, How::kWhole, {"data/s.SDB"}, {{"data/s.SDB", 0, 0600}}},
    {"mode 640", {"data"}, {}, {{"data/s.SDB", 0640}}, How::kWhole, {"data/s.SDB"}, {{"data/s.SDB", 0, 0640}}},
    {"mode 664", {"data"}, {}, {{"data/s.SDB", 0664}}, How::kWhole, {"data/s.SDB"}, {{"data/s.SDB", 0, 0664}}},
    {"mode 640 through a link with a backup", {"work", "data"}, {{"work/s.LL", "../data/s.LL"}},
     {{"data/s.LL", 0640}}, How::kWithBackup, {"work/s.LL"}, {{"data/s.LL", 0, 0640}}, "work/s.BAK"},
    {"a site and its variables behind links", {"work", "data"},
     {{"work/s.SDB", "../data/s.SDB"}, {"work/s.VAR", "/data/s.VAR"}},
     {{"data/s.SDB", 0640}, {"data/s.VAR", 0600}}, How::kTogether, {"work/s.SDB", "work/s.VAR"},
     {{"data/s.SDB", 0, 0640}, {"data/s.VAR", 1, 0600}}},
    {"a site behind a link, its variables new", {"work", "data"}, {{"work/s.SDB", "../data/s.SDB"}},
     {{"data/s.SDB", 0640}}, How::kTogether, {"work/s.SDB", "work/s.VAR"},
     {{"data/s.SDB", 0, 0640}, {"work/s.VAR", 1, 0}}},
    {"a file written in steps behind a link", {"work", "data"}, {{"work/s.LLO", "../data/s.LLO"}},
     {{"data/s.LLO", 0640}}, How::kInSteps, {"work/s.LLO"}, {{"data/s.LLO", 0, 0640}}},
};

std::string LinkText(const Link& link, const TempFolder& folder) {
  return link.to[0] == '/' ? (folder.path() / (link.to + 1)).string() : std::string(link.to);
}

std::string OldBytes(const std::string& at) { return "old " + at; }
std::string NewBytes(const std::string& saved) { return "new bytes of " + saved; }

int Save(const LinkCase& c, const TempFolder& folder) {
  std::vector<std::string> bytes;
  for (const char* saved : c.saved) bytes.push_back(NewBytes(saved));
  switch (c.how) {
    case How::kWhole:
      return WriteFileSafely(folder / c.saved[0], bytes[0]);
    case How::kWithBackup:
      return WriteFileSafely(folder / c.saved[0], bytes[0], folder / c.backup, BackupNeed::kRequired);
    case How::kTogether: {
      std::vector<SafeFileContent> files;
      for (std::size_t i = 0; i < c.saved.size(); ++i) files.push_back({folder / c.saved[i], bytes[i]});
      return WriteFilesSafely(files);
    }
    case How::kInSteps: {
      SafeFileWriter file(folder / c.saved[0]);
      const std::string& all = bytes[0];
      file.Write(all.substr(0, 5));
      file.Write(all.substr(5));
      return file.Commit();
    }
  }
  return -1;
}

// Lays out the case's folders, old files and links.
void Lay(const LinkCase& c, const TempFolder& folder) {
  for (const char* f : c.folders) fs::create_directories(folder / f);
  for (const OldFile& old : c.old) {
    WriteFileBytes(folder / old.at, OldBytes(old.at));
    ASSERT_EQ(::chmod((folder / old.at).c_str(), old.mode), 0);
  }
  for (const Link& link : c.links) fs::create_symlink(LinkText(link, folder), folder / link.at);
}

// A save through links writes the file the links finally name; every link
// stays the link it was, the new file keeps the old one's mode, a backup is
// a file of its own with the old bytes, and nothing else is left behind.
TEST(SafeFile, SavesThroughLinksToTheFileTheyNameKeepingItsMode) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Lay(c, folder);
    const std::set<std::string> before = TreeNames(folder.path());

    ASSERT_EQ(Save(c, folder), 0);

    std::set<std::string> expectedNames = before;
    for (const NewFile& file : c.expected) {
      EXPECT_EQ(ReadFileBytes(folder / file.at), NewBytes(c.saved[file.from])) << file.at;
      const struct stat facts = Facts(folder / file.at);
      EXPECT_TRUE(S_ISREG(facts.st_mode)) << file.at;
      EXPECT_EQ(facts.st_mode & 07777, file.mode ? file.mode : UsualMode()) << file.at;
      expectedNames.insert(file.at);
    }
    if (c.backup) {
      struct stat facts {};
      ASSERT_EQ(::lstat((folder / c.backup).c_str(), &facts), 0);
      EXPECT_TRUE(S_ISREG(facts.st_mode)) << "the backup is a file of its own, never a link";
      EXPECT_EQ(ReadFileBytes(folder / c.backup), OldBytes(c.old[0].at));
      for (const Link& link : c.links)
        if (std::string(link.at) == c.backup) expectedNames.erase(std::string(link.at) + "@" + LinkText(link, folder));
      expectedNames.insert(c.backup);
    }
    if (c.backupLeadsTo) {
      EXPECT_EQ(ReadFileBytes(folder / c.backupLeadsTo), OldBytes(c.backupLeadsTo));
    }
    EXPECT_EQ(TreeNames(folder.path()), expectedNames) << "links kept, nothing else left";
  }
}

// A save that fails through links leaves the file they name, its backup and
// both folders as they were, and tells why.
TEST(SafeFile, AFailedSaveThroughLinksLeavesEverythingAsItWas) {
  TempFolder folder;
  fs::create_directories(folder / "work");
  fs::create_directories(folder / "data");
  WriteFileBytes(folder / "data/real.reg", "current");
  WriteFileBytes(folder / "work/V.BAK", "older");
  WriteFileBytes(folder / "data/s.VAR", "old variables");
  fs::create_symlink(folder / "data/real.reg", folder / "work/V.reg");
  fs::create_symlink("../data/real.reg", folder / "work/s.SDB");
  fs::create_symlink("../data/s.VAR", folder / "work/s.VAR");
  fs::create_symlink("loop.b", folder / "work/loop.a");
  fs::create_symlink("loop.a", folder / "work/loop.b");
  const std::set<std::string> before = TreeNames(folder.path());
  const std::string big(64, 'x');
  const SafeFileContent pair[] = {{folder / "work/s.SDB", big}, {folder / "work/s.VAR", big}};
  {
    const testsupport::FullDisk disk(4);
    EXPECT_EQ(WriteFileSafely(folder / "work/V.reg", big, folder / "work/V.BAK", BackupNeed::kRequired), EFBIG);
    EXPECT_EQ(WriteFilesSafely(pair), EFBIG);
    SafeFileWriter steps(folder / "work/V.reg");
    steps.Write(big);
    EXPECT_EQ(steps.Commit(), EFBIG);
  }
  EXPECT_EQ(WriteFileSafely(folder / "work/loop.a", "new"), ELOOP);
  {
    // The pair's lock is the one of the files the links name.
    const FilePairLock otherSave(folder / "data/real.reg", FilePairLock::Purpose::kReplace);
    EXPECT_EQ(WriteFilesSafely(pair), EBUSY);
    EXPECT_EQ(fs::weakly_canonical(FilePairLock::LockPath(folder / "work/s.SDB")),
              fs::weakly_canonical(FilePairLock::LockPath(folder / "data/real.reg")));
  }
  EXPECT_EQ(ReadFileBytes(folder / "data/real.reg"), "current");
  EXPECT_EQ(ReadFileBytes(folder / "work/V.BAK"), "older");
  EXPECT_EQ(ReadFileBytes(folder / "data/s.VAR"), "old variables");
  EXPECT_EQ(TreeNames(folder.path()), before);
}

// The message's own text, then the file on a line of its own, then the
// reason the system gave on another.
// The reason is the system's English one whatever the desktop's language
// (here German, where the system has it), and a backup that could not be
// kept is named as the backup, below the file it is the backup of.
TEST(SafeFile, FailureTextsNameTheFileAndTheReasonOnLinesOfTheirOwn) {
  const std::string desktop = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const struct {
    int error;
    std::filesystem::path failed;
    std::string text;
  } cases[] = {
      {ENOSPC, {}, "Unable to open file for writing.\n/data/V.reg\nNo space left on device"},
      {EACCES, "/data/V.reg", "Unable to open file for writing.\n/data/V.reg\nPermission denied"},
      {EROFS, {}, "Unable to open file for writing.\n/data/V.reg\nRead-only file system"},
      {0, {}, "Unable to open file for writing.\n/data/V.reg"},
      {EISDIR, "/data/V.BAK",
       "Unable to open file for writing.\n/data/V.reg\nIts backup could not be kept:\n/data/V.BAK\nIs a directory"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveFailureText("Unable to open file for writing.", "/data/V.reg", c.failed, c.error), c.text);
  EXPECT_EQ(SaveFailureText("Unable to open file for writing.", "/data/V.reg", EPIPE),
            "Unable to open file for writing.\n/data/V.reg\nBroken pipe");
  std::setlocale(LC_ALL, desktop.c_str());
}

using testsupport::RunAsNobody;

// The owner and the group stay where the process may set them; where it may
// not, the save goes on, and the group's rights go to no other group.
TEST(SafeFile, KeepsOwnerAndGroupWherePermittedAndSavesWhereNot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs a process that may give files away";
  }
  TempFolder folder;
  const fs::path kept = folder / "kept.SDB";
  WriteFileBytes(kept, "old");
  ASSERT_EQ(::chown(kept.c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_EQ(WriteFileSafely(kept, "new"), 0);
  EXPECT_EQ(Facts(kept).st_uid, 1234u);
  EXPECT_EQ(Facts(kept).st_gid, 5678u);
  EXPECT_EQ(Facts(kept).st_mode & 07777, 0640u);

  // A shared folder anyone may write in, a file of another user's.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const fs::path shared = folder / "shared.SDB";
  WriteFileBytes(shared, "old");
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  EXPECT_EQ(RunAsNobody([&] { return WriteFileSafely(shared, "new"); }), 0);
  EXPECT_EQ(ReadFileBytes(shared), "new");
  EXPECT_EQ(Facts(shared).st_uid, 65534u);
  EXPECT_EQ(Facts(shared).st_mode & 07777, 0604u);

  // A folder that user may only read: refused with the reason, nothing changed.
  const fs::path closed = folder / "closed";
  fs::create_directories(closed);
  WriteFileBytes(closed / "s.SDB", "old");
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  EXPECT_EQ(RunAsNobody([&] {
              const int error = WriteFileSafely(closed / "s.SDB", "new");
              return SaveFailureText("Cannot save site configuration file.", closed / "s.SDB", error) ==
                             "Cannot save site configuration file.\n" + (closed / "s.SDB").string() +
                                 "\n" + std::strerror(EACCES)
                         ? error
                         : 254;
            }),
            EACCES);
  EXPECT_EQ(ReadFileBytes(closed / "s.SDB"), "old");
  EXPECT_EQ(FileNames(closed), std::set<std::string>{"s.SDB"});
}


// ---- the whole file: other hard links, special bits, attributes ----

struct HardLinkCase {
  const char* name;
  How how;
};

// A file with a second name (a hard link): every way of saving writes the
// new bytes into that one file, so both names see them; a backup is a file
// of its own with the old bytes; nothing else is left behind.
TEST(SafeFile, OtherHardLinksSeeTheNewBytes) {
  const HardLinkCase cases[] = {
      {"whole", How::kWhole}, {"with a backup", How::kWithBackup}, {"together", How::kTogether},
      {"in steps", How::kInSteps}};
  for (const HardLinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "other");
    WriteFileBytes(folder / "work/s.SDB", "old bytes, longer than the new ones");
    ASSERT_EQ(::chmod((folder / "work/s.SDB").c_str(), 0640), 0);
    fs::create_hard_link(folder / "work/s.SDB", folder / "other/s.SDB");
    if (c.how == How::kTogether) {
      WriteFileBytes(folder / "work/s.VAR", "old variables");
      fs::create_hard_link(folder / "work/s.VAR", folder / "other/s.VAR");
    }
    const ino_t inode = Facts(folder / "work/s.SDB").st_ino;
    std::set<std::string> expectedNames = TreeNames(folder.path());
    const LinkCase save{c.name, {}, {}, {}, c.how, {"work/s.SDB", "work/s.VAR"}, {}, "work/s.BAK"};

    ASSERT_EQ(Save(save, folder), 0);

    EXPECT_EQ(ReadFileBytes(folder / "other/s.SDB"), NewBytes("work/s.SDB"));
    EXPECT_EQ(Facts(folder / "work/s.SDB").st_ino, inode) << "the same file, written in place";
    EXPECT_EQ(Facts(folder / "work/s.SDB").st_nlink, 2u);
    EXPECT_EQ(Facts(folder / "work/s.SDB").st_mode & 07777, 0640u);
    if (c.how == How::kTogether) {
      EXPECT_EQ(ReadFileBytes(folder / "other/s.VAR"), NewBytes("work/s.VAR"));
    }
    if (c.how == How::kWithBackup) {
      EXPECT_EQ(ReadFileBytes(folder / "work/s.BAK"), "old bytes, longer than the new ones");
      EXPECT_EQ(Facts(folder / "work/s.BAK").st_nlink, 1u) << "a file of its own";
      EXPECT_EQ(Facts(folder / "work/s.BAK").st_mode & 07777, 0640u);
      expectedNames.insert("work/s.BAK");
    }
    EXPECT_EQ(TreeNames(folder.path()), expectedNames) << "no copy or temporary file left";
  }
}

// A save of a file with another name that fails at any step (no room for
// the copy of the old contents, no room while writing in place, a second
// file that cannot take its place, a required backup that cannot be made)
// leaves both names on the old bytes, still one file, and says why.
TEST(SafeFile, AFailedSaveOfAHardLinkedFileLeavesItAsItWas) {
  const std::string old = "old bytes";
  const struct {
    const char* name;
    std::function<int(const TempFolder&)> save;
    int error;
  } cases[] = {
      {"no room for the copy of the old contents",
       [](const TempFolder& folder) {
         const testsupport::FullDisk disk(4);
         return WriteFileSafely(folder / "s.SDB", "new");
       },
       EFBIG},
      {"no room while writing in place",
       [&old](const TempFolder& folder) {
         SafeFileWriter file(folder / "s.SDB");
         file.Write("new bytes that take more room than the old ones");
         const testsupport::FullDisk disk(old.size() + 2);
         return file.Commit();
       },
       EFBIG},
      {"the second file of two cannot take its place",
       [](const TempFolder& folder) {
         fs::create_directories(folder / "s.VAR");
         const SafeFileContent files[] = {{folder / "s.SDB", "new site"}, {folder / "s.VAR", "new variables"}};
         return WriteFilesSafely(files);
       },
       EISDIR},
      {"an empty folder holds the required backup's name",
       [](const TempFolder& folder) {
         fs::create_directories(folder / "s.BAK");
         return WriteFileSafely(folder / "s.SDB", "new", folder / "s.BAK", BackupNeed::kRequired);
       },
       EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFileBytes(folder / "s.SDB", old);
    fs::create_hard_link(folder / "s.SDB", folder / "t.SDB");
    const ino_t inode = Facts(folder / "s.SDB").st_ino;

    const int error = c.save(folder);

    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(ReadFileBytes(folder / "s.SDB"), old);
    EXPECT_EQ(ReadFileBytes(folder / "t.SDB"), old);
    EXPECT_EQ(Facts(folder / "s.SDB").st_ino, inode);
    EXPECT_EQ(Facts(folder / "t.SDB").st_ino, inode);
    std::set<std::string> names = FileNames(folder.path());
    names.erase("s.VAR");
    names.erase("s.BAK");
    EXPECT_EQ(names, (std::set<std::string>{"s.SDB", "t.SDB"})) << "no copy or temporary file left";
  }
}

// Two windows saving one hard-linked file at once write it one after the
// other (a save that finds the file in use long enough is made again): it
// ends as one writer's whole bytes, still shared, nothing of the saves left.
TEST(SafeFile, ConcurrentSavesOfAHardLinkedFileNeverMix) {
  TempFolder folder;
  TempFolder data;
  const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
  const fs::path path = folder / "SHARED.SDB";
  WriteFileBytes(path, "old");
  fs::create_hard_link(path, folder / "OTHER.SDB");
  const std::vector<std::string> contents = WritersBytes(100000);
  EXPECT_EQ(SaveAtOnce(path, contents, 10, true), std::vector<int>(contents.size(), 0));
  const std::string final = ReadFileBytes(folder / "OTHER.SDB");
  EXPECT_NE(std::find(contents.begin(), contents.end(), final), contents.end()) << final.size() << " bytes";
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"OTHER.SDB", "SHARED.SDB"}));
}

// A folder at the backup's name is never removed, empty or not, and stops
// the save alike whether its backup is needed or not: the failure is the
// backup's, with the reason, and nothing changes.
TEST(SafeFile, AFolderAtTheBackupsNameStopsTheSaveAndStays) {
  for (const BackupNeed need : {BackupNeed::kRequired, BackupNeed::kWhenPossible}) {
    for (const bool empty : {true, false}) {
      SCOPED_TRACE(std::string(need == BackupNeed::kRequired ? "required" : "when possible") +
                   (empty ? ", empty folder" : ", folder with a file"));
      TempFolder folder;
      WriteFileBytes(folder / "V.reg", "current");
      fs::create_directories(folder / "V.BAK");
      if (!empty) WriteFileBytes(folder / "V.BAK/inside", "x");
      fs::path failed;
      EXPECT_EQ(WriteFileSafely(folder / "V.reg", "new", folder / "V.BAK", need, &failed), EISDIR);
      EXPECT_EQ(failed, folder / "V.BAK") << "the failure is the backup's";
      EXPECT_EQ(ReadFileBytes(folder / "V.reg"), "current");
      EXPECT_TRUE(fs::is_directory(folder / "V.BAK"));
      EXPECT_EQ(fs::is_empty(folder / "V.BAK"), empty);
      EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"V.BAK", "V.reg"}));
    }
  }
}

// A file of secrets is its owner's alone after a save, whatever the old
// file allowed, written in place when other names share it.
TEST(SafeFile, AnOwnerOnlySaveTakesEveryoneElsesRightsAway) {
  TempFolder folder;
  ASSERT_EQ(WriteFileSafely(folder / "new.dat", "secret", FileAccess::kOwnerOnly), 0);
  EXPECT_EQ(Facts(folder / "new.dat").st_mode & 07777, 0600u);

  WriteFileBytes(folder / "users.dat", "old");
  ASSERT_EQ(::chmod((folder / "users.dat").c_str(), 0644), 0);
  fs::create_hard_link(folder / "users.dat", folder / "also.dat");
  ASSERT_EQ(WriteFileSafely(folder / "users.dat", "secret", FileAccess::kOwnerOnly), 0);
  EXPECT_EQ(ReadFileBytes(folder / "also.dat"), "secret");
  EXPECT_EQ(Facts(folder / "also.dat").st_mode & 07777, 0600u);

  WriteFileBytes(folder / "alone.dat", "old");
  ASSERT_EQ(::chmod((folder / "alone.dat").c_str(), 0664), 0);
  ASSERT_EQ(WriteFileSafely(folder / "alone.dat", "secret", FileAccess::kOwnerOnly), 0);
  EXPECT_EQ(Facts(folder / "alone.dat").st_mode & 07777, 0600u);
}

std::optional<std::string> Attribute(const fs::path& path, const std::string& name) {
  std::string value(4096, '\0');
  const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(n));
  return value;
}

bool SetAttribute(const fs::path& path, const std::string& name, const std::string& value) {
  return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// An access ACL as the system keeps it in "system.posix_acl_access": owner
// rw-, user 1234 rw-, the owning group r--, mask rw-, others ---.
std::string AccessAcl() {
  std::string value;
  const auto put = [&value](std::uint32_t number, int bytes) {
    for (int i = 0; i < bytes; ++i) value += static_cast<char>((number >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 1234}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF},
                 {0x20, 0, 0xFFFFFFFF}};
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.perm, 2);
    put(entry.id, 4);
  }
  return value;
}

// A file's extended attributes (a user's own, an ACL) and special mode bits
// stay with it through a save; where the file system has no extended
// attributes the test says so and stops.
TEST(SafeFile, KeepsExtendedAttributesAclsAndSpecialModeBits) {
  TempFolder folder;
  const fs::path path = folder / "s.SDB";
  WriteFileBytes(path, "old");
  if (!SetAttribute(path, "user.k32.origin", "site survey")) {
    GTEST_SKIP() << "no user extended attributes on " << folder.path() << ": " << std::strerror(errno);
  }
  const bool acls = SetAttribute(path, "system.posix_acl_access", AccessAcl());
  ASSERT_EQ(::chmod(path.c_str(), 02660), 0);
  const std::optional<std::string> acl = Attribute(path, "system.posix_acl_access");

  ASSERT_EQ(WriteFileSafely(path, "new", folder / "s.BAK"), 0);

  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(Facts(path).st_mode & 07777, 02660u) << "the set-group-id bit stays";
  for (const fs::path& file : {path, folder / "s.BAK"}) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(Attribute(file, "user.k32.origin"), "site survey");
    if (acls) {
      EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    }
  }
  if (!acls) std::cout << "[ SKIPPED  ] ACLs: the file system at " << folder.path() << " has none\n";
  EXPECT_EQ(FileNames(folder.path()), (std::set<std::string>{"s.BAK", "s.SDB"}));
}

struct SpecialBitsCase {
  const char* name;
  mode_t mode;
  gid_t group;         // the old file's group; the saver is "nobody" (65534)
  bool saversOwn;      // the old file is the saver's (else root's)
  bool hardLink;       // the old file has a second name
  mode_t expected;     // the mode after the save
  gid_t expectedGroup;
  bool inPlace;        // written in place (the same file) rather than replaced
};

// Saved by an unprivileged user in a folder anyone may write in, a file
// keeps its special bits where that user may set them, replaced or written
// in place; where the new file cannot take the old one's group or owner, a
// file the user may write is written in place and keeps them; one the user
// may not write is replaced and gives its group's rights to no other group.
TEST(SafeFile, KeepsSpecialModeBitsWhereTheSaverMaySetThem) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs a process that may lay out files of another user";
  }
  constexpr gid_t kNobody = 65534;
  const SpecialBitsCase cases[] = {
      {"set-group-id, the saver's group", 02664, kNobody, true, false, 02664, kNobody, false},
      {"set-group-id and group execute, the saver's group", 02775, kNobody, true, false, 02775, kNobody, false},
      {"set-user-id", 04755, kNobody, true, false, 04755, kNobody, false},
      {"set-user-id, another name", 04755, kNobody, true, true, 04755, kNobody, true},
      {"set-group-id, the saver's group, another name", 02664, kNobody, true, true, 02664, kNobody, true},
      {"group rights, a group the saver is not in", 0664, 0, true, false, 0664, 0, true},
      {"another user's file the saver may write", 0666, 0, false, false, 0666, 0, true},
      {"set-group-id, another group, not writable", 02644, 0, false, false, 0604, kNobody, false},
  };
  for (const SpecialBitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const fs::path path = folder / "s.SDB";
    WriteFileBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), c.saversOwn ? kNobody : 0, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.hardLink) fs::create_hard_link(path, folder / "t.SDB");
    const ino_t inode = Facts(path).st_ino;

    EXPECT_EQ(RunAsNobody([&] { return WriteFileSafely(path, "new"); }), 0);

    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(Facts(path).st_mode & 07777, c.expected);
    EXPECT_EQ(Facts(path).st_gid, c.expectedGroup);
    EXPECT_EQ(Facts(path).st_uid, c.inPlace && !c.saversOwn ? 0u : kNobody);
    EXPECT_EQ(Facts(path).st_ino == inode, c.inPlace);
    EXPECT_EQ(FileNames(folder.path()).size(), c.hardLink ? 2u : 1u) << "nothing else left";
  }
}

// An attribute the saver cannot give a new file (a "security." one, set by
// a privileged process) stays: the file is written in place.
TEST(SafeFile, AnAttributeTheNewFileCannotTakeIsKeptByWritingInPlace) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs a process that may set security attributes";
  }
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const fs::path path = folder / "s.SDB";
  WriteFileBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  if (!SetAttribute(path, "security.k32test", "label")) {
    GTEST_SKIP() << "no security extended attributes on " << folder.path() << ": " << std::strerror(errno);
  }
  const ino_t inode = Facts(path).st_ino;
  EXPECT_EQ(RunAsNobody([&] { return WriteFileSafely(path, "new"); }), 0);
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(Attribute(path, "security.k32test"), "label");
  EXPECT_EQ(Facts(path).st_ino, inode);
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"s.SDB"});
}

}  // namespace
