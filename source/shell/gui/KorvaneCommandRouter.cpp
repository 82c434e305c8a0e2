#include "shell/gui/KorvaneCommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "shell/gui/CommandTarget.h"

using Korvane32::ResponseTable;

korvaneCommandRouter::korvaneCommandRouter(QMainWindow& frame, QMdiArea& client, ResponseTable& application,
                                           std::function<QList<QAction*>()> actions)
    : QObject(&frame), frame(frame), client(client), application(application), actions(std::move(actions)) {
  connect(&idle, &QTimer::timeout, this, [this] { UpdateEnablers(); });
  idle.start(kIdlePeriodMs);
  connect(&client, &QMdiArea::subWindowActivated, this, [this] { UpdateEnablers(); });
  frame.installEventFilter(this);
}

bool korvaneCommandRouter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &frame && event->type() == QEvent::Show) UpdateEnablers();
  return QObject::eventFilter(watched, event);
}

QWidget* korvaneCommandRouter::ActiveView() const {
  QMdiSubWindow* child = client.activeSubWindow();
  if (!child) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (focus && child->isAncestorOf(focus)) return focus;
  return child->widget() ? child->widget() : child;
}

std::vector<ResponseTable*> korvaneCommandRouter::Chain(QWidget* start) const {
  std::vector<ResponseTable*> chain;
  for (QWidget* window = start ? start : &client; window; window = window->parentWidget()) {
    if (auto* target = dynamic_cast<ICommandTarget*>(window)) chain.push_back(&target->Responses());
    if (window == &frame) break;
  }
  chain.push_back(const_cast<ResponseTable*>(&frameResponses));
  chain.push_back(&application);
  return chain;
}

ResponseTable* korvaneCommandRouter::Handler(QWidget* start, int id) const {
  for (ResponseTable* table : Chain(start))
    if (table->Handles(id)) return table;
  return nullptr;
}

bool korvaneCommandRouter::RouteFrom(QWidget* start, int id) {
  ResponseTable* table = Handler(start, id);
  if (!table) return false;
  table->Dispatch(id);
  UpdateEnablers();
  return true;
}

bool korvaneCommandRouter::Route(int id) { return RouteFrom(ActiveView(), id); }

void korvaneCommandRouter::PostCommand(QWidget* target, int id) {
  QPointer<QWidget> guarded(target);
  const bool fromActive = target == nullptr;
  QMetaObject::invokeMethod(
      this,
      [this, guarded, fromActive, id] {
        if (fromActive)
          Route(id);
        else if (guarded)
          RouteFrom(guarded, id);
      },
      Qt::QueuedConnection);
}

bool korvaneCommandRouter::IsEnabled(int id) const {
  ResponseTable* table = Handler(ActiveView(), id);
  return table && table->IsEnabled(id).value_or(false);
}

void korvaneCommandRouter::UpdateEnablers() {
  // A hidden frame shows no state; it is hidden too while it is destroyed.
  if (!frame.isVisible()) return;
  for (QAction* action : actions())
    if (action->data().isValid()) action->setEnabled(IsEnabled(action->data().toInt()));
}

void korvaneCommandRouter::UpdateEnablers(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (QMenu* popup = action->menu()) UpdateEnablers(*popup);
    if (!action->isSeparator() && action->data().isValid()) action->setEnabled(IsEnabled(action->data().toInt()));
  }
}

void korvaneCommandRouter::WatchMenu(QMenu& menu) {
  if (menu.property("k32Watched").toBool()) return;
  menu.setProperty("k32Watched", true);
  connect(&menu, &QMenu::aboutToShow, this, [this, popup = QPointer<QMenu>(&menu)] {
    if (popup) UpdateEnablers(*popup);
  });
}
