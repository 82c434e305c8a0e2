/*
 * Works out the program's folders from the environment and the running executable, and edits file
 * names as plain text. The per-user folder is a root from the environment followed by the product
 * and version folders; LocalAppDataPathName only names it, and GetLocalAppDataPath creates it from
 * that name. File system failures are taken as error codes and end in an empty string or a
 * fallback path.
 */
#include "shell/Folders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "shell/Version.h"

namespace fs = std::filesystem;

std::string GetProductFolderName() { return "Tarnell/Korvane32/"; }

namespace {

fs::path UserDataRoot() {
  // A relative XDG_DATA_HOME is passed over, and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share";
  return {};
}

}  // namespace

std::string LocalAppDataPathName() {
  const fs::path root = UserDataRoot();
  return root.empty() ? std::string() : (root / GetProductFolderName() / Korvane32::kVersionFolder).string();
}

std::string GetLocalAppDataPath() {
  const fs::path folder = LocalAppDataPathName();
  if (folder.empty()) {
    std::cerr << "Error creating local app data path, no home folder\n";
    return {};
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An error counts only when the folder is still not there afterwards.
  if (ec && !fs::is_directory(folder, ec)) {
    std::cerr << "Error creating local app data path, err code = " << ec.value() << "\n";
    return {};
  }
  return folder.string();
}

std::string GetExeFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string GetTempFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  const fs::path folder = base / GetProductFolderName();
  // Failures of the individual creations are ignored; the path is returned in any case.
  fs::create_directories(folder, ec);
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::string ChangeExtension(std::string path, std::string_view extension) {
  const std::size_t nameStart = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: "a.b/file" with "VAR" becomes "a.b/file.VAR".
  if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
  if (extension.find('.') == std::string_view::npos) path += '.';
  path += extension;
  return path;
}

void RemoveBlanks(std::string& text, std::size_t count) {
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < text.size() && kept < count) {
    if (text[i] == ' ') {
      // `i` stays, since the next character has moved into its place: "1 2 3" with count 2 gives
      // "12 3".
      text.erase(i, 1);
    } else {
      ++kept;
      ++i;
    }
  }
}

void RemoveBlanks(char* text, std::size_t count) {
  std::size_t kept = 0;
  char* p = text;
  while (*p && kept < count) {
    if (*p == ' ') {
      // The length includes the terminator, and memmove is needed because the two ranges overlap.
      std::memmove(p, p + 1, std::strlen(p + 1) + 1);
    } else {
      ++kept;
      ++p;
    }
  }
}
