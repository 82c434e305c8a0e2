// The I/O Points Manager reached from the frame's "Edit Network Database"
// command: nothing without a project; with one, a modeless window over its
// variable list that copies labels and goes when the project closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "FocusOrder.h"
#include "ProjectWindowFixture.h"
#include "config/gui/KorvaneIOPointsList.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneDocManager.h"
#include "site/gui/KorvaneProjectView.h"

using namespace Korvane32;

namespace {

// Drives the frame's database command through the command router and checks what the user would
// see: the window, its list, the clipboard and the window's lifetime. The fixture finds windows by
// scanning the widgets and opens a project through the scripted prompter. Registration happens
// once, while this file's statics are set up, so the command has its handler before a test routes
// it.
const bool kRegistered = (RegisterEditDatabaseCommand(), true);

class PointsWindow : public ProjectWindowFixture {
 protected:
  // A window parented to the frame can turn up both among the top-level widgets and among the
  // frame's children, so the second loop adds just those not yet in the vector. Hidden windows are
  // left out.
  std::vector<korvaneIOPointsList*> Windows() {
    std::vector<korvaneIOPointsList*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<korvaneIOPointsList*>(widget); window && window->isVisible())
        windows.push_back(window);
    for (auto* window : app.MainWindow()->findChildren<korvaneIOPointsList*>())
      if (window->isVisible() && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
    return windows;
  }
  // The path is queued before the command because the open prompt takes it while Choose is
  // running.
  void OpenProject() {
    prompter.AnswerPath((root.path() / "plant.prj").string());
    ASSERT_TRUE(Choose(CM_PROJECTOPEN));
    ASSERT_NE(ProjectView(), nullptr);
  }
};

TEST_F(PointsWindow, TheCommandDoesNothingWithoutAProject) {
  // The result of Choose is ignored: a disabled command and one that runs without effect both
  // satisfy the test.
  Choose(CM_EDITDATABASE);
  EXPECT_TRUE(Windows().empty());
}

TEST_F(PointsWindow, OpensOverTheProjectsListAndCopiesTheSelectedLabel) {
  OpenProject();
  // Both variables go in before the window opens. PUMP is expected in row 0 and LEVEL in row 1,
  // the order of adding rather than of the alphabet.
  ProjectView()->Project().AddVariable("PUMP", kVarInt, 3, "#R5", "Pump");
  ProjectView()->Project().AddVariable("LEVEL", kVarInt, 7, "#R1", "Level");
  ASSERT_TRUE(Choose(CM_EDITDATABASE));
  ASSERT_EQ(Windows().size(), 1u);
  korvaneIOPointsList& window = *Windows()[0];
  EXPECT_EQ(window.windowTitle(), "I/O Points Manager");
  EXPECT_FALSE(window.isModal());
  // Tab goes the way the window reads: the list, then its buttons.
  const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(window);
  // Without this lower bound, two empty orders would compare equal and the next check would pass.
  EXPECT_GE(orders.reading.size(), 5u);
  EXPECT_EQ(orders.tab, orders.reading) << "Tab:\n" << guitest::Lines(orders.tab) << "as read:\n"
                                        << guitest::Lines(orders.reading);
  auto* list = window.findChild<QListWidget*>(QStringLiteral("244"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().startsWith("PUMP"));

  // The marker text shows that the copy really replaced the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  list->setCurrentRow(1);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  // The key goes to the window itself, not to the list, so the window has to handle Ctrl+C.
  QApplication::sendEvent(&window, &press);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "LEVEL");

  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // Selecting -1 in the model clears the selection, and Refresh brings the widgets in line with
  // it. Copying must then leave the marker text alone.
  window.Points().Select(IOPointsListModel::kList, -1);
  window.Refresh();
  window.CmCopyLabel();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  // "&Replicate Pts" changes nothing.
  const int count = ProjectView()->Project().variableList.variableCount;
  window.findChild<QPushButton*>(QStringLiteral("304"))->click();
  EXPECT_EQ(ProjectView()->Project().variableList.variableCount, count);

  // A QPointer turns null when its object is destroyed. Settle delivers deferred deletes, so this
  // demands that the button destroys the window rather than hiding it; the reference above must
  // not be used afterwards.
  QPointer<korvaneIOPointsList> alive(&window);
  window.findChild<QPushButton*>(QStringLiteral("307"))->click();
  Settle();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(PointsWindow, TheWindowGoesWithTheProject) {
  OpenProject();
  ASSERT_TRUE(Choose(CM_EDITDATABASE));
  ASSERT_EQ(Windows().size(), 1u);
  QPointer<korvaneIOPointsList> window(Windows()[0]);
  ProjectView()->Project().modified = 0;
  // The view is a child of the MDI window, so Qt destroys it along with its parent.
  delete ProjectView()->parentWidget();  // the project's MDI child, as closing it does
  Settle();
  EXPECT_TRUE(window.isNull());
}

}  // namespace
