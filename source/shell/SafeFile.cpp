#include "shell/SafeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "shell/FilePairLock.h"
#include "shell/KeptCopy.h"
#include "shell/SaveRecord.h"
#include "shell/SystemReason.h"

namespace {

int LastError() { return errno ? errno : EIO; }

void (*stepHook)() = nullptr;

// How long a save waits for another save of the same file to end before it
// says the file is in use: long enough for any ordinary save, short enough
// that the window it runs in does not freeze.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kLockRetry{10};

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

// An open file, closed when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }

  int Get() const { return fd; }
  bool IsOpen() const { return fd >= 0; }
  // 0, or the error the close gave (where a last write may still fail).
  int Close() {
    if (fd < 0) return 0;
    const int result = ::close(std::exchange(fd, -1));
    return result == 0 ? 0 : LastError();
  }

 private:
  int fd = -1;
};

// The names of a file's extended attributes, listed by `list` (listxattr on
// a path or flistxattr on an open file); none where the file system has
// none; nothing when they cannot be listed.
template <class List>
std::optional<std::vector<std::string>> AttributeNames(List list) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return std::vector<std::string>();
    if (size < 0) return std::nullopt;
    std::string all(static_cast<std::size_t>(size), '\0');
    const ssize_t n = list(all.data(), all.size());
    if (n < 0 && errno == ERANGE) continue;  // another was added meanwhile
    if (n < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      const std::size_t end = all.find('\0', at);
      names.push_back(all.substr(at, end - at));
      at = end == std::string::npos ? all.size() : end + 1;
    }
    return names;
  }
  return std::nullopt;
}

std::optional<std::string> AttributeValue(const std::filesystem::path& file, const std::string& name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t n = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
  }
  return std::nullopt;
}

// Gives the open file `fd` the extended attributes of the file `old` (its
// ACLs among them: "system.posix_acl_access"), and takes away those it was
// made with that `old` lacks (a folder's default ACL). False when one
// cannot be read, set or taken away.
bool TakeAttributes(int fd, const std::filesystem::path& old) {
  const auto names = AttributeNames([&](char* list, std::size_t size) { return ::listxattr(old.c_str(), list, size); });
  if (!names) return false;
  bool all = true;
  const auto own = AttributeNames([fd](char* list, std::size_t size) { return ::flistxattr(fd, list, size); });
  for (const std::string& name : own.value_or(std::vector<std::string>()))
    if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(fd, name.c_str()) != 0)
      all = false;
  for (const std::string& name : *names) {
    const std::optional<std::string> value = AttributeValue(old, name);
    if (!value || ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) all = false;
  }
  return all;
}

// What a new file made to stand for the user's file took of it.
struct Likeness {
  std::optional<mode_t> mode;  // none: a new file keeps the mode it was made with
  bool whole = true;           // false: something of the old file could not be set
};

// Gives the open file `fd` its mode, every bit of it: false when the system
// would not keep them all (a set-group-id bit for a group the process is
// not in). Given once more after the bytes are written, since an
// unprivileged write clears the set-user-id bit.
bool GiveMode(int fd, const std::optional<mode_t>& mode) {
  if (!mode) return true;
  struct stat now {};
  return ::fchmod(fd, *mode) == 0 && ::fstat(fd, &now) == 0 && (now.st_mode & 07777) == *mode;
}

// The new file (open as `fd`, no byte in it yet, so its contents are never
// open to more people than the old file's are) takes the place of the
// user's file `old` as that file: its owner (only a privileged process may
// give a file away), its group, its extended attributes (ACLs among them)
// and its mode with the special bits. A group the process cannot give it
// keeps the group's rights from another group. An owner-only file keeps no
// rights but the owner's, whatever the old one allowed.
Likeness TakeTheFileAsItIs(int fd, const std::filesystem::path& old, FileAccess access) {
  Likeness likeness;
  struct stat was {};
  struct stat made {};
  if (::fstat(fd, &made) != 0) return likeness;
  mode_t mode = made.st_mode & 07777;
  if (::stat(old.c_str(), &was) == 0 && S_ISREG(was.st_mode)) {
    mode = was.st_mode & 07777;
    if (made.st_uid != was.st_uid && ::fchown(fd, was.st_uid, static_cast<gid_t>(-1)) != 0) likeness.whole = false;
    if (made.st_gid != was.st_gid && ::fchown(fd, static_cast<uid_t>(-1), was.st_gid) != 0) {
      mode &= ~(S_IRWXG | S_ISGID);
      likeness.whole = false;
    }
    if (!TakeAttributes(fd, old)) likeness.whole = false;
  } else if (access == FileAccess::kAsBefore) {
    return likeness;
  }
  if (access == FileAccess::kOwnerOnly) mode &= ~(S_IRWXG | S_IRWXO);
  likeness.mode = mode;
  if (!GiveMode(fd, likeness.mode)) likeness.whole = false;
  return likeness;
}

// A new file beside `path` that no other writer, in this process or another,
// has: named after the file, with the process id and a running number (the
// save's mark, or `wanted` where that name is free), created exclusively and
// locked for as long as it is open, so that it is known as a live save's.
// A mark no other save has: the process id and a running number.
std::string NewMark() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary, std::string* mark = nullptr,
                    const std::string& wanted = {}) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string own = attempt == 0 && !wanted.empty() ? wanted : NewMark();
    temporary = savenames::Temporary(path, own);
    const int fd = CreateLocked(temporary, 0666);
    if (fd >= 0) {
      if (mark) *mark = own;
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int CreateLocked(const std::filesystem::path& path, mode_t mode) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // A file without a name first, locked and then named; where the file
  // system cannot make one, the name and the lock come one after the other.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::flock(fd, LOCK_EX | LOCK_NB);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    const int why = errno;
    ::close(fd);
    errno = why;
    if (why != ENOENT) return -1;  // no /proc to name it through
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return -1;
  }
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// Some file systems cannot sync a folder; the names are in place either
// way, so that is no failure of the save.
void SyncFolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SaveStep();
  ::fsync(fd);
  ::close(fd);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    SaveStep();
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// Writes every byte of the open file `from` over the open file `to` from
// its start, cuts `to` to their length and syncs it: 0 or the error. Bytes
// written over ones already there take no new room on the disk.
int CopyBytes(int from, int to) {
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      errno = 0;
      SaveStep();
      const ssize_t written = ::pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return LastError();
      done += written;
    }
    at += n;
  }
  SaveStep();
  if (::ftruncate(to, at) != 0) return LastError();
  SaveStep();
  if (::fsync(to) != 0) return LastError();
  return 0;
}

// Renames `from` to `to`: 0 or the error.
int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  SaveStep();
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

void RemoveFile(const std::filesystem::path& path) {
  SaveStep();
  std::remove(path.c_str());
}

// Whether `path` names a folder (not followed when it is a link).
bool IsFolder(const std::filesystem::path& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// Opens the file `target` (described by `facts`) to write it in place. A
// file its owner made read-only is made writable for the while
// (`madeWritable`), as the well-known editors do; the caller gives the mode
// back.
FileDescriptor OpenWritable(const std::filesystem::path& target, const struct stat& facts, bool& madeWritable) {
  FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (!file.IsOpen() && errno == EACCES && facts.st_uid == ::geteuid() &&
      ::chmod(target.c_str(), (facts.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0) {
    madeWritable = true;
    file = FileDescriptor(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  }
  return file;
}

// The backup of a file being replaced: a copy of the current file becomes
// the backup, while the older backup waits under a spare name until the new
// file is in place (Settle), or comes back when it could not be (Undo).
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
    // Locked before it has the spare name and while that is needed: it is
    // a live save's.
    spareLock = FileDescriptor(::open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (spareLock.IsOpen()) ::flock(spareLock.Get(), LOCK_EX | LOCK_NB);
    if (!spareLock.IsOpen() || ::link(backup.c_str(), spare.c_str()) != 0) spare.clear();  // no older backup
    active = true;
    const int why = CopyFileWhole(target, backup);
    made = why == 0;
    // No current file, nothing to keep.
    std::error_code unknown;
    if (why != 0 && std::filesystem::exists(target, unknown)) error = why;
  }
  // 0 when the current file is kept as the backup, else why not.
  int Error() const { return active ? error : EINVAL; }
  bool FolderAtItsName() const { return active && error == EISDIR && IsFolder(backup); }
  void Settle() {
    if (active && !spare.empty()) RemoveFile(spare);
    active = false;
  }
  // Only a backup this save made is taken away: whatever else holds the
  // name (a folder) stays.
  void Undo() {
    if (!active) return;
    if (!made) Settle();
    else if (spare.empty()) RemoveFile(backup);
    else RenameFile(spare, backup);
    active = false;
  }

 private:
  std::filesystem::path backup;
  std::filesystem::path spare;
  FileDescriptor spareLock;
  bool active = false;
  bool made = false;
  int error = 0;
};

// How a new file takes the place of the old one: renamed over it, or, where
// a rename would not keep the whole file, written in place over it once its
// old contents are kept in a synced copy beside it, named after it. Until
// Settle, Undo puts the old file back. A save that dies while writing in
// place leaves that copy for the next opening of the file to offer back.
class Placement {
 public:
  // `keepOldName`: the old file keeps a second name until Settle, so that a
  // rename can be undone (files put in place together).
  Placement(std::filesystem::path targetPath, std::filesystem::path temporaryPath, std::string saveMark,
            bool writeInPlace, bool keepOldFileName, FileAccess fileAccess)
      : target(std::move(targetPath)),
        temporary(std::move(temporaryPath)),
        mark(std::move(saveMark)),
        inPlace(writeInPlace),
        keepOldName(keepOldFileName),
        access(fileAccess) {}

  // 0, or the error with the old file left as it was.
  int Place() { return inPlace ? WriteInPlace() : RenameIntoPlace(); }

  void Undo() {
    if (done == Done::kRenamed) {
      if (kept.empty()) RemoveFile(target);
      else RenameFile(kept, target);
    } else if (done == Done::kWrittenInPlace) {
      PutBackInPlace();
      if (!kept.empty()) RemoveFile(kept);
    }
    done = Done::kNothing;
  }

  // Once every file is in place: the old contents go, and then (once the
  // save's record is gone) the new contents' temporary name.
  void SettleOld() {
    if (!kept.empty()) RemoveFile(kept);
  }
  bool Renamed() const { return done == Done::kRenamed; }
  void SettleTemporary() {
    if (done == Done::kWrittenInPlace) RemoveFile(temporary);
    done = Done::kNothing;
  }

 private:
  enum class Done { kNothing, kRenamed, kWrittenInPlace };

  int RenameIntoPlace() {
    if (keepOldName) {
      kept = savenames::OldName(target, mark);
      if (::link(target.c_str(), kept.c_str()) != 0) kept.clear();
    }
    if (const int error = RenameFile(temporary, target); error != 0) {
      if (!kept.empty()) RemoveFile(kept);
      kept.clear();
      return error;
    }
    done = Done::kRenamed;
    return 0;
  }

  int WriteInPlace() {
    bool renameInstead = false;
    if (const int error = OpenToWrite(renameInstead); error != 0 || renameInstead)
      return error != 0 ? error : RenameIntoPlace();
    int error = KeepOldContents();
    if (error == 0) {
      const FileDescriptor fresh(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
      error = fresh.IsOpen() ? CopyBytes(fresh.Get(), file.Get()) : LastError();
      if (error != 0) PutBackInPlace();
    }
    if (error != 0) {
      if (!kept.empty()) RemoveFile(kept);
      kept.clear();
      if (madeWritable) ::fchmod(file.Get(), oldMode);
      return error;
    }
    // An unprivileged write clears the set-user-id bit, and a file made
    // writable for the write is read-only again: the owner gives the mode
    // back. A bit the saver may not set stays as the system left it.
    const mode_t mode = access == FileAccess::kOwnerOnly ? oldMode & ~(S_IRWXG | S_IRWXO) : oldMode;
    struct stat facts {};
    if (::fstat(file.Get(), &facts) == 0 && (facts.st_mode & 07777) != mode) ::fchmod(file.Get(), mode);
    done = Done::kWrittenInPlace;
    return 0;
  }

  // Opens the file to write it in place once no other save of it is under
  // way (waiting a short time for one to end; EBUSY after that). A file its
  // owner made read-only is made writable for the while, as the well-known
  // editors do. A file with other names the saver may not write is refused
  // with the reason: a rename would split it from them. One kept whole by
  // its attributes alone is replaced by a rename instead (`renameInstead`).
  int OpenToWrite(bool& renameInstead) {
    lock = FileDescriptor(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.IsOpen())
      if (const int error = WaitForOtherSaves(lock.Get()); error != 0) return error;
    struct stat facts {};
    if (::stat(target.c_str(), &facts) != 0) return LastError();
    oldMode = facts.st_mode & 07777;
    file = OpenWritable(target, facts, madeWritable);
    if (file.IsOpen()) {
      return lock.IsOpen() ? 0 : WaitForOtherSaves(file.Get());
    }
    const int why = LastError();
    if (madeWritable) ::chmod(target.c_str(), oldMode);
    if (facts.st_nlink > 1) return why;
    renameInstead = true;
    return 0;
  }

  // Two saves of the file write it one after the other, never mixed. Where
  // the file system has no such locks the save goes on without one.
  static int WaitForOtherSaves(int fd) {
    const int error = WaitForTurn([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : LastError(); });
    return error == EBUSY ? error : 0;
  }

  // The old contents, synced under the name of a half-made copy and then,
  // whole, under the kept copy's name, its folder entry synced too: a save
  // that dies from here on leaves the old contents whole and findable.
  int KeepOldContents() {
    const std::filesystem::path part = savenames::KeptCopyPart(target, mark);
    copy = FileDescriptor(::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy.IsOpen()) return LastError();
    const Likeness likeness = TakeTheFileAsItIs(copy.Get(), target, FileAccess::kAsBefore);
    int error = CopyBytes(file.Get(), copy.Get());
    GiveMode(copy.Get(), likeness.mode);
    struct stat facts {};
    if (error == 0 && ::fstat(file.Get(), &facts) == 0) {
      // The copy's time is that of the contents it keeps.
      const timespec times[2] = {facts.st_atim, facts.st_mtim};
      ::futimens(copy.Get(), times);
    }
    const std::filesystem::path whole = savenames::KeptCopy(target, mark);
    if (error == 0) error = RenameFile(part, whole);
    if (error != 0) {
      RemoveFile(part);
      return error;
    }
    kept = whole;
    SyncFolderOf(target);
    return 0;
  }

  // The old contents back from the copy; where they cannot be written back,
  // the copy itself takes the file's name.
  void PutBackInPlace() {
    if (CopyBytes(copy.Get(), file.Get()) == 0) {
      ::fchmod(file.Get(), oldMode);
      return;
    }
    if (RenameFile(kept, target) == 0) kept.clear();
  }

  std::filesystem::path target;
  std::filesystem::path temporary;
  std::string mark;            // the save's own mark in the names of its files
  std::filesystem::path kept;  // the old file's second name, or its copy
  bool inPlace;
  bool keepOldName;
  FileAccess access;
  FileDescriptor lock;  // held while the file is written in place
  FileDescriptor file;
  FileDescriptor copy;
  mode_t oldMode = 0;
  bool madeWritable = false;
  Done done = Done::kNothing;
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

std::string SaveFailureText(std::string_view text, const std::filesystem::path& file, int error) {
  std::string message(text);
  message += "\n" + file.string();
  if (error == EBUSY) message += "\nThe file is in use: another program is saving it at this moment.";
  else if (error != 0) message += "\n" + SystemReason(error);
  return message;
}

std::string SaveFailureText(std::string_view text, const std::filesystem::path& file,
                            const std::filesystem::path& failed, int error) {
  if (failed.empty() || failed == file) return SaveFailureText(text, file, error);
  return SaveFailureText(std::string(text) + "\n" + file.string() + "\nIts backup could not be kept:", failed, error);
}

int WaitForTurn(const std::function<int()>& attempt) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    const int error = attempt();
    if (error != EWOULDBLOCK && error != EAGAIN && error != EACCES && error != EINTR) return error;
    if (std::chrono::steady_clock::now() >= deadline) return EBUSY;
    if (error != EINTR) std::this_thread::sleep_for(kLockRetry);
  }
}

void SetSaveStepHook(void (*hook)()) { stepHook = hook; }

void SaveStep() {
  if (stepHook) stepHook();
}

int CopyFileWhole(const std::filesystem::path& file, const std::filesystem::path& copy,
                  const std::filesystem::path& through) {
  if (IsFolder(copy)) return EISDIR;
  const FileDescriptor from(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.IsOpen()) return LastError();
  // Named after the file, so that a copy left by a save that died is known
  // as that file's.
  std::filesystem::path temporary = through;
  if (!through.empty()) RemoveFile(through);  // what an earlier, cut copy left
  FileDescriptor to(through.empty() ? CreateTemporary(copy.parent_path() / file.filename(), temporary)
                                    : CreateLocked(through, 0600));
  if (!to.IsOpen()) return LastError();
  const Likeness likeness = TakeTheFileAsItIs(to.Get(), file, FileAccess::kAsBefore);
  int error = CopyBytes(from.Get(), to.Get());
  GiveMode(to.Get(), likeness.mode);
  if (const int closed = to.Close(); error == 0) error = closed;
  if (error == 0) error = RenameFile(temporary, copy);
  if (error != 0) RemoveFile(temporary);
  return error;
}

int WriteInPlaceFrom(const std::filesystem::path& source, const std::filesystem::path& target) {
  const FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat facts {};
  if (!from.IsOpen() || ::stat(target.c_str(), &facts) != 0) return LastError();
  bool madeWritable = false;
  const FileDescriptor to = OpenWritable(target, facts, madeWritable);
  const int error = to.IsOpen() ? CopyBytes(from.Get(), to.Get()) : LastError();
  // A write clears the set-user-id bit; a file made writable for the while
  // is read-only again.
  struct stat now {};
  if (::stat(target.c_str(), &now) == 0 && (now.st_mode & 07777) != (facts.st_mode & 07777))
    ::chmod(target.c_str(), facts.st_mode & 07777);
  return error;
}

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
  SafeFileWriter file(path, access);
  file.Write(bytes);
  return file.Commit();
}

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& backup,
                    BackupNeed need, std::filesystem::path* failedFile) {
  SafeFileWriter file(path);
  file.KeepBackup(backup, need);
  file.Write(bytes);
  const int error = file.Commit();
  if (error != 0 && failedFile) *failedFile = file.FailedFile();
  return error;
}

int WriteFilesSafely(std::span<const SafeFileContent> files, std::size_t* failed) {
  std::vector<std::unique_ptr<SafeFileWriter>> writers;
  std::vector<SafeFileWriter*> order;
  for (std::size_t i = 0; i < files.size(); ++i) {
    writers.push_back(i == 0 ? std::make_unique<SafeFileWriter>(files[i].path)
                             : std::make_unique<SafeFileWriter>(files[i].path, *writers.front()));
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

SafeFileWriter::SafeFileWriter(std::filesystem::path name, FileAccess fileAccess)
    : SafeFileWriter(std::move(name), fileAccess, std::string(), {}) {}

SafeFileWriter::SafeFileWriter(std::filesystem::path name, const SafeFileWriter& first)
    : SafeFileWriter(std::move(name), FileAccess::kAsBefore, first.mark, first.target) {}

SafeFileWriter::SafeFileWriter(std::filesystem::path name, FileAccess fileAccess, const std::string& wantedMark,
                               const std::filesystem::path& lead)
    : path(std::move(name)), access(fileAccess) {
  int loop = 0;
  target = FileThePathNames(path, &loop);
  if (loop != 0) {
    Fail(loop);
    return;
  }
  // A file with other hard links is led to from the data folder before its
  // save leaves anything beside it, so that every name of it finds that.
  struct stat facts {};
  if (::stat(target.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_nlink > 1)
    linked = FileIdentity{facts.st_dev, facts.st_ino};
  const std::string wanted = wantedMark.empty() && linked ? NewMark() : wantedMark;
  const std::filesystem::path& leadFile = lead.empty() ? target : lead;
  if (linked)
    identityLink = std::make_unique<SaveLink>(*linked, wanted, RecordedPath(savenames::Temporary(leadFile, wanted)));
  fd = CreateTemporary(target, temporary, &mark, wanted);
  if (fd < 0) {
    Fail(LastError());
    temporary.clear();
    identityLink.reset();
    return;
  }
  if (linked && mark != wanted)
    identityLink = std::make_unique<SaveLink>(*linked, mark, RecordedPath(savenames::Temporary(leadFile, mark)));
  const Likeness likeness = TakeTheFileAsItIs(fd, target, access);
  mode = likeness.mode;
  tookAll = likeness.whole;
}

void SafeFileWriter::Fail(int why) {
  if (error == 0) error = why;
}

SafeFileWriter::~SafeFileWriter() {
  // The temporary file goes while it is still locked, then its link.
  if (!committed && !temporary.empty()) RemoveFile(temporary);
  Close();
  identityLink.reset();
}

void SafeFileWriter::Close() {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (error == 0 && !WriteAll(fd, bytes)) Fail(LastError());
  return error == 0;
}

int SafeFileWriter::Finish() {
  if (error != 0 || fd < 0 || synced) return error;
  if (!GiveMode(fd, mode)) tookAll = false;
  SaveStep();
  if (::fsync(fd) != 0) Fail(LastError());
  synced = error == 0;
  return error;
}

int SafeFileWriter::TakeMark(const SafeFileWriter& first) {
  if (first.mark == mark) return 0;
  const std::filesystem::path renamed = savenames::Temporary(target, first.mark);
  // A second name first, so that no file of that name is replaced.
  SaveStep();
  if (::link(temporary.c_str(), renamed.c_str()) != 0) return LastError();
  RemoveFile(temporary);
  temporary = renamed;
  mark = first.mark;
  if (linked)
    identityLink = std::make_unique<SaveLink>(*linked, mark, RecordedPath(first.temporary));
  return 0;
}

bool SafeFileWriter::WritesInPlace() const {
  struct stat facts {};
  return ::stat(target.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) && (facts.st_nlink > 1 || !tookAll);
}

int SafeFileWriter::Commit() {
  if (committed) return 0;
  SafeFileWriter* const self[] = {this};
  return CommitTogether(self);
}

// The record of a save of `files`: where each one's new contents wait and
// where its old ones will be kept.
std::vector<SavedFile> SafeFileWriter::RecordOf(std::span<SafeFileWriter* const> files, const std::vector<bool>& inPlace) {
  std::vector<SavedFile> record;
  const bool together = files.size() > 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SafeFileWriter& file = *files[i];
    SavedFile saved;
    saved.file = RecordedPath(file.target);
    saved.temporary = saved.file.parent_path() / file.temporary.filename();  // made beside it
    if (together) saved.oldName = savenames::OldName(saved.file, file.mark);
    if (inPlace[i]) saved.kept = savenames::KeptCopy(saved.file, file.mark);
    saved.inPlace = inPlace[i];
    saved.before = IdentityOf(file.target).value_or(FileIdentity{});
    saved.after = IdentityOf(file.temporary).value_or(FileIdentity{});
    // What the file may be found holding after a crash, by content.
    if (saved.before.Known()) saved.oldDigest = ContentDigest(file.target);
    saved.newDigest = ContentDigest(file.temporary);
    record.push_back(std::move(saved));
  }
  return record;
}

int SafeFileWriter::CommitTogether(std::span<SafeFileWriter* const> files, std::size_t* failed) {
  const auto fail = [failed](std::size_t index, int error) {
    if (failed) *failed = index;
    return error;
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (const int error = files[i]->Finish(); error != 0) return fail(i, error);
  for (std::size_t i = 1; i < files.size(); ++i)
    if (const int error = files[i]->TakeMark(*files[0]); error != 0) return fail(i, error);
  // One file alone takes no pair lock: its rename is one step already, and a
  // write in place takes the file's own lock.
  const bool together = files.size() > 1;
  std::optional<FilePairLock> lock;
  if (together) {
    lock.emplace(files[0]->target, FilePairLock::Purpose::kReplace);
    if (!lock->Held()) return fail(0, EBUSY);
  }
  // What saves of these files that died left is let go first: this save
  // replaces it, and no later opening may put it back over this save.
  std::vector<std::filesystem::path> targets;
  for (const SafeFileWriter* file : files) targets.push_back(file->target);
  if (const int error = LetGoOfUnfinishedSaves(targets, files[0]->mark); error != 0) return fail(0, error);
  std::vector<bool> inPlace;
  for (const SafeFileWriter* file : files) inPlace.push_back(file->WritesInPlace());
  // A save that changes a file otherwise than by one rename keeps a record
  // of it until it is over, so that a crash meanwhile is found and mended.
  SaveRecord record;
  if (together || inPlace[0])
    if (const int error = record.Write(RecordOf(files, inPlace), files[0]->mark); error != 0) return fail(0, error);
  // Files put in place together keep their old ones until all are in place,
  // so that one refused later (a folder of that name) puts the earlier ones
  // back, backups included.
  std::vector<Placement> placements;
  std::vector<BackupRotation> backups;
  placements.reserve(files.size());
  backups.reserve(files.size());
  const auto undo = [&] {
    for (Placement& placement : placements) placement.Undo();
    for (BackupRotation& rotation : backups) rotation.Undo();
    record.Remove();
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SafeFileWriter& file = *files[i];
    backups.emplace_back(file.path, file.target, file.backup, file.temporary);
    // A folder at the backup's name stops every save alike, needed backup
    // or not, so that it is always said.
    const int backupError = backups.back().Error();
    int error = file.backupNeed == BackupNeed::kRequired || backups.back().FolderAtItsName() ? backupError : 0;
    file.backupFailed = error != 0;
    if (error == 0) {
      placements.emplace_back(file.target, file.temporary, file.mark, inPlace[i], together, file.access);
      error = placements.back().Place();
    }
    if (error != 0) {
      file.error = error;
      undo();
      return fail(i, error);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    placements[i].SettleOld();
    backups[i].Settle();
  }
  record.Remove();
  // The renames made for good, once for each folder; a file written in
  // place is on the disk already, and a record that came back after a power
  // cut would find its save finished.
  std::vector<std::filesystem::path> renamedIn;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool renamed = placements[i].Renamed();
    placements[i].SettleTemporary();
    files[i]->committed = true;
    const std::filesystem::path folder = files[i]->target.parent_path();
    if (renamed && std::find(renamedIn.begin(), renamedIn.end(), folder) == renamedIn.end()) {
      renamedIn.push_back(folder);
      SyncFolderOf(files[i]->target);
    }
  }
  for (SafeFileWriter* file : files) {
    file->Close();
    file->identityLink.reset();
  }
  return 0;
}
