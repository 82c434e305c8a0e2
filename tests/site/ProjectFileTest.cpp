// The project file: written block by block in the window's line order, read
// back into the same sites and lines, bounded and forgiving.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "FullDisk.h"
#include "TempFolder.h"
#include "site/ProjectModel.h"
#include "site/ProjectSection.h"
#include "site/TextField.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// The exact bytes expected for one site: CR LF line ends, a fixed key order, ladder files numbered
// from 0 and an empty line closing the block.
constexpr const char* kPumpProject =
    "[PUMP]\r\n"
    "ADDRESS=5\r\n"
    "DESCRIPTION=Main pump\r\n"
    "SDB=.\\pump.SDB\r\n"
    "VAR=.\\pump.VAR\r\n"
    "0=.\\pump.LL\r\n"
    "1=..\\lib\\fb.LL\r\n"
    "\r\n";

// Packs plain strings into the fixed fields that AddSite takes, so a test can state a site in one
// line.
korvaneProjectSiteCfgXfer Fields(const char* address, const char* name, const char* description,
                                 const char* sitePath) {
  korvaneProjectSiteCfgXfer fields;
  CopyField(fields.address, address);
  CopyField(fields.name, name);
  CopyField(fields.description, description);
  CopyField(fields.sitePath, sitePath);
  return fields;
}

// Takes just the first lineCount entries, since what lies beyond them in lineText is not part of
// the window.
std::vector<std::string> Lines(const ProjectModel& model) {
  return {model.lineText.begin(), model.lineText.begin() + model.lineCount};
}

// Only the .SDB path is given for the site; the VAR line and ladder file 0 in the expected text
// are derived from it by changing the extension.
TEST(ProjectFile, ThePumpSiteIsWrittenAsItsBlock) {
  auto model = std::make_unique<ProjectModel>();
  ASSERT_EQ(model->AddSite(Fields("5", "PUMP", "Main pump", ".\\pump.SDB")), ProjectModel::Change::Done);
  // One line for the site and one for the ladder file that AddSite made from the .SDB path.
  ASSERT_EQ(model->lineCount, 2);
  model->selectedLine = 1;  // below the first ladder file
  ASSERT_EQ(model->AddLogicFile("..\\lib\\fb.LL"), ProjectModel::Change::Done);
  EXPECT_EQ(model->FormatProjectFile(), kPumpProject);
}

TEST(ProjectFile, ReadsBackTheSameSitesAndLines) {
  auto written = std::make_unique<ProjectModel>();
  written->AddSite(Fields("5", "PUMP", "Main pump", ".\\pump.SDB"));
  written->selectedLine = 1;
  written->AddLogicFile("..\\lib\\fb.LL");
  written->selectedLine = -1;
  written->AddSite(Fields("17", "RESERVR", "", "/data/res.SDB"));

  auto read = std::make_unique<ProjectModel>();
  const ProjectModel::ReadResult result = read->ReadProjectText(written->FormatProjectFile());
  EXPECT_TRUE(result.opened);
  EXPECT_FALSE(result.logicFilesTruncated);
  EXPECT_FALSE(result.projectTruncated);
  // The file texts are compared as a whole, but the window lines one by one, because ladder lines
  // differ in their blanks between an added and a read project.
  EXPECT_EQ(read->FormatProjectFile(), written->FormatProjectFile());
  // Ladder lines read from the file carry two blanks after the colon.
  EXPECT_EQ(Lines(*read), (std::vector<std::string>{
                              Lines(*written)[0],
                              "  LadderLogic:  .\\pump.LL",
                              "  LadderLogic:  ..\\lib\\fb.LL",
                              Lines(*written)[3],
                              "  LadderLogic:  /data/res.LL",
                          }));
  EXPECT_EQ(Lines(*written)[1], "  LadderLogic: .\\pump.LL");
  EXPECT_EQ(read->sites[1].address, 17);
  // Reading leaves no line selected and no site current, although two sites were loaded.
  EXPECT_EQ(read->selectedLine, -1);
  EXPECT_EQ(read->currentSite, -1);
}

// One code page in the whole file: names and paths in Windows-1252, paths
// read back as the file system names them; a Windows-made file opens here.
TEST(ProjectFile, NonAsciiNamesAndPathsAreKeptInTheFilesCodePage) {
  auto written = std::make_unique<ProjectModel>();
  // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
  // the "e" would become part of it. The name and description are given as code page bytes, the
  // path in the file system's encoding.
  written->AddSite(Fields("5", "\xFCnterwer", "Stra\xDF" "e", "/sites/\u00FCnterwerk-\u00DF.SDB"));
  written->selectedLine = 1;
  written->AddLogicFile("/lib/\u65E5\u672C.LL");  // no byte for it in the code page
  written->selectedLine = -1;

  const std::string text = written->FormatProjectFile();
  EXPECT_NE(text.find("[\xFCnterwer]\r\n"), std::string::npos);
  EXPECT_NE(text.find("SDB=/sites/\xFCnterwerk-\xDF.SDB\r\n"), std::string::npos);
  EXPECT_NE(text.find("VAR=/sites/\xFCnterwerk-\xDF.VAR\r\n"), std::string::npos);
  EXPECT_NE(text.find("0=/sites/\xFCnterwerk-\xDF.LL\r\n"), std::string::npos);
  // A path that the code page can't hold is written with its original bytes, so it still names the
  // same file when read back below.
  EXPECT_NE(text.find("1=/lib/\u65E5\u672C.LL\r\n"), std::string::npos);

  auto read = std::make_unique<ProjectModel>();
  read->ReadProjectText(text);
  // The name comes back as the same code page byte, while the paths below are turned back into the
  // file system's encoding.
  EXPECT_EQ(std::string(FieldText(read->sites[0].name)), "\xFCnterwer");
  EXPECT_EQ(std::string(FieldText(read->sites[0].sitePath)), "/sites/\u00FCnterwerk-\u00DF.SDB");
  EXPECT_EQ(std::string(FieldText(read->sites[0].logicFiles[0])), "/sites/\u00FCnterwerk-\u00DF.LL");
  EXPECT_EQ(std::string(FieldText(read->sites[0].logicFiles[1])), "/lib/\u65E5\u672C.LL");
  EXPECT_EQ(read->FormatProjectFile(), text);
}

// The four vectors run in parallel with one entry per expected site. The length of `names` is the
// expected site count, so the others must be just as long.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> names;
  std::vector<int> addresses;
  std::vector<std::string> descriptions;
  std::vector<int> logicCounts;
};

TEST(ProjectFile, ReaderTakesWhatTheLinesHold) {
  // Longer than a description may be: 32 of the 40 characters are expected back.
  const std::string forty(40, 'x');
  // The cases fix what the reader forgives: a name is cut to eight characters, an address without
  // digits reads as 0, a tab ends a value, and a new header ends the block before it even without
  // an empty line. A block that stops before its SDB line is dropped, and text ahead of the first
  // header is skipped.
  const ReadCase cases[] = {
      {"long name", "[PUMPSTATION]\r\nADDRESS=1\r\nDESCRIPTION=d\r\nSDB=a.SDB\r\n\r\n", {"PUMPSTAT"}, {1}, {"d"}, {0}},
      {"address without digits", "[P]\r\nADDRESS=abc\r\nDESCRIPTION=" + forty + "\r\nSDB=a.SDB\r\n", {"P"}, {0},
       {std::string(32, 'x')}, {0}},
      {"signed address", "[P]\r\nADDRESS= -7\r\nDESCRIPTION=\r\nSDB=a\r\n", {"P"}, {-7}, {""}, {0}},
      {"last ladder line without line end",
       "[P]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a.SDB\r\nVAR=a.VAR\r\n0=a.LL\r\n1=b.LL", {"P"}, {1}, {""}, {2}},
      {"line feeds only", "[P]\nADDRESS=3\nDESCRIPTION=d\tcomment\nSDB=a.SDB\n0=a.LL\n\n[Q]\nADDRESS=4\nDESCRIPTION=\nSDB=b\n",
       {"P", "Q"}, {3, 4}, {"d", ""}, {1, 0}},
      {"no empty line between blocks",
       "[P]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a.SDB\r\n0=a.LL\r\n[Q]\r\nADDRESS=2\r\nDESCRIPTION=\r\nSDB=b.SDB\r\n",
       {"P", "Q"}, {1, 2}, {"", ""}, {1, 0}},
      {"block cut short by the end", "[P]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a.SDB\r\n\r\n[Q]\r\nADDRESS=2\r\n", {"P"},
       {1}, {""}, {0}},
      {"text before the first block", "junk\r\n\r\n[P]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=a\r\n", {"P"}, {1}, {""},
       {0}},
      {"empty file", "", {}, {}, {}, {}},
  };
  for (const ReadCase& c : cases) {
    auto model = std::make_unique<ProjectModel>();
    model->ReadProjectText(c.text);
    // Must stop the test on a mismatch, because the loop below uses siteCount to index the
    // expected vectors.
    ASSERT_EQ(model->siteCount, static_cast<int>(c.names.size())) << c.name;
    for (int i = 0; i < model->siteCount; ++i) {
      EXPECT_EQ(FieldText(model->sites[i].name), c.names[i]) << c.name;
      EXPECT_EQ(model->sites[i].address, c.addresses[i]) << c.name;
      EXPECT_EQ(FieldText(model->sites[i].description), c.descriptions[i]) << c.name;
      EXPECT_EQ(model->sites[i].logicCount, c.logicCounts[i]) << c.name;
    }
  }
}

TEST(ProjectFile, SeventeenLadderFilesKeepSixteenAndTheNextSites) {
  std::string text = "[BIG]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=big.SDB\r\nVAR=big.VAR\r\n";
  // Writes entries 0 to 16, one more than a site keeps, so f16.LL is the one left out.
  for (int i = 0; i < 17; ++i) text += std::to_string(i) + "=f" + std::to_string(i) + ".LL\r\n";
  text += "\r\n[NEXT]\r\nADDRESS=2\r\nDESCRIPTION=\r\nSDB=next.SDB\r\n0=next.LL\r\n\r\n";
  auto model = std::make_unique<ProjectModel>();
  const ProjectModel::ReadResult result = model->ReadProjectText(text);
  // Too many ladder files in one site is reported apart from a project that is too big: the reader
  // skips the extra file and goes on to the next site.
  EXPECT_TRUE(result.logicFilesTruncated);
  EXPECT_FALSE(result.projectTruncated);
  ASSERT_EQ(model->siteCount, 2);
  EXPECT_EQ(model->sites[0].logicCount, 16);
  EXPECT_EQ(FieldText(model->sites[0].logicFiles[15]), "f15.LL");
  EXPECT_EQ(model->sites[1].logicCount, 1);
  // BIG takes its own line and sixteen ladder lines, NEXT its own line and one: 19 in all.
  EXPECT_EQ(model->lineCount, 1 + 16 + 2);
}

TEST(ProjectFile, ReadingStopsAtTheProjectsBounds) {
  std::string manySites;
  // These blocks have no ladder files, so each takes a single window line and the site limit is
  // met before the line limit.
  for (int i = 0; i < 260; ++i)
    manySites += "[S" + std::to_string(i) + "]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=s.SDB\r\n\r\n";
  auto model = std::make_unique<ProjectModel>();
  EXPECT_TRUE(model->ReadProjectText(manySites).projectTruncated);
  EXPECT_EQ(model->siteCount, kMaxProjectSites);
  // Sites are kept in file order up to the limit, so index 249 holds the block named S249.
  EXPECT_EQ(FieldText(model->sites[249].name), "S249");

  // 100 sites of 16 ladder files each need 1,700 lines; the window holds 1,000.
  std::string manyLines;
  for (int i = 0; i < 100; ++i) {
    manyLines += "[S" + std::to_string(i) + "]\r\nADDRESS=1\r\nDESCRIPTION=\r\nSDB=s.SDB\r\n";
    for (int j = 0; j < 16; ++j) manyLines += std::to_string(j) + "=x.LL\r\n";
    manyLines += "\r\n";
  }
  model = std::make_unique<ProjectModel>();
  EXPECT_TRUE(model->ReadProjectText(manyLines).projectTruncated);
  EXPECT_EQ(model->lineCount, kMaxProjectLines);
  // The 58 whole blocks use 986 lines. The 14 left hold the next site's own line and 13 of its
  // ladder files, so that site counts although it is incomplete.
  EXPECT_EQ(model->siteCount, 59);  // 58 whole blocks of 17 lines, then 14 lines of the next
}

TEST(ProjectFile, LongPathsReadBackWhole) {
  // 506 characters with the slashes and the extension. The ladder path derived from it is nearly
  // as long and must fit on its line too.
  const std::string path = "/" + std::string(300, 'd') + "/" + std::string(200, 'f') + ".SDB";
  auto model = std::make_unique<ProjectModel>();
  model->AddSite(Fields("9", "LONG", "", path.c_str()));
  auto read = std::make_unique<ProjectModel>();
  read->ReadProjectText(model->FormatProjectFile());
  ASSERT_EQ(read->siteCount, 1);
  EXPECT_EQ(FieldText(read->sites[0].sitePath), path);
  EXPECT_EQ(read->sites[0].logicCount, 1);
  EXPECT_EQ(read->lineCount, 2);
}

// The compile command and the ladder editor find one site's section by its
// header and read its key lines.
TEST(ProjectSection, FoundByItsHeaderInAnyCaseUpToTheFirstLineWithoutEquals) {
  using Lines = std::vector<std::string_view>;
  // Mixes line ends, puts another site first, adds text after the header's bracket and leaves a
  // key line behind an empty one. The results are string views, so the text has to outlive them.
  const std::string text =
      "[TANK]\r\n1=.\\tank.LL\r\n\r\n"
      "[pump] old\nADDRESS=5\r\nDESCRIPTION=a = b\r\n0=.\\pump.LL\r\n\r\n1=.\\after.LL\r\n";
  EXPECT_EQ(ProjectSectionLines(text, "PUMP"), (Lines{"ADDRESS=5", "DESCRIPTION=a = b", "0=.\\pump.LL"}));
  EXPECT_EQ(ProjectSectionLines(text, "tank"), (Lines{"1=.\\tank.LL"}));
  // A name that is only the start of a header doesn't match, and a site that isn't found gives
  // nullopt.
  EXPECT_EQ(ProjectSectionLines(text, "PUM"), std::nullopt);
  // A header with no lines after it is found, so the result is an empty list and not nullopt.
  EXPECT_EQ(ProjectSectionLines("[PUMP]", "PUMP"), Lines{});
  // The value starts after the first equals sign, so later ones stay in it, and the second
  // argument names the characters that end it.
  EXPECT_EQ(ProjectValue("DESCRIPTION=a = b\tc", "\t"), "a = b");
  EXPECT_EQ(ProjectValue("no value"), "");
}

// A path as long as the project keeps is one line for every reader of the
// file, not cut into a second line that would end the section.
TEST(ProjectSection, ReadsTheLongestLineSavedWhole) {
  const std::string path = "/" + std::string(300, 'd') + "/" + std::string(200, 'f') + ".SDB";
  auto model = std::make_unique<ProjectModel>();
  model->AddSite(Fields("9", "LONG", "", path.c_str()));
  const std::string text = model->FormatProjectFile();
  const auto section = ProjectSectionLines(text, "LONG");
  ASSERT_TRUE(section);
  // ADDRESS, DESCRIPTION, SDB, VAR and ladder file 0. The indexes 2 and 4 below depend on this
  // order.
  ASSERT_EQ(section->size(), 5u);
  EXPECT_EQ(ProjectValue((*section)[2]), path);
  // Dropping the last four characters removes ".SDB" before the ladder extension is added.
  EXPECT_EQ((*section)[4], "0=" + path.substr(0, path.size() - 4) + ".LL");
}

TEST(ProjectFile, SavingKeepsThePreviousFileAsBak) {
  TempFolder folder;
  auto model = std::make_unique<ProjectModel>();
  model->projectPath = (folder / "plant.prj").string();
  // An incomplete block is enough here, because the backup must hold the old file's bytes, not a
  // project read and written again.
  WriteFileBytes(folder / "plant.prj", "[OLD]\r\nADDRESS=1\r\n");
  model->AddSite(Fields("5", "PUMP", "Main pump", ".\\pump.SDB"));
  ASSERT_EQ(model->WriteProjectFile(), 0);
  EXPECT_EQ(ReadFileBytes(folder / "plant.BAK"), "[OLD]\r\nADDRESS=1\r\n");
  EXPECT_EQ(ReadFileBytes(folder / "plant.prj"), model->FormatProjectFile());

  auto reopened = std::make_unique<ProjectModel>();
  // Reads through a second model, so the site found can only have come from the file.
  reopened->projectPath = model->projectPath;
  EXPECT_TRUE(reopened->ReadProjectFile().opened);
  EXPECT_EQ(reopened->siteCount, 1);
}

TEST(ProjectFile, AFailedWriteLeavesTheOldFile) {
  TempFolder folder;
  auto model = std::make_unique<ProjectModel>();
  // The parent folder doesn't exist, and the write is expected to report that rather than create
  // it.
  model->projectPath = (folder / "missing" / "plant.prj").string();
  EXPECT_NE(model->WriteProjectFile(), 0);

  const auto readOnly = folder / "ro";
  std::filesystem::create_directories(readOnly);
  WriteFileBytes(readOnly / "plant.prj", "old");
  // Read and execute let the old file be reached, but nothing can be created or renamed in the
  // folder. The file's own permissions stay as they were.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  model->projectPath = (readOnly / "plant.prj").string();
  const int error = model->WriteProjectFile();
  // Given back before any check, so that a failing one can't leave behind a folder whose contents
  // can't be deleted.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {
    EXPECT_NE(error, 0);  // root writes anywhere
  }
  // If the write went through, as it does for root, the old text is rightly gone and there is
  // nothing to compare.
  if (error != 0) {
    EXPECT_EQ(ReadFileBytes(readOnly / "plant.prj"), "old");
  }
}

// A write that fails on a full disk keeps the project file and its older
// backup: the backup moves on only with a project safely written.
TEST(ProjectFile, AFailedWriteKeepsTheOlderBackup) {
  TempFolder folder;
  auto model = std::make_unique<ProjectModel>();
  model->projectPath = (folder / "plant.prj").string();
  WriteFileBytes(folder / "plant.prj", "[CURRENT]\r\n");
  WriteFileBytes(folder / "plant.BAK", "[OLDER]\r\n");
  // Twenty sites make a text far longer than a single block, so the write has plenty to run out of
  // room with.
  for (int i = 1; i <= 20; ++i) model->AddSite(Fields(std::to_string(i).c_str(), ("SITE" + std::to_string(i)).c_str(), "a site", ".\\s.SDB"));
  {
    // Lives only within these braces, so the write further down has room again.
    const testsupport::FullDisk disk(64);
    EXPECT_NE(model->WriteProjectFile(), 0);
  }
  EXPECT_EQ(ReadFileBytes(folder / "plant.prj"), "[CURRENT]\r\n");
  EXPECT_EQ(ReadFileBytes(folder / "plant.BAK"), "[OLDER]\r\n");
  // Just the project and its backup may remain, so a failed write must not leave a temporary file.
  // The empty braces stand for the end iterator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
  ASSERT_EQ(model->WriteProjectFile(), 0);
  // Once a write succeeds, the file it replaced becomes the backup and the older backup is gone.
  EXPECT_EQ(ReadFileBytes(folder / "plant.BAK"), "[CURRENT]\r\n");
}

// A folder at the backup's name stops the save, as with every writer: the
// failure is the backup's, and the project file and the folder stay.
TEST(ProjectFile, AFolderAtTheBackupsNameStopsTheWrite) {
  TempFolder folder;
  auto model = std::make_unique<ProjectModel>();
  model->projectPath = (folder / "plant.prj").string();
  WriteFileBytes(folder / "plant.prj", "[CURRENT]\r\n");
  std::filesystem::create_directory(folder / "plant.BAK");
  model->AddSite(Fields("1", "SITE1", "a site", ".\\s.SDB"));
  std::filesystem::path failed;
  // The error code comes back as the result, and the path it belongs to through the optional
  // pointer.
  EXPECT_EQ(model->WriteProjectFile(&failed), EISDIR);
  EXPECT_EQ(failed, folder / "plant.BAK");
  EXPECT_EQ(ReadFileBytes(folder / "plant.prj"), "[CURRENT]\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "plant.BAK"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(ProjectFile, AMissingFileOpensAnEmptyProject) {
  TempFolder folder;
  auto model = std::make_unique<ProjectModel>();
  model->projectPath = (folder / "new.prj").string();
  // A file that isn't there shows only in `opened`; the model is left empty and usable.
  EXPECT_FALSE(model->ReadProjectFile().opened);
  EXPECT_EQ(model->siteCount, 0);
  EXPECT_EQ(model->lineCount, 0);
}

TEST(ProjectFile, ARemovedSiteIsNotWritten) {
  auto model = std::make_unique<ProjectModel>();
  model->AddSite(Fields("5", "PUMP", "Main pump", ".\\pump.SDB"));
  // Clears the selection so that the second site is added at the end, with its own line at index
  // 2.
  model->selectedLine = -1;
  model->AddSite(Fields("6", "GONE", "", ".\\gone.SDB"));
  model->RemoveLine(2);
  EXPECT_EQ(model->FormatProjectFile(),
            "[PUMP]\r\nADDRESS=5\r\nDESCRIPTION=Main pump\r\nSDB=.\\pump.SDB\r\nVAR=.\\pump.VAR\r\n0=.\\pump.LL\r\n\r\n");
}

// Damages a valid project in many ways and checks that each result stays within the limits and can
// be saved again without change.
TEST(ProjectFile, DamagedFilesReadWithinTheBounds) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "[SITE" + std::to_string(i) + "]\r\nADDRESS=" + std::to_string(i) + "\r\nDESCRIPTION=d\r\nSDB=.\\s.SDB\r\n";
    // Gives 0 to 17 ladder files, so site 17 goes one past the limit even before any damage.
    for (int j = 0; j < i % 18; ++j) text += std::to_string(j) + "=.\\f.LL\r\n";
    text += "\r\n";
  }
  // A fixed seed repeats the same inputs on each run, so the round number in a failure is enough
  // to find it again.
  std::mt19937 random(2106);
  // One model serves all rounds, so each read also has to replace whatever the previous round
  // left.
  auto model = std::make_unique<ProjectModel>();
  for (int round = 0; round < 400; ++round) {
    // The + 1 lets the cut fall anywhere from an empty text to the whole one.
    std::string input = text.substr(0, random() % (text.size() + 1));
    // Overwrites up to 19 characters, mostly with those that shape the format, such as brackets,
    // equals signs and line ends. The empty check keeps the remainder below from dividing by zero.
    for (int n = static_cast<int>(random() % 20); n > 0 && !input.empty(); --n)
      input[random() % input.size()] = "[]=\r\n0A\t"[random() % 8];
    // Every fifth round ends in a run of up to 2,999 copies of one byte, which can make a line far
    // longer than a field.
    if (round % 5 == 0) input += std::string(random() % 3000, static_cast<char>(random()));
    model->ReadProjectText(input);
    ASSERT_LE(model->siteCount, kMaxProjectSites);
    ASSERT_LE(model->lineCount, kMaxProjectLines);
    // Each line must belong to a site that was kept, even when reading stopped in the middle of a
    // block.
    for (int line = 0; line < model->lineCount; ++line) {
      ASSERT_GE(model->lineSite[line], 0);
      ASSERT_LT(model->lineSite[line], model->siteCount);
    }
    for (int site = 0; site < model->siteCount; ++site) ASSERT_LE(model->sites[site].logicCount, kMaxLogicFiles);
    // What was read writes and reads back the same.
    auto again = std::make_unique<ProjectModel>();
    // The damaged input may lose text in the first read, so it isn't compared. What the model kept
    // must come through another write and read unchanged.
    again->ReadProjectText(model->FormatProjectFile());
    ASSERT_EQ(again->FormatProjectFile(), model->FormatProjectFile()) << "round " << round;
  }
}

}  // namespace
