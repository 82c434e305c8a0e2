/*
 * Decides after each counted log whether to report progress: a new percentage is reported at once,
 * a new second alone only when seconds have changed at least as often as percentages.
 */
#include "rtutools/EventLogProgress.h"

namespace Korvane32 {

std::optional<EventLogProgressReport> EventLogProgress::Counted(std::int64_t count, int nowSecond) {
  const int percent = total > 0 ? static_cast<int>(static_cast<double>(count) * 100.0 / static_cast<double>(total) + 0.5) : 0;
  const bool percentChanged = percent != lastPercent;
  if (percentChanged) {
    lastPercent = percent;
    ++percentChanges;
  }
  const bool secondChanged = nowSecond != notedSecond;
  if (secondChanged) {
    notedSecond = nowSecond;
    ++secondChanges;
    countAtNotedSecond = count;
  }
  if (secondChanged && secondChanges >= percentChanges) return EventLogProgressReport{percent, count};
  if (percentChanged && secondChanges < percentChanges) return EventLogProgressReport{percent, count};
  // Seconds are ahead here, so the count stays at the one noted when the second last changed.
  if (percentChanged && !secondChanged) return EventLogProgressReport{percent, countAtNotedSecond};
  return std::nullopt;
}

}  // namespace Korvane32
