#pragma once
// Waiting on a file descriptor against a deadline on the wall clock.
#include <poll.h>

#include <chrono>

namespace Korvane32 {

using LinkClock = std::chrono::steady_clock;
using Deadline = LinkClock::time_point;

// Waits until `fd` has the `events` or the deadline passes. Returns poll's
// revents (0 at the deadline or on an interrupted wait past it, -1 on error).
int WaitForFd(int fd, short events, Deadline deadline);

// Sleeps until the deadline: used where nothing more can arrive but the
// caller's timing must be kept.
void SleepUntil(Deadline deadline);

}  // namespace Korvane32
