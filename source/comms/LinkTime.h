#pragma once
// The clock the link reads its deadlines on, and its waits on the wire. The
// program runs on the wall clock; a test may give a link a clock of its own
// whose time passes only when nothing more can come from the other end, so
// that a reply deadline ends on an event rather than on a busy machine's timing.
#include "comms/FdWait.h"

namespace Korvane32 {

class LinkTime {
 public:
  virtual ~LinkTime() = default;
  virtual Deadline Now() { return LinkClock::now(); }
  // Waits until `fd` has the `events` or the deadline passes: poll's
  // revents, 0 at the deadline, -1 on error. A readable `wakeFd` (-1: none)
  // ends the wait at once with 0.
  virtual int WaitForFd(int fd, short events, Deadline deadline, int wakeFd) {
    return Korvane32::WaitForFd(fd, events, deadline, wakeFd);
  }
  // Lets time run to the deadline: where nothing more can arrive but the
  // caller's timing must be kept. A readable `wakeFd` ends it at once.
  virtual void SleepUntil(Deadline deadline, int wakeFd) { Korvane32::SleepUntil(deadline, wakeFd); }
};

// The steady clock and poll: what a link uses unless it is given another.
inline LinkTime& WallLinkTime() {
  static LinkTime wall;
  return wall;
}

}  // namespace Korvane32
