#pragma once
// A progress listener that records every report and can ask to stop after
// a number of reports or when a condition holds.
#include <functional>
#include <mutex>
#include <vector>

#include "shell/IProgressListener.h"

namespace commstest {

struct ProgressRecorder : IProgressListener {
  explicit ProgressRecorder(int steps = 100) : steps(steps) {}

  void OnProgress(ProgressInfo report) override {
    std::lock_guard lock(mutex);
    reports.push_back(report);
  }
  bool IsCancelled() override {
    std::lock_guard lock(mutex);
    ++cancelQueries;
    return cancelWhen && cancelWhen(reports);
  }
  void CloseProgress() override {}
  int GetStepCount() override { return steps; }

  std::vector<int> Positions() const {
    std::lock_guard lock(mutex);
    std::vector<int> positions;
    for (const ProgressInfo& r : reports) positions.push_back(r.position);
    return positions;
  }
  // The last position reported with each amount done, in order.
  std::vector<int> PositionsPerAmount() const {
    std::lock_guard lock(mutex);
    std::vector<int> positions;
    for (std::size_t i = 0; i < reports.size(); ++i)
      if (i + 1 == reports.size() || reports[i + 1].done != reports[i].done) positions.push_back(reports[i].position);
    return positions;
  }

  int steps;
  std::function<bool(const std::vector<ProgressInfo>&)> cancelWhen;
  mutable std::mutex mutex;
  std::vector<ProgressInfo> reports;
  int cancelQueries = 0;
};

}  // namespace commstest
