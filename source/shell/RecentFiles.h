#pragma once
// The recent-files list of the File menu: the newest first, at most 8
// entries, kept in "korvane.ini" in the data folder.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Korvane32 {

class RecentFiles {
 public:
  static constexpr std::size_t kMaxEntries = 8;
  static constexpr std::size_t kMenuTextWidth = 30;

  // Reads the list from the ini file (a missing or unreadable file gives an
  // empty list).
  explicit RecentFiles(std::filesystem::path iniFile);

  // Puts the path first (moving it up when already listed) and saves.
  void Add(const std::string& path);
  const std::vector<std::string>& Entries() const { return entries_; }
  // The entry's text; empty when there is no such entry.
  std::string Entry(std::size_t index) const;
  // The entry shortened to at most 30 characters for the menu, keeping the
  // file name whole where it fits.
  std::string MenuText(std::size_t index) const;
  // Writes the list through the safe save: 0, or the error (errno).
  int Save() const;

  static std::string Shorten(const std::string& path, std::size_t width);

 private:
  void Load();

  std::filesystem::path iniFile_;
  std::vector<std::string> entries_;
};

}  // namespace Korvane32
