#pragma once
// Helpers of the comms tests: a captured log, a port list of our choosing,
// recorders for the link's three observer lists and simulated link time.
#include <log4cxx/appenderskeleton.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "comms/AnalyserMessageNotifier.h"
#include "comms/AvailablePcPorts.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/LinkTime.h"
#include "comms/PhysicalCommsStatusNotifier.h"

namespace commstest {

// A loopback TCP port that was free a moment ago: nothing listens there.
int FreeTcpPort();

// A loopback TCP port where a connect is never answered: its listener's
// queue of connections not yet accepted is full, so the kernel drops each new
// request and the connect waits out its time. Needs no route off the machine.
class UnansweredTcpPort {
 public:
  UnansweredTcpPort();
  ~UnansweredTcpPort();
  UnansweredTcpPort(const UnansweredTcpPort&) = delete;
  UnansweredTcpPort& operator=(const UnansweredTcpPort&) = delete;
  int Port() const { return port; }

 private:
  int listener = -1;
  int queued = -1;  // the one connection the queue holds
  int port = 0;
};

struct LogLine {
  std::string level;  // "TRACE", "DEBUG", ...
  std::string message;
};

// Records every line of the "Korvane32" logger (TRACE included) while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<LogLine> Lines() const;
  // Messages at `level` in order.
  std::vector<std::string> Messages(const std::string& level) const;
  bool Contains(const std::string& level, const std::string& message) const;

 private:
  class Appender;
  std::shared_ptr<Appender> appender;
  int oldLevel;
};

class FakePorts : public Korvane32::IAvailablePcPorts {
 public:
  explicit FakePorts(std::vector<std::string> names) : names(std::move(names)) {}
  Korvane32::PcPortList GetAvailablePorts() override { return Korvane32::BuildPortList(names); }
  std::vector<std::string> names;
};

struct PortStatusRecorder : Korvane32::IPhysicalCommsStatusEvent {
  void OnCommsStatus(Korvane32::PhysicalCommsStatus status) override { seen.push_back(status); }
  std::vector<Korvane32::PhysicalCommsStatus> seen;
};

struct GadgetRecorder : Korvane32::ICommsStatusGadgetEvent {
  void OnGadgetState(int state) override {
    std::lock_guard lock(mutex);
    states.push_back(state);
  }
  std::vector<int> States() {
    std::lock_guard lock(mutex);
    return states;
  }
  std::mutex mutex;
  std::vector<int> states;
};

struct AnalyserRecorder : IAnalyserMessage {
  struct Notice {
    std::vector<std::uint8_t> bytes;
    int direction;
  };
  void OnAnalyserMessage(const std::uint8_t* bytes, int count, int direction) override {
    std::lock_guard lock(mutex);
    notices.push_back({std::vector<std::uint8_t>(bytes, bytes + count), direction});
  }
  std::vector<Notice> Notices() {
    std::lock_guard lock(mutex);
    return notices;
  }
  std::mutex mutex;
  std::vector<Notice> notices;
};

// Time for a link that passes only when nothing more can come from the
// other end: a wait on the wire ends at once with data, and at its deadline
// only once `peerIdle` says the peer has read and answered everything it was
// sent; time then jumps to that deadline. So a reply is never missed on a
// busy machine, and a silence costs no wall time. A sleep is such a wait with nothing to read.
class SimulatedLinkTime final : public Korvane32::LinkTime {
 public:
  // A wait that sees no event for this long is a fault of the test (the
  // peer never fell idle): it ends at its deadline and is counted.
  static constexpr std::chrono::seconds kStallLimit{20};

  explicit SimulatedLinkTime(std::function<bool()> peerIdle);
  Korvane32::Deadline Now() override;
  // A readable `wakeFd` (the link's cancel) ends the wait at once, its
  // deadline not reached.
  int WaitForFd(int fd, short events, Korvane32::Deadline deadline, int wakeFd) override;
  void SleepUntil(Korvane32::Deadline deadline, int wakeFd) override;
  // Waiters look at the peer again (it has just fallen idle).
  void Wake();
  // Lets `elapsed` pass.
  void Pass(std::chrono::milliseconds elapsed);
  int Stalls() const;
  // Waits until some thread waits on this time (on the wire, or a sleep);
  // false after `limit`.
  bool WaitUntilWaitedOn(std::chrono::seconds limit = kStallLimit);

 private:
  void Reach(Korvane32::Deadline deadline);

  std::function<bool()> peerIdle;
  mutable std::mutex mutex;
  Korvane32::Deadline now = Korvane32::LinkClock::now();
  std::set<int> waiters;  // an eventfd per wait under way
  std::condition_variable waitBegun;
  int stalls = 0;
};

}  // namespace commstest
