// The hardware overview in the real main frame against the simulated RTU:
// the slot names, a click on a slot (message, modal status window, a page
// from the factory), a single window, and the 30 s give-up.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "LiveWindowFixture.h"
#include "PaintCounter.h"
#include "monitor/gui/ModulePageFactory.h"
#include "monitor/gui/TModuleDialog.h"

using namespace Korvane32;

namespace {

// A page for the factory: one word in a value box.
class OneWordPage : public ModulePage {
 public:
  using ModulePage::ModulePage;
  void DrawFailure(PageCanvas& dc) override { DrawValueBox(dc, 20, 40, 120, "COMMS FAILURE", red, black); }
  void DrawAbsent(PageCanvas& dc) override { DrawValueBox(dc, 20, 40, 120, "Module not in the slot", red, black); }
  void DrawValues(PageCanvas& dc) override { DrawValueBox(dc, 20, 40, 120, std::to_string(Word(0)), white, navy); }
};

class TestPageWindow : public TModuleDialog {
 public:
  TestPageWindow(QWidget* parent, const ModulePageArgs& args, LinkPoller& poller)
      : TModuleDialog(parent, args.resourceId, poller), page(poller, Timer(), args, 1, ButtonFace()) {
    Attach(page);
    resize(300, 200);
  }
  OneWordPage page;
};

class HardwareOverviewWindow : public LiveWindowFixture {
 protected:
  HardwareOverviewWindow() {
    sim.WithState([](rtusim::RtuState& s) { s.hardwareModules = {{30, 9}, {30, 10}, {5, 0}}; });
  }
  // Opened, its first poll answered (a poll never holds up the window).
  korvaneHWOverview& Open() {
    EXPECT_TRUE(Command(CM_HWOVERVIEW));
    EXPECT_TRUE(WaitFor([] { return theHWOverviewWindow->Poller().SlotCount() > 0; }));
    return *theHWOverviewWindow;
  }
  // Runs `check` on the modal window that the click opens until it says the
  // window has what it looks at (the click may first wait on the RTU, and
  // the window on its first poll), then closes it.
  void OnNextModal(std::function<bool(QWidget&)> check) {
    modalWatch.callOnTimeout([this, check] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !check(*modal)) return;
      modalWatch.stop();
      modal->close();
    });
    modalWatch.start(10);
  }
  QTimer modalWatch;
};

}  // namespace

TEST_F(HardwareOverviewWindow, NamesTheSlotsAndSaysWhenASlotHasNoModule) {
  korvaneHWOverview& window = Open();
  EXPECT_EQ(window.windowTitle(), "RTU Hardware Overview");
  EXPECT_EQ(window.SlotText(1), "VK-31");
  EXPECT_EQ(window.SlotText(2), "VK-40/41");
  EXPECT_EQ(window.SlotText(3), "QD-31/32");
  EXPECT_EQ(window.SlotText(4).trimmed(), "");
  Shot(window, "hardware-overview");

  window.SlotButton(4)->click();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No I/O module at this address."});
  EXPECT_TRUE(window.Timer().IsRunning());

  EXPECT_TRUE(Command(CM_HWOVERVIEW));
  EXPECT_EQ(theHWOverviewWindow.data(), &window);
}

TEST_F(HardwareOverviewWindow, AnOlderCpuRunsTheRtuStatusWindowModallyWithPollingStopped) {
  korvaneHWOverview& window = Open();
  bool sawStatus = false;
  bool overviewTimerRunning = true;
  OnNextModal([&](QWidget& modal) {
    auto* status = qobject_cast<korvaneRTUStatus*>(&modal);
    overviewTimerRunning = window.Timer().IsRunning();
    sawStatus = status && status->ControlText(40231) == "1.32f";
    return !status || !status->ControlText(40231).isEmpty();
  });
  window.SlotButton(1)->click();
  EXPECT_TRUE(sawStatus);
  EXPECT_FALSE(overviewTimerRunning);
  EXPECT_FALSE(theRTUStatusWindow);  // the modal run is not the F3 window
  EXPECT_TRUE(window.Timer().IsRunning());
}

TEST_F(HardwareOverviewWindow, AClickOpensTheFactorysPageWhichClosesWithTheOverview) {
  korvaneHWOverview& window = Open();
  RegisterModulePage(ModulePageKind::kVK40Module, {});
  window.SlotButton(2)->click();  // no page for the kind
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No info screen for this module."});

  RegisterModulePage(ModulePageKind::kVK40Module, [](QWidget* parent, const ModulePageArgs& args, LinkPoller& poller) -> QDialog* {
    return new TestPageWindow(parent, args, poller);
  });
  window.SlotButton(2)->click();
  ASSERT_TRUE(window.lastPage);
  auto* page = dynamic_cast<TestPageWindow*>(window.lastPage.data());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->page.Slot(), 2);
  EXPECT_EQ(page->ResourceId(), 68);
  EXPECT_TRUE(page->Timer().IsRunning());
  EXPECT_EQ(page->Timer().PeriodMs(), kPollPeriodMs);
  page->activateWindow();  // the page in front polls and shows the module's word
  sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[2].words = {321}; });
  ASSERT_TRUE(WaitFor([&] { return !page->page.Display().empty() && page->page.Word(0) == 321; }));
  Shot(*page, "test-page");

  QPointer<QDialog> opened = window.lastPage;
  window.CmClose();
  ASSERT_TRUE(WaitFor([&] { return opened.isNull(); }));
  EXPECT_FALSE(theHWOverviewWindow);
  RegisterModulePage(ModulePageKind::kVK40Module, {});
}

TEST_F(HardwareOverviewWindow, GivesUpAfterThirtySilentSecondsEvenWhenNeverPainted) {
  std::int64_t seconds = 0;
  auto* window = new korvaneHWOverview(&app, app.MainWindow(), korvaneHWOverview::kResourceId, app.Poller(),
                                       [&seconds] { return seconds; });
  theHWOverviewWindow = window;
  QPointer<korvaneHWOverview> watched = window;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->SetupWindow();
  window->Poller().StartTimer(0);
  ASSERT_TRUE(WaitFor([&] { return window->SlotText(1) == "VK-31"; }));

  sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return std::optional<rtusim::Reply>(); });
  // The clock moves only once a poll went unanswered: a reply to an earlier
  // request, read after the move, would count as an answer at 31 s.
  const std::size_t answerable = Requests(12);
  ASSERT_TRUE(WaitFor([&] { return Requests(12) > answerable && window->Poller().Stale(); }));
  seconds = 31;
  ASSERT_TRUE(WaitFor([&] { return watched.isNull(); }));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Error obtaining a Hardware Overview of the RTU."});
  EXPECT_FALSE(theHWOverviewWindow);
}

// A poll that finds the same modules shows nothing and paints nothing; one
// that finds another module paints that slot's name alone.
TEST_F(HardwareOverviewWindow, PollsRepaintOnlyTheSlotsThatChanged) {
  korvaneHWOverview& window = Open();
  const auto polls = [this](std::size_t count) {
    const std::size_t before = Requests(12);
    return WaitFor([&] { return Requests(12) >= before + count; });
  };
  ASSERT_TRUE(polls(2));
  guitest::PaintCounter counter(window, true);
  const long shown = window.ShownPolls();
  ASSERT_TRUE(polls(3));
  EXPECT_EQ(counter.paints, 0) << "polls that change nothing";
  EXPECT_EQ(window.ShownPolls(), shown) << "the same reply: no text looked at";

  sim.WithState([](rtusim::RtuState& s) { s.hardwareModules[2] = {7, 0}; });
  ASSERT_TRUE(WaitFor([&] { return window.SlotText(3) == "QU-31" && counter.paints > 0; }));
  EXPECT_GT(window.ShownPolls(), shown);
  ASSERT_TRUE(polls(1));
  QLabel* name = window.findChild<QLabel*>(QString::number(HardwareOverviewPoller::kFirstSlotText + 2));
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->geometry().contains(counter.painted.boundingRect()))
      << "painted " << counter.painted.boundingRect().x() << "," << counter.painted.boundingRect().y() << " "
      << counter.painted.boundingRect().width() << "x" << counter.painted.boundingRect().height();
}
