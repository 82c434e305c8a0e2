#pragma once
// Waiting on a file descriptor against a deadline on the wall clock. Before
// either waits, the calling thread's windows paint what they owe the screen
// (platform::BeforeWait): a dialog just gone leaves no picture meanwhile.
#include <poll.h>

#include <chrono>

namespace Korvane32 {

using LinkClock = std::chrono::steady_clock;
using Deadline = LinkClock::time_point;

// Waits until `fd` has the `events` or the deadline passes. Returns poll's
// revents (0 at the deadline or on an interrupted wait past it, -1 on error).
// A `wakeFd` (-1: none) that becomes readable ends the wait early with 0.
int WaitForFd(int fd, short events, Deadline deadline, int wakeFd = -1);

// Sleeps until the deadline: used where nothing more can arrive but the
// caller's timing must be kept. A readable `wakeFd` ends the sleep early.
void SleepUntil(Deadline deadline, int wakeFd = -1);

}  // namespace Korvane32
