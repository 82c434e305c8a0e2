/*
 * Turns an absolute path into the text a project stores, and a stored text back into a file, by
 * comparing or walking folders from the project file's own folder.
 */
#include "site/ProjectPaths.h"

#include <vector>

#include "shell/SideFile.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Ends (one past) of the project path's folder prefixes that are compared:
// every separator but the root's, which all absolute paths share.
std::vector<std::size_t> ComparedPrefixes(std::string_view projectPath) {
  // "/home/work/plant/a.prj" gives 6, 11 and 17, the ends of "/home/", "/home/work/" and
  // "/home/work/plant/".
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < projectPath.size(); ++i)
    if (IsSeparator(projectPath[i])) ends.push_back(i + 1);
  return ends;
}

std::string WithBackslashes(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

}  // namespace

std::string RelativeProjectPath(std::string_view projectPath, std::string_view chosen) {
  const std::vector<std::size_t> prefixes = ComparedPrefixes(projectPath);
  std::size_t agreeing = 0;
  // File names differ in case on this system, so the comparison counts case.
  while (agreeing < prefixes.size() && chosen.size() >= prefixes[agreeing] &&
         chosen.substr(0, prefixes[agreeing]) == projectPath.substr(0, prefixes[agreeing]))
    ++agreeing;
  if (agreeing == 0) return std::string(chosen);
  std::string text;
  // Each project folder that does not agree costs one step up: for that project,
  // "/home/work/other/b.sit" agrees in two of three and becomes "..\other\b.sit".
  const std::size_t up = prefixes.size() - agreeing;
  for (std::size_t i = 0; i < up; ++i) text += "..\\";
  if (up == 0) text = ".\\";
  return text + WithBackslashes(chosen.substr(prefixes[agreeing - 1]));
}

std::filesystem::path ResolveProjectPath(std::string_view projectPath, std::string_view stored) {
  if (stored.empty() || stored[0] != '.') return FindFileIgnoringCase(std::filesystem::path(std::string(stored)));
  std::filesystem::path folder = std::filesystem::path(std::string(projectPath)).parent_path();
  for (;;) {
    if (stored.size() >= 2 && stored[0] == '.' && IsSeparator(stored[1])) {
      stored.remove_prefix(2);
    } else if (stored.size() >= 3 && stored[0] == '.' && stored[1] == '.' && IsSeparator(stored[2])) {
      // At the root there is no folder left to drop, so further steps up stay there.
      if (folder.has_relative_path()) folder = folder.parent_path();
      stored.remove_prefix(3);
    } else {
      break;
    }
  }
  // Backslashes are ordinary name characters in paths on this system, so they must become slashes
  // before the join.
  std::string rest(stored);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return FindFileIgnoringCase(folder / rest);
}
