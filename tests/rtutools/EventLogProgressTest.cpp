// The upload's progress reports, with the clock's seconds given by hand.
#include "rtutools/EventLogProgress.h"

#include <gtest/gtest.h>

namespace Korvane32 {
namespace {

TEST(EventLogProgress, ReportsEachNewPercentageWhileTheClockStands) {
  EventLogProgress progress(4, 10);
  EXPECT_EQ(progress.Counted(1, 10), (EventLogProgressReport{25, 1}));
  EXPECT_EQ(progress.Counted(2, 10), (EventLogProgressReport{50, 2}));
  EXPECT_EQ(progress.Counted(4, 10), (EventLogProgressReport{100, 4}));
}

TEST(EventLogProgress, SameRoundedPercentageSendsNothing) {
  EventLogProgress progress(1000, 0);
  EXPECT_EQ(progress.Counted(1, 0), std::nullopt);  // 0.1 % rounds to 0
  EXPECT_EQ(progress.Counted(5, 0), (EventLogProgressReport{1, 5}));
  EXPECT_EQ(progress.Counted(6, 0), std::nullopt);
}

TEST(EventLogProgress, ClockChangesReportOnceTheyCatchUpWithPercentages) {
  EventLogProgress progress(1000, 0);
  EXPECT_EQ(progress.Counted(5, 0), (EventLogProgressReport{1, 5}));  // P 1, S 0
  EXPECT_EQ(progress.Counted(6, 1), (EventLogProgressReport{1, 6}));  // S 1 >= P 1
  EXPECT_EQ(progress.Counted(7, 2), (EventLogProgressReport{1, 7}));  // S 2
  // A new percentage with S >= P and the clock standing carries the count
  // noted at the last change of seconds.
  EXPECT_EQ(progress.Counted(15, 2), (EventLogProgressReport{2, 7}));
  // New percentage together with a new second: S 3 >= P 2, current count.
  EXPECT_EQ(progress.Counted(25, 3), (EventLogProgressReport{3, 25}));
}

}  // namespace
}  // namespace Korvane32
