/*
 * Finds files whose names may differ in case from the ones asked for. A path that exists as given
 * is returned without reading a folder; otherwise MatchInFolder scans one folder, for the last
 * name alone in FindSideFile and for name after name from the root down in FindFileIgnoringCase.
 */
#include "shell/SideFile.h"

#include <algorithm>
#include <optional>
#include <string>

#include "shell/NumberText.h"

namespace {

// The entry of `folder` named `name` but for case; nullopt when none.
std::optional<std::filesystem::path> MatchInFolder(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  // An error on opening or advancing ends the loop, so an unreadable folder gives no match.
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (Korvane32::SameIgnoringCase(entry->path().filename().string(), name)) return folder / entry->path().filename();
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path FindSideFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  return MatchInFolder(folder, path.filename().string()).value_or(path);
}

std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  std::filesystem::path found = path.root_path();
  bool matching = true;
  for (const std::filesystem::path& part : path.relative_path()) {
    const std::filesystem::path exact = found / part;
    // Once a name has no match, the rest is appended as given: for /Data/x/y with only /data
    // present, found becomes /data, /data/x, then /data/x/y.
    if (!matching || std::filesystem::exists(exact, error) || part == "." || part == "..") {
      found = exact;
      continue;
    }
    const std::optional<std::filesystem::path> match = MatchInFolder(found, part.string());
    matching = match.has_value();
    found = match.value_or(exact);
  }
  return found;
}
