/*
 * Works out what a ladder compile needs from a site and its project: which project file to read,
 * which files to compile, the code base and whether the RTU type is accepted. CompileFileList does
 * the main work: it reads the project file, takes the site's section and turns names relative to
 * the project's folder into paths. The functions share no state, so they can be called in any
 * order.
 */
#include "siteview/CompileCommand.h"

#include <algorithm>
#include <filesystem>

#include "platform/Codepage.h"
#include "shell/FileSizeLimits.h"
#include "shell/NumberText.h"
#include "shell/Folders.h"
#include "shell/ReadWholeFile.h"
#include "shell/SideFile.h"
#include "site/KorvaneSiteDocument.h"
#include "site/ProjectSection.h"

namespace Korvane32 {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A drive's colon is kept and a slash is dropped: "C:A.PRJ" gives "C:", "C:\JOBS\A.PRJ" gives
// "C:\JOBS", and "/A.PRJ" gives an empty string, which becomes the root again once "/" and a name
// are appended.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(":/\\");
  if (cut == std::string::npos) return ".";
  return path.substr(0, path[cut] == ':' ? cut + 1 : cut);
}

// The section's file lines: those numbered and the SDB line (case as written);
// nullopt when the project has no section for the site.
std::optional<std::vector<std::string>> SectionFiles(std::string_view project, std::string_view siteName) {
  const auto section = ProjectSectionLines(project, siteName);
  if (!section) return std::nullopt;
  std::vector<std::string> values;
  for (const std::string_view line : *section)
    if (IsDigit(line[0]) || line.starts_with("SDB"))
      values.push_back(platform::PathFromCodepage(ProjectValue(line), platform::Codepage::Windows1252));
  return values;
}

}  // namespace

std::string SiteLadderPath(const std::string& sitePath) {
  const std::string extension = std::filesystem::path(sitePath).extension().string();
  // The min keeps substr from throwing when the path has no extension. Only three characters after
  // the dot are compared, so ".sdbx" counts as SDB too.
  if (UpperCased(extension.substr(std::min<std::size_t>(1, extension.size()), 3)) != "SDB") return sitePath;
  return FindSideFile(ChangeExtension(sitePath, ".LL")).string();
}

std::string CompileProjectFile(const std::string& openProjectPath, const std::string& sitePath) {
  if (!openProjectPath.empty()) return ChangeExtension(openProjectPath, ".PRJ");
  return FindSideFile(ChangeExtension(sitePath, ".PRJ")).string();
}

// With folder "/jobs/north", the name "..\lib\A.LL" cuts the base to "/jobs" and leaves
// "lib\A.LL", so the result is "/jobs/lib/A.LL".
std::string ResolveProjectRelativeName(const std::string& folder, std::string name) {
  std::string base = folder;
  while (!name.empty() && name[0] == '.') {
    if (name.size() >= 2 && IsSeparator(name[1])) {
      name.erase(0, 2);  // ".\": this folder
      continue;
    }
    // "..\": one folder up, never above a drive or the root.
    if (!base.empty() && base.back() != ':') {
      const std::size_t cut = base.find_last_of("/\\");
      base = cut == std::string::npos ? std::string() : base.substr(0, cut);
    }
    name.erase(0, std::min<std::size_t>(3, name.size()));
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  return base + "/" + name;
}

std::vector<std::string> CompileFileList(const std::string& projectFile, const std::string& siteName,
                                         const std::string& sitePath) {
  const std::optional<std::string> project = ReadWholeFile(projectFile, FileSizeLimits::kProjectFile);
  const auto values = project ? SectionFiles(*project, siteName) : std::nullopt;
  // The fallback is for a missing file or section only; a section without file lines gives an
  // empty list.
  if (!values) return {sitePath, FindSideFile(ChangeExtension(sitePath, ".LL")).string()};
  const std::string folder = FolderOf(projectFile);
  std::vector<std::string> files;
  for (const std::string& value : *values) {
    if (files.size() == kMaxCompileFiles) break;
    files.push_back(value.rfind('.', 0) == 0 ? FindSideFile(ResolveProjectRelativeName(folder, value)).string()
                                             : value);
  }
  return files;
}

int CompileCodeBase(const korvaneSiteDocument& site) { return site.rtuType == 3 ? 0 : site.memoryConfig.logicStart; }

bool RtuTypeCompiles(int rtuType) { return rtuType < kRtuTypeOther; }

}  // namespace Korvane32
