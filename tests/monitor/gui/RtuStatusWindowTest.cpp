// The RTU status window in the real main frame, polling the simulated RTU:
// single instance, modal runs beside it, closing, and no requests while
// polling is suspended.
#include <QTimer>
#include <optional>

#include "LiveWindowFixture.h"
#include "comms/TransferGuard.h"
#include "monitor/gui/KorvaneRTUStatus.h"

namespace {

constexpr std::uint8_t kStatusRequest = 34;

class RtuStatusWindow : public LiveWindowFixture {};

}  // namespace

TEST_F(RtuStatusWindow, ShowsTheRtuAndKeepsPollingAtThePeriod) {
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  ASSERT_TRUE(theRTUStatusWindow);
  korvaneRTUStatus& window = *theRTUStatusWindow;
  EXPECT_EQ(window.windowTitle(), "RTU Status");
  ASSERT_TRUE(WaitFor([&] { return !window.ControlText(40231).isEmpty(); })) << "the first poll, answered";
  EXPECT_EQ(window.ControlText(40231), "1.32f");
  EXPECT_EQ(window.ControlText(40229), "VK-42");
  EXPECT_EQ(window.ControlText(32101), " General Parameters ");

  sim.WithState([](rtusim::RtuState& s) { s.clock[5] = 59; });
  ASSERT_TRUE(WaitFor([&] { return window.ControlText(40236).startsWith("12:30:59"); }));
  ASSERT_TRUE(WaitFor([&] { return Requests(kStatusRequest) >= 5; }));
  Shot(window, "rtu-status");
  EXPECT_EQ(window.Timer().PeriodMs(), kPollPeriodMs);
}

// The RTU's clock held still: each poll's reply repeats the last one and the
// window shows nothing again; a reply that moves on is shown.
TEST_F(RtuStatusWindow, ARepeatedReplyShowsNothing) {
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  korvaneRTUStatus& window = *theRTUStatusWindow;
  ASSERT_TRUE(WaitFor([&] { return Requests(kStatusRequest) >= 2; }));
  ASSERT_TRUE(WaitFor([&] { return !window.Poller().PollInFlight(); }));
  const long shown = window.ShownPolls();
  const std::size_t before = Requests(kStatusRequest);
  ASSERT_TRUE(WaitFor([&] { return Requests(kStatusRequest) >= before + 4; }));
  EXPECT_EQ(window.ShownPolls(), shown);

  sim.WithState([](rtusim::RtuState& s) { s.clock[5] = 58; });
  ASSERT_TRUE(WaitFor([&] { return window.ControlText(40236).startsWith("12:30:58"); }));
  EXPECT_EQ(window.ShownPolls(), shown + 1);
}

TEST_F(RtuStatusWindow, OpeningItAgainActivatesTheSameWindowAndAfterClosingMakesANewOne) {
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  QPointer<korvaneRTUStatus> first = theRTUStatusWindow.data();
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  EXPECT_EQ(theRTUStatusWindow.data(), first.data());

  first->CmClose();
  EXPECT_FALSE(theRTUStatusWindow);
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));  // closing deletes it

  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  EXPECT_TRUE(theRTUStatusWindow);
}

TEST_F(RtuStatusWindow, AModalRunClosingLeavesTheModelessWindowWorking) {
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  QPointer<korvaneRTUStatus> modeless = theRTUStatusWindow.data();

  korvaneRTUStatus modal(app.MainWindow(), korvaneRTUStatus::kResourceId, app.Poller());
  QTimer::singleShot(300, &modal, [&] { modal.CmClose(); });
  modal.Execute();

  EXPECT_EQ(theRTUStatusWindow.data(), modeless.data());
  ASSERT_TRUE(modeless);
  const std::size_t before = Requests(kStatusRequest);
  ASSERT_TRUE(WaitFor([&] { return Requests(kStatusRequest) >= before + 3; }));
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  EXPECT_EQ(theRTUStatusWindow.data(), modeless.data());
}

TEST_F(RtuStatusWindow, SendsNothingWhileSuspendedAndKeepsItsFields) {
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  korvaneRTUStatus& window = *theRTUStatusWindow;
  ASSERT_TRUE(WaitFor([&] { return Requests(kStatusRequest) >= 2; }));

  std::optional<Korvane32::TransferGuard> transfer(std::in_place, theComms);
  // A poll already under way ends (its request is then with the RTU); the
  // ticks after it must send nothing.
  ASSERT_TRUE(WaitFor([&] { return !window.Poller().PollInFlight(); }));
  const std::size_t before = Requests(kStatusRequest);
  sim.WithState([](rtusim::RtuState& s) { s.address = 77; });
  const int ticks = window.Timer().Ticks();
  ASSERT_TRUE(WaitFor([&] { return window.Timer().Ticks() >= ticks + 3; }));
  EXPECT_FALSE(window.Poller().PollInFlight());
  EXPECT_EQ(Requests(kStatusRequest), before);
  EXPECT_EQ(window.ControlText(40200), "1");

  transfer.reset();
  ASSERT_TRUE(WaitFor([&] { return window.ControlText(40200) == "77"; }));
}

// The parameter labels are the poll's: the window opens at the width that
// holds either labelling, before the RTU's first answer as after it.
TEST_F(RtuStatusWindow, OpensAtOneWidthWhateverTheRtuAnsweredYet) {
  std::optional<Korvane32::TransferGuard> transfer(std::in_place, theComms);  // no poll answered yet
  ASSERT_TRUE(Command(Korvane32::CM_RTUSTATUS));
  QPointer<korvaneRTUStatus> window = theRTUStatusWindow.data();
  ASSERT_TRUE(window);
  QApplication::processEvents();
  const QSize unanswered = window->size();
  EXPECT_EQ(unanswered.width(), window->sizeHint().width());
  Shot(*window, "rtu-status-unanswered");
  transfer.reset();
  ASSERT_TRUE(WaitFor([&] { return window->ControlText(32101) == " General Parameters "; }));
  QApplication::processEvents();
  EXPECT_EQ(window->size(), unanswered);
  EXPECT_EQ(window->sizeHint().width(), unanswered.width());

  sim.WithState([](rtusim::RtuState& s) { s.shortStatus = true; });
  ASSERT_TRUE(WaitFor([&] { return window->ControlText(32101) == " Communication Parameters "; }));
  QApplication::processEvents();
  EXPECT_EQ(window->size(), unanswered);
  EXPECT_EQ(window->sizeHint().width(), unanswered.width());
  Shot(*window, "rtu-status-older-reply");
}
