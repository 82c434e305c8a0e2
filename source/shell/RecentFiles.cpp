/*
 * Keeps a list of file paths, newest first, in one section of an INI file and shortens them for
 * display. Construction loads the list; adding a non-empty path reorders it in memory and then
 * writes it out in full. A failed save is only logged, so memory may then be ahead of the disk.
 */
#include "shell/RecentFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "shell/FileSizeLimits.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"
#include "shell/SystemReason.h"
#include "shell/KeptCopy.h"

namespace Korvane32 {
namespace {

constexpr const char* kSection = "[Recent Files]";
constexpr const char* kKeyPrefix = "File";
constexpr std::size_t kMaxLineLength = 4096;

std::string TrimLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// "File3=/x/y.sdb" -> index 2 and the path; false for any other line.
bool ParseEntry(const std::string& line, std::size_t& index, std::string& path) {
  const std::size_t prefix = std::char_traits<char>::length(kKeyPrefix);
  const std::size_t equals = line.find('=');
  if (line.compare(0, prefix, kKeyPrefix) != 0 || equals == std::string::npos || equals == prefix) return false;
  const std::string_view digits = std::string_view(line).substr(prefix, equals - prefix);
  const DigitRun number = ReadDigits(digits, RecentFiles::kMaxEntries + 1);
  // The digits must fill the key up to the equals sign and lie in 1 .. kMaxEntries, so "File0=" is
  // refused and the subtraction below cannot wrap.
  if (number.length != digits.size() || number.value == 0 || number.value > RecentFiles::kMaxEntries) return false;
  index = static_cast<std::size_t>(number.value - 1);
  path = line.substr(equals + 1);
  return !path.empty();
}

}  // namespace

RecentFiles::RecentFiles(std::filesystem::path iniFile) : iniFile_(std::move(iniFile)) { Load(); }

void RecentFiles::Load() {
  // What a save of the list that died left is dealt with before it is read.
  if (!iniFile_.empty()) OfferUnfinishedSaves(iniFile_);
  std::istringstream in(ReadWholeFile(iniFile_, FileSizeLimits::kSettingsFile).value_or(std::string()));
  // Paths are placed by their number, not by line order, so a File2 line ahead of File1 still
  // loads second.
  std::vector<std::string> slots(kMaxEntries);
  bool inSection = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kMaxLineLength) continue;
    // getline leaves the '\r' of the line ends Save writes; with it the section header would not
    // match.
    line = TrimLineEnd(line);
    if (!line.empty() && line.front() == '[') {
      inSection = line == kSection;
      continue;
    }
    std::size_t index = 0;
    std::string path;
    if (inSection && ParseEntry(line, index, path)) slots[index] = path;
  }
  // Gaps close up and repeats drop out: File1=a, File3=a, File4=b loads as a, b.
  for (auto& path : slots)
    if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
      entries_.push_back(path);
}

void RecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  // An earlier copy goes first, so a path added again moves to the front instead of appearing
  // twice.
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  if (const int error = Save(); error != 0)
    KLOG_WARN("Cannot save the recent files list in " << iniFile_.string() << ": " << SystemReason(error));
}

std::string RecentFiles::Entry(std::size_t index) const {
  return index < entries_.size() ? entries_[index] : std::string();
}

std::string RecentFiles::MenuText(std::size_t index) const { return Shorten(Entry(index), kMenuTextWidth); }

std::string RecentFiles::Shorten(const std::string& path, std::size_t width) {
  static const std::string kEllipsis = "...";
  if (path.size() <= width) return path;
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash);
  // No room for any folder text, so the path's tail is kept. The width must be at least 3, the
  // length of the ellipsis.
  if (name.size() + kEllipsis.size() >= width) return kEllipsis + path.substr(path.size() - (width - kEllipsis.size()));
  // Keep the start of the folder, then "...", then the file name.
  return path.substr(0, width - kEllipsis.size() - name.size()) + kEllipsis + name;
}

int RecentFiles::Save() const {
  if (iniFile_.empty()) return ENOENT;
  std::string text = std::string(kSection) + "\r\n";
  // Numbers start at 1, matching the index ParseEntry derives.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    text += kKeyPrefix + std::to_string(i + 1) + '=' + entries_[i] + "\r\n";
  return WriteFileSafely(iniFile_, text);
}

}  // namespace Korvane32
