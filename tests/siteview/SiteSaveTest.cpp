#include "siteview/SiteSave.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "CommsTestSupport.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/MessageBox.h"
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
  EXPECT_EQ(prompter.Questions()[1].text, "Cannot save variables file");
  EXPECT_EQ(prompter.Questions()[1].caption, "Save File");
  EXPECT_EQ(prompter.Questions()[1].icon, platform::Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "File Save: Cannot save variables file."));
}

TEST_F(SiteSave, SiteFileThatCannotBeWrittenIsReportedAndNoVariablesFileWritten) {
  std::filesystem::create_directory(folder / "pump.sdb");  // nothing can be renamed over it
  commstest::LogCapture log;

  EXPECT_FALSE(SaveSite(site, host));

  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save site configuration file."});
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

  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save variables file"});
  EXPECT_EQ(ReadFileBytes(folder / "pump.sdb"), "old site");
  EXPECT_TRUE(site.IsModified()) << "nothing is saved yet";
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
    EXPECT_EQ(prompter.Messages().back(), "Cannot save variables file") << saveAs;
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
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot save configuration file"});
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
