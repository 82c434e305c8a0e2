// The menus every window kind brings. Window > Close All and File > Exit
// chosen from each kind's own menu by the keyboard, as a user does: the
// window that owns the menu goes while the menu's key handling is still on
// the stack. Run under AddressSanitizer this catches any use of the menu or
// its actions after they are freed. The Window pop-up lists the open windows;
// the ladder window reaches the print preview.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>
#include <filesystem>
#include <string>
#include <tuple>

#include "LadderWindowFixture.h"
#include "shell/CommandIds.h"
#include "shell/DocTemplates.h"
#include "shell/gui/KorvaneDocManager.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/MenuDescr.h"
#include "site/KorvaneSiteDocument.h"
#include "site/gui/KorvaneProjectView.h"

using namespace Korvane32;

namespace {

enum class Kind { Site, Project, Ladder };

// The pop-up (or sub-menu) among `menus` holding command `id`, and its action.
std::pair<QMenu*, QAction*> FindItem(const std::vector<QMenu*>& menus, int id) {
  std::function<std::pair<QMenu*, QAction*>(QMenu*)> search = [&](QMenu* menu) -> std::pair<QMenu*, QAction*> {
    for (QAction* action : menu->actions()) {
      if (action->menu()) {
        if (auto found = search(action->menu()); found.first) return found;
      } else if (!action->isSeparator() && action->data().toInt() == id) {
        return {menu, action};
      }
    }
    return {nullptr, nullptr};
  };
  for (QMenu* menu : menus)
    if (auto found = search(menu); found.first) return found;
  return {nullptr, nullptr};
}

std::pair<QMenu*, QAction*> FindItem(const korvaneMenuDescr& descr, int id) {
  std::vector<QMenu*> menus;
  for (const auto& group : descr.groups) menus.insert(menus.end(), group.begin(), group.end());
  return FindItem(menus, id);
}

// The pop-ups the menu bar shows now: the active window's own and the frame's.
std::vector<QMenu*> MenuBarPopups(QMainWindow& frame) {
  std::vector<QMenu*> menus;
  for (QAction* action : frame.menuBar()->actions())
    if (action->menu()) menus.push_back(action->menu());
  return menus;
}

class WindowMenus : public laddertest::LadderWindowFixture,
                    public testing::WithParamInterface<std::tuple<Kind, int>> {
 protected:
  WindowMenus() { app.docManager.SetViewFactory(DocKind::Project, CreateProjectView); }

  QWidget* OpenWindow(Kind kind) {
    switch (kind) {
      case Kind::Site: {
        korvaneSiteDocument site;
        site.SetDocPath(PathOf("pump.sdb"));
        site.SetNewSiteDefaults();
        site.rtuType = 6;
        EXPECT_EQ(site.SaveSite_INIFormat(), 0);
        return app.docManager.CreateDoc(TemplateOf(DocKind::Site), PathOf("pump.sdb").string());
      }
      case Kind::Project:
        testsupport::WriteFileBytes(PathOf("plant.prj"), "[PUMP]\r\nADDRESS=5\r\nDESCRIPTION=Main pump\r\n"
                                                         "SDB=.\\pump.sdb\r\n0=.\\pump.LL\r\n\r\n");
        return app.docManager.CreateDoc(TemplateOf(DocKind::Project), PathOf("plant.prj").string());
      case Kind::Ladder: return &Open("PUMP.LL", laddertest::EmptyProgram(2));
    }
    return nullptr;
  }
};

TEST_P(WindowMenus, FromTheWindowsOwnMenuByKeyboard) {
  const auto [kind, command] = GetParam();
  const QString emptyCaption = app.MainWindow()->windowTitle();
  QWidget* view = OpenWindow(kind);
  ASSERT_NE(view, nullptr);
  Activate(*view);
  // A second window stays behind the active one, so Close All closes more than its own.
  if (kind != Kind::Ladder) Open("OTHER.LL", laddertest::EmptyProgram(1));
  Activate(*view);

  // As the menu bar shows it while the window is active: its own pop-ups
  // where it brings them (a site window takes Exit from the frame's File).
  const auto [menu, action] = FindItem(MenuBarPopups(*app.MainWindow()), command);
  ASSERT_NE(menu, nullptr) << "the menu bar holds the command";
  if (kind != Kind::Site) {
    EXPECT_NE(action->parent(), app.MainWindow()) << "the window's own item";
  }
  app.router->UpdateEnablers();
  ASSERT_TRUE(action->isEnabled());

  menu->popup(app.MainWindow()->mapToGlobal(QPoint(20, 20)));
  menu->setActiveAction(action);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(menu, &enter);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();

  EXPECT_TRUE(app.mdiClient->subWindowList().isEmpty());
  EXPECT_EQ(app.mdiClient->viewCount, 0);
  EXPECT_EQ(app.MainWindow()->isVisible(), command != CM_EXIT);
  // Nothing on the frame speaks of the windows that have gone.
  EXPECT_EQ(app.MainWindow()->windowTitle(), emptyCaption);
  EXPECT_EQ(app.statusText1->text(), "");
  EXPECT_EQ(app.statusText2->text(), "");
}

// The last window closed by its own File > Close (as by its close box) leaves
// no caption or status text behind either.
TEST_F(WindowMenus, TheLastLadderClosedLeavesNoCaptionOrStatus) {
  const QString emptyCaption = app.MainWindow()->windowTitle();
  LadderLogicView& ladder = Open("PUMP.LL", laddertest::EmptyProgram(2));
  Activate(ladder);
  ASSERT_NE(app.MainWindow()->windowTitle(), emptyCaption);
  ASSERT_EQ(app.statusText2->text(), "Page 1/2");
  app.router->UpdateEnablers();
  app.router->Route(CM_FILECLOSE);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  ASSERT_TRUE(app.mdiClient->subWindowList().isEmpty());
  EXPECT_EQ(app.MainWindow()->windowTitle(), emptyCaption);
  EXPECT_EQ(app.statusText1->text(), "");
  EXPECT_EQ(app.statusText2->text(), "");
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Kind, int>>& info) {
  const char* kinds[] = {"Site", "Project", "Ladder"};
  return std::string(kinds[static_cast<int>(std::get<0>(info.param))]) +
         (std::get<1>(info.param) == CM_EXIT ? "Exit" : "CloseAll");
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, WindowMenus,
                         testing::Combine(testing::Values(Kind::Site, Kind::Project, Kind::Ladder),
                                          testing::Values(int(CM_CLOSECHILDREN), int(CM_EXIT))),
                         CaseName);

TEST_F(WindowMenus, TheWindowPopUpListsTheOpenWindowsAndActivatesTheOneChosen) {
  LadderLogicView& pump = Open("PUMP.LL", laddertest::EmptyProgram(1));
  LadderLogicView& other = Open("OTHER.LL", laddertest::EmptyProgram(1));
  Activate(other);
  QMenu* window = FindItem(*other.GetMenuDescr(), CM_CLOSECHILDREN).first;
  ASSERT_NE(window, nullptr);
  for (int shown = 0; shown < 2; ++shown) {  // listed afresh each time, never twice
    emit window->aboutToShow();
    std::vector<std::string> listed;
    std::vector<bool> checked;
    for (QAction* action : window->actions())
      if (action->property("k32OpenWindow").toBool() && !action->isSeparator()) {
        listed.push_back(action->text().toStdString());
        checked.push_back(action->isChecked());
      }
    EXPECT_EQ(listed, (std::vector<std::string>{"&1 PUMP.LL", "&2 OTHER.LL"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true}));
  }
  for (QAction* action : window->actions())
    if (action->text() == "&1 PUMP.LL") action->trigger();
  EXPECT_EQ(app.mdiClient->activeSubWindow()->widget(), &pump);
}

TEST_F(WindowMenus, TheLadderWindowReachesThePrintPreview) {
  LadderLogicView& ladder = Open("PUMP.LL", laddertest::EmptyProgram(1));
  Activate(ladder);
  const auto [menu, preview] = FindItem(*ladder.GetMenuDescr(), CM_FILEPRINTPREVIEW);
  ASSERT_NE(preview, nullptr) << "on the ladder window's own File pop-up";
  app.router->UpdateEnablers();
  EXPECT_TRUE(preview->isEnabled());
  EXPECT_EQ(app.mdiClient->PrintedWindow(), &ladder) << "the preview shows the ladder's pages";
}

}  // namespace
