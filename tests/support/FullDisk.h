#pragma once
// A disk that fills up, for tests: while a FullDisk lives, no file this
// process writes can grow past `room` bytes. A write beyond fails (EFBIG,
// as one on a full disk fails with ENOSPC), after writing what still fits.
// The limit and the SIGXFSZ disposition are restored when it ends.
#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

class FullDisk {
 public:
  explicit FullDisk(rlim_t room) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &savedAction);
    rlimit limited = saved;
    limited.rlim_cur = room;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &savedAction, nullptr);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved = {};
  struct sigaction savedAction = {};
};

}  // namespace testsupport
