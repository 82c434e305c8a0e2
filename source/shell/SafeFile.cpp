#include "shell/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return errno ? errno : EIO;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = written ? 0 : (errno ? errno : EIO);
  if (std::fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno ? errno : EIO;
  if (error != 0) std::remove(temporary.c_str());
  return error;
}

bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::filesystem::remove(backup, ec);
  // A hard link is exact and costs nothing; a copy serves where links fail.
  std::filesystem::create_hard_link(path, backup, ec);
  if (!ec) return true;
  return std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ec);
}
