// A save that writes a file in place (the file has a second hard link), cut
// off at each of its steps as a crash would; a save meeting another save's
// lock; hard-linked files by mode and owner; the offer of a kept copy.
#include "shell/KeptCopy.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "RunAsNobody.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/Prompter.h"
#include "shell/SafeFile.h"

namespace keptcopytest {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

std::set<std::string> TreeNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

struct stat Facts(const fs::path& path) {
  struct stat facts {};
  ::stat(path.c_str(), &facts);
  return facts;
}

// Bytes of one letter per 1000, so that a mix of two contents shows.
std::string Contents(char first, std::size_t size) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + (i / 1000) % 10);
  return bytes;
}

// The steps of the save running in this process: counted, and the process
// killed at the one numbered `killAt` (never, when 0).
int stepsTaken = 0;
int killAt = 0;
void CountStep() {
  if (++stepsTaken == killAt) ::kill(::getpid(), SIGKILL);
}

// A site file with a second name in another folder, so that saves write it
// in place, and its variables file.
struct LinkedSite {
  TempFolder folder;
  fs::path site = folder / "work/s.SDB";
  fs::path variables = folder / "work/s.VAR";
  std::string oldSite = Contents('a', 200000);
  std::string newSite = Contents('k', 330000);
  LinkedSite() {
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "other");
    WriteFileBytes(site, oldSite);
    ::chmod(site.c_str(), 0640);
    fs::create_hard_link(site, folder / "other/s.SDB");
    WriteFileBytes(variables, "old variables");
  }
  std::set<std::string> Names() const { return {"work", "other", "work/s.SDB", "work/s.VAR", "other/s.SDB"}; }
};

// The names in the site's folders, but for the backup a save may have made.
std::set<std::string> NamesLeft(const LinkedSite& site) {
  std::set<std::string> names = TreeNames(site.folder.path());
  names.erase("work/s.BAK");
  return names;
}

struct CrashCase {
  const char* name;
  std::function<int(const LinkedSite&)> save;
};

const CrashCase kCrashCases[] = {
    {"one file", [](const LinkedSite& s) { return WriteFileSafely(s.site, s.newSite); }},
    {"with its backup",
     [](const LinkedSite& s) { return WriteFileSafely(s.site, s.newSite, s.folder / "work/s.BAK"); }},
    {"with its variables file",
     [](const LinkedSite& s) {
       const SafeFileContent files[] = {{s.site, s.newSite}, {s.variables, "new variables"}};
       return WriteFilesSafely(files);
     }},
};

// The save of the case in a child process killed at step `at` (or never):
// true when it was killed there.
bool SaveKilledAt(const CrashCase& c, const LinkedSite& site, int at) {
  const pid_t child = ::fork();
  if (child == 0) {
    stepsTaken = 0;
    killAt = at;
    SetSaveStepHook(CountStep);
    ::_exit(c.save(site) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Killed at each step of an in-place save, the file is left with its old or
// new contents whole, or else with the old contents whole in the kept copy
// named after it; the next opening finds that copy, and once it is put back
// or let go nothing of the save is left.
TEST(KeptCopy, ASaveKilledAtAnyStepLeavesTheOldContentsWholeAndFindable) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.name);
    int steps = 0;
    {
      const LinkedSite counted;
      stepsTaken = 0;
      killAt = 0;
      SetSaveStepHook(CountStep);
      ASSERT_EQ(c.save(counted), 0);
      SetSaveStepHook(nullptr);
      steps = stepsTaken;
    }
    ASSERT_GT(steps, 10);
    int mixed = 0;
    int offered = 0;
    for (int at = 1; at <= steps; ++at) {
      SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
      const LinkedSite site;
      const ino_t inode = Facts(site.site).st_ino;
      ASSERT_TRUE(SaveKilledAt(c, site, at));

      const std::string left = ReadFileBytes(site.site);
      const bool whole = left == site.oldSite || left == site.newSite;
      mixed += whole ? 0 : 1;
      const std::vector<KeptCopy> kept = FindKeptCopies(site.site);
      ASSERT_LE(kept.size(), 1u);
      // The variables file, renamed into place, is either file whole; the
      // opening of the site looks at it too.
      const std::string variables = ReadFileBytes(site.variables);
      EXPECT_TRUE(variables == "old variables" || variables == "new variables") << variables;
      EXPECT_TRUE(FindKeptCopies(site.variables).empty());
      if (!whole) {
        ASSERT_EQ(kept.size(), 1u) << "a mixed file, and no kept copy";
      }
      EXPECT_EQ(Facts(site.site).st_ino, inode);
      EXPECT_EQ(Facts(site.site).st_nlink, 2u) << "still one file under both names";
      if (!kept.empty()) {
        ++offered;
        EXPECT_EQ(kept[0].file, site.site);
        EXPECT_EQ(kept[0].copy.parent_path(), site.site.parent_path());
        EXPECT_EQ(kept[0].copy.filename().string().rfind("s.SDB.kept-", 0), 0u) << kept[0].copy;
        EXPECT_EQ(ReadFileBytes(kept[0].copy), site.oldSite) << "the kept copy is whole";
        EXPECT_EQ(Facts(kept[0].copy).st_mode & 07777, 0640u);
        if (at % 2 == 0) {
          ASSERT_EQ(RestoreKeptCopy(kept[0]), 0);
          EXPECT_EQ(ReadFileBytes(site.folder / "other/s.SDB"), site.oldSite) << "put back under both names";
        } else {
          ASSERT_EQ(DiscardKeptCopy(kept[0]), 0);
          EXPECT_EQ(ReadFileBytes(site.site), left) << "kept as it was";
        }
        EXPECT_EQ(Facts(site.site).st_ino, inode);
        EXPECT_TRUE(FindKeptCopies(site.site).empty());
      }
      EXPECT_EQ(NamesLeft(site), site.Names()) << "nothing of the save left";
    }
    EXPECT_GT(offered, 0);
    EXPECT_GT(mixed, 0) << "the cuts never fell while the file was written";
  }
}

}  // namespace keptcopytest

namespace keptcopytest {

// A process that holds the lock of `file` (as a save of it does) from the
// moment Hold returns until Release.
class OtherProcessLock {
 public:
  explicit OtherProcessLock(const fs::path& file) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      const int fd = ::open(file.c_str(), O_RDONLY);
      const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      char signal = 0;
      if (::write(ready[1], &held, 1) != 1 || ::read(go[0], &signal, 1) < 0) ::_exit(2);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    release = go[1];
    char held = 0;
    locked = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~OtherProcessLock() { Release(); }
  bool Locked() const { return locked; }
  void Release() {
    if (release < 0) return;
    ::close(std::exchange(release, -1));
    int status = 0;
    ::waitpid(child, &status, 0);
  }

 private:
  pid_t child = -1;
  int release = -1;
  bool locked = false;
};

// Another process holds the file's lock for as long as it likes: the save
// ends without waiting for it (the other process lets go only after), says
// the file is in use and which one, and changes nothing.
TEST(KeptCopy, ASaveEndsWhileAnotherProcessHoldsTheLockAndNamesTheFile) {
  const struct {
    const char* name;
    std::function<int(const LinkedSite&)> save;
  } cases[] = {
      {"one file", [](const LinkedSite& s) { return WriteFileSafely(s.site, s.newSite); }},
      {"with its variables file",
       [](const LinkedSite& s) {
         const SafeFileContent files[] = {{s.site, s.newSite}, {s.variables, "new variables"}};
         std::size_t failed = 9;
         const int error = WriteFilesSafely(files, &failed);
         return error != 0 && failed != 0 ? -1 : error;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkedSite site;
    OtherProcessLock other(site.site);
    ASSERT_TRUE(other.Locked());

    const int error = c.save(site);

    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(SaveFailureText("Cannot save site configuration file.", site.site, error),
              "Cannot save site configuration file.\n" + site.site.string() +
                  "\nThe file is in use: another program is saving it at this moment.");
    other.Release();
    EXPECT_EQ(ReadFileBytes(site.site), site.oldSite);
    EXPECT_EQ(ReadFileBytes(site.variables), "old variables");
    EXPECT_EQ(NamesLeft(site), site.Names());
    EXPECT_EQ(c.save(site), 0) << "saved once the other process let go";
    EXPECT_EQ(ReadFileBytes(site.folder / "other/s.SDB"), site.newSite);
  }
}

using testsupport::RunAsNobody;

// A hard-linked file saved by a user who owns it or not, with its mode: it
// is written in place where that user may write it (one the user owns and
// made read-only is writable only for the while), and otherwise refused
// with the reason; never split from its other name, nothing left behind.
TEST(KeptCopy, AHardLinkedFileIsWrittenInPlaceOrRefusedByModeAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a process that may give files away";
  constexpr uid_t kSaver = 65534;
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
    int error;
  } cases[] = {
      {"the saver's, writable", kSaver, 0644, 0},
      {"the saver's, read-only", kSaver, 0444, 0},
      {"the saver's, for its owner alone to read", kSaver, 0400, 0},
      {"another's, writable by all", 0, 0666, 0},
      {"another's, writable by its owner", 0, 0644, EACCES},
      {"another's, read-only", 0, 0444, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    fs::create_directories(folder / "other");
    const fs::path file = folder / "s.SDB";
    WriteFileBytes(file, "old bytes of the site");
    fs::create_hard_link(file, folder / "other/s.SDB");
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const ino_t inode = Facts(file).st_ino;

    const int error = RunAsNobody([&] { return WriteFileSafely(file, "new bytes"); });

    EXPECT_EQ(error, c.error) << std::strerror(error);
    const std::string expected = c.error == 0 ? "new bytes" : "old bytes of the site";
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(ReadFileBytes(folder / "other/s.SDB"), expected);
    EXPECT_EQ(Facts(file).st_ino, inode) << "one file under both names";
    EXPECT_EQ(Facts(file).st_nlink, 2u);
    EXPECT_EQ(Facts(file).st_mode & 07777, c.mode);
    EXPECT_EQ(Facts(file).st_uid, c.owner);
    EXPECT_EQ(TreeNames(folder.path()), (std::set<std::string>{"s.SDB", "other", "other/s.SDB"}));
  }
}

// At the opening of a file a save of which died, the user is told whose
// copy is where and chooses: Yes puts the kept contents back, No keeps the
// file as it is; either way the copy goes, and nothing is asked again.
TEST(KeptCopy, TheOpeningOffersTheKeptContentsBack) {
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer == platform::IDYES ? "put back" : "kept as it is");
    const LinkedSite site;
    ASSERT_TRUE(SaveKilledAt(kCrashCases[0], site, 12));
    const std::vector<KeptCopy> kept = FindKeptCopies(site.site);
    ASSERT_EQ(kept.size(), 1u);
    const std::string left = ReadFileBytes(site.site);
    testsupport::ScriptedPrompter prompter;
    const platform::ScopedPrompter scoped(prompter);
    prompter.Answer(answer);

    OfferKeptCopies(site.site);

    ASSERT_EQ(prompter.Questions().size(), 1u);
    const std::string text = prompter.Questions()[0].text;
    EXPECT_NE(text.find("A save of this file did not finish:\n" + site.site.string()), std::string::npos) << text;
    EXPECT_NE(text.find("was kept in\n" + kept[0].copy.string()), std::string::npos) << text;
    EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ReadFileBytes(site.site), answer == platform::IDYES ? site.oldSite : left);
    EXPECT_EQ(NamesLeft(site), site.Names());
    OfferKeptCopies(site.site);
    EXPECT_EQ(prompter.Questions().size(), 1u) << "dealt with once";
  }
}

}  // namespace keptcopytest
