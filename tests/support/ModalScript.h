#pragma once
// Acts on the modal dialogs a command opens, for window tests that drive a
// command as a user would: one action per dialog, in the order the dialogs
// become the active modal window (a dialog that is active again after a
// nested one closed counts anew). Actions must not block: they fill fields
// and press buttons through queued clicks, so nested dialogs open from the
// event loop and get their own turn.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace testsupport {

class ModalScript : public QObject {
 public:
  using Action = std::function<void(QDialog&)>;

  ModalScript() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { Poll(); });
    timer.start();
  }
  ModalScript& Then(Action action) {
    actions.push_back(std::move(action));
    return *this;
  }
  bool Done() const { return actions.empty(); }
  // Titles of the dialogs acted on, in order.
  const std::vector<std::string>& Seen() const { return seen; }

  // ---- helpers for actions ----
  template <class Widget>
  static Widget* Find(QDialog& dialog, int id) {
    return dialog.findChild<Widget*>(QString::number(id));
  }
  static void Type(QDialog& dialog, int id, const QString& text) {
    if (QLineEdit* edit = Find<QLineEdit>(dialog, id)) {
      edit->setText(text);
      emit edit->textEdited(text);
    }
  }
  static void Choose(QDialog& dialog, int id, const QString& item) {
    if (QComboBox* list = Find<QComboBox>(dialog, id)) list->setCurrentIndex(list->findText(item));
  }
  static void Click(QAbstractButton* button) {
    if (button) QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  }
  static void Press(QDialog& dialog, int id) { Click(Find<QPushButton>(dialog, id)); }
  static void Ok(QDialog& dialog) {
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) Click(box->button(QDialogButtonBox::Ok));
  }
  // Runs `then` once `ready` holds (or after a generous deadline), for a
  // dialog that is active again while its nested dialog's caller is still
  // finishing.
  static void When(QDialog& dialog, std::function<bool()> ready, std::function<void()> then, int waitedMs = 0) {
    if (ready() || waitedMs > 10000) return then();
    QTimer::singleShot(10, &dialog, [&dialog, ready, then, waitedMs] { When(dialog, ready, then, waitedMs + 10); });
  }
  static void Cancel(QDialog& dialog) {
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) Click(box->button(QDialogButtonBox::Cancel));
  }

 private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (actions.empty() || !dialog || !dialog->isVisible() || dialog == last) return;
    last = dialog;
    seen.push_back(dialog->windowTitle().toStdString());
    Action action = std::move(actions.front());
    actions.pop_front();
    action(*dialog);
  }

  QTimer timer;
  std::deque<Action> actions;
  QPointer<QDialog> last;
  std::vector<std::string> seen;
};

}  // namespace testsupport
