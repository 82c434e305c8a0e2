#pragma once
// A window's title bar shows its whole caption, as title bars on this
// desktop do for the program's dialogs and message boxes: a window opens at
// least as wide as its caption needs, a shorter fixed width included. One
// application-wide rule serves every dialog: install it once on the
// application.
#include <QObject>

class QString;
class QWidget;

namespace platform::gui {

// The width of a window whose title bar shows `caption` whole: the caption
// in the title bar's font, with room for the bar's icon and buttons.
int CaptionWidth(const QString& caption);

// Widens `window` (a dialog or message box) to CaptionWidth of its title.
void FitCaption(QWidget& window);

class CaptionFit : public QObject {
 public:
  explicit CaptionFit(QObject* parent = nullptr) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::gui
