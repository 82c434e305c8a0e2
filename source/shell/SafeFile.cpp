#include "shell/SafeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/FilePairLock.h"

namespace {

int LastError() { return errno ? errno : EIO; }

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

// What the link `link` holds, or nothing (errno set) when it cannot be read.
std::optional<std::filesystem::path> ReadLink(const std::filesystem::path& link) {
  std::string to(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink(link.c_str(), to.data(), to.size());
  if (n < 0) return std::nullopt;
  if (static_cast<std::size_t>(n) >= to.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  to.resize(static_cast<std::size_t>(n));
  return std::filesystem::path(to);
}

// The new file takes the place of the user's file as that file: its owner
// (only a privileged process may give a file away; without that the save
// goes on), its group and its permission bits. A group the process cannot
// give the file keeps the group's rights from another group. No old file:
// the new one keeps the usual mode it was made with.
void TakeOwnerAndMode(int fd, const std::filesystem::path& target) {
  struct stat old {};
  struct stat made {};
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || ::fstat(fd, &made) != 0) return;
  if (made.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0) {
    // Not allowed: the file becomes the user's own.
  }
  mode_t mode = old.st_mode & 0777;
  if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_IRWXG;
  ::fchmod(fd, mode);
}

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

// The backup of a file being replaced: the current file becomes the backup,
// while the older backup waits under a spare name until the new file is in
// place (Settle), or comes back when it could not be (Undo).
class BackupRotation {
 public:
  // `path` is the user's name of the file, `target` the file it names.
  BackupRotation(const std::filesystem::path& path, const std::filesystem::path& target,
                 const std::filesystem::path& backupPath, const std::filesystem::path& spareBase)
      : backup(backupPath) {
    if (backup.empty() || backup == path || backup == target) return;
    // The older backup's spare name lies in its own folder: a second name
    // is a link, and links stay within one file system.
    spare = backup.parent_path() / spareBase.filename();
    spare += ".bak";
    if (::link(backup.c_str(), spare.c_str()) != 0) spare.clear();  // no older backup
    active = true;
    errno = 0;
    if (KeepBackupCopy(target, backup)) return;
    const int why = LastError();
    // No current file, nothing to keep.
    std::error_code unknown;
    if (std::filesystem::exists(target, unknown)) error = why;
  }
  // 0 when the current file is kept as the backup, else why not.
  int Error() const { return active ? error : EINVAL; }
  void Settle() {
    if (active && !spare.empty()) std::remove(spare.c_str());
    active = false;
  }
  void Undo() {
    if (!active) return;
    if (spare.empty()) std::remove(backup.c_str());
    else std::rename(spare.c_str(), backup.c_str());
    active = false;
  }

 private:
  std::filesystem::path backup;
  std::filesystem::path spare;
  bool active = false;
  int error = 0;
};

}  // namespace

std::filesystem::path FileThePathNames(const std::filesystem::path& path, int* error) {
  std::filesystem::path named = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat facts {};
    // Nothing there, or not a link: the name is the file's. A name that
    // cannot be looked at fails where the file is written, with its reason.
    if (::lstat(named.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return named;
    const std::optional<std::filesystem::path> to = ReadLink(named);
    if (!to) {
      if (error) *error = LastError();
      return named;
    }
    // A relative link is read from the folder holding it, as the system
    // reads it; the folder is not tidied by name, since ".." after a linked
    // folder leads where that folder really lies.
    named = to->is_absolute() ? *to : named.parent_path() / *to;
  }
  if (error) *error = ELOOP;
  return named;
}

std::string SaveFailureText(std::string_view text, int error) {
  std::string message(text);
  if (error != 0) message += "\n" + std::string(std::strerror(error));
  return message;
}

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes) { return WriteFileSafely(path, bytes, {}); }

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& backup,
                    BackupNeed need) {
  SafeFileWriter file(path);
  file.KeepBackup(backup, need);
  file.Write(bytes);
  return file.Commit();
}

int WriteFilesSafely(std::span<const SafeFileContent> files, std::size_t* failed) {
  std::vector<std::unique_ptr<SafeFileWriter>> writers;
  std::vector<SafeFileWriter*> order;
  for (std::size_t i = 0; i < files.size(); ++i) {
    writers.push_back(std::make_unique<SafeFileWriter>(files[i].path));
    order.push_back(writers.back().get());
    // Every file complete first; a full disk stops here with all the old
    // files as they were.
    if (!writers.back()->Write(files[i].bytes)) {
      if (failed) *failed = i;
      return writers.back()->Error();
    }
  }
  return SafeFileWriter::CommitTogether(order, failed);
}

SafeFileWriter::SafeFileWriter(std::filesystem::path name) : path(std::move(name)) {
  int loop = 0;
  target = FileThePathNames(path, &loop);
  if (loop != 0) {
    Fail(loop);
    return;
  }
  fd = CreateTemporary(target, temporary);
  if (fd < 0) {
    Fail(LastError());
    temporary.clear();
    return;
  }
  // Before the first byte: the contents are never open to more people than
  // the file's own are.
  TakeOwnerAndMode(fd, target);
}

void SafeFileWriter::Fail(int why) {
  if (error == 0) error = why;
}

SafeFileWriter::~SafeFileWriter() {
  if (fd >= 0) ::close(fd);
  if (!committed && !temporary.empty()) std::remove(temporary.c_str());
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (error == 0 && !WriteAll(fd, bytes)) Fail(LastError());
  return error == 0;
}

int SafeFileWriter::Finish() {
  if (error != 0 || fd < 0) return error;
  if (::fsync(fd) != 0) Fail(LastError());
  if (::close(fd) != 0) Fail(LastError());
  fd = -1;
  return error;
}

int SafeFileWriter::Commit() {
  if (committed) return 0;
  SafeFileWriter* const self[] = {this};
  return CommitTogether(self);
}

int SafeFileWriter::CommitTogether(std::span<SafeFileWriter* const> files, std::size_t* failed) {
  const auto fail = [failed](std::size_t index, int error) {
    if (failed) *failed = index;
    return error;
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (const int error = files[i]->Finish(); error != 0) return fail(i, error);
  // One file alone needs no lock: its rename is one step already.
  std::optional<FilePairLock> lock;
  if (files.size() > 1) {
    lock.emplace(files[0]->target, FilePairLock::Purpose::kReplace);
    if (!lock->Held()) return fail(0, EBUSY);
  }
  // Renames take no space. Each old file keeps a second name until all are
  // in place, so that a rename refused later (a folder of that name) puts
  // the earlier ones back, backups included.
  std::vector<std::filesystem::path> keptOld(files.size());
  std::vector<BackupRotation> backups;
  backups.reserve(files.size());
  const auto undo = [&](std::size_t placed) {
    for (std::size_t j = 0; j < placed; ++j) {
      if (keptOld[j].empty()) std::remove(files[j]->target.c_str());
      else std::rename(keptOld[j].c_str(), files[j]->target.c_str());
    }
    for (BackupRotation& rotation : backups) rotation.Undo();
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SafeFileWriter& file = *files[i];
    std::filesystem::path kept = file.temporary;
    kept += ".old";
    if (::link(file.target.c_str(), kept.c_str()) == 0) keptOld[i] = kept;
    backups.emplace_back(file.path, file.target, file.backup, file.temporary);
    const bool backupMissing = file.backupNeed == BackupNeed::kRequired && backups.back().Error() != 0;
    if (backupMissing || std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
      file.error = backupMissing ? backups.back().Error() : LastError();
      undo(i);
      if (!keptOld[i].empty()) std::remove(keptOld[i].c_str());
      return fail(i, file.error);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!keptOld[i].empty()) std::remove(keptOld[i].c_str());
    backups[i].Settle();
    files[i]->committed = true;
    SyncFolder(files[i]->target);
  }
  return 0;
}

bool KeepBackupCopy(const std::filesystem::path& path, const std::filesystem::path& backup) {
  const std::filesystem::path file = FileThePathNames(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::filesystem::remove(backup, ec);
  // A hard link of the file itself (never of a link to it) is exact and
  // costs nothing; a copy serves where links fail (another file system).
  std::filesystem::create_hard_link(file, backup, ec);
  if (!ec) return true;
  return std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec);
}
