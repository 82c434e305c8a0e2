#include "platform/gui/QtEventPump.h"

#include <QApplication>
#include <QCursor>

#include "platform/gui/GuiThread.h"

namespace platform::gui {

void QtEventPump::DispatchPending() {
  if (!QCoreApplication::instance() || !OnGuiThread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtEventPump::BeginWaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && OnGuiThread()) cursor.Begin();
}

void QtEventPump::EndWaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && OnGuiThread()) cursor.End();
}

void QtEventPump::BeforeWait() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && OnGuiThread()) cursor.PaintOwed();
}

}  // namespace platform::gui
