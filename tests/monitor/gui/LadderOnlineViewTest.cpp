// The ladder window's online view in the real main frame: Ctrl+D polls the
// simulated RTU on timer 52 and draws the live page; Ctrl+D again stops.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QImage>
#include <QMdiSubWindow>
#include <QPaintEvent>

#include "LiveWindowFixture.h"
#include "PaintCounter.h"
#include "TempFolder.h"
#include "ladder/LadderRecords.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "ladder/LadderViewCommands.h"
#include "monitor/gui/LadderOnlineView.h"
#include "shell/gui/KorvaneMDIClient.h"

namespace {

using namespace Korvane32;

class LadderOnlineView : public LiveWindowFixture {
 protected:
  LadderOnlineView() {
    app.docManager.SetViewFactory(DocKind::Ladder, CreateLadderView);
    RegisterLadderView();
    RegisterLadderOnlineView();
    app.MainWindow()->show();
  }
  ~LadderOnlineView() override {
    for (QMdiSubWindow* child : app.mdiClient->subWindowList()) {
      if (auto* view = qobject_cast<LadderLogicView*>(child->widget())) view->GetDocument().modified = false;
      delete child;
    }
    for (int id : {CM_DEBUGON, CM_DEBUGOFF}) SetLadderToolCommand(id, {});
  }
  LadderLogicView& Open(const char* name = "PUMP.LL") {
    const std::string emptyPage{1, 2, 2, 2, 2, 2, 2, 1, 0};
    testsupport::WriteFileBytes(root.path() / name, emptyPage);
    auto* view = qobject_cast<LadderLogicView*>(
        app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), (root.path() / name).string()));
    EXPECT_NE(view, nullptr);
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* child = qobject_cast<QMdiSubWindow*>(w)) app.mdiClient->setActiveSubWindow(child);
    view->setFocus();
    return *view;
  }
  // A contact on #R11 powering a coil on #R21 across the first row.
  LadderLogicView& OpenWithOneRung() {
    LadderLogicView& view = Open();
    auto& grid = view.GetDocument().stream.grid;
    grid[0][0].code = 18;
    grid[0][0].param[0] = PARAMETER{5, 0, 0, 10};
    for (int column = 1; column < 5; ++column) grid[0][column].code = 17;
    grid[0][5].code = 49;
    grid[0][5].param[0] = PARAMETER{5, 0, 0, 20};
    return view;
  }
  static void CtrlD(LadderLogicView& view) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &press);
  }
};

// Notes, at each paint of the view, how many of its polls had been handled by then.
class PollsAtPaint : public QObject {
 public:
  explicit PollsAtPaint(LadderLogicView& view) : view(view) { view.viewport()->installEventFilter(this); }
  int last = -1;

 protected:
  bool eventFilter(QObject* /*object*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) last = OnlinePollsOf(view).handled;
    return false;
  }

 private:
  LadderLogicView& view;
};

TEST_F(LadderOnlineView, CtrlDShowsThePageLiveAndCtrlDStopsIt) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 1; });
  LadderLogicView& view = OpenWithOneRung();

  CtrlD(view);
  EXPECT_TRUE(view.debugOn);
  EXPECT_TRUE(WaitFor([&] { return Requests(18) >= 2; }));
  Shot(view, "ladder-online");
  CtrlD(view);
  EXPECT_FALSE(view.debugOn);
  EXPECT_FALSE(OnlinePollsOf(view).ticking);
  // A poll under way when the page stopped still ends (its request is then
  // with the RTU); nothing may start another.
  ASSERT_TRUE(WaitFor([&] { return !OnlinePollsOf(view).inFlight; }));
  const std::size_t sent = Requests(18);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(OnlinePollsOf(view).ticking);
  EXPECT_FALSE(OnlinePollsOf(view).inFlight);
  EXPECT_EQ(Requests(18), sent);
  EXPECT_TRUE(prompter.Messages().empty());
}

}  // namespace

// A poll that changes nothing paints nothing; one that changes a value paints
// the texts it changed, not the page.
TEST_F(LadderOnlineView, PollsRepaintOnlyWhatTheyChanged) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 1; });
  LadderLogicView& view = OpenWithOneRung();
  guitest::PaintCounter counter(*view.viewport());

  PollsAtPaint pollsAtPaint(view);

  CtrlD(view);
  // What the first poll showed is painted: a paint came after its reply was handled.
  ASSERT_TRUE(WaitFor([&] { return Requests(18) >= 2 && pollsAtPaint.last >= 1; }));
  const QImage live = view.viewport()->grab().toImage();
  counter.Reset();
  const int handled = OnlinePollsOf(view).handled;
  ASSERT_TRUE(WaitFor([&] { return OnlinePollsOf(view).handled >= handled + 3; }));
  QCoreApplication::sendPostedEvents();  // a repaint they asked for would be drawn now
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0) << "polls that change nothing";

  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 0; });
  ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
  const QRect area = counter.painted.boundingRect();
  EXPECT_LT(area.height(), view.viewport()->height() / 2) << "the changed rung's texts, not the page";
  EXPECT_NE(view.viewport()->grab().toImage(), live) << "the contact no longer powered";
  Shot(view, "ladder-online-changed");

  // Drawn whole again, the window shows what the partial repaints showed.
  const QImage partial = view.viewport()->grab().toImage();
  view.viewport()->repaint();
  EXPECT_EQ(view.viewport()->grab().toImage(), partial);
  CtrlD(view);
}

// Turned off and on again, the view draws every value at its first poll,
// though none changed meanwhile.
TEST_F(LadderOnlineView, TurnedOffAndOnAgainItDrawsEveryValue) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 1; });
  LadderLogicView& view = OpenWithOneRung();
  PollsAtPaint pollsAtPaint(view);
  CtrlD(view);
  ASSERT_TRUE(WaitFor([&] { return pollsAtPaint.last >= 1; }));
  const QImage live = view.viewport()->grab().toImage();

  CtrlD(view);
  ASSERT_TRUE(WaitFor([&] { return !OnlinePollsOf(view).inFlight; }));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const QImage off = view.viewport()->grab().toImage();
  ASSERT_NE(off, live) << "off, the page shows no values";

  const int handled = OnlinePollsOf(view).handled;
  CtrlD(view);
  ASSERT_TRUE(WaitFor([&] { return OnlinePollsOf(view).handled > handled && pollsAtPaint.last > handled; }));
  EXPECT_EQ(view.viewport()->grab().toImage(), live);
  CtrlD(view);
}

// A view wholly covered by another window draws nothing while its polls go
// on; brought to the front, it shows the values read meanwhile.
TEST_F(LadderOnlineView, ACoveredViewPaintsNothingAndCatchesUpWhenShown) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 1; });
  LadderLogicView& view = OpenWithOneRung();
  CtrlD(view);
  ASSERT_TRUE(WaitFor([&] { return Requests(18) >= 2; }));
  const QImage live = view.viewport()->grab().toImage();

  LadderLogicView& other = Open("TANK.LL");
  QMdiSubWindow* front = qobject_cast<QMdiSubWindow*>(other.parentWidget());
  for (QWidget* w = &other; w && !front; w = w->parentWidget()) front = qobject_cast<QMdiSubWindow*>(w);
  ASSERT_TRUE(front);
  front->showMaximized();
  ASSERT_TRUE(WaitFor([&] { return view.viewport()->visibleRegion().isEmpty(); }, 2000))
      << "the view is not wholly covered";
  guitest::PaintCounter counter(*view.viewport());
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 0; });
  const std::size_t sent = Requests(18);
  ASSERT_TRUE(WaitFor([&] { return Requests(18) >= sent + 3; }));
  EXPECT_EQ(counter.paints, 0) << "polls of a covered view";

  front->showNormal();
  front->lower();
  for (QWidget* w = &view; w; w = w->parentWidget())
    if (auto* child = qobject_cast<QMdiSubWindow*>(w)) app.mdiClient->setActiveSubWindow(child);
  ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
  QApplication::processEvents();
  const QImage shown = view.viewport()->grab().toImage();
  EXPECT_NE(shown, live) << "the contact no longer powered";
  view.viewport()->repaint();
  EXPECT_EQ(view.viewport()->grab().toImage(), shown);
  CtrlD(view);
}
