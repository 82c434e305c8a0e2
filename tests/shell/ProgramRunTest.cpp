// The real program, run on the offscreen platform from a folder of its own
// with the stub login library beside it; the stub closes its windows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;

namespace {

// Gives each test its own program folder, data folder and temporary folder, so neither the log nor
// the settings of another run can affect it.
class ProgramRun {
 public:
  ProgramRun() {
    fs::create_directories(root.path() / "bin");
    fs::create_directories(root.path() / "tmp");
    fs::copy_file(K32_PROGRAM, root.path() / "bin/korvane32");
    // Copied under the fixed name security.so, whatever the build calls the library.
    fs::copy_file(K32_STUB_LIBRARY, root.path() / "bin/security.so");
  }
  int Run(const std::string& level) const {
    const std::string command = "QT_QPA_PLATFORM=offscreen K32_STUB_CLOSE_MS=100 K32_STUB_LEVEL=" + level +
                                " XDG_DATA_HOME='" + (root.path() / "data").string() + "' TMPDIR='" +
                                (root.path() / "tmp").string() + "' '" + (root.path() / "bin/korvane32").string() +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The exit code is valid only after a normal exit. A crash gives -1 or the shell's 128 plus
    // the signal number, neither of which can pass for the 0 or 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const { return ReadFileBytes(root.path() / "data/Tarnell/Korvane32/2.5/korvane32.log"); }
  // True when the last closing line is followed by exactly one more line, the one with the dots.
  // The first line break after the closing line must be the last character of the log, so a third
  // line fails. An empty log stops at the npos check, before back() is called on it.
  static bool EndsWithClosingLines(const std::string& log) {
    const std::string tail = " - Closing Korvane.\n";
    const auto closing = log.rfind(tail);
    return closing != std::string::npos && log.substr(closing + tail.size()).find(" - ...\n") != std::string::npos &&
           log.back() == '\n' && log.find('\n', closing + tail.size()) == log.size() - 1;
  }
  TempFolder root;
};

}  // namespace

TEST(ProgramRun, LoginAtLevel4StartsAndTheClosedWindowEndsWithExitCode0) {
  ProgramRun program;
  EXPECT_EQ(program.Run("4"), 0);
  const std::string log = program.Log();
  EXPECT_NE(log.find(" - Korvane Initialised\n"), std::string::npos);
  EXPECT_TRUE(ProgramRun::EndsWithClosingLines(log)) << log;
  EXPECT_TRUE(fs::exists(program.root.path() / "data/Tarnell/Korvane32/2.5/pcport.cfg"));
}

TEST(ProgramRun, LoginResult5EndsWithExitCode1) {
  ProgramRun program;
  EXPECT_EQ(program.Run("5"), 1);
  const std::string log = program.Log();
  EXPECT_NE(log.find(" - Korvane 32 Failed to initialise! return code = 1\n"), std::string::npos);
  // A failed start must write the closing lines as well.
  EXPECT_TRUE(ProgramRun::EndsWithClosingLines(log)) << log;
}
