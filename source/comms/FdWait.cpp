/*
 * Waits in ppoll until a descriptor is ready, a wake descriptor turns readable or a steady-clock
 * deadline passes; SleepUntil uses the same wait with no descriptor of its own.
 */
#include "comms/FdWait.h"

#include <cerrno>
#include <ctime>
#include <thread>

#include "platform/EventPump.h"

namespace Korvane32 {

int WaitForFd(int fd, short events, Deadline deadline, int wakeFd) {
  platform::BeforeWait();
  for (;;) {
    // Worked out again on each pass, so a signal does not lengthen the wait; a deadline already
    // passed still polls once, with zero time.
    const auto now = LinkClock::now();
    const auto left = deadline > now ? deadline - now : LinkClock::duration::zero();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // A negative descriptor is left out by poll.
    pollfd entries[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const int result = ppoll(entries, 2, &wait, nullptr);
    // With only the wake descriptor ready this gives 0; with both ready, fd's events win.
    if (result > 0) return entries[0].revents != 0 ? entries[0].revents : 0;
    if (result == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

void SleepUntil(Deadline deadline, int wakeFd) {
  if (wakeFd < 0) {
    platform::BeforeWait();
    std::this_thread::sleep_until(deadline);
    return;
  }
  WaitForFd(-1, 0, deadline, wakeFd);
}

}  // namespace Korvane32
