/*
 * Gives tests a temporary folder and an environment override, each undone by its destructor, and
 * whole-file reading and writing. One hook, shared by the whole program, sees each folder before
 * it goes.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "k32test-XXXXXX").string();
  // mkdtemp creates the folder and writes its real name over the X's in the buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {
FolderHook beforeFolderRemoved = nullptr;
}  // namespace

void SetBeforeFolderRemoved(FolderHook hook) { beforeFolderRemoved = hook; }

TempFolder::~TempFolder() {
  if (beforeFolderRemoved) beforeFolderRemoved(path_);
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  // old_ stays empty only if the variable was unset, so one set to "" is restored, not removed.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testsupport
