// Saves cut off at each of their steps as a crash would (a site with its
// variables file, plain or hard-linked, a hard-linked file alone or with its
// backup) and what the next opening makes of them under each name of the
// file; a save meeting another save's lock; hard-linked files by mode and
// owner; the offer of a kept copy.
#include "shell/KeptCopy.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RunAsNobody.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/Prompter.h"
#include "shell/RecentFiles.h"
#include "shell/SafeFile.h"

namespace keptcopytest {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

std::set<std::string> TreeNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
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

// A site and its variables file in "work", with a symbolic link to the site
// in "link" and, where hard-linked, a second name of it (or of its
// variables file) in "other"; the data folder (where saves link their
// records) of its own.
struct Site {
  TempFolder folder;
  TempFolder data;
  testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().string()};
  fs::path site = folder / "work/s.SDB";
  fs::path variables = folder / "work/s.VAR";
  std::string oldSite = Contents('a', 200000);
  std::string newSite = Contents('k', 330000);
  std::string oldVariables = "old variables";
  std::string newVariables = "new variables";
  bool linked;
  bool variablesLinked;
  explicit Site(bool hardLinked, bool variablesHardLinked = false)
      : linked(hardLinked), variablesLinked(variablesHardLinked) {
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "link");
    WriteFileBytes(site, oldSite);
    ::chmod(site.c_str(), 0640);
    WriteFileBytes(variables, oldVariables);
    fs::create_symlink("../work/s.SDB", folder / "link/s.SDB");
    if (linked || variablesLinked) fs::create_directories(folder / "other");
    if (linked) fs::create_hard_link(site, folder / "other/s.SDB");
    if (variablesLinked) fs::create_hard_link(variables, folder / "other/s.VAR");
  }
  // Every name the site is opened under, its variables file's among them.
  std::vector<fs::path> SiteNames() const {
    std::vector<fs::path> names = {site, folder / "link/s.SDB", variables};
    if (linked) names.push_back(folder / "other/s.SDB");
    if (variablesLinked) names.push_back(folder / "other/s.VAR");
    return names;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names = {"work", "link", "work/s.SDB", "work/s.VAR", "link/s.SDB"};
    if (linked || variablesLinked) names.insert("other");
    if (linked) names.insert("other/s.SDB");
    if (variablesLinked) names.insert("other/s.VAR");
    return names;
  }
  // Each hard-linked file and its inode: still one file under both names.
  std::vector<std::pair<fs::path, ino_t>> Linked() const {
    std::vector<std::pair<fs::path, ino_t>> files;
    struct stat facts {};
    if (linked && ::stat(site.c_str(), &facts) == 0) files.emplace_back(site, facts.st_ino);
    if (variablesLinked && ::stat(variables.c_str(), &facts) == 0) files.emplace_back(variables, facts.st_ino);
    return files;
  }
  // The links to save records left in the data folder.
  std::set<std::string> RecordLinks() const {
    const fs::path links = data / "Tarnell/Korvane32/2.5/saves";
    return fs::exists(links) ? TreeNames(links) : std::set<std::string>();
  }
};

// The names in the site's folders, but for the backup a save may have made.
std::set<std::string> NamesLeft(const Site& site) {
  std::set<std::string> names = TreeNames(site.folder.path());
  names.erase("work/s.BAK");
  return names;
}

struct CrashCase {
  const char* name;
  bool hardLinked;
  bool withVariables;
  bool variablesHardLinked;
  std::function<int(const Site&)> save;
};

int SaveBoth(const Site& s) {
  const SafeFileContent files[] = {{s.site, s.newSite}, {s.variables, s.newVariables}};
  return WriteFilesSafely(files);
}

const CrashCase kCrashCases[] = {
    {"plain site with its variables", false, true, false, SaveBoth},
    {"hard-linked site with its variables", true, true, false, SaveBoth},
    {"plain site with hard-linked variables", false, true, true, SaveBoth},
    {"hard-linked site alone", true, false, false, [](const Site& s) { return WriteFileSafely(s.site, s.newSite); }},
    {"hard-linked site with its backup", true, false, false,
     [](const Site& s) { return WriteFileSafely(s.site, s.newSite, s.folder / "work/s.BAK"); }},
};

// The save `save` in a child process killed at step `at` (or never): true
// when it was killed there.
bool SaveKilledAt(const std::function<int()>& save, int at) {
  const pid_t child = ::fork();
  if (child == 0) {
    stepsTaken = 0;
    killAt = at;
    SetSaveStepHook(CountStep);
    ::_exit(save() == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How many steps the save takes when nothing stops it.
int StepsOf(const std::function<int()>& save) {
  stepsTaken = 0;
  killAt = 0;
  SetSaveStepHook(CountStep);
  const int error = save();
  SetSaveStepHook(nullptr);
  EXPECT_EQ(error, 0);
  return stepsTaken;
}

// The opening of a site as the program does it, under the name `name` of
// it or of its variables file: the site file and then, beside it, the
// variables file (either may be missing).
void OpenSite(const fs::path& name) {
  OfferUnfinishedSaves(fs::path(name).replace_extension(".SDB"));
  OfferUnfinishedSaves(fs::path(name).replace_extension(".VAR"));
}

// The site's files all as before the save or all as it wrote them, each
// hard-linked file still one file under both names, and nothing of the save
// left, in the folders or in the data folder.
void ExpectWholeAndNothingLeft(const Site& site, const CrashCase& c,
                               const std::vector<std::pair<fs::path, ino_t>>& linked) {
  const std::string nowSite = ReadFileBytes(site.site);
  const std::string nowVariables = ReadFileBytes(site.variables);
  EXPECT_TRUE(nowSite == site.oldSite || nowSite == site.newSite) << nowSite.size() << " bytes";
  if (c.withVariables) {
    EXPECT_TRUE(nowVariables == site.oldVariables || nowVariables == site.newVariables) << nowVariables;
    EXPECT_EQ(nowSite == site.newSite, nowVariables == site.newVariables) << "the pair belongs together";
  }
  for (const auto& [file, inode] : linked) {
    EXPECT_EQ(Facts(file).st_ino, inode) << file;
    EXPECT_EQ(Facts(file).st_nlink, 2u) << file << " still one file under both names";
  }
  EXPECT_EQ(NamesLeft(site), site.Names()) << "nothing of the save left";
  EXPECT_EQ(site.RecordLinks(), std::set<std::string>());
}

// After an opening of the variables file: nothing of its save is left.
// What a save of the site left before the variables file's save began (a
// kill between the two) is the site's, for the site's opening.
void ExpectNothingOfTheVariablesSaveLeft(const Site& site) {
  std::set<std::string> left = NamesLeft(site);
  for (const std::string& name : site.Names()) left.erase(name);
  for (const std::string& name : left) {
    EXPECT_EQ(name.find("s.VAR"), std::string::npos) << name;
    EXPECT_NE(name.substr(name.size() - 5), ".save") << name;
  }
}

// Killed at each step, a site (with its variables file, plain or either
// hard-linked) opened afterwards under each of its names comes back whole:
// both files old or both new. Where they were not (half written, or one
// new beside the other old), the opening says so naming every file, and
// Yes puts them all back, No finishes the save; nothing of the save is
// left by that opening, nothing is asked twice, and a hard-linked file
// stays one file.
TEST(KeptCopy, ASaveKilledAtAnyStepComesBackWholeUnderEachOfItsNames) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.name);
    int steps = 0;
    {
      const Site counted(c.hardLinked, c.variablesHardLinked);
      steps = StepsOf([&] { return c.save(counted); });
    }
    ASSERT_GT(steps, 10);
    int asked = 0;
    for (int at = 1; at <= steps; ++at) {
      const Site site(c.hardLinked, c.variablesHardLinked);
      std::vector<fs::path> names = site.SiteNames();
      if (!c.withVariables) std::erase_if(names, [](const fs::path& n) { return n.filename() == "s.VAR"; });
      const fs::path name = names[static_cast<std::size_t>(at) % names.size()];
      const int answer = (at / static_cast<int>(names.size())) % 2 ? platform::IDYES : platform::IDNO;
      SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps) + ", opened as " +
                   name.string() + (answer == platform::IDYES ? ", Yes" : ", No"));
      const auto linked = site.Linked();
      ASSERT_TRUE(SaveKilledAt([&] { return c.save(site); }, at));
      const std::string leftSite = ReadFileBytes(site.site);
      const std::string leftVariables = ReadFileBytes(site.variables);
      testsupport::ScriptedPrompter prompter;
      const platform::ScopedPrompter scoped(prompter);
      prompter.Answer(answer);

      OpenSite(name);

      if (name.filename() == "s.VAR") {
        ExpectNothingOfTheVariablesSaveLeft(site);
      } else {
        ExpectWholeAndNothingLeft(site, c, linked);
      }
      const std::vector<testsupport::RecordedQuestion> questions = prompter.Questions();
      ASSERT_LE(questions.size(), 1u);
      if (questions.empty()) {
        EXPECT_TRUE(ReadFileBytes(site.site) == leftSite) << "nothing to decide, nothing changed";
        EXPECT_EQ(ReadFileBytes(site.variables), leftVariables);
      } else {
        ++asked;
        const std::string& text = questions[0].text;
        EXPECT_NE(text.find("did not finish:\n" + site.site.string()), std::string::npos) << text;
        if (c.withVariables) {
          EXPECT_NE(text.find("\n" + site.variables.string() + "\n"), std::string::npos) << text;
        }
        EXPECT_TRUE(ReadFileBytes(site.site) == (answer == platform::IDYES ? site.oldSite : site.newSite));
      }
      OpenSite(name);
      OpenSite(site.site);
      EXPECT_EQ(prompter.Questions().size(), questions.size()) << "dealt with once";
      ExpectWholeAndNothingLeft(site, c, linked);
    }
    EXPECT_GT(asked, 0);
  }
}

// The opening that deals with a dead save that left its files to be
// decided on (putting them back or finishing the save, then tidying what it
// left) killed in its turn at each of its steps: the next opening finishes
// the job. The files are all as before the save or all as it wrote them,
// and nothing of either is left.
TEST(KeptCopy, ARecoveryKilledAtAnyStepIsFinishedByTheNextOpening) {
  for (const CrashCase& c : kCrashCases) {
    if (!c.withVariables) continue;
    SCOPED_TRACE(c.name);
    int steps = 0;
    {
      const Site counted(c.hardLinked, c.variablesHardLinked);
      steps = StepsOf([&] { return c.save(counted); });
    }
    int cut = 0;
    for (int at = 1; at <= steps; ++at) {
      const fs::path name = c.variablesHardLinked ? "other/s.VAR" : c.hardLinked ? "other/s.SDB" : "work/s.VAR";
      const int answer = at % 2 ? platform::IDYES : platform::IDNO;
      std::size_t asked = 0;
      const auto recover = [&](const Site& site) {
        testsupport::ScriptedPrompter prompter;
        const platform::ScopedPrompter scoped(prompter);
        prompter.Answer(answer);
        OpenSite(site.folder / name);
        asked = prompter.Questions().size();
        return 0;
      };
      int recoverySteps = 0;
      {
        const Site counted(c.hardLinked, c.variablesHardLinked);
        ASSERT_TRUE(SaveKilledAt([&] { return c.save(counted); }, at));
        recoverySteps = StepsOf([&] { return recover(counted); });
      }
      if (asked == 0) continue;
      for (int step = 1; step <= recoverySteps; ++step) {
        SCOPED_TRACE("save killed at step " + std::to_string(at) + ", its recovery at step " + std::to_string(step) +
                     " of " + std::to_string(recoverySteps) + (answer == platform::IDYES ? ", Yes" : ", No"));
        const Site site(c.hardLinked, c.variablesHardLinked);
        const auto linked = site.Linked();
        ASSERT_TRUE(SaveKilledAt([&] { return c.save(site); }, at));
        ASSERT_TRUE(SaveKilledAt([&] { return recover(site); }, step));
        ++cut;

        recover(site);

        ExpectWholeAndNothingLeft(site, c, linked);
      }
    }
    EXPECT_GT(cut, 0);
  }
}

// Files saved together, killed just after the first was replaced (the
// site, or in the reverse order the variables file): the opening names
// both, says which holds what, and puts them back or finishes them as one.
TEST(KeptCopy, APairWithOneFileReplacedIsPutBackOrFinishedAsAPair) {
  for (const bool variablesFirst : {false, true}) {
    for (const int answer : {platform::IDYES, platform::IDNO}) {
      SCOPED_TRACE(std::string(variablesFirst ? "variables" : "site") + " replaced first, " +
                   (answer == platform::IDYES ? "Yes" : "No"));
      const auto save = [variablesFirst](const Site& s) {
        SafeFileContent files[] = {{s.site, s.newSite}, {s.variables, s.newVariables}};
        if (variablesFirst) std::swap(files[0], files[1]);
        return WriteFilesSafely(files);
      };
      int steps = 0;
      {
        const Site counted(false);
        steps = StepsOf([&] { return save(counted); });
      }
      bool found = false;
      for (int at = 1; at <= steps && !found; ++at) {
        const Site site(false);
        ASSERT_TRUE(SaveKilledAt([&] { return save(site); }, at));
        const bool siteNew = ReadFileBytes(site.site) == site.newSite;
        const bool variablesNew = ReadFileBytes(site.variables) == site.newVariables;
        if (siteNew == variablesNew) continue;
        found = true;
        EXPECT_EQ(siteNew, !variablesFirst);
        testsupport::ScriptedPrompter prompter;
        const platform::ScopedPrompter scoped(prompter);
        prompter.Answer(answer);

        OpenSite(site.site);

        ASSERT_EQ(prompter.Questions().size(), 1u);
        const std::string text = prompter.Questions()[0].text;
        const std::string replaced = "    as that save wrote it\n";
        const std::string kept = "    as it was before that save\n";
        EXPECT_NE(text.find(site.site.string() + "\n" + (siteNew ? replaced : kept)), std::string::npos) << text;
        EXPECT_NE(text.find(site.variables.string() + "\n" + (variablesNew ? replaced : kept)), std::string::npos)
            << text;
        const bool yes = answer == platform::IDYES;
        EXPECT_TRUE(ReadFileBytes(site.site) == (yes ? site.oldSite : site.newSite));
        EXPECT_EQ(ReadFileBytes(site.variables), yes ? site.oldVariables : site.newVariables);
        EXPECT_EQ(NamesLeft(site), site.Names());
      }
      EXPECT_TRUE(found) << "no cut fell between the two files";
    }
  }
}

// A site saved with a variables file it had none of before, cut once the
// new variables file was in place and the site not yet: the question says
// what each answer does to each file, the deletion of the variables file
// that save made included, and each answer does just that.
TEST(KeptCopy, TheQuestionSaysWhatEachAnswerDoesToEachFileDeletionIncluded) {
  const auto save = [](const Site& s) {
    const SafeFileContent files[] = {{s.variables, s.newVariables}, {s.site, s.newSite}};
    return WriteFilesSafely(files);
  };
  int steps = 0;
  {
    const Site counted(false);
    fs::remove(counted.variables);
    steps = StepsOf([&] { return save(counted); });
  }
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer == platform::IDYES ? "Yes" : "No");
    bool found = false;
    for (int at = 1; at <= steps && !found; ++at) {
      const Site site(false);
      fs::remove(site.variables);
      ASSERT_TRUE(SaveKilledAt([&] { return save(site); }, at));
      found = fs::exists(site.variables) && ReadFileBytes(site.site) == site.oldSite;
      if (!found) continue;
      testsupport::ScriptedPrompter prompter;
      const platform::ScopedPrompter scoped(prompter);
      prompter.Answer(answer);

      OpenSite(site.site);

      ASSERT_EQ(prompter.Questions().size(), 1u);
      const std::string text = prompter.Questions()[0].text;
      const std::string yes = text.substr(0, text.find("No finishes"));
      const std::string no = text.substr(yes.size());
      EXPECT_NE(yes.find(site.variables.string() + " is deleted: there was no such file before that save\n"),
                std::string::npos)
          << text;
      EXPECT_NE(yes.find(site.site.string() + " stays as it is\n"), std::string::npos) << text;
      EXPECT_NE(no.find(site.variables.string() + " stays as it is\n"), std::string::npos) << text;
      EXPECT_NE(no.find(site.site.string() + " takes the contents that save was writing\n"), std::string::npos)
          << text;
      std::set<std::string> names = site.Names();
      if (answer == platform::IDYES) {
        names.erase("work/s.VAR");
        EXPECT_EQ(ReadFileBytes(site.site), site.oldSite);
      } else {
        EXPECT_EQ(ReadFileBytes(site.site), site.newSite);
        EXPECT_EQ(ReadFileBytes(site.variables), site.newVariables);
      }
      EXPECT_EQ(NamesLeft(site), names);
    }
    EXPECT_TRUE(found) << "no cut left the new variables file beside the old site";
  }
}

// Two hard-linked files whose names agree for 250 bytes (each as long as a
// name may be): a save of one that dies leaves nothing the other's opening
// finds, offers or removes; the first one's own opening still finds it.
TEST(KeptCopy, FilesWhoseNamesAgreeFor250BytesNeverShareWhatASaveKept) {
  TempFolder data;
  const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
  TempFolder folder;
  const std::string common(250, 'n');
  const fs::path first = folder / (common + "a.SDB");
  const fs::path second = folder / (common + "b.SDB");
  ASSERT_EQ(first.filename().string().size(), static_cast<std::size_t>(NAME_MAX));
  fs::create_directories(folder / "other");
  const std::string oldBytes = Contents('a', 200000);
  const std::string newBytes = Contents('k', 200000);
  for (const fs::path& file : {first, second}) {
    WriteFileBytes(file, oldBytes);
    fs::create_hard_link(file, folder / "other" / file.filename());
  }
  const auto save = [&] { return WriteFileSafely(first, newBytes); };
  const int steps = StepsOf(save);
  WriteFileBytes(first, oldBytes);
  int torn = 0;
  for (int at = 1; at <= steps && torn == 0; ++at) {
    ASSERT_TRUE(SaveKilledAt(save, at));
    if (ReadFileBytes(first) != oldBytes && ReadFileBytes(first) != newBytes) torn = at;
    else OfferUnfinishedSaves(first);
  }
  ASSERT_GT(torn, 0);
  testsupport::ScriptedPrompter prompter;
  const platform::ScopedPrompter scoped(prompter);

  EXPECT_TRUE(FindUnfinishedSaves(second).empty());
  OfferUnfinishedSaves(second);
  EXPECT_EQ(prompter.Questions().size(), 0u);
  EXPECT_EQ(WriteFileSafely(second, newBytes), 0);
  EXPECT_TRUE(ReadFileBytes(folder / "other" / second.filename()) == newBytes);

  prompter.Answer(platform::IDYES);
  OfferUnfinishedSaves(first);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_TRUE(ReadFileBytes(folder / "other" / first.filename()) == oldBytes);
  EXPECT_TRUE(ReadFileBytes(second) == newBytes);
  EXPECT_EQ(TreeNames(folder.path()).size(), 5u) << "nothing of either save left";
}

// A save whose files were all in place when it was cut (its copy of the old
// contents not yet removed) finished: the opening tidies it without a word.
TEST(KeptCopy, AFinishedSaveWhoseCopysRemovalWasCutIsTidiedWithoutAsking) {
  const Site counted(true);
  const auto save = [&](const Site& s) { return WriteFileSafely(s.site, s.newSite); };
  const int steps = StepsOf([&] { return save(counted); });
  bool found = false;
  for (int at = steps; at >= 1 && !found; --at) {
    const Site site(true);
    ASSERT_TRUE(SaveKilledAt([&] { return save(site); }, at));
    std::set<std::string> names = NamesLeft(site);
    const bool copyLeft = std::any_of(names.begin(), names.end(), [](const std::string& name) {
      return name.rfind("work/s.SDB.kept-", 0) == 0;
    });
    if (!copyLeft || ReadFileBytes(site.site) != site.newSite) continue;
    found = true;
    testsupport::ScriptedPrompter prompter;
    const platform::ScopedPrompter scoped(prompter);

    OpenSite(site.folder / "other/s.SDB");

    EXPECT_EQ(prompter.Questions().size(), 0u);
    EXPECT_TRUE(ReadFileBytes(site.site) == site.newSite);
    EXPECT_EQ(NamesLeft(site), site.Names());
    EXPECT_EQ(site.RecordLinks(), std::set<std::string>());
  }
  EXPECT_TRUE(found) << "no cut left a finished save's copy";
}

// A save through another name of a hard-linked file whose earlier save
// died lets go of what that save kept: a later opening under the first
// name neither offers nor puts back the contents from before the crash.
TEST(KeptCopy, ASaveUnderAnotherNameLetsGoOfADeadSavesCopy) {
  const auto save = [](const Site& s) { return WriteFileSafely(s.site, s.newSite); };
  int steps = 0;
  {
    const Site counted(true);
    steps = StepsOf([&] { return save(counted); });
  }
  bool torn = false;
  for (int at = 1; at <= steps && !torn; ++at) {
    const Site site(true);
    ASSERT_TRUE(SaveKilledAt([&] { return save(site); }, at));
    const std::string left = ReadFileBytes(site.site);
    torn = left != site.oldSite && left != site.newSite;
    if (!torn) continue;
    testsupport::ScriptedPrompter prompter;
    const platform::ScopedPrompter scoped(prompter);

    EXPECT_EQ(WriteFileSafely(site.folder / "other/s.SDB", "saved later"), 0);
    OpenSite(site.site);

    EXPECT_EQ(prompter.Questions().size(), 0u);
    EXPECT_EQ(ReadFileBytes(site.site), "saved later");
    EXPECT_EQ(NamesLeft(site), site.Names());
    EXPECT_EQ(site.RecordLinks(), std::set<std::string>());
  }
  EXPECT_TRUE(torn);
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
    std::function<int(const Site&)> save;
  } cases[] = {
      {"one file", [](const Site& s) { return WriteFileSafely(s.site, s.newSite); }},
      {"with its variables file",
       [](const Site& s) {
         const SafeFileContent files[] = {{s.site, s.newSite}, {s.variables, s.newVariables}};
         std::size_t failed = 9;
         const int error = WriteFilesSafely(files, &failed);
         return error != 0 && failed != 0 ? -1 : error;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Site site(true);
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

// What saves left beside a file is told live or dead by the lock a save
// holds on it, never by a process id: a leftover of a running process (the
// system's first) that no one holds is a dead save's and goes at the
// opening; one held by another process stays, whatever its process id, and
// goes at the first save after that process let go.
TEST(KeptCopy, LeftoversAreToldLiveOrDeadByTheirLock) {
  TempFolder data;
  const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
  TempFolder folder;
  const fs::path site = folder / "s.SDB";
  WriteFileBytes(site, "the site");
  const fs::path held = folder / ".s.SDB.999999-1.tmp";
  const std::vector<fs::path> dead = {folder / ".s.SDB.1-7.tmp", folder / ".s.SDB.1-8.tmp.bak",
                                      folder / ".s.SDB.kept-1-9.part", folder / ".s.SDB.1-10.save.part",
                                      folder / ".s.SDB.1-11.tmp.old"};
  for (const fs::path& left : dead) WriteFileBytes(left, "left by a save");
  WriteFileBytes(held, "being written by a save");
  WriteFileBytes(folder / ".s.SDB.tmp", "not a save's name");
  OtherProcessLock other(held);
  ASSERT_TRUE(other.Locked());

  OfferUnfinishedSaves(site);

  for (const fs::path& left : dead) EXPECT_FALSE(fs::exists(left)) << left;
  EXPECT_TRUE(fs::exists(held)) << "a live save's";
  EXPECT_TRUE(fs::exists(folder / ".s.SDB.tmp"));
  other.Release();
  EXPECT_EQ(WriteFileSafely(site, "saved anew"), 0);
  EXPECT_FALSE(fs::exists(held)) << "a later save removes what a dead save left";
  EXPECT_EQ(TreeNames(folder.path()), (std::set<std::string>{"s.SDB", ".s.SDB.tmp"}));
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

// A hard-linked file left half written, opened under its other name: the
// user is told which file, where its old contents were kept, and chooses:
// Yes puts them back, No finishes the save; either way nothing of the save
// is left, and nothing is asked again.
TEST(KeptCopy, TheOpeningUnderAnotherNameOffersTheKeptContentsBack) {
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer == platform::IDYES ? "put back" : "finished");
    const auto save = [](const Site& s) { return WriteFileSafely(s.site, s.newSite); };
    bool torn = false;
    for (int at = 1; !torn; ++at) {
      const Site site(true);
      ASSERT_TRUE(SaveKilledAt([&] { return save(site); }, at));
      const std::string left = ReadFileBytes(site.site);
      torn = left != site.oldSite && left != site.newSite;
      if (!torn) continue;
      testsupport::ScriptedPrompter prompter;
      const platform::ScopedPrompter scoped(prompter);
      prompter.Answer(answer);

      OfferUnfinishedSaves(site.folder / "other/s.SDB");

      ASSERT_EQ(prompter.Questions().size(), 1u);
      const std::string text = prompter.Questions()[0].text;
      EXPECT_NE(text.find("A save of this file did not finish:\n" + site.site.string()), std::string::npos) << text;
      EXPECT_NE(text.find("were kept in\n" + site.site.string() + ".kept-"), std::string::npos) << text;
      EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::YesNo);
      EXPECT_TRUE(ReadFileBytes(site.folder / "other/s.SDB") == (answer == platform::IDYES ? site.oldSite : site.newSite));
      EXPECT_EQ(NamesLeft(site), site.Names());
      OfferUnfinishedSaves(site.site);
      EXPECT_EQ(prompter.Questions().size(), 1u) << "dealt with once";
    }
  }
}

// The program's own files are read back at its start: the recent files
// list, hard-linked and cut off half written, says so before it is read;
// Yes gives the list as it was, No the list that save was writing.
TEST(KeptCopy, TheRecentFilesListOffersWhatASaveOfItKeptBeforeItIsRead) {
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer == platform::IDYES ? "put back" : "finished");
    TempFolder data;
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
    const auto fill = [](const fs::path& ini) {
      Korvane32::RecentFiles list(ini);
      for (int i = 0; i < 8; ++i) list.Add("/sites/" + std::string(4000, static_cast<char>('a' + i)) + ".SDB");
    };
    const auto addOne = [](const fs::path& ini) {
      Korvane32::RecentFiles list(ini);
      list.Add("/sites/new.SDB");
      return 0;
    };
    std::string before;
    std::string after;
    {
      TempFolder folder;
      fill(folder / "korvane.ini");
      before = ReadFileBytes(folder / "korvane.ini");
      addOne(folder / "korvane.ini");
      after = ReadFileBytes(folder / "korvane.ini");
    }
    bool torn = false;
    for (int at = 1; !torn; ++at) {
      TempFolder folder;
      const fs::path ini = folder / "korvane.ini";
      WriteFileBytes(ini, before);
      fs::create_hard_link(ini, folder / "shared.ini");
      ASSERT_TRUE(SaveKilledAt([&] { return addOne(ini); }, at));
      const std::string left = ReadFileBytes(ini);
      torn = left != before && left != after;
      if (!torn) continue;
      testsupport::ScriptedPrompter prompter;
      const platform::ScopedPrompter scoped(prompter);
      prompter.Answer(answer);

      const Korvane32::RecentFiles list(folder / "shared.ini");

      ASSERT_EQ(prompter.Questions().size(), 1u);
      EXPECT_NE(prompter.Questions()[0].text.find(ini.string()), std::string::npos);
      EXPECT_EQ(list.Entry(0).substr(0, 9), answer == platform::IDYES ? "/sites/hh" : "/sites/ne");
      EXPECT_EQ(TreeNames(folder.path()), (std::set<std::string>{"korvane.ini", "shared.ini"}));
    }
  }
}

// Every regular file below `folder` with a digest of its bytes, but for a
// lock file that saves of files together leave and take away.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() != ".lock")
      files[entry.path().lexically_relative(folder).string()] = savenames::NameHash(ReadFileBytes(entry.path()));
  return files;
}

// A save record's bytes as a save writes them: NUL-ended fields, for each
// file its path, new contents, old file's second name, kept copy, written
// in place or not, and identities before and after.
struct PlantedFile {
  fs::path file;
  fs::path temporary;
  fs::path kept;
  std::string before = "0 0";  // the old file's identity; "0 0": there was none
};
// With `digests`, as this build writes it: with digests of what the kept
// copy and the temporary hold; without, as builds before it did.
std::string RecordBytes(const std::vector<PlantedFile>& files, bool digests = false) {
  std::string text;
  const auto field = [&text](const std::string& value) {
    text += value;
    text += '\0';
  };
  field(digests ? "korvane32 save record 2" : "korvane32 save record 1");
  for (const PlantedFile& f : files) {
    for (const fs::path& p : {f.file, f.temporary, fs::path(), f.kept}) field(p.string());
    field("1");
    field(f.before);
    field("0 0");
    if (!digests) continue;
    field(f.kept.empty() ? "" : ContentDigest(f.kept).value_or(""));
    field(ContentDigest(f.temporary).value_or(""));
  }
  field("end");
  return text;
}

// Records planted beside a site (a project folder unpacked from an archive,
// another user's file) that a save of the program never writes: each would
// have the opening take a file that is not its own leftover for one, were
// it acted on. Its files are as the record's save would have left them
// whole, so that acting on it would tidy without a word. The opening asks
// nothing, deletes and overwrites nothing.
TEST(KeptCopy, APlantedRecordIsNeverActedOn) {
  const std::string mark = "4242-1";
  const struct {
    const char* name;
    // Plants the record (and what it names) in `root`.
    std::function<void(const fs::path& root, const std::string& mark)> plant;
  } cases[] = {
      {"naming a file in another folder, with a kept copy there",
       [](const fs::path& root, const std::string& m) {
         const fs::path notes = root / "home/docs/notes.txt";
         const fs::path site = root / "proj/f.SDB";
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), ReadFileBytes(site));
         WriteFileBytes(root / ("home/docs/.notes.txt." + m + ".tmp"), ReadFileBytes(notes));
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".save"),
                        RecordBytes({{site, root / ("proj/.f.SDB." + m + ".tmp"), {}},
                                     {notes, root / ("home/docs/.notes.txt." + m + ".tmp"),
                                      root / "home/docs/precious.doc"}}));
       }},
      {"with another file of its folder as the kept copy",
       [](const fs::path& root, const std::string& m) {
         const fs::path site = root / "proj/f.SDB";
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), ReadFileBytes(site));
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".save"),
                        RecordBytes({{site, root / ("proj/.f.SDB." + m + ".tmp"), root / "proj/f.VAR"}}));
       }},
      {"with a kept copy of another save's mark",
       [](const fs::path& root, const std::string& m) {
         const fs::path site = root / "proj/f.SDB";
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), ReadFileBytes(site));
         WriteFileBytes(root / "proj/f.SDB.kept-1-1", "a kept copy of another save");
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".save"),
                        RecordBytes({{site, root / ("proj/.f.SDB." + m + ".tmp"), root / "proj/f.SDB.kept-1-1"}}));
       }},
      {"another user's",
       [](const fs::path& root, const std::string& m) {
         const fs::path site = root / "proj/f.SDB";
         const fs::path record = root / ("proj/.f.SDB." + m + ".save");
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), ReadFileBytes(site));
         WriteFileBytes(root / ("proj/f.SDB.kept-" + m), "kept by another user's save");
         WriteFileBytes(record, RecordBytes({{site, root / ("proj/.f.SDB." + m + ".tmp"),
                                              root / ("proj/f.SDB.kept-" + m)}}));
         if (::geteuid() == 0) ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
         else ::chmod(record.c_str(), 0);  // unreadable: still not acted on
       }},
      {"a symbolic link to a record",
       [](const fs::path& root, const std::string& m) {
         const fs::path site = root / "proj/f.SDB";
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), ReadFileBytes(site));
         WriteFileBytes(root / ("proj/f.SDB.kept-" + m), "kept by a save");
         WriteFileBytes(root / "home/docs/record", RecordBytes({{site, root / ("proj/.f.SDB." + m + ".tmp"),
                                                                 root / ("proj/f.SDB.kept-" + m)}}));
         fs::create_symlink(root / "home/docs/record", root / ("proj/.f.SDB." + m + ".save"));
       }},
      {"naming a link to a file elsewhere as its file",
       [](const fs::path& root, const std::string& m) {
         const fs::path link = root / "proj/notes.txt";
         fs::create_symlink(root / "home/docs/notes.txt", link);
         WriteFileBytes(root / ("proj/.notes.txt." + m + ".tmp"), "the planted bytes");
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".tmp"), "the planted bytes");
         WriteFileBytes(root / ("proj/.f.SDB." + m + ".save"),
                        RecordBytes({{root / "proj/f.SDB", root / ("proj/.f.SDB." + m + ".tmp"), {}},
                                     {link, root / ("proj/.notes.txt." + m + ".tmp"), {}}}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
    TempFolder root;
    fs::create_directories(root / "proj");
    fs::create_directories(root / "home/docs");
    WriteFileBytes(root / "proj/f.SDB", "the site");
    WriteFileBytes(root / "proj/f.VAR", "its variables");
    WriteFileBytes(root / "home/docs/notes.txt", "notes");
    WriteFileBytes(root / "home/docs/precious.doc", "a precious document");
    c.plant(root.path(), mark);
    const std::map<std::string, std::string> before = FilesBelow(root.path());
    testsupport::ScriptedPrompter prompter;
    const platform::ScopedPrompter scoped(prompter);
    prompter.Answer(platform::IDNO);

    OpenSite(root / "proj/f.SDB");
    OpenSite(root / "proj/f.VAR");

    EXPECT_EQ(prompter.Questions().size(), 0u);
    EXPECT_EQ(FilesBelow(root.path()), before) << "nothing deleted or overwritten";
  }
}

// The bytes of every regular file below `folder` by name (lock files and
// links aside).
std::map<std::string, std::string> BytesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() != ".lock")
      files[entry.path().lexically_relative(folder).string()] = ReadFileBytes(entry.path());
  return files;
}

// Whether `relative` is a name a save gives what it leaves.
bool SavesName(const std::string& relative) {
  return savenames::ReadName(fs::path(relative).filename().string()).has_value();
}

// After an opening that found a file changed since a dead save: every file
// of the user's holds what it held before (the change above all), nothing
// of a save is left under a save's name, and every whole copy of the
// contents (one of `contents`) that the save of `mark` left lies under a
// name the user sees.
void ExpectLeftAsItIsWithCopiesInSight(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after,
                                       const std::set<std::string>& contents, const std::string& mark) {
  // Contents the user sees: in what was set aside, and in the user's own
  // files (a save's second name of one of them is no copy of its own).
  std::multiset<std::string> inSight;
  for (const auto& [name, bytes] : after) {
    EXPECT_FALSE(SavesName(name)) << name << " left";
    inSight.insert(bytes);
  }
  for (const auto& [name, bytes] : before) {
    if (!SavesName(name)) {
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " deleted or overwritten";
    } else if (savenames::ReadName(fs::path(name).filename().string())->mark == mark && contents.count(bytes)) {
      EXPECT_TRUE(inSight.count(bytes)) << name << " (" << bytes.size() << " bytes) not kept in sight";
    }
  }
}

// How a file is changed after the save died: by another program writing it
// in place, or by one that writes a new file and moves it over.
enum class Change { kInPlace, kByRename };

void ChangeFile(const fs::path& file, Change how, const std::string& bytes) {
  if (how == Change::kInPlace) {
    WriteFileBytes(file, bytes);  // opened, cut to nothing and written: the same file
    return;
  }
  const fs::path fresh = file.parent_path() / "edited-elsewhere";
  WriteFileBytes(fresh, bytes);
  fs::rename(fresh, file);
}

// Killed at each step and then changed by another program (the site or its
// variables file; in place or replaced by a rename), a site opened under
// each of its names: a save whose record was left says so once, naming the
// changed file, writes over and removes nothing, and sets what it left
// aside under names the user sees; a later opening says nothing more.
TEST(KeptCopy, AFileChangedAfterASaveDiedIsLeftAsItIsAndTold) {
  const std::string edited = "edited by another program\n";
  for (const CrashCase& c : kCrashCases) {
    for (const Change how : {Change::kInPlace, Change::kByRename}) {
      SCOPED_TRACE(std::string(c.name) + (how == Change::kInPlace ? ", changed in place" : ", replaced by rename"));
      int steps = 0;
      {
        const Site counted(c.hardLinked, c.variablesHardLinked);
        steps = StepsOf([&] { return c.save(counted); });
      }
      int told = 0;
      for (int at = 1; at <= steps; ++at) {
        const Site site(c.hardLinked, c.variablesHardLinked);
        const std::vector<fs::path> names = site.SiteNames();
        const fs::path name = names[static_cast<std::size_t>(at) % names.size()];
        const fs::path changed = c.withVariables && at % 2 ? site.variables : site.site;
        SCOPED_TRACE("killed at step " + std::to_string(at) + ", " + changed.filename().string() +
                     " changed, opened as " + name.string());
        ASSERT_TRUE(SaveKilledAt([&] { return c.save(site); }, at));
        ChangeFile(changed, how, edited);
        std::map<std::string, std::string> before = BytesBelow(site.folder.path());
        std::string mark;  // of the save's record, where it left one
        for (const auto& [file, bytes] : before)
          if (fs::path(file).extension() == ".save") mark = savenames::ReadName(fs::path(file).filename().string())->mark;
        const bool recorded = !mark.empty();
        testsupport::ScriptedPrompter prompter;
        const platform::ScopedPrompter scoped(prompter);

        OpenSite(name);
        OpenSite(site.site);
        OpenSite(site.site);

        EXPECT_EQ(ReadFileBytes(changed), edited);
        ExpectLeftAsItIsWithCopiesInSight(before, BytesBelow(site.folder.path()),
                                          {site.oldSite, site.newSite, site.oldVariables, site.newVariables}, mark);
        EXPECT_EQ(site.RecordLinks(), std::set<std::string>());
        const std::vector<testsupport::RecordedQuestion> questions = prompter.Questions();
        ASSERT_EQ(questions.size(), recorded ? 1u : 0u) << "told once, asked nothing";
        if (!recorded) continue;
        ++told;
        const std::string& text = questions[0].text;
        EXPECT_EQ(questions[0].buttons, platform::Buttons::Ok);
        const bool named = text.find("changed since:\n" + changed.string() + "\n") != std::string::npos ||
                           text.find(changed.string() + "\n    changed since that save\n") != std::string::npos;
        EXPECT_TRUE(named) << text;
        EXPECT_NE(text.find("left as it is"), std::string::npos) << text;
        for (const auto& [file, bytes] : BytesBelow(site.folder.path())) {
          if (!before.count(file)) {
            EXPECT_NE(text.find((site.folder / file).string() + "\n"), std::string::npos)
                << file << " set aside but not said:\n" << text;
          }
        }
      }
      EXPECT_GT(told, 0);
    }
  }
}

// Records shaped as a save's, in the file's own folder and this user's,
// whose files are in no state that save could have left: one saying the
// site did not exist before that save (with a second file, half written,
// kept copy and temporary of its own), one whose kept copy and temporary
// both differ from the file; each in the records of this build and of
// builds before digests were kept. Nothing is deleted or written over,
// the user is told once, and the record's contents are set aside in sight.
TEST(KeptCopy, ARecordWhoseFilesWereChangedSinceDeletesAndOverwritesNothing) {
  const std::string m = "4242-1";
  const auto identity = [](const fs::path& file) {
    const struct stat facts = Facts(file);
    return std::to_string(facts.st_dev) + " " + std::to_string(facts.st_ino);
  };
  const struct {
    const char* name;
    std::function<void(const fs::path& proj, bool digests)> plant;
  } cases[] = {
      {"saying the site did not exist before",
       [&](const fs::path& proj, bool digests) {
         WriteFileBytes(proj / (".f.SDB." + m + ".tmp"), "the save's site");
         WriteFileBytes(proj / ("f.VAR.kept-" + m), "old variables kept");
         WriteFileBytes(proj / (".f.VAR." + m + ".tmp"), "new variables saved");
         WriteFileBytes(proj / (".f.SDB." + m + ".save"),
                        RecordBytes({{proj / "f.SDB", proj / (".f.SDB." + m + ".tmp"), {}},
                                     {proj / "f.VAR", proj / (".f.VAR." + m + ".tmp"), proj / ("f.VAR.kept-" + m),
                                      identity(proj / "f.VAR")}},
                                    digests));
       }},
      {"whose kept copy and temporary both differ from the file",
       [&](const fs::path& proj, bool digests) {
         WriteFileBytes(proj / ("f.SDB.kept-" + m), "another old site");
         WriteFileBytes(proj / (".f.SDB." + m + ".tmp"), "another new site");
         WriteFileBytes(proj / (".f.SDB." + m + ".save"),
                        RecordBytes({{proj / "f.SDB", proj / (".f.SDB." + m + ".tmp"), proj / ("f.SDB.kept-" + m),
                                      identity(proj / "f.SDB")}},
                                    digests));
       }},
  };
  for (const auto& c : cases) {
    for (const bool digests : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (digests ? ", with digests" : ", without digests"));
      TempFolder data;
      const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
      TempFolder root;
      const fs::path proj = root / "proj";
      fs::create_directories(proj);
      WriteFileBytes(proj / "f.SDB", "the user's site");
      WriteFileBytes(proj / "f.VAR", "the user's variables");
      c.plant(proj, digests);
      const std::map<std::string, std::string> before = BytesBelow(root.path());
      testsupport::ScriptedPrompter prompter;
      const platform::ScopedPrompter scoped(prompter);
      prompter.Answer(platform::IDYES);

      OpenSite(proj / "f.SDB");
      OpenSite(proj / "f.VAR");

      ASSERT_EQ(prompter.Questions().size(), 1u);
      EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::Ok);
      EXPECT_NE(prompter.Questions()[0].text.find((proj / "f.SDB").string() + "\n"), std::string::npos);
      std::set<std::string> planted;
      for (const auto& [name, bytes] : before)
        if (fs::path(name).extension() != ".save") planted.insert(bytes);
      ExpectLeftAsItIsWithCopiesInSight(before, BytesBelow(root.path()), planted, m);
    }
  }
}

// A record found beside a site after a real save died, made another
// user's or made to name a file elsewhere, is left alone: nothing is
// asked, and no file is written over or removed.
TEST(KeptCopy, ARecordOfAnotherUserOrNamingFilesElsewhereIsNotActedOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a process that may give files away";
  const struct {
    const char* name;
    std::function<void(const fs::path& record, const Site& site)> tamper;
  } cases[] = {
      {"another user's", [](const fs::path& record, const Site&) { ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0); }},
      {"naming a file elsewhere",
       [](const fs::path& record, const Site& site) {
         std::string text = ReadFileBytes(record);
         const std::string from = site.variables.string() + std::string(1, '\0');
         const std::size_t at = text.find(from);
         ASSERT_NE(at, std::string::npos);
         const std::size_t end = text.find('\0', at + from.size());
         text.replace(at + from.size(), end - at - from.size(), (site.folder / "link/victim").string());
         WriteFileBytes(record, text);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Site site(false);
    WriteFileBytes(site.folder / "link/victim", "the victim's bytes");
    bool mixed = false;
    for (int at = 1; !mixed; ++at) {
      const Site probe(false);
      ASSERT_TRUE(SaveKilledAt([&] { return SaveBoth(probe); }, at));
      mixed = ReadFileBytes(probe.site) == probe.newSite && ReadFileBytes(probe.variables) == probe.oldVariables;
      if (!mixed) continue;
      ASSERT_TRUE(SaveKilledAt([&] { return SaveBoth(site); }, at));
    }
    fs::path record;
    for (const auto& entry : fs::directory_iterator(site.folder / "work"))
      if (entry.path().extension() == ".save") record = entry.path();
    ASSERT_FALSE(record.empty());
    c.tamper(record, site);
    const std::map<std::string, std::string> before = FilesBelow(site.folder.path());
    testsupport::ScriptedPrompter prompter;
    const platform::ScopedPrompter scoped(prompter);

    OpenSite(site.site);

    EXPECT_EQ(prompter.Questions().size(), 0u);
    EXPECT_EQ(FilesBelow(site.folder.path()), before) << "nothing deleted or overwritten";
  }
}

}  // namespace keptcopytest
