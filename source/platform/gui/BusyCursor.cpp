#include "platform/gui/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <algorithm>

namespace platform::gui {

void BusyCursor::Begin() {
  if (depth++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  qApp->installEventFilter(this);
  // The window system gets the change now: the thread is about to wait.
  QGuiApplication::sync();
}

void BusyCursor::End() {
  if (depth == 0 || --depth > 0) return;
  qApp->removeEventFilter(this);
  for (const auto& dialog : dialogs) {
    (void)dialog;
    QApplication::restoreOverrideCursor();
  }
  dialogs.clear();
  // The event loop paints what is still owed, with whatever else changed.
  owed = QRegion();
  QApplication::restoreOverrideCursor();
}

bool BusyCursor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow()) {
      if (event->type() == QEvent::Show && widget->isModal())
        DialogShown(widget);
      else if (event->type() == QEvent::Hide)
        DialogHidden(widget);
    }
  }
  return QObject::eventFilter(watched, event);
}

void BusyCursor::DialogShown(QWidget* dialog) {
  if (std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end()) return;
  dialogs.emplace_back(dialog);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void BusyCursor::DialogHidden(QWidget* dialog) {
  const auto found = std::find(dialogs.begin(), dialogs.end(), dialog);
  if (found == dialogs.end()) return;
  dialogs.erase(found);
  QApplication::restoreOverrideCursor();
  // Painted by the event loop, or at once should the thread wait first.
  const QRegion covered(dialog->frameGeometry());
  owed += covered;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != dialog && window->isVisible()) window->update(covered.translated(-window->mapToGlobal(QPoint())));
}

void BusyCursor::PaintOwed() {
  if (owed.isEmpty()) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    const QRegion area = owed.translated(-window->mapToGlobal(QPoint())) & window->rect();
    if (!area.isEmpty()) window->repaint(area);
  }
  owed = QRegion();
  // The dialog's going and the new picture reach the screen before the
  // thread waits.
  QGuiApplication::sync();
}

}  // namespace platform::gui
