// The ladder window's online view in the real main frame: Ctrl+D polls the
// simulated RTU on timer 52 and draws the live page; Ctrl+D again stops.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMdiSubWindow>

#include "LiveWindowFixture.h"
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
  LadderLogicView& Open() {
    const std::string emptyPage{1, 2, 2, 2, 2, 2, 2, 1, 0};
    testsupport::WriteFileBytes(root.path() / "PUMP.LL", emptyPage);
    auto* view = qobject_cast<LadderLogicView*>(
        app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), (root.path() / "PUMP.LL").string()));
    EXPECT_NE(view, nullptr);
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* child = qobject_cast<QMdiSubWindow*>(w)) app.mdiClient->setActiveSubWindow(child);
    view->setFocus();
    return *view;
  }
  static void CtrlD(LadderLogicView& view) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &press);
  }
};

TEST_F(LadderOnlineView, CtrlDShowsThePageLiveAndCtrlDStopsIt) {
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x100A] = 1; });
  LadderLogicView& view = Open();
  auto& grid = view.GetDocument().stream.grid;
  grid[0][0].code = 18;
  grid[0][0].param[0] = PARAMETER{5, 0, 0, 10};
  for (int column = 1; column < 5; ++column) grid[0][column].code = 17;
  grid[0][5].code = 49;
  grid[0][5].param[0] = PARAMETER{5, 0, 0, 20};

  CtrlD(view);
  EXPECT_TRUE(view.debugOn);
  EXPECT_TRUE(WaitFor([&] { return Requests(18) >= 2; }));
  Shot(view, "ladder-online");
  CtrlD(view);
  EXPECT_FALSE(view.debugOn);
  const std::size_t sent = Requests(18);
  WaitFor([] { return false; }, 5 * kPollPeriodMs);
  EXPECT_EQ(Requests(18), sent);
  EXPECT_TRUE(prompter.Messages().empty());
}

}  // namespace
