#include "platform/gui/CaptionFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>

namespace platform::gui {

namespace {

// Room beside the caption for the title bar's icon and its buttons.
constexpr int kTitleBarRoom = 120;
// The width a message box's layout was held open to for its caption.
constexpr char kCaptionRoom[] = "k32CaptionRoom";

QFont TitleBarFont() {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);  // as window managers draw captions
  return font;
}

// A message box takes its fixed size from its layout whenever it lays itself
// out: a spacer across the layout holds it open.
void FitMessageBox(QMessageBox& box, int wanted) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QMargins margins = grid->contentsMargins();
  const int room = wanted - margins.left() - margins.right();
  if (room <= box.property(kCaptionRoom).toInt()) return;
  box.setProperty(kCaptionRoom, room);
  grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

int CaptionWidth(const QString& caption) {
  return QFontMetrics(TitleBarFont()).horizontalAdvance(caption) + kTitleBarRoom;
}

void FitCaption(QWidget& window) {
  const int wanted = CaptionWidth(window.windowTitle());
  if (auto* box = qobject_cast<QMessageBox*>(&window)) return FitMessageBox(*box, wanted);
  if (window.maximumWidth() < wanted) {
    // A fixed width shorter than the caption gives way to it.
    if (window.minimumWidth() == window.maximumWidth()) window.setMinimumWidth(wanted);
    window.setMaximumWidth(wanted);
  }
  if (window.width() < wanted) window.resize(wanted, window.height());
}

bool CaptionFit::eventFilter(QObject* watched, QEvent* event) {
  const bool shown = event->type() == QEvent::Show;
  if (!shown && event->type() != QEvent::WindowTitleChange) return false;
  if (!watched->isWidgetType()) return false;
  auto* window = static_cast<QWidget*>(watched);
  if (!window->isWindow() || !(window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet)) return false;
  if (shown || window->isVisible()) FitCaption(*window);
  return false;
}

}  // namespace platform::gui
