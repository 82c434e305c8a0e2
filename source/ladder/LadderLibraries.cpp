#include "ladder/LadderLibraries.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "shell/SideFile.h"
#include "site/LineReader.h"
#include "site/ReadWholeFile.h"
#include "platform/Codepage.h"
#include "shell/FileSizeLimits.h"

namespace {

constexpr std::size_t kMaxProjectLine = 255;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

std::string ForwardSlashes(std::string_view text) {
  std::string path(text);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::filesystem::path ResolveLibraryPath(const std::filesystem::path& ladderPath, std::string_view value) {
  if (!StartsWith(value, ".")) return ForwardSlashes(value);
  std::filesystem::path folder = ladderPath.parent_path();
  for (;;) {
    if (StartsWith(value, ".\\") || StartsWith(value, "./")) {
      value.remove_prefix(2);
    } else if (StartsWith(value, "..\\") || StartsWith(value, "../")) {
      if (folder.has_relative_path()) folder = folder.parent_path();
      value.remove_prefix(3);
    } else {
      break;
    }
  }
  return FindSideFile(folder / ForwardSlashes(value));
}

std::vector<std::filesystem::path> ProjectLibraryPaths(const std::filesystem::path& projectPath,
                                                       std::string_view siteName,
                                                       const std::filesystem::path& ladderPath) {
  std::vector<std::filesystem::path> libraries;
  const auto bytes = ReadWholeFile(FindSideFile(projectPath), FileSizeLimits::kProjectFile);
  if (!bytes) return libraries;
  const std::string heading = "[" + std::string(siteName) + "]";
  LineReader lines(*bytes, kMaxProjectLine);
  std::string_view line;
  bool found = false;
  while (!found && lines.Next(line)) found = StartsWithIgnoringCase(line, heading);
  const std::string ownPath = ladderPath.lexically_normal().string();
  while (found && lines.Next(line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) break;
    if (!std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const std::filesystem::path library = ResolveLibraryPath(
        ladderPath, platform::PathFromCodepage(line.substr(equals + 1), platform::Codepage::Windows1252));
    if (library.lexically_normal().string() != ownPath) libraries.push_back(library);
  }
  return libraries;
}
