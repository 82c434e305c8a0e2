#pragma once
// A start-up in a data folder of its own, with a scripted prompter: the
// program's log, settings and lock land in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/Prompter.h"
#include "shell/gui/KorvaneApp.h"

class StartupFixture : public ::testing::Test {
 protected:
  StartupFixture()
      : xdg("XDG_DATA_HOME", (root.path() / "data").string()),
        tmp("TMPDIR", (root.path() / "tmp").string()),
        installed(prompter) {
    std::filesystem::create_directories(root.path() / "tmp");
  }

  std::filesystem::path DataFolder() const { return root.path() / "data/Tarnell/Korvane32/2.5"; }

  std::string Log() const { return testsupport::ReadFileBytes(DataFolder() / "korvane32.log"); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Lines end with the message after " - ".
  static bool EndsWith(const std::string& line, const std::string& text) {
    return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
  }
  bool LogHasLine(const std::string& level, const std::string& text) const {
    for (const auto& line : LogLines())
      if (line.find(" " + level) != std::string::npos && EndsWith(line, " - " + text)) return true;
    return false;
  }
  void ExpectLogEndsWithClosingLines() const {
    const auto lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(EndsWith(lines[lines.size() - 2], " - Closing Korvane.")) << lines[lines.size() - 2];
    EXPECT_TRUE(EndsWith(lines.back(), " - ...")) << lines.back();
  }

  int RunOwlMain() {
    static char name[] = "korvane32";
    static char* argv[] = {name, nullptr};
    return OwlMain(1, argv);
  }

  testsupport::TempFolder root;
  testsupport::ScopedEnv xdg;
  testsupport::ScopedEnv tmp;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed;
};

// An application object as OwlMain makes it, for tests that drive its steps.
struct TestApp {
  TestApp() : TestApp("korvane.ini") {}
  // Tests that change the recent-files list keep it in their own folder.
  explicit TestApp(const std::string& recentFilesStore) : app(argc, argv, recentFilesStore) {}
  int argc = 1;
  char name[16] = "korvane32";
  char* argv[2] = {name, nullptr};
  korvaneApp app;
};
