#pragma once
// Two processes doing the same thing at the same moment, round after round:
// each child waits for the parent's go, does its part of the round and
// answers with a small outcome code; once both have answered, the parent
// looks at what the round left before it starts the next. The pipes are the
// only clock, so no round waits longer than its work takes.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>

namespace testsupport {

// `work(process, round)` runs in child `process` (0 or 1) and returns its
// outcome (0 to 255); `check(round, outcomes)` runs in the parent. Objects a
// child needs threads for (a simulated RTU) are made inside `work`, never
// before the fork. False when a child could not be started or did not end
// cleanly.
inline bool RunInTwoProcesses(int rounds, const std::function<int(int, int)>& work,
                              const std::function<void(int, const std::array<int, 2>&)>& check) {
  struct Child {
    pid_t pid = -1;
    int go = -1;
    int done = -1;
  };
  std::array<Child, 2> children;
  for (int process = 0; process < 2; ++process) {
    int go[2];
    int done[2];
    if (::pipe(go) != 0 || ::pipe(done) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::close(go[1]);
      ::close(done[0]);
      for (int round = 0; round < rounds; ++round) {
        char signal = 0;
        if (::read(go[0], &signal, 1) != 1) ::_exit(2);
        const char outcome = static_cast<char>(work(process, round));
        if (::write(done[1], &outcome, 1) != 1) ::_exit(2);
      }
      ::_exit(0);  // no test teardown in the child
    }
    ::close(go[0]);
    ::close(done[1]);
    children[static_cast<std::size_t>(process)] = {pid, go[1], done[0]};
  }
  bool running = true;
  for (int round = 0; round < rounds && running; ++round) {
    for (const Child& child : children) running = running && ::write(child.go, "g", 1) == 1;
    std::array<int, 2> outcomes{};
    for (std::size_t process = 0; process < 2 && running; ++process) {
      char outcome = 0;
      running = ::read(children[process].done, &outcome, 1) == 1;
      outcomes[process] = static_cast<unsigned char>(outcome);
    }
    if (running) check(round, outcomes);
  }
  for (const Child& child : children) {
    ::close(child.go);
    ::close(child.done);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    running = running && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return running;
}

}  // namespace testsupport
