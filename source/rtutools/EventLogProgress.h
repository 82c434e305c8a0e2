#pragma once
// When the event log upload reports its progress: the progress window moves
// its bar one step for each new percentage, so reports follow the
// percentage's changes and, at most once a second, the clock.
#include <cstdint>
#include <optional>

namespace Korvane32 {

struct EventLogProgressReport {
  int percent;
  std::int64_t done;
  bool operator==(const EventLogProgressReport&) const = default;
};

class EventLogProgress {
 public:
  // `startSecond`: the seconds field of the wall clock at the start.
  EventLogProgress(std::int64_t total, int startSecond) : total(total), notedSecond(startSecond) {}
  // After each counted log: the report to send, if any.
  std::optional<EventLogProgressReport> Counted(std::int64_t count, int nowSecond);

 private:
  std::int64_t total;
  int lastPercent = 0;
  int percentChanges = 0;
  int notedSecond;
  int secondChanges = 0;
  std::int64_t countAtNotedSecond = 0;
};

}  // namespace Korvane32
