// Saving a ladder logs a line, and the first log line creates the program's
// log in the data folder: every test of this program keeps that folder and
// the temporary folder inside a folder of its own.
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"

namespace {

class DataFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TempFolder>();
    data_ = std::make_unique<testsupport::ScopedEnv>("XDG_DATA_HOME", (folder_->path() / "data").string());
    temp_ = std::make_unique<testsupport::ScopedEnv>("TMPDIR", folder_->path().string());
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<testsupport::ScopedEnv> data_;
  std::unique_ptr<testsupport::ScopedEnv> temp_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);

}  // namespace
