/*
 * Checks the program log from two sides. A probe program is run as a separate process, so that
 * each run sets up logging afresh, and the file it leaves is read back; the functions that find a
 * line's owner and tidy its text are called directly with fixed input. A probe run keeps its
 * program, data and temporary files under one folder and passes the last two through the
 * environment. A configuration file, or an obstacle in place of the data folder, has to be there
 * before the run, and the log is read after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/Codepage.h"
#include "shell/ProgramLogger.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Copies the probe into its own folder (so a Log4cxxConfig.xml can sit beside
// it) and runs it with the data folder under `home`.
class ProbeRun {
 public:
  ProbeRun() {
    // copy_file does not create folders, so this one comes first. The data and temporary folders
    // are left out on purpose: a test can then see whether a run made them.
    fs::create_directories(exeFolder());
    fs::copy_file(K32_LOG_PROBE, probe(), fs::copy_options::overwrite_existing);
  }
  fs::path exeFolder() const { return root.path() / "bin"; }
  fs::path probe() const { return exeFolder() / "k32_log_probe"; }
  fs::path logFile() const { return root.path() / "data/Tarnell/Korvane32/2.5/korvane32.log"; }
  // `what`: the probe's argument ("writers"), none for its lines by level.
  void run(const std::string& what = "") const {
    // The variables are set for this one command only. Quotes keep a path with blanks in one
    // piece, and an empty `what` adds no argument.
    const std::string command = "XDG_DATA_HOME='" + (root.path() / "data").string() + "' TMPDIR='" +
                                (root.path() / "tmp").string() + "' '" + probe().string() + "' " + what;
    // ASSERT leaves only this method, which is why it returns void; the calling test goes on to
    // its own checks.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(ReadFileBytes(logFile()));
    // getline drops the line break and yields no extra entry after the last one, so the size
    // equals the number of lines in the log.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  TempFolder root;
};

}  // namespace

TEST(ProgramLogger, DebugLineHasTheLayoutTraceIsDropped) {
  ProbeRun probe;
  probe.run();
  const auto lines = probe.lines();
  // One debug and one info line; a trace line would make it three.
  ASSERT_EQ(lines.size(), 2u);
  const std::regex layout(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} DEBUG LogProbe \(\d+\) - probe debug)");
  EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
  // Two blanks after INFO: the level is padded to the width of DEBUG.
  EXPECT_NE(lines[1].find(" INFO  LogProbe ("), std::string::npos) << lines[1];
  // Nothing was written outside the test's own folder.
  EXPECT_FALSE(fs::exists(probe.root.path() / "tmp"));
}

TEST(ProgramLogger, TraceNeverReachesTheFileEvenWhenEnabled) {
  ProbeRun probe;
  WriteFileBytes(probe.exeFolder() / "Log4cxxConfig.xml",
                 "<?xml version=\"1.0\"?>\n"
                 "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                 "  <root><priority value=\"TRACE\"/></root>\n"
                 "</log4j:configuration>\n");
  probe.run();
  const std::string log = ReadFileBytes(probe.logFile());
  // Proves that the log was written, since the trace text would be absent from an empty file as
  // well.
  EXPECT_NE(log.find("probe debug"), std::string::npos);
  EXPECT_EQ(log.find("probe trace"), std::string::npos);
}

TEST(ProgramLogger, XmlRootLevelErrorSilencesInfoButKeepsTheFile) {
  ProbeRun probe;
  WriteFileBytes(probe.exeFolder() / "Log4cxxConfig.xml",
                 "<?xml version=\"1.0\"?>\n"
                 "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                 "  <root><priority value=\"ERROR\"/></root>\n"
                 "</log4j:configuration>\n");
  probe.run();
  // The missing text below would prove nothing if there were no log, so the file itself is checked
  // first.
  EXPECT_TRUE(fs::exists(probe.logFile()));
  EXPECT_EQ(ReadFileBytes(probe.logFile()).find("probe info"), std::string::npos);
}

TEST(ProgramLogger, TwoRunsAppendToOneFile) {
  ProbeRun probe;
  probe.run();
  probe.run();
  const auto lines = probe.lines();
  ASSERT_EQ(lines.size(), 4u);
  // Each run writes two lines, so index 2 is the first line of the second run. A log started anew
  // would hold only two.
  EXPECT_NE(lines[2].find("probe debug"), std::string::npos);
}

TEST(ProgramLogger, WithoutADataFolderTheLogGoesToTheTemporaryFolder) {
  ProbeRun probe;
  // Made here because the constructor does not create it.
  fs::create_directories(probe.root.path() / "tmp");
  // A plain file with the folder's name makes creating anything below it fail, which forces the
  // fallback.
  WriteFileBytes(probe.root.path() / "data", "a file where the data folder should be");
  probe.run();
  // Unlike the path in the data folder, this one has no version folder.
  const std::string log = ReadFileBytes(probe.root.path() / "tmp/Tarnell/Korvane32/korvane32.log");
  EXPECT_NE(log.find("The data folder could not be created"), std::string::npos);
  EXPECT_NE(log.find("probe debug"), std::string::npos);
}

// Lines from every kind of place a statement stands in: each is one line of
// UTF-8 (a site name is code-page text, a path UTF-8) and names the class
// that writes it, or for a function outside any class its file.
TEST(ProgramLogger, EveryLineIsOneLineOfUtf8NamingTheClassThatWritesIt) {
  ProbeRun probe;
  probe.run("writers");
  const struct {
    const char* owner;
    std::string message;
  } expected[] = {
      {"korvaneSiteProbe", "Site name: \xC3\xBCnterwer"},
      {"korvaneSiteProbe", "from a lambda in a member"},
      {"Counter", "counted 3"},
      {"LogProbe", "PC port setup."},
      {"LogProbe", "Cannot open /tmp/Z\xC3\xBCrich.reg. It is not a regular file."},
  };
  const auto lines = probe.lines();
  // Must be an ASSERT, as the loop below indexes `expected` by the line number in the log.
  ASSERT_EQ(lines.size(), std::size(expected));
  // The groups are level, owner and message. " +" after the level takes up the padding of shorter
  // level names.
  const std::regex layout(R"(\S+ \S+ (\w+) +(\S+) \(\d+\) - (.*))");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_TRUE(platform::IsUtf8(lines[i]));
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(lines[i], fields, layout));
    EXPECT_EQ(fields[2], expected[i].owner);
    EXPECT_EQ(fields[3], expected[i].message);
  }
}

// The class as the compiler spells the signature: the program's namespace
// and anonymous namespaces are no class; a function outside any class is
// named by its file.
TEST(LogOwner, TheClassOfAMemberOrTheFileOfAFunctionOutsideAnyClass) {
  // Signatures as GCC spells them. A return type may hold blanks, commas and "::" of its own and
  // must not be taken for the class: "std::map<int, std::pair<int, int> >
  // Korvane32::Tables::Load(...)" gives Tables. Template arguments are cut off too, so
  // "Counter<N>" gives Counter.
  const struct {
    const char* signature;
    const char* owner;
  } cases[] = {
      {"int korvaneApp::InitApp()", "korvaneApp"},
      {"virtual korvaneApp::~korvaneApp()", "korvaneApp"},
      {"korvaneApp::InitApp()::<lambda()>", "korvaneApp"},
      {"int Korvane32::Security::InvokeFrontEnd(char*, char*)", "Security"},
      {"bool {anonymous}::LadderDownloadRun::CheckHeader()", "LadderDownloadRun"},
      {"static void Korvane32::Counter<N>::Count() [with int N = 3]", "Counter"},
      {"std::string Korvane32::SiteFileUtilities::GetSiteName(std::string_view)", "SiteFileUtilities"},
      {"std::optional<std::__cxx11::basic_string<char> > ReadWholeFileTelling(const std::filesystem::__cxx11::path&, "
       "uintmax_t, const std::string&)",
       "ReadWholeFile"},
      {"void CmPCPort(QWidget*, korvaneV2Comms&, const std::string&, IAvailablePcPorts&)", "ReadWholeFile"},
      {"Korvane32::{anonymous}::Outcome Korvane32::{anonymous}::Converse(korvaneV2Comms&, Korvane32::RtuRequest&)",
       "ReadWholeFile"},
      {"std::map<int, std::pair<int, int> > Korvane32::Tables::Load(std::vector<int>)", "Tables"},
  };
  // The same path goes with each signature, so a function outside any class gives "ReadWholeFile",
  // the file name without folder and extension, even when the function has another name.
  for (const auto& c : cases) EXPECT_EQ(LogOwner(c.signature, "/src/shell/ReadWholeFile.cpp"), c.owner) << c.signature;
}

TEST(LogLineText, CodePageTextBecomesUtf8AndLineBreaksBlanks) {
  // Byte FC becomes C3 BC and byte 80, the euro sign in Windows-1252, becomes E2 82 AC. Text that
  // is already UTF-8 stays as it is and is not converted twice. A run of line breaks gives one
  // blank, and none is added where a blank already stands before the break.
  const struct {
    std::string message;
    std::string line;
  } cases[] = {
      {"Site name: \xFCnterwer", "Site name: \xC3\xBCnterwer"},
      {"Price \x80 5", "Price \xE2\x82\xAC 5"},
      {"Opened /tmp/Z\xC3\xBCrich.sdb", "Opened /tmp/Z\xC3\xBCrich.sdb"},
      {"Cannot open x.\nIt is not a regular file.", "Cannot open x. It is not a regular file."},
      {"one\r\n\r\ntwo", "one two"},
      {"ends with a blank \nnext", "ends with a blank next"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogLineText(c.message), c.line) << c.message;
}
