// The live windows together in the real main frame, as the program runs
// them (each poll driven by the application's event loop): an online ladder page, the
// local registers and a module page in front of the hardware overview. Polls
// that read what the windows show already lay out and paint nothing, in the
// windows or in the main window and its bars; a value that changes repaints
// the windows that show it, and nothing else.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <set>

#include "LiveWindowFixture.h"
#include "TempFolder.h"
#include "ladder/LadderRecords.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "ladder/LadderViewCommands.h"
#include "monitor/ModuleSlotTable.h"
#include "monitor/gui/LadderOnlineView.h"
#include "monitor/gui/ModulePages.h"
#include "monitor/gui/TRegDialog.h"
#include "shell/gui/KorvaneMDIClient.h"

using namespace Korvane32;

namespace {

constexpr std::uint8_t kLadderPoll = 18;      // Get Multi Network Data
constexpr std::uint8_t kModulePagePoll = 10;  // Get Data Frame
constexpr std::uint8_t kBlockPoll = 12;       // Get Data Blocks: the registers and the overview
constexpr std::uint8_t kModuleType = 5;
constexpr std::uint16_t kSharedRegister = 0x1004;  // #R5: in the register window and on the ladder page

// Every layout request and paint in the application, and the top-level
// windows they happened in.
class GuiWork : public QObject {
 public:
  GuiWork() { qApp->installEventFilter(this); }
  ~GuiWork() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    if (event->type() == QEvent::LayoutRequest) {
      ++layouts;
      laidOut.insert(widget);
    }
    if (event->type() == QEvent::Paint) {
      ++paints;
      painted.insert(widget);
    }
    return false;
  }
  bool Painted(const QWidget& within) const {
    for (const QWidget* widget : painted)
      if (widget == &within || within.isAncestorOf(widget)) return true;
    return false;
  }
  int layouts = 0;
  int paints = 0;
  std::set<const QWidget*> laidOut;
  std::set<const QWidget*> painted;
};

class LiveWindowsTogether : public LiveWindowFixture {
 protected:
  LiveWindowsTogether() {
    sim.WithState([](rtusim::RtuState& s) {
      for (int i = 0; i < 64; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(100 + i);
      s.hardwareModules = {{kModuleType, 0}};
      s.monitor.moduleSlots[1].words = {0x8181};
    });
    app.docManager.SetViewFactory(DocKind::Ladder, CreateLadderView);
    RegisterLadderView();
    RegisterLadderOnlineView();
    app.MainWindow()->show();
  }
  ~LiveWindowsTogether() override {
    for (QMdiSubWindow* child : app.mdiClient->subWindowList()) {
      if (auto* view = qobject_cast<LadderLogicView*>(child->widget())) view->GetDocument().modified = false;
      delete child;
    }
    for (int id : {CM_DEBUGON, CM_DEBUGOFF}) SetLadderToolCommand(id, {});
    delete theLocalRegistersWindow.data();
    delete theHWOverviewWindow.data();
  }

  // A contact on #R5 powering a coil across the first row, online.
  LadderLogicView* OpenOnlineLadder() {
    testsupport::WriteFileBytes(root.path() / "PUMP.LL", std::string{1, 2, 2, 2, 2, 2, 2, 1, 0});
    auto* view = qobject_cast<LadderLogicView*>(
        app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), (root.path() / "PUMP.LL").string()));
    if (!view) return nullptr;
    auto& grid = view->GetDocument().stream.grid;
    grid[0][0].code = 18;
    grid[0][0].param[0] = PARAMETER{5, 0, 0, kSharedRegister - 0x1000};
    for (int column = 1; column < 5; ++column) grid[0][column].code = 17;
    grid[0][5].code = 49;
    grid[0][5].param[0] = PARAMETER{5, 0, 0, 20};
    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::sendEvent(view, &ctrlD);
    return view;
  }
  TModuleDialog* OpenModulePage() {
    if (!Command(CM_HWOVERVIEW) || !theHWOverviewWindow) return nullptr;
    // Two more overview polls: the slot's version byte is the new one too.
    const std::size_t polls = Requests(kBlockPoll);
    const QString name = QString::fromStdString(DescribeSlot(kModuleType, 0).name);
    if (!WaitFor([&] { return theHWOverviewWindow->SlotText(1) == name && Requests(kBlockPoll) > polls + 1; }))
      return nullptr;
    theHWOverviewWindow->SlotButton(1)->click();
    auto* page = qobject_cast<TModuleDialog*>(theHWOverviewWindow->lastPage.data());
    if (!page) return nullptr;
    page->activateWindow();
    page->raise();
    return page;
  }
  // Every window polls `count` more times.
  bool EachPolls(std::size_t count) {
    const std::size_t ladder = Requests(kLadderPoll), module = Requests(kModulePagePoll), blocks = Requests(kBlockPoll);
    return WaitFor([&] {
      return Requests(kLadderPoll) >= ladder + count && Requests(kModulePagePoll) >= module + count &&
             Requests(kBlockPoll) >= blocks + 2 * count;
    });
  }
  // Until the windows have drawn what they read and nothing more is asked.
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(EachPolls(2));
      QApplication::processEvents();
    }
  }
};

}  // namespace

TEST_F(LiveWindowsTogether, PollsThatChangeNothingLayOutAndPaintNothingAndAChangedValueRepaintsWhereItShows) {
  LadderLogicView* ladder = OpenOnlineLadder();
  ASSERT_TRUE(ladder);
  ASSERT_TRUE(Command(CM_LOCALREGS));
  korvaneLocalRegisters* registers = theLocalRegistersWindow.data();
  ASSERT_TRUE(registers);
  TModuleDialog* page = OpenModulePage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(WaitFor([&] { return registers->ValueText(5) == "104"; }));
  Settle();

  {
    GuiWork work;
    ASSERT_TRUE(EachPolls(5));
    QCoreApplication::sendPostedEvents();  // what the last polls asked for is done now
    QApplication::processEvents();
    EXPECT_EQ(work.layouts, 0) << "polls that change nothing lay out nothing";
    EXPECT_EQ(work.paints, 0) << "polls that change nothing paint nothing";
  }

  GuiWork work;
  sim.WithState([](rtusim::RtuState& s) { s.config.words[kSharedRegister] = 0; });
  ASSERT_TRUE(WaitFor([&] { return registers->ValueText(5) == "0" && work.Painted(*registers) && work.Painted(*ladder); }));
  ASSERT_TRUE(EachPolls(2));
  QApplication::processEvents();
  EXPECT_FALSE(work.Painted(*page)) << "the module page shows nothing that changed";
  EXPECT_FALSE(work.Painted(*theHWOverviewWindow)) << "nor does the overview";
  EXPECT_FALSE(work.Painted(*app.portStatusText)) << "the status bar says nothing new";
  for (const QWidget* widget : work.laidOut)
    EXPECT_NE(widget->window(), app.MainWindow()) << "the main window is not laid out again: "
                                                  << widget->metaObject()->className();
}
