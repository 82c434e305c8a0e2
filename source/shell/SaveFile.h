#pragma once
// Saving that never loses the old file: the new contents go to a temporary
// file in the same folder, which is then renamed over the old one. A crash or
// a full disk leaves either the old file or the new one, never half of one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace Korvane32 {

// Keeps a copy of the current `path` under `backup` (an older backup is
// replaced). False when there is no current file or the copy fails.
inline bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::filesystem::remove(backup, ec);
  // A hard link costs nothing and is exact; a copy does where links fail.
  std::filesystem::create_hard_link(path, backup, ec);
  if (!ec) return true;
  return std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ec);
}

// Writes `bytes` as the whole new contents of `path`; when `backup` is not
// empty the previous file is kept there first. False when the new file could
// not be written; the old file is then untouched.
inline bool SaveFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                              const std::filesystem::path& backup = {}) {
  std::filesystem::path temporary = path;
  temporary += ".~" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  if (!backup.empty()) KeepBackupCopy(path, backup);
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace Korvane32
