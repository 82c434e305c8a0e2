// The ladder printout and the register report against golden files, the
// split of operand texts, and the page walk that both make.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "LongestValueTexts.h"
#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "FullDisk.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderTextFiles.h"

namespace {

using sample::Element;

// A two-page program: the sample page, then a page with bytes 0x18 and 0x19
// in a typed comment, a formal parameter, a register bit and a system
// register. Page 1 is left shown, with unsaved edits.
class LadderTextFiles : public ::testing::Test {
 protected:
  // The second page is edited only in the unpacked grid and is not packed here, so every test
  // starts with unsaved edits on the shown page.
  LadderTextFiles() {
    sample::FillPage(doc);
    // Invalid codes cannot be stored in the stream; the screen tests have them.
    erase_func(&doc.stream.grid[4][2]);
    doc.stream.grid[4][5].code = CodeByte(LadderFuncCode::EmptyOut);
    doc.GetNextPage();
    auto& g = doc.stream.grid;
    for (int r = 0; r < LadderPageStream::kPageRows; ++r) g[r][LadderPageStream::kColumns - 1].code = CodeByte(LadderFuncCode::EmptyOut);
    g[0][0] = Element(CodeByte(LadderFuncCode::Comment));
    // These two control bytes are replaced in the line-drawing printout and kept in the plain one,
    // which the rail test checks.
    SetCellText(g[0][0], "Up\x18 down\x19");
    g[1][0] = Element(18, "FORMAL");
    g[1][0].param[0] = Param(kParamFormal, 2);
    g[1][5] = Element(49, "RBIT");
    g[1][5].param[0] = Param(kParamRegisterBit, 4, 3);
    g[2][0] = Element(21);
    g[2][0].param[0] = Param(kParamSystemRegister, 0);
    g[2][0].param[1] = Param(kParamDigitalInWord, 12);
  }

  // Returns the stored text to compare with. When K32_UPDATE_GOLDEN is set, the actual text is
  // written first and then read back, so the comparison passes and the golden file takes on the
  // new output; look at the changed files before keeping them.
  std::string Golden(const char* name, const std::string& actual) {
    const std::filesystem::path golden = std::filesystem::path(K32_LADDER_GOLDEN) / name;
    if (std::getenv("K32_UPDATE_GOLDEN")) testsupport::WriteFileBytes(golden, actual);
    return testsupport::ReadFileBytes(golden);
  }

  LadderLogicDocument doc;
  Korvane32::AppSettings settings;
};

TEST_F(LadderTextFiles, PrintoutMatchesItsGoldenFileInBothCharacterSets) {
  // Flag 0 prints line-drawing characters and flag 1 plain ones. Both must give the same layout,
  // as the size check after the comparison shows.
  for (const int flag : {0, 1}) {
    settings.lineDrawChars = flag;
    const std::string printout = LadderPrintout(doc, &settings);
    EXPECT_EQ(printout, Golden(flag ? "SampleProgramText.prn" : "SampleProgramLineDraw.prn", printout)) << flag;
    // Two pages of 28 lines of 80 characters and a line feed, no CR.
    EXPECT_EQ(printout.size(), 2u * 28 * 81);
    EXPECT_EQ(printout.find('\r'), std::string::npos);
  }
}

TEST_F(LadderTextFiles, PrintoutRailsAndTranslatedBytes) {
  settings.lineDrawChars = 0;
  const std::string printout = LadderPrintout(doc, &settings);
  const std::string line0 = printout.substr(0, 81);
  // Each line takes 81 bytes, so the third begins at offset 162. Its character 79 is the right
  // rail and character 80 the line feed. This is the line where the row's wiring joins the rails,
  // so it has other rail characters than the first line.
  const std::string line2 = printout.substr(2 * 81, 81);
  EXPECT_EQ(line0.front(), '\xB3');
  EXPECT_EQ(line0.substr(79), "\xB3\n");
  EXPECT_EQ(line2.front(), '\xC3');
  EXPECT_EQ(line2.substr(79), "\xB4\n");
  const std::string page1 = printout.substr(28 * 81);
  EXPECT_NE(page1.find("Up\xBD down\xB7"), std::string::npos);
  // Searches both pages, so no untranslated byte may be left anywhere in the printout.
  EXPECT_EQ(printout.find('\x18'), std::string::npos);

  settings.lineDrawChars = 1;
  const std::string plain = LadderPrintout(doc, &settings);
  EXPECT_EQ(plain.substr(2 * 81, 1), "|");
  EXPECT_EQ(plain.substr(2 * 81 + 79, 2), "|\n");
  EXPECT_NE(plain.find("Up\x18 down\x19"), std::string::npos);
}

// The printout shows a value as the screen does: the longest text of each
// kind of constant, in every kind of value field, reads as its number.
class PrintedValues : public testing::TestWithParam<valuetexts::ValueCase> {};

TEST_P(PrintedValues, ReadAsTheirValueInBothCharacterSets) {
  const valuetexts::ValueCase& value = GetParam();
  LadderLogicDocument doc;
  valuetexts::FillValuePage(doc, value.p);
  Korvane32::AppSettings settings;
  for (const int flag : {0, 1}) {
    settings.lineDrawChars = flag;
    const std::string printout = LadderPrintout(doc, &settings);
    // One page only: seven rows of four lines each.
    ASSERT_EQ(printout.size(), 28u * 81);
    for (const valuetexts::Field& field : valuetexts::ValueFields()) {
      // Some fields show a value only for a long constant, and one shows other text for 0; those
      // have no number to check.
      if (!valuetexts::Shows(field, value.p)) continue;
      const std::string line = printout.substr((4u * field.row + field.line) * 81, 80);
      EXPECT_TRUE(valuetexts::ReadsAsValue(valuetexts::FieldOfScreenLine(line, field), value.p))
          << field.name << ": \"" << line << "\"";
    }
  }
}

// The case name becomes part of the test name, so it must be unique in its list and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(LongestTexts, PrintedValues, testing::ValuesIn(valuetexts::LongestValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Limits, PrintedValues, testing::ValuesIn(valuetexts::LimitValues()),
                         [](const testing::TestParamInfo<valuetexts::ValueCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LadderTextFiles, ReportMatchesItsGoldenFilesFullAndBrief) {
  const std::string full = LadderReport(doc, &settings, false);
  EXPECT_EQ(full, Golden("SampleProgram.rpt", full));
  const std::string brief = LadderReport(doc, &settings, true);
  EXPECT_EQ(brief, Golden("SampleProgramBrief.rpt", brief));
  // With start position 0, rfind can match only at the very beginning, so this checks that the
  // report opens with its heading.
  EXPECT_EQ(full.rfind("Page\tRow\tColumn\tReg.Type\tReg.No\tLabel\n", 0), 0u);
}

TEST_F(LadderTextFiles, BriefReportListsSingleParameterElementsOnly) {
  const std::string brief = LadderReport(doc, &settings, true);
  // The report counts page, row and column from 1, so this is cell [0][0] of page 0. The tab at
  // the end keeps column 1 from matching a longer number.
  EXPECT_NE(brief.find("1\t1\t1\t"), std::string::npos);   // a contact
  EXPECT_EQ(brief.find("1\t2\t1\t"), std::string::npos);   // a compare: two
  EXPECT_EQ(brief.find("1\t2\t6\t"), std::string::npos);   // an add box: three
  EXPECT_NE(LadderReport(doc, &settings, false).find("1\t2\t6\t"), std::string::npos);
}

TEST_F(LadderTextFiles, TheWalkIncludesUnsavedEditsAndLeavesThePageShown) {
  SetCellText(doc.stream.grid[3][0], "EDITED");
  doc.stream.grid[3][0].code = CodeByte(LadderFuncCode::Comment);
  const std::string printout = LadderPrintout(doc, &settings);
  // The search starts at offset 2268, where the second page begins, so a match on the first page
  // would not count.
  EXPECT_NE(printout.find("EDITED", 28 * 81), std::string::npos);
  // The walk visits both pages and must come back to this one with its grid as edited. It also
  // must not mark the document as modified.
  EXPECT_EQ(doc.stream.currentPage, 1);
  EXPECT_EQ(CellText(doc.stream.grid[3][0]), "EDITED");
  EXPECT_EQ(CellText(doc.stream.grid[1][0]), "FORMAL");
  EXPECT_FALSE(doc.modified);
}

// The texts expected in the two report columns for an operand. A missing number is a single blank
// and not an empty text.
struct SplitCase {
  const char* text;
  const char* type;
  const char* number;
};

class SplitText : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitText, GivesTypeAndNumber) {
  const RegisterTextParts parts = SplitRegisterText(GetParam().text);
  EXPECT_EQ(parts.type, GetParam().type);
  EXPECT_EQ(parts.number, GetParam().number);
}

// A text that starts with a digit, an empty one, and one with leading blanks count as constants;
// one that starts with % is a param, whose letters are dropped, so %MW1.12 gives 1.12. In other
// texts the type runs up to the first digit: CLOCK.3 gives "CLOCK." and 3.
INSTANTIATE_TEST_SUITE_P(Cases, SplitText,
                         testing::Values(SplitCase{"#DI12.3", "#DI", "12.3"}, SplitCase{"#NR3.100", "#NR", "3.100"},
                                         SplitCase{"123", "const", "123"}, SplitCase{"16#FF", "const", "16#FF"},
                                         SplitCase{"%2", "param", "2"}, SplitCase{"%MW1.12", "param", "1.12"},
                                         SplitCase{"CLOCK", "CLOCK", " "}, SplitCase{"CLOCK.3", "CLOCK.", "3"},
                                         SplitCase{"CLOCK.", "CLOCK.", " "}, SplitCase{"", "const", " "},
                                         SplitCase{" 5 Seconds", "const", "5 Seconds"}));

TEST_F(LadderTextFiles, CommandsWriteBesideTheLadderFileAndSaySo) {
  testsupport::TempFolder folder;
  doc.SetDocPath(folder / "PUMP.LL");
  // The old report is made far longer than the new one, so any of it left behind the new text
  // would make the comparison below fail.
  testsupport::WriteFileBytes(folder / "PUMP.RPT", std::string(100000, 'x'));  // overwritten
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  // The answers are taken in the order of the questions: the printout's message, the brief report
  // question, then the report's message. Yes makes the report brief, which is why it is compared
  // with the brief text.
  prompter.Answer(platform::IDOK).Answer(platform::IDYES).Answer(platform::IDOK);
  PrintLadderToTextFile(doc, &settings);
  WriteLadderReportFile(doc, &settings);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.PRN"), LadderPrintout(doc, &settings));
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.RPT"), LadderReport(doc, &settings, true));
  const std::string prn = (folder / "PUMP.PRN").string();
  const std::string rpt = (folder / "PUMP.RPT").string();
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Ladder printed to file\n" + prn + ".",
                                                            "Do you want a brief report?\n(only single-parameter Logic Blocks)",
                                                            "Report saved to file " + rpt + "."}));
}

TEST_F(LadderTextFiles, AFileThatCannotBeOpenedIsReported) {
  testsupport::TempFolder folder;
  doc.SetDocPath(folder / "missing" / "PUMP.LL");
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  // The brief report question comes before the file is opened, so the second command asks twice
  // and there are three questions in all.
  prompter.Answer(platform::IDOK).Answer(platform::IDNO).Answer(platform::IDOK);
  PrintLadderToTextFile(doc, &settings);
  WriteLadderReportFile(doc, &settings);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].text, "Cannot open file " + (folder / "missing" / "PUMP.PRN").string() + ".");
  EXPECT_EQ(questions[0].caption, "Print Ladder Logic");
  EXPECT_EQ(questions[2].text, "Cannot open file " + (folder / "missing" / "PUMP.RPT").string() + ".");
  EXPECT_EQ(questions[2].caption, "Ladder Report");
  // A failed command must leave the shown page alone as well.
  EXPECT_EQ(doc.stream.currentPage, 1);
}

// A disk that fills up while the printout or the report is written: the
// failure is reported, never "printed", and both old files stay whole.
TEST_F(LadderTextFiles, AFullDiskIsReportedAndKeepsTheOldFiles) {
  testsupport::TempFolder folder;
  doc.SetDocPath(folder / "PUMP.LL");
  // The two old files differ in content, so a mix-up between them would show too.
  const std::string oldPrn(100, 'p');
  const std::string oldRpt(100, 'r');
  testsupport::WriteFileBytes(folder / "PUMP.PRN", oldPrn);
  testsupport::WriteFileBytes(folder / "PUMP.RPT", oldRpt);
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  prompter.Answer(platform::IDOK).Answer(platform::IDNO).Answer(platform::IDOK);
  {
    // Writes fail past 64 bytes, less than either text needs. The block ends the limit before the
    // files are read back and checked.
    const testsupport::FullDisk disk(64);
    PrintLadderToTextFile(doc, &settings);
    WriteLadderReportFile(doc, &settings);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.PRN"), oldPrn);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.RPT"), oldRpt);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 3u);
  // The message ends with the system's own text for the error that the limit raises, so it is
  // looked up here and not spelled out.
  const std::string reason = std::strerror(EFBIG);
  EXPECT_EQ(questions[0].text, "Cannot write file " + (folder / "PUMP.PRN").string() + ".\n" + reason);
  EXPECT_EQ(questions[0].caption, "Print Ladder Logic");
  EXPECT_EQ(questions[2].text, "Cannot write file " + (folder / "PUMP.RPT").string() + ".\n" + reason);
  EXPECT_EQ(questions[2].caption, "Ladder Report");
  // Just the two old files may be in the folder. A partly written file under another name would
  // make the count 3.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no temporary file left";
}

}  // namespace
