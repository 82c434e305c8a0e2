#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"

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
    fs::create_directories(exeFolder());
    fs::copy_file(K32_LOG_PROBE, probe(), fs::copy_options::overwrite_existing);
  }
  fs::path exeFolder() const { return root.path() / "bin"; }
  fs::path probe() const { return exeFolder() / "k32_log_probe"; }
  fs::path logFile() const { return root.path() / "data/Tarnell/Korvane32/2.5/korvane32.log"; }
  void run() const {
    const std::string command = "XDG_DATA_HOME='" + (root.path() / "data").string() + "' TMPDIR='" +
                                (root.path() / "tmp").string() + "' '" + probe().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(ReadFileBytes(logFile()));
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
  ASSERT_EQ(lines.size(), 2u);
  const std::regex layout(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} DEBUG LogProbe \(\d+\) - probe debug)");
  EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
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
  EXPECT_TRUE(fs::exists(probe.logFile()));
  EXPECT_EQ(ReadFileBytes(probe.logFile()).find("probe info"), std::string::npos);
}

TEST(ProgramLogger, TwoRunsAppendToOneFile) {
  ProbeRun probe;
  probe.run();
  probe.run();
  const auto lines = probe.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("probe debug"), std::string::npos);
}

TEST(ProgramLogger, WithoutADataFolderTheLogGoesToTheTemporaryFolder) {
  ProbeRun probe;
  fs::create_directories(probe.root.path() / "tmp");
  WriteFileBytes(probe.root.path() / "data", "a file where the data folder should be");
  probe.run();
  const std::string log = ReadFileBytes(probe.root.path() / "tmp/Tarnell/Korvane32/korvane32.log");
  EXPECT_NE(log.find("The data folder could not be created"), std::string::npos);
  EXPECT_NE(log.find("probe debug"), std::string::npos);
}
