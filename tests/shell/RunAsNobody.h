#pragma once
// Runs a save as an unprivileged user (nobody) in a child process, for the
// tests of files that belong to others.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

// The answer of `save` run as nobody (0 to 255); 255 when the rights could
// not be dropped, -1 when the child did not end by itself.
inline int RunAsNobody(const std::function<int()>& save) {
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped ? save() : 255);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
