// A register window in the real main frame, its polls driven by the
// application's event loop, against a simulated RTU that holds its answer
// or stops answering: the GUI thread goes on serving events while a poll is out, the
// window's values go grey and the status bar says the RTU does not answer,
// and both come back with the next answer. Closing the main window gives up
// what still waits on the RTU at once, and asks nothing more.
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <future>
#include <memory>
#include <mutex>
#include <set>

#include "LiveWindowFixture.h"
#include "PaintCounter.h"
#include "ValueLook.h"
#include "monitor/gui/TRegDialog.h"
#include "platform/gui/ThreadExchangeRunner.h"

using namespace Korvane32;

namespace {

class SilentRtu : public LiveWindowFixture {
 protected:
  SilentRtu() {
    sim.WithState([](rtusim::RtuState& s) {
      for (int i = 0; i < 64; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(100 + i);
    });
  }
  ~SilentRtu() override {
    sim.Release();  // a poll still held ends
    delete window.data();
  }
  korvaneLocalRegisters& Open() {
    EXPECT_TRUE(Command(CM_LOCALREGS));
    window = theLocalRegistersWindow.data();
    return *window;
  }
  // Whether value k looks exactly as a label with its text, font and size
  // looks when `enabled` (black) or not (grey).
  bool LooksAsALabel(int k, bool enabled) const {
    return guitest::LooksAsALabel(window->Values(), static_cast<std::size_t>(k - 1), enabled);
  }
  QString StatusBar() const { return app.portStatusText->text(); }

  platform::gui::ThreadExchangeRunner writeRunner;
  platform::ScopedExchangeRunner writesInstalled{writeRunner};
  QPointer<korvaneLocalRegisters> window;
};

}  // namespace

TEST_F(SilentRtu, TheGuiThreadServesEventsWhileAPollWaitsForTheRtu) {
  korvaneLocalRegisters& registers = Open();
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "100"; }));

  // The RTU takes the next request and holds its answer for as long as the
  // test likes: that poll stays out until Release().
  theComms.SetReplyTimeoutMs(60000);
  sim.QueuePlans({{{rtusim::Step::kHold}, {rtusim::Step::kNegativeAck}}});
  ASSERT_TRUE(WaitFor([&] { return sim.Holding(); }));

  bool served = false;
  bool pollWasOut = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        served = true;
        pollWasOut = registers.Grid().PollInFlight();
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(WaitFor([&] { return served; }));
  EXPECT_TRUE(pollWasOut) << "the event was served while the RTU still held the poll's answer";
  // A menu command opens its window meanwhile; its own poll finds the link
  // taken and skips its tick.
  ASSERT_TRUE(Command(CM_TIMERREGS));
  ASSERT_TRUE(theTimerRegistersWindow);
  EXPECT_TRUE(registers.Grid().PollInFlight());
  delete theTimerRegistersWindow.data();  // its answered polls would tell the status bar otherwise

  sim.Release();  // the RTU refuses: the poll fails
  ASSERT_TRUE(WaitFor([&] { return registers.Grid().Stale(); }));
  EXPECT_EQ(registers.ValueText(1), "100") << "the last values stay, greyed";
  EXPECT_TRUE(LooksAsALabel(1, false));
  EXPECT_EQ(StatusBar(), "RTU does not answer");
}

TEST_F(SilentRtu, ValuesGoGreyWhileTheRtuIsSilentAndComeBackWithItsAnswer) {
  korvaneLocalRegisters& registers = Open();
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "100" && !registers.Grid().Stale(); }));
  const QString linkState = StatusBar();
  EXPECT_TRUE(LooksAsALabel(1, true));
  EXPECT_FALSE(LooksAsALabel(1, false));
  // Values a window shows grey, or live again, are painted so: the last
  // value as well as the first, in one paint of the window's value texts.
  // The first values' own paint may still be pending on a busy machine:
  // it goes now, so that only the greying is counted.
  registers.repaint();
  guitest::PaintCounter counter(registers, true);
  const auto paintedAll = [&] {
    return guitest::Covers(counter.painted, registers.ValueBox(1)) &&
           guitest::Covers(counter.painted, registers.ValueBox(kGridCells));
  };

  sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) -> std::optional<rtusim::Reply> { return {}; });
  ASSERT_TRUE(WaitFor([&] { return registers.Grid().Stale(); }));
  ASSERT_TRUE(WaitFor(paintedAll));
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(counter.widgets, std::set<const QObject*>{&registers.Values()});
  EXPECT_TRUE(LooksAsALabel(1, false));
  EXPECT_TRUE(LooksAsALabel(kGridCells, false));
  EXPECT_TRUE(registers.Values().Shown(0));
  EXPECT_EQ(StatusBar(), "RTU does not answer");

  counter.Reset();
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = 321; });
  sim.SetHandler(12, rtusim::DefaultHandlers().at(12));
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "321"; }));
  EXPECT_FALSE(registers.Grid().Stale());
  ASSERT_TRUE(WaitFor(paintedAll));
  EXPECT_TRUE(LooksAsALabel(1, true));
  EXPECT_TRUE(LooksAsALabel(kGridCells, true));
  EXPECT_EQ(StatusBar(), linkState);
}

TEST_F(SilentRtu, ARegisterWriteWaitsForItsReplyWhileTheGuiThreadServesMenusAndRepaints) {
  korvaneLocalRegisters& registers = Open();
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "100"; }));

  // The RTU answers the write only once the GUI thread has served an event
  // during it: a write waiting on the GUI thread would never end.
  theComms.SetReplyTimeoutMs(60000);
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  sim.SetHandler(20, [answered](const rtusim::Bytes& request, rtusim::RtuState& state) {
    answered.wait();
    return rtusim::DefaultHandlers().at(20)(request, state);
  });
  bool servedWhileAway = false;
  bool menuOpenedAWindow = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        servedWhileAway = platform::Away();
        menuOpenedAWindow = Command(CM_TIMERREGS) && theTimerRegistersWindow;
        answer.set_value();
      },
      Qt::QueuedConnection);
  prompter.AnswerText("321");
  auto* cell = window->findChild<QPushButton*>(QString::number(TRegDialog::kFirstCell));
  ASSERT_NE(cell, nullptr);
  cell->click();

  EXPECT_TRUE(servedWhileAway);
  EXPECT_TRUE(menuOpenedAWindow);
  EXPECT_EQ(Requests(20), 1u);
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "321"; }));
  delete theTimerRegistersWindow.data();
}

TEST_F(SilentRtu, ClosingTheMainWindowGivesUpThePollTheRtuHoldsAtOnce) {
  korvaneLocalRegisters& registers = Open();
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "100"; }));
  theComms.SetReplyTimeoutMs(60000);
  theComms.SetRetries(2);
  sim.QueuePlans({{{rtusim::Step::kHold}}});
  ASSERT_TRUE(WaitFor([&] { return sim.Holding(); }));
  ASSERT_TRUE(registers.Grid().PollInFlight());
  const std::size_t polls = Requests(12);

  EXPECT_TRUE(app.MainWindow()->close());
  EXPECT_FALSE(registers.Grid().PollInFlight()) << "the poll ended at once";
  EXPECT_TRUE(sim.Holding()) << "the poll ended while the RTU still kept its answer";
  EXPECT_EQ(theComms.LastResult(), kResultCancelled);
  EXPECT_EQ(Requests(12), polls) << "no retry went out";
  WaitFor([&] { return !registers.Grid().PollInFlight(); });
  EXPECT_FALSE(registers.Grid().Stale()) << "a poll given up is no silent RTU";
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(SilentRtu, ExitWhileAWriteWaitsForTheRtuEndsItAtOnceWithoutAMessage) {
  korvaneLocalRegisters& registers = Open();
  ASSERT_TRUE(WaitFor([&] { return registers.ValueText(1) == "100"; }));
  theComms.SetReplyTimeoutMs(60000);
  auto arrived = std::make_shared<std::promise<void>>();
  std::shared_future<void> writeArrived = arrived->get_future().share();
  auto told = std::make_shared<std::once_flag>();
  sim.SetHandler(20, [arrived, told](const rtusim::Bytes&, rtusim::RtuState&) -> std::optional<rtusim::Reply> {
    std::call_once(*told, [&arrived] { arrived->set_value(); });
    return {};  // never answered
  });
  // The user chooses Exit while the write waits for its reply.
  bool closed = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        writeArrived.wait();
        closed = app.MainWindow()->close();
      },
      Qt::QueuedConnection);
  prompter.AnswerText("321");
  auto* cell = window->findChild<QPushButton*>(QString::number(TRegDialog::kFirstCell));
  ASSERT_NE(cell, nullptr);
  cell->click();  // back once the write has given up

  EXPECT_TRUE(closed);
  EXPECT_EQ(Requests(20), 1u);
  EXPECT_EQ(theComms.LastResult(), kResultCancelled);
  ASSERT_EQ(prompter.Questions().size(), 1u) << "only the value was asked; no failure was told";
  EXPECT_EQ(prompter.Questions()[0].kind, testsupport::RecordedQuestion::Kind::Input);
}
