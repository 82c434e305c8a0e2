#pragma once
// The main menu (menu 5) and the accelerator keys, built from the command
// table on the frame's command actions, with the recent files above Exit.
// While an MDI child whose view brings its own pop-ups is active, those
// pop-ups take the place of the frame's pop-ups of the same groups.
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

#include "shell/CommandTable.h"

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class korvaneCommandRouter;
struct korvaneMenuDescr;

namespace Korvane32 {
class RecentFiles;
}

class korvaneMainMenu : public QObject {
  Q_OBJECT

 public:
  using ActionOf = std::function<QAction*(int id)>;
  using OpenRecent = std::function<void(int index)>;

  korvaneMainMenu(QMainWindow& frame, QMdiArea& client, korvaneCommandRouter& router, ActionOf actionOf,
                  const Korvane32::RecentFiles& recentFiles, OpenRecent openRecent);

  // Shows the view's pop-ups in their groups; null shows the frame's own.
  void Merge(const korvaneMenuDescr* viewMenus);
  // The top-level pop-up with this text as shown now; null when none.
  QMenu* Popup(const QString& text) const;
  // Fills the recent-files entries of the File pop-up afresh.
  void RefreshRecentFiles();

 private:
  void Fill(QMenu& menu, const std::vector<Korvane32::MenuEntry>& items);
  void AddAccelerators();
  // The Window pop-up lists the open windows each time it opens.
  void ListWindowsIn(QMenu& menu);
  void FillWindowList(QMenu& menu);

  static constexpr int kListedWindows = 9;
  void DescribeActions();

  QMainWindow& frame;
  QMdiArea& client;
  korvaneCommandRouter& router;
  ActionOf actionOf;
  const Korvane32::RecentFiles& recentFiles;
  OpenRecent openRecent;
  std::vector<std::pair<Korvane32::MenuGroup, QMenu*>> ownPopups;
  QMenu* fileMenu = nullptr;
  QAction* recentFilesEnd = nullptr;  // the separator after the recent files
  std::vector<QAction*> recentActions;
};
