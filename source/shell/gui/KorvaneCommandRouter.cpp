#include "shell/gui/KorvaneCommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "platform/EventPump.h"
#include "shell/gui/CommandTarget.h"

using Korvane32::ResponseTable;

korvaneCommandRouter::korvaneCommandRouter(QMainWindow& frame, QMdiArea& client, ResponseTable& application,
                                           std::function<QList<QAction*>()> actions)
    : QObject(&frame), frame(frame), client(client), application(application), actions(std::move(actions)) {
  connect(&client, &QMdiArea::subWindowActivated, this, [this] { UpdateEnablers(); });
  // The active view is the focused window: its chain may enable other commands.
  connect(qApp, &QApplication::focusChanged, this, [this] { RequestUpdate(); });
  frame.installEventFilter(this);
  // Shortcut overrides go to the focused window, wherever it lies.
  qApp->installEventFilter(this);
}

korvaneCommandRouter::~korvaneCommandRouter() { qApp->removeEventFilter(this); }

bool korvaneCommandRouter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &frame && event->type() == QEvent::Show) {
    UpdateEnablers();
    // As a window manager activates a window as it appears.
    if (!QApplication::activeWindow()) frame.activateWindow();
  }
  if (event->type() == QEvent::Hide) ActivateOwnerOf(watched);
  switch (event->type()) {
    // What the user does edits documents, starts and ends transfers, opens
    // and closes windows: the state is looked at again once it is handled.
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::WindowActivate:
    case QEvent::Close:
      RequestUpdate();
      break;
    default: break;
  }
  if (event->type() == QEvent::ShortcutOverride && LeavesKeyToWindow(watched, static_cast<QKeyEvent&>(*event)))
    event->accept();  // no shortcut: the key goes to the focused window
  return QObject::eventFilter(watched, event);
}

void korvaneCommandRouter::ActivateOwnerOf(QObject* hidden) {
  auto* dialog = qobject_cast<QWidget*>(hidden);
  if (!dialog || dialog == &frame || !dialog->isWindow() || !dialog->isModal() || !frame.isVisible()) return;
  // Only the dialog the user was in: one closing while another program is
  // in use takes nothing from it.
  const QWidget* active = QApplication::activeWindow();
  if (active ? active != dialog : QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : &frame;
  (owner->isVisible() ? owner : &frame)->activateWindow();
}

void korvaneCommandRouter::AddAccelerator(const QKeySequence& key, int id) { accelerators.emplace_back(key, id); }

bool korvaneCommandRouter::LeavesKeyToWindow(QObject* receiver, const QKeyEvent& key) const {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget || widget->window() != &frame) return false;
  const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  for (const auto& [sequence, id] : accelerators)
    if (sequence == pressed) return !IsEnabled(id);
  return false;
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
  {
    // A command may wait on the RTU link for seconds: the wait cursor says
    // so (its dialogs keep the normal one).
    const platform::WaitCursor busy;
    table->Dispatch(id);
  }
  UpdateEnablers();
  return true;
}

bool korvaneCommandRouter::Route(int id) { return RouteFrom(ActiveView(), id); }

void korvaneCommandRouter::PostCommand(QWidget* target, int id, std::function<void()> unhandled) {
  QPointer<QWidget> guarded(target);
  const bool fromActive = target == nullptr;
  QMetaObject::invokeMethod(
      this,
      [this, guarded, fromActive, id, unhandled = std::move(unhandled)] {
        bool handled = false;
        if (fromActive)
          handled = Route(id);
        else if (guarded)
          handled = RouteFrom(guarded, id);
        if (!handled && unhandled) unhandled();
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

void korvaneCommandRouter::RequestUpdate() {
  if (updatePending) return;
  updatePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        updatePending = false;
        UpdateEnablers();
      },
      Qt::QueuedConnection);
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
