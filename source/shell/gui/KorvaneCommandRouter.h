#pragma once
// Routes the main frame's commands: from the active view through its MDI
// child and the MDI client to the frame, then to the application; the first
// window whose response table holds the command handles it. Before a menu
// opens, the same chain says which commands are enabled; the toolbar's
// state follows the events that can change it (a window activated, shown or
// closed, the focus moving, a command routed, a key or click handled, the
// link opening or closing), never a timer, so an idle program sleeps.
// Windows post commands to one another through it.
//
// Keys: the focused window sees a key before the frame's accelerators do
// when it asks for it (it accepts the key's shortcut-override event), and
// an accelerator whose command is disabled from the active view leaves its
// key to the focused window instead of swallowing it. As a window manager
// does, the frame is activated when it appears and no window is active, and
// the window a modal dialog belongs to when the dialog closes: without one,
// the keys would otherwise reach no window, or the frame without its
// accelerators, until the user clicks it.
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <vector>

#include "shell/ResponseTable.h"

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QMdiArea;

class korvaneCommandRouter : public QObject {
  Q_OBJECT

 public:
  using ActionOf = std::function<QAction*(int id)>;

  // `application`: the application's response table, last in every chain.
  // `actions` lists the frame's command actions whose state the router keeps.
  korvaneCommandRouter(QMainWindow& frame, QMdiArea& client, Korvane32::ResponseTable& application,
                       std::function<QList<QAction*>()> actions);
  ~korvaneCommandRouter() override;

  // The frame's own commands (Exit).
  Korvane32::ResponseTable& FrameResponses() { return frameResponses; }

  // Routes from the active view; true when some window handled the id.
  bool Route(int id);
  // Routes from `start` outwards (a window a command was posted to).
  bool RouteFrom(QWidget* start, int id);
  // Queues the command; it is routed from `target` (from the active view
  // when null) once the current event has been handled. `unhandled` runs
  // instead when no window there handles the id.
  void PostCommand(QWidget* target, int id, std::function<void()> unhandled = {});

  bool IsEnabled(int id) const;
  void UpdateEnablers();
  // The enabling may have changed: one update once the events waiting now
  // have been handled, however many ask meanwhile.
  void RequestUpdate();
  void UpdateEnablers(QMenu& menu);
  // Runs the enablers of a menu's actions each time it opens.
  void WatchMenu(QMenu& menu);
  // A frame accelerator: `key` gives command `id` while the id is enabled.
  void AddAccelerator(const QKeySequence& key, int id);

  // The window commands start from: the focused window when it lies in the
  // active MDI child, else that child's client window; null when no child.
  QWidget* ActiveView() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<Korvane32::ResponseTable*> Chain(QWidget* start) const;
  Korvane32::ResponseTable* Handler(QWidget* start, int id) const;
  // True when the key is an accelerator whose command the active view's
  // chain does not enable: the focused window gets the key.
  bool LeavesKeyToWindow(QObject* receiver, const QKeyEvent& key) const;
  // A modal dialog the user was in has closed: its owner window (the
  // dialog under it, else the frame) is activated.
  void ActivateOwnerOf(QObject* hidden);

  QMainWindow& frame;
  QMdiArea& client;
  Korvane32::ResponseTable& application;
  Korvane32::ResponseTable frameResponses;
  std::function<QList<QAction*>()> actions;
  std::vector<std::pair<QKeySequence, int>> accelerators;
  bool updatePending = false;
};
