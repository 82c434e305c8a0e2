#pragma once
// A window timer that tests tick by hand; it records every start.
#include <vector>

#include "monitor/PollTimer.h"

namespace monitortest {

class FakePollTimer : public Korvane32::IPollTimer {
 public:
  void Start(int periodMs) override {
    running = true;
    period = periodMs;
    starts.push_back(periodMs);
  }
  void Kill() override {
    running = false;
    ++kills;
  }
  bool IsRunning() const override { return running; }
  int PeriodMs() const override { return period; }

  bool running = false;
  int period = 0;
  int kills = 0;
  std::vector<int> starts;
};

}  // namespace monitortest
