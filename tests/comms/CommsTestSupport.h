#pragma once
// Helpers of the comms tests: a captured log, a port list of our choosing,
// and recorders for the link's three observer lists.
#include <log4cxx/appenderskeleton.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comms/AnalyserMessageNotifier.h"
#include "comms/AvailablePcPorts.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/PhysicalCommsStatusNotifier.h"

namespace commstest {

// A loopback TCP port that was free a moment ago: nothing listens there.
int FreeTcpPort();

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

}  // namespace commstest
