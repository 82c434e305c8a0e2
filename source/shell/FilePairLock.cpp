#include "shell/FilePairLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/KeptCopy.h"
#include "shell/SafeFile.h"
#include "shell/SaveRecord.h"

namespace {

// Two bytes of the lock file: one marks a save under way (saves only, never
// waited for), the other the moment the files are replaced (a save holds it
// alone, readers share it). A reader thus never delays a save's start, and
// a save never waits for another save.
constexpr off_t kSaveByte = 0;
constexpr off_t kReplaceByte = 1;

bool Lock(int fd, off_t byte, short type, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0) return true;
    if (errno != EINTR) return false;
  }
}

int OpenLockFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 || errno == ENOENT) return fd;
  // A folder the user may only read: a lock already there can still be shared.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

std::filesystem::path FilePairLock::LockPath(const std::filesystem::path& firstFile) {
  // The files' own lock, whatever link they are reached through.
  const std::filesystem::path file = FileThePathNames(firstFile);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  return folder / ("." + savenames::OwnPart(file) + ".lock");
}

FilePairLock::FilePairLock(const std::filesystem::path& firstFile, Purpose purpose) : lockPath(LockPath(firstFile)) {
  for (;;) {
    fd = OpenLockFile(lockPath);
    if (fd < 0) {
      held = true;  // nowhere to keep a lock: the files are used without one
      return;
    }
    // A save waits for readers only a short time, then says the files are in use.
    const bool locked =
        purpose == Purpose::kReplace
            ? Lock(fd, kSaveByte, F_WRLCK, false) &&
                  WaitForTurn([this] { return Lock(fd, kReplaceByte, F_WRLCK, false) ? 0 : errno; }) == 0
            : Lock(fd, kReplaceByte, F_RDLCK, true);
    if (locked && IsFileAt(fd, lockPath)) {
      held = true;
      return;
    }
    ::close(fd);
    fd = -1;
    // Not locked: a save finds another under way; a reader that cannot wait
    // for a lock reads without it. Locked but taken away meanwhile: anew.
    if (!locked) {
      held = purpose == Purpose::kRead;
      return;
    }
  }
}

FilePairLock::~FilePairLock() {
  if (fd < 0) return;
  // No one else reading or replacing (a save holds the byte already): take
  // the file away; whoever opened it meanwhile finds it gone and makes anew.
  // A reader never takes the save byte, not even for a moment: a save
  // starting then would think itself refused by another save.
  if (Lock(fd, kReplaceByte, F_WRLCK, false)) ::unlink(lockPath.c_str());
  ::close(fd);
}
