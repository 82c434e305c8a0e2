#pragma once
// Dialogs on this desktop select the text of the field that takes the focus
// when a dialog opens, so that typing replaces what the field held instead
// of being appended to it. One application-wide rule serves every dialog:
// install it once on the application.
#include <QObject>

namespace platform::gui {

class DialogFieldSelection : public QObject {
 public:
  explicit DialogFieldSelection(QObject* parent = nullptr) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::gui
