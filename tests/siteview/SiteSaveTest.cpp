#include "siteview/SiteSave.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "CommsTestSupport.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "TwoProcesses.h"
#include "platform/MessageBox.h"
#include "shell/FilePairLock.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

using namespace Korvane32;
using testsupport::ReadFileBytes;

struct RecordingHost : ISiteSaveHost {
  void SetCaption(const std::string& path) override { captions.push_back(path); }
  void Repaint() override { ++repaints; }
  std::vector<std::string> captions;
  int repaints = 0;
};

struct FakeProject : ISiteProject {
  ProjectSiteIdentity SelectedSite() const override { return {7, "PROJSITE", "from the project"}; }
  int AddVariable(std::string_view, std::uint8_t, std::uint8_t, std::string_view,
                  std::string_view) override {
    return 0;
  }
  int FindVariablePosition(std::uint8_t, std::string_view) const override { return -1; }
  int GetLabelByAddress(std::uint8_t, std::string_view, std::string&) const override { return -1; }
  void DeleteVariable(int) override {}
  int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }
};

class SiteSave : public testing::Test {
 protected:
  SiteSave() : scoped(prompter) {
    site.SetDocPath(folder / "pump.sdb");
    site.LoadSiteConfig();
    CopyField(site.description, "changed");
    site.AddVariable("FLOW", 1, "R100", "flow rate");
    site.modified = 1;
  }

  void ExpectSavedAt(const std::filesystem::path& sitePath, const std::filesystem::path& varPath) {
    EXPECT_EQ(ReadFileBytes(sitePath), site.FormatSite_INIFormat());
    EXPECT_EQ(ReadFileBytes(varPath), site.FormatVariablesFile());
    EXPECT_FALSE(site.IsModified());
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped;
  korvaneSiteDocument site;
  RecordingHost host;
};

TEST_F(SiteSave, SaveRewritesBothFilesWithoutADialog) {
  EXPECT_TRUE(SaveSite(site, host));
  ExpectSavedAt(folder / "pump.sdb", folder / "pump.VAR");
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(host.repaints, 1);
}

TEST_F(SiteSave, SaveOfASiteInAMissingFolderAsksForANameAndSavesThere) {
  site.SetDocPath(folder / "xxxxxxxxxx" / "Uploaded.sdb");
  prompter.AnswerPath((folder / "river.sdb").string());

  EXPECT_TRUE(SaveSite(site, host));

  EXPECT_EQ(site.GetDocPath(), folder / "river.SDB");
  ExpectSavedAt(folder / "river.SDB", folder / "river.VAR");
  EXPECT_EQ(std::string(FieldText(site.siteName)), "river");
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].kind, testsupport::RecordedQuestion::Kind::SaveFile);
}

TEST_F(SiteSave, CancelledSaveAsLeavesThePathAndReportsTheVariablesFile) {
  const std::filesystem::path placeholder = folder / "xxxxxxxxxx" / "Uploaded.sdb";
  site.SetDocPath(placeholder);
  prompter.Cancel();
  commstest::LogCapture log;

  EXPECT_FALSE(SaveSite(site, host));

  EXPECT_EQ(site.GetDocPath(), placeholder);
  EXPECT_TRUE(site.IsModified());
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[1].text, "Cannot save variables file\n" +
                                              (folder / "xxxxxxxxxx" / "Uploaded.VAR").string() +
                                              "\n" + std::strerror(ENOENT));
  EXPECT_EQ(prompter.Questions()[1].caption, "Save File");
  EXPECT_EQ(prompter.Questions()[1].icon, platform::Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "File Save: Cannot save variables file."));
}

TEST_F(SiteSave, SiteFileThatCannotBeWrittenIsReportedAndNoVariablesFileWritten) {
  std::filesystem::create_directory(folder / "pump.sdb");  // nothing can be renamed over it
  commstest::LogCapture log;

  EXPECT_FALSE(SaveSite(site, host));

  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save site configuration file.\n" +
                                                         (folder / "pump.sdb").string() + "\n" + std::strerror(EISDIR)});
  EXPECT_EQ(prompter.Questions()[0].caption, "Save File");
  EXPECT_FALSE(std::filesystem::exists(folder / "pump.VAR"));
  EXPECT_TRUE(site.IsModified());
  EXPECT_TRUE(log.Contains("WARN", "File Save: Cannot save site configuration file."));
  EXPECT_EQ(host.repaints, 1);
}

TEST_F(SiteSave, VariablesFileThatCannotBeWrittenIsReportedAndTheSiteFileKept) {
  testsupport::WriteFileBytes(folder / "pump.sdb", "old site");
  std::filesystem::create_directory(folder / "pump.VAR");

  EXPECT_FALSE(SaveSite(site, host));

  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save variables file\n" +
                                                         (folder / "pump.VAR").string() + "\n" + std::strerror(EISDIR)});
  EXPECT_EQ(ReadFileBytes(folder / "pump.sdb"), "old site");
  EXPECT_TRUE(site.IsModified()) << "nothing is saved yet";
}

// A save that meets another save of the same site at that moment writes
// nothing, says why and keeps the site modified; saving again then works
// and leaves no lock behind.
TEST_F(SiteSave, SaveMeetingAnotherSaveOfTheSiteIsRefusedAndSaysSo) {
  // Save As gives the name its ".SDB": the same files as Save's.
  testsupport::WriteFileBytes(folder / "pump.SDB", "old site");
  testsupport::WriteFileBytes(folder / "pump.VAR", "old variables");
  site.SetDocPath(folder / "pump.SDB");
  {
    const FilePairLock otherSave(folder / "pump.SDB", FilePairLock::Purpose::kReplace);
    ASSERT_TRUE(otherSave.Held());
    EXPECT_FALSE(SaveSite(site, host));
    prompter.AnswerPath((folder / "pump.sdb").string());
    EXPECT_FALSE(SaveSiteAs(site, host));
  }
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{
                "Cannot save site configuration file.\n" + (folder / "pump.SDB").string() +
                    "\nThe site is being saved by another program at this moment.",
                "Cannot save configuration file\n" + (folder / "pump.SDB").string() +
                    "\nThe site is being saved by another program at this moment."}));
  EXPECT_EQ(ReadFileBytes(folder / "pump.SDB"), "old site");
  EXPECT_EQ(ReadFileBytes(folder / "pump.VAR"), "old variables");
  EXPECT_TRUE(site.IsModified());

  EXPECT_TRUE(SaveSite(site, host));
  ExpectSavedAt(folder / "pump.SDB", folder / "pump.VAR");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no lock file left";
}

// What one process's save of round `round` writes into both files.
std::string SaveMark(int process, int round) { return "P" + std::to_string(process) + "R" + std::to_string(round) + "."; }

// Which of the two processes' marks of `round` `bytes` holds: 0, 1, or -1
// for neither or both.
int MarkOf(const std::string& bytes, int round) {
  const bool first = bytes.find(SaveMark(0, round)) != std::string::npos;
  const bool second = bytes.find(SaveMark(1, round)) != std::string::npos;
  return first == second ? -1 : (first ? 0 : 1);
}

enum SaveOutcome { kSaved, kToldLost, kOtherFailure };

// Two programs saving the same site at the same moment, 50 times: the pair
// on disk after each round is one save's site file beside the same save's
// variables file, that save succeeded, and a save that did not get its
// files in place was told so.
TEST_F(SiteSave, TwoProcessesSavingOneSiteLeaveOneSavesPairEveryRound) {
  for (int i = 0; i < 200; ++i) site.AddVariable("V" + std::to_string(i), 1, "R" + std::to_string(1000 + i), "d");
  const auto save = [&](int process, int round) {
    CopyField(site.description, SaveMark(process, round));
    for (int i = 0; i < site.variableCount; ++i) CopyField(site.variables[static_cast<std::size_t>(i)].description, SaveMark(process, round));
    site.modified = 1;
    const std::size_t before = prompter.Messages().size();
    if (SaveSite(site, host)) return kSaved;
    const bool told = prompter.Messages().size() == before + 1 &&
                      prompter.Messages().back().ends_with("The site is being saved by another program at this moment.");
    return told ? kToldLost : kOtherFailure;
  };
  int lostRounds = 0;
  const auto check = [&](int round, const std::array<int, 2>& outcomes) {
    SCOPED_TRACE(round);
    EXPECT_NE(outcomes[0], kOtherFailure);
    EXPECT_NE(outcomes[1], kOtherFailure);
    const int siteMark = MarkOf(ReadFileBytes(folder / "pump.sdb"), round);
    const int variablesMark = MarkOf(ReadFileBytes(folder / "pump.VAR"), round);
    ASSERT_NE(siteMark, -1) << "a save of this round is on disk";
    EXPECT_EQ(variablesMark, siteMark) << "one save's pair";
    EXPECT_EQ(outcomes[static_cast<std::size_t>(siteMark)], kSaved) << "the save on disk said it saved";
    lostRounds += outcomes[0] == kToldLost || outcomes[1] == kToldLost;
  };
  EXPECT_TRUE(testsupport::RunInTwoProcesses(50, save, check));
  RecordProperty("RoundsWithALoser", lostRounds);
}

// A site opened while another program saves it is one save's pair.
TEST_F(SiteSave, SiteOpenedWhileAnotherProcessSavesItIsOneSavesPair) {
  for (int i = 0; i < 200; ++i) site.AddVariable("V" + std::to_string(i), 1, "R" + std::to_string(1000 + i), "d");
  const auto mark = [&](const std::string& text) {
    CopyField(site.description, text);
    for (int i = 0; i < site.variableCount; ++i) CopyField(site.variables[static_cast<std::size_t>(i)].description, text);
  };
  mark(SaveMark(0, -1));
  ASSERT_TRUE(SaveSite(site, host));
  const auto work = [&](int process, int round) {
    if (process == 0) {
      mark(SaveMark(0, round));
      return SaveSite(site, host) ? 0 : 1;
    }
    korvaneSiteDocument reader;
    reader.Open(folder / "pump.sdb");
    const std::string_view description = FieldText(reader.description);
    for (int i = 0; i < reader.variableCount; ++i)
      if (FieldText(reader.variables[static_cast<std::size_t>(i)].description) != description) return 1;
    return reader.variableCount == site.variableCount ? 0 : 1;
  };
  const auto check = [](int round, const std::array<int, 2>& outcomes) {
    EXPECT_EQ(outcomes, (std::array<int, 2>{0, 0})) << round;
  };
  EXPECT_TRUE(testsupport::RunInTwoProcesses(50, work, check));
}

// Files may grow no larger than a set size while this lives, as on a disk
// with that much room left; a write beyond it fails (EFBIG) instead of
// raising the signal. The log, already larger, is silenced meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    logger->setLevel(log4cxx::Level::getOff());
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    logger->setLevel(level);
  }

 private:
  log4cxx::LoggerPtr logger = ProgramLogger::Instance()->GetLogger();
  log4cxx::LevelPtr level = logger->getLevel();
  rlimit previous{};
  void (*previousHandler)(int) = nullptr;
};

// A disk with room for the new site file but not for the new variables
// file: both old files stay byte-identical, nothing else is left behind,
// and the site stays modified. Save As to an existing pair the same.
TEST_F(SiteSave, ADiskTooFullForEitherFileKeepsBothOldFiles) {
  for (int i = 0; i < 400; ++i)
    site.AddVariable("V" + std::to_string(i), 1, "R" + std::to_string(1000 + i), std::string(40, 'd'));
  ASSERT_GT(site.FormatVariablesFile().size(), 2 * site.FormatSite_INIFormat().size());
  site.SetDocPath(folder / "pump.SDB");  // the name Save As gives it
  for (const bool saveAs : {false, true}) {
    testsupport::WriteFileBytes(folder / "pump.SDB", "old site");
    testsupport::WriteFileBytes(folder / "pump.VAR", "old variables");
    site.modified = 1;
    if (saveAs) prompter.AnswerPath((folder / "pump.sdb").string());
    bool saved = true;
    {
      const FileSizeLimit roomForTheSiteFileOnly(site.FormatSite_INIFormat().size() + 100);
      saved = saveAs ? SaveSiteAs(site, host) : SaveSite(site, host);
    }
    EXPECT_FALSE(saved) << saveAs;
    EXPECT_EQ(site.GetDocPath(), folder / "pump.SDB");
    EXPECT_EQ(ReadFileBytes(folder / "pump.SDB"), "old site") << saveAs;
    EXPECT_EQ(ReadFileBytes(folder / "pump.VAR"), "old variables") << saveAs;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << saveAs;
    EXPECT_TRUE(site.IsModified()) << saveAs;
    EXPECT_EQ(prompter.Messages().back(),
              "Cannot save variables file\n" + (folder / "pump.VAR").string() + "\n" + std::strerror(EFBIG))
        << saveAs;
  }
  ASSERT_TRUE(SaveSite(site, host));  // with room again
  ExpectSavedAt(folder / "pump.SDB", folder / "pump.VAR");
}

TEST_F(SiteSave, SaveAsTakesTheSdbExtensionAndNamesTheSiteAfterTheFile) {
  prompter.AnswerPath((folder / "Pump Station.txt").string());
  commstest::LogCapture log;

  EXPECT_TRUE(SaveSiteAs(site, host));

  const std::filesystem::path newPath = folder / "Pump Station.SDB";
  ExpectSavedAt(newPath, folder / "Pump Station.VAR");
  EXPECT_EQ(std::string(FieldText(site.siteName)), "Pump Sta");
  EXPECT_EQ(host.captions, std::vector<std::string>{newPath.string()});
  EXPECT_TRUE(log.Contains("INFO", "Save site file " + newPath.string()));
  const auto question = prompter.Questions().at(0);
  EXPECT_EQ(question.kind, testsupport::RecordedQuestion::Kind::SaveFile);
}

// The file system names files in UTF-8; the site file keeps its name in its
// own code page, cut by characters, and a reopened site reads back that name.
TEST_F(SiteSave, SaveAsNamesTheSiteInTheSiteFilesCodePage) {
  struct Row {
    const char* fileName;
    const char* siteName;
  };
  const Row rows[] = {
      {"\u00FCnterwerk-\u00DF.sdb", "\xFCnterwer"},  // cut after 8 characters, not 8 bytes
      {"\u00DF\u00E9.sdb", "\xDF\xE9"},
      {"\u65E5\u672C\u7AD9.sdb", "???"},            // characters the code page lacks show visibly
      {"\u20ACuro.sdb", "\x80uro"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fileName);
    prompter.AnswerPath((folder / row.fileName).string());
    ASSERT_TRUE(SaveSiteAs(site, host));
    EXPECT_EQ(std::string(FieldText(site.siteName)), row.siteName);
    const std::string sdb = ReadFileBytes(site.GetDocPath());
    EXPECT_NE(sdb.find(std::string("NAME = ") + row.siteName + "\r\n"), std::string::npos);

    korvaneSiteDocument reopened;
    reopened.SetDocPath(site.GetDocPath());
    ASSERT_TRUE(reopened.LoadSiteConfig());
    EXPECT_EQ(std::string(FieldText(reopened.siteName)), row.siteName);
    site.modified = 1;
  }
}

TEST_F(SiteSave, SaveAsWithAProjectOpenKeepsTheNameAndCaption) {
  FakeProject project;
  ISiteProject* previous = SetOpenProject(&project);
  CopyField(site.siteName, "KEEPME");
  prompter.AnswerPath((folder / "other").string());

  EXPECT_TRUE(SaveSiteAs(site, host));
  SetOpenProject(previous);

  EXPECT_EQ(site.GetDocPath(), folder / "other.SDB");
  EXPECT_EQ(std::string(FieldText(site.siteName)), "KEEPME");
  EXPECT_TRUE(host.captions.empty());
}

// A Save As that cannot write leaves the site on its old file, with its old
// name and the caption unchanged, and says so.
TEST_F(SiteSave, FailedSaveAsKeepsTheOldPathNameAndCaptionAndReportsIt) {
  std::filesystem::create_directory(folder / "taken.SDB");
  prompter.AnswerPath((folder / "taken.sdb").string());
  const std::string name(FieldText(site.siteName));
  commstest::LogCapture log;

  EXPECT_FALSE(SaveSiteAs(site, host));

  EXPECT_EQ(site.GetDocPath(), folder / "pump.sdb");
  EXPECT_EQ(std::string(FieldText(site.siteName)), name);
  EXPECT_TRUE(host.captions.empty());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save configuration file\n" +
                                                         (folder / "taken.SDB").string() + "\n" + std::strerror(EISDIR)});
  EXPECT_EQ(prompter.Questions()[1].caption, "Save File As");
  EXPECT_FALSE(std::filesystem::exists(folder / "taken.VAR"));
  EXPECT_TRUE(site.IsModified());
  EXPECT_TRUE(log.Contains("WARN", "  Cannot save configuration file."));
}

// Any name the file system takes can be saved under: the temporary file
// beside it must not need a longer name than the file itself.
TEST_F(SiteSave, SaveAsTakesTheLongestNameTheFileSystemAllows) {
  const std::string stem(251, 'n');  // 251 + ".SDB" = 255, the longest file name
  prompter.AnswerPath((folder / (stem + ".sdb")).string());

  EXPECT_TRUE(SaveSiteAs(site, host));

  ExpectSavedAt(folder / (stem + ".SDB"), folder / (stem + ".VAR"));
  EXPECT_EQ(host.captions, std::vector<std::string>{(folder / (stem + ".SDB")).string()});
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(SiteSave, CancelledSaveAsChangesNothingButRepaints) {
  prompter.Cancel();
  const std::string name(FieldText(site.siteName));

  EXPECT_FALSE(SaveSiteAs(site, host));

  EXPECT_EQ(site.GetDocPath(), folder / "pump.sdb");
  EXPECT_EQ(std::string(FieldText(site.siteName)), name);
  EXPECT_TRUE(site.IsModified());
  EXPECT_FALSE(std::filesystem::exists(folder / "pump.sdb"));
  EXPECT_EQ(host.repaints, 1);
}

}  // namespace
