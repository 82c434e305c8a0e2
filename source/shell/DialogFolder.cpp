/*
 * Keeps one folder path for the whole process behind a mutex, so that calls from several threads
 * each see a complete path; an empty path means that none is remembered.
 */
#include "shell/DialogFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace Korvane32 {
namespace {

std::mutex folderMutex;
std::filesystem::path lastFolder;

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::error_code ec;
  return std::filesystem::current_path(ec);
}

}  // namespace

std::filesystem::path DialogFolder() {
  std::lock_guard lock(folderMutex);
  return lastFolder.empty() ? HomeFolder() : lastFolder;
}

void RememberDialogFolder(const std::filesystem::path& chosenFile) {
  std::filesystem::path folder = chosenFile.parent_path();
  // A bare name such as "a.sdb" has no parent path, and the folder remembered earlier stays.
  if (folder.empty()) return;
  std::lock_guard lock(folderMutex);
  lastFolder = std::move(folder);
}

void ResetDialogFolder() {
  std::lock_guard lock(folderMutex);
  lastFolder.clear();
}

}  // namespace Korvane32
