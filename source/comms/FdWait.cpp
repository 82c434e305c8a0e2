#include "comms/FdWait.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace Korvane32 {

int WaitForFd(int fd, short events, Deadline deadline) {
  for (;;) {
    const auto now = LinkClock::now();
    const auto left = deadline > now ? deadline - now : LinkClock::duration::zero();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd entry{fd, events, 0};
    const int result = ppoll(&entry, 1, &wait, nullptr);
    if (result > 0) return entry.revents;
    if (result == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

void SleepUntil(Deadline deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace Korvane32
