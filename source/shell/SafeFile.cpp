#include "shell/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

int LastError() { return errno ? errno : EIO; }

// A new file beside `path` that no other writer, in this process or another,
// has: the name carries the process id and a running number, and the file is
// created exclusively. The name is short and does not repeat the file's own,
// so that any name the file system takes can be saved under.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temporary = folder / (".k32-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself survive a crash. Some file systems cannot sync a
// folder; the file is in place either way, so that is no failure of the save.
void SyncFolder(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The bytes in a synced temporary file of their own beside `path`; 0 or the
// error, with no temporary file left on failure.
int WriteTemporary(const std::filesystem::path& path, std::string_view bytes, std::filesystem::path& temporary) {
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return LastError();
  // The data reaches the disk before the name points at it: a crash leaves
  // either the old file or the whole new one.
  int error = WriteAll(fd, bytes) && ::fsync(fd) == 0 ? 0 : LastError();
  if (::close(fd) != 0 && error == 0) error = LastError();
  if (error != 0) std::remove(temporary.c_str());
  return error;
}

}  // namespace

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes) {
  const SafeFileContent one[] = {{path, bytes}};
  return WriteFilesSafely(one);
}

int WriteFilesSafely(std::span<const SafeFileContent> files, std::size_t* failed) {
  std::vector<std::filesystem::path> temporaries;
  const auto fail = [failed](std::size_t index, int error) {
    if (failed) *failed = index;
    return error;
  };
  const auto removeAll = [](const std::vector<std::filesystem::path>& paths) {
    for (const auto& path : paths) std::remove(path.c_str());
  };
  // Every file complete on the disk first; a full disk stops here with all
  // the old files as they were.
  for (const SafeFileContent& file : files) {
    std::filesystem::path temporary;
    if (const int error = WriteTemporary(file.path, file.bytes, temporary); error != 0) {
      removeAll(temporaries);
      return fail(temporaries.size(), error);
    }
    temporaries.push_back(std::move(temporary));
  }
  // Renames take no space. Each old file keeps a second name until all are
  // in place, so that a rename refused later (a folder of that name) puts
  // the earlier ones back.
  std::vector<std::filesystem::path> keptOld(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::filesystem::path kept = temporaries[i];
    kept += ".old";
    if (::link(files[i].path.c_str(), kept.c_str()) == 0) keptOld[i] = kept;
    if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
      const int error = LastError();
      for (std::size_t j = 0; j < i; ++j) {
        if (keptOld[j].empty()) std::remove(files[j].path.c_str());
        else std::rename(keptOld[j].c_str(), files[j].path.c_str());
      }
      if (!keptOld[i].empty()) std::remove(keptOld[i].c_str());
      removeAll({temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end()});
      return fail(i, error);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!keptOld[i].empty()) std::remove(keptOld[i].c_str());
    SyncFolder(files[i].path);
  }
  return 0;
}

SafeFileWriter::SafeFileWriter(std::filesystem::path target) : path(std::move(target)) {
  fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    error = LastError();
    temporary.clear();
  }
}

SafeFileWriter::~SafeFileWriter() {
  if (fd >= 0) ::close(fd);
  if (!committed && !temporary.empty()) std::remove(temporary.c_str());
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (error == 0 && !WriteAll(fd, bytes)) error = LastError();
  return error == 0;
}

int SafeFileWriter::Commit() {
  if (error != 0 || committed) return error;
  // The data reaches the disk before the name points at it: a crash leaves
  // either the old file or the whole new one.
  if (::fsync(fd) != 0) error = LastError();
  if (::close(fd) != 0 && error == 0) error = LastError();
  fd = -1;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = LastError();
  if (error != 0) return error;
  committed = true;
  SyncFolder(path);
  return 0;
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
