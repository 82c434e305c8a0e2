#include "shell/SafeFile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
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

TEST(SafeFile, FailureTextsAddTheReasonTheSystemGaveOnALineOfItsOwn) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "Unable to open file for writing.\nNo space left on device"},
      {EACCES, "Unable to open file for writing.\nPermission denied"},
      {EROFS, "Unable to open file for writing.\nRead-only file system"},
      {0, "Unable to open file for writing."},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveFailureText("Unable to open file for writing.", c.error), c.text);
}

// Runs `save` as an unprivileged user in a child process: its answer.
int RunAsNobody(const std::function<int()>& save) {
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped ? save() : 255);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
              return SaveFailureText("Cannot save site configuration file.", error) ==
                             "Cannot save site configuration file.\nPermission denied"
                         ? error
                         : 254;
            }),
            EACCES);
  EXPECT_EQ(ReadFileBytes(closed / "s.SDB"), "old");
  EXPECT_EQ(FileNames(closed), std::set<std::string>{"s.SDB"});
}

}  // namespace
