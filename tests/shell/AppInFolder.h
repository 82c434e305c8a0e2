#pragma once
// The application built in a folder of its own (its settings, data and
// temporary files there), with a scripted prompter answering and no user
// logged in: what every window fixture starts from.
#include <filesystem>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/Prompter.h"
#include "shell/gui/KorvaneApp.h"

namespace guitest {

class AppInFolder {
 protected:
  AppInFolder()
      : xdg("XDG_DATA_HOME", (root.path() / "data").string()),
        tmp("TMPDIR", (root.path() / "tmp").string()),
        installed(prompter),
        app(argc, argv, (root.path() / "korvane.ini").string()) {
    std::filesystem::create_directories(root.path() / "tmp");
    app.accessLevel = 0;
  }

  testsupport::TempFolder root;
  testsupport::ScopedEnv xdg;
  testsupport::ScopedEnv tmp;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed;
  int argc = 1;
  char name[16] = "korvane32";
  char* argv[2] = {name, nullptr};
  korvaneApp app;
};

}  // namespace guitest
