/*
 * Turns the library lines of a project file into paths relative to the folder of the ladder that
 * uses them. ProjectLibraryPaths reads the project file, picks the site's section and passes each
 * numbered line's value, converted from Windows-1252, to ResolveLibraryPath. An unreadable file or
 * a missing section ends the work early with an empty list.
 */
#include "ladder/LadderLibraries.h"

#include <algorithm>
#include <string>

#include "shell/SideFile.h"
#include "shell/NumberText.h"
#include "site/ProjectSection.h"
#include "site/ReadWholeFile.h"
#include "platform/Codepage.h"
#include "shell/FileSizeLimits.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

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
      // At the root the folder stays put but the prefix is still consumed: for a ladder in
      // /sites/north, the value "..\..\..\lib\A.LL" becomes /lib/A.LL.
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
  const auto section = ProjectSectionLines(*bytes, siteName);
  if (!section) return libraries;
  // Both paths are compared as normalized text without touching the disk, so "a/./b.LL" equals
  // "a/b.LL".
  const std::string ownPath = ladderPath.lexically_normal().string();
  for (const std::string_view line : *section) {
    if (!Korvane32::IsDigit(line[0])) continue;
    const std::filesystem::path library =
        ResolveLibraryPath(ladderPath, platform::PathFromCodepage(ProjectValue(line), platform::Codepage::Windows1252));
    if (library.lexically_normal().string() != ownPath) libraries.push_back(library);
  }
  return libraries;
}
