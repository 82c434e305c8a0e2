// The program's log file goes to a folder of the tests' own, never the user's.
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "shell/ProgramLogger.h"

namespace {

class LogFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder = std::make_unique<testsupport::TempFolder>();
    testsupport::ScopedEnv env("XDG_DATA_HOME", folder->path().string());
    ProgramLogger::Instance();
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder;
};

[[maybe_unused]] ::testing::Environment* const logFolder =
    ::testing::AddGlobalTestEnvironment(new LogFolder);

}  // namespace
