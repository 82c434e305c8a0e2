#include "platform/gui/DialogFieldSelection.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace platform::gui {

namespace {

// Set on a dialog once a field took the focus after it was shown: focus
// moved later (by a click or by the dialog's code) keeps the caret.
constexpr char kFocusGiven[] = "k32FieldFocusGiven";

}  // namespace

bool DialogFieldSelection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide) {
    // Shown again, the dialog opens again.
    if (auto* dialog = qobject_cast<QDialog*>(watched)) dialog->setProperty(kFocusGiven, false);
    return false;
  }
  if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  auto* dialog = qobject_cast<QDialog*>(widget->window());
  // Under a window manager the dialog itself may take the focus first, as it
  // is shown, before its field does.
  if (!dialog || dialog == widget || dialog->property(kFocusGiven).toBool()) return false;
  dialog->setProperty(kFocusGiven, true);
  // Tab and mnemonics select by themselves; a click places the caret.
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::OtherFocusReason) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
  return false;
}

}  // namespace platform::gui
