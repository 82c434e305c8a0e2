#include "siteview/CompileCommand.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Codepage.h"
#include "shell/FileSizeLimits.h"
#include "shell/Folders.h"
#include "shell/ReadWholeFile.h"
#include "shell/SideFile.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {
namespace {

constexpr std::size_t kMaxLineLength = 254;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(":/\\");
  if (cut == std::string::npos) return ".";
  return path.substr(0, path[cut] == ':' ? cut + 1 : cut);
}

bool StartsWithIgnoringCase(const std::string& line, const std::string& start) {
  if (line.size() < start.size()) return false;
  return std::equal(start.begin(), start.end(), line.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

// Reads the section's file lines; false when there is no such section.
bool ReadSection(std::istream& in, const std::string& siteName, std::vector<std::string>& values) {
  const std::string header = "[" + siteName + "]";
  std::string line;
  bool found = false;
  while (!found && std::getline(in, line)) found = StartsWithIgnoringCase(line.substr(0, kMaxLineLength), header);
  if (!found) return false;
  while (std::getline(in, line)) {
    line = line.substr(0, kMaxLineLength);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) break;
    const bool numbered = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
    if (numbered || line.rfind("SDB", 0) == 0)
      values.push_back(platform::PathFromCodepage(line.substr(equals + 1), platform::Codepage::Windows1252));
  }
  return true;
}

}  // namespace

std::string SiteLadderPath(const std::string& sitePath) {
  const std::string extension = std::filesystem::path(sitePath).extension().string();
  std::string upper = extension.substr(std::min<std::size_t>(1, extension.size()), 3);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper != "SDB") return sitePath;
  return FindSideFile(ChangeExtension(sitePath, ".LL")).string();
}

std::string CompileProjectFile(const std::string& openProjectPath, const std::string& sitePath) {
  if (!openProjectPath.empty()) return ChangeExtension(openProjectPath, ".PRJ");
  return FindSideFile(ChangeExtension(sitePath, ".PRJ")).string();
}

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
  std::vector<std::string> values;
  const std::optional<std::string> project = ReadWholeFile(projectFile, FileSizeLimits::kProjectFile);
  std::istringstream in(project.value_or(std::string()));
  if (!project || !ReadSection(in, siteName, values))
    return {sitePath, FindSideFile(ChangeExtension(sitePath, ".LL")).string()};
  const std::string folder = FolderOf(projectFile);
  std::vector<std::string> files;
  for (const std::string& value : values) {
    if (files.size() == kMaxCompileFiles) break;
    files.push_back(value.rfind('.', 0) == 0 ? FindSideFile(ResolveProjectRelativeName(folder, value)).string()
                                             : value);
  }
  return files;
}

int CompileCodeBase(const korvaneSiteDocument& site) { return site.rtuType == 3 ? 0 : site.memoryConfig.logicStart; }

bool RtuTypeCompiles(int rtuType) { return rtuType < kRtuTypeOther; }

}  // namespace Korvane32
