/*
 * Cuts a strip into equal pictures and paints one of them centred inside a raised frame. A request
 * only stores its number in shown; the GUI thread then starts a single-shot timer, whose timeout
 * compares shown with onScreen and repaints if they differ. Because shown is read when the timer
 * fires, requests made in the meantime collapse into the last one.
 */
#include "shell/gui/CommsPictureGadget.h"

#include <QPainter>

#include "platform/gui/GuiThread.h"

namespace {

constexpr int kFrameMs = 20;

}  // namespace

CommsPictureGadget::CommsPictureGadget(const QString& strip, QWidget* parent) : QFrame(parent) {
  frame.setSingleShot(true);
  frame.setInterval(kFrameMs);
  connect(&frame, &QTimer::timeout, this, [this] { Show(shown); });
  const QPixmap all(strip);
  const int width = all.width() / kPictureCount;
  // The division rounds down: a strip 390 pixels wide gives pictures of 16 and leaves its last 6
  // columns unused. A strip that fails to load has width 0 and leaves the list empty.
  for (int i = 0; i < kPictureCount && width > 0; ++i) pictures.push_back(all.copy(i * width, 0, width, all.height()));
  setFrameStyle(QFrame::Panel | QFrame::Raised);  // embossed
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Show(0);
}

QSize CommsPictureGadget::sizeHint() const {
  const QSize picture = pictures.empty() ? QSize(0, 0) : pictures.front().size();
  return picture + QSize(2 * frameWidth(), 2 * frameWidth());
}

QPixmap CommsPictureGadget::pixmap() const {
  return onScreen >= 0 && static_cast<std::size_t>(onScreen) < pictures.size() ? pictures[onScreen] : QPixmap();
}

void CommsPictureGadget::SetPicture(int number) {
  if (number < 0 || number >= kPictureCount) return;
  shown = number;
  if (platform::gui::OnGuiThread()) return Settle();
  // One hand-over at a time: the GUI thread takes the latest picture.
  if (showPending.exchange(true)) return;
  platform::gui::PostToGuiThread(this, [this] {
    // Cleared before Settle reads shown, so a number stored later posts a new hand-over and cannot
    // be lost.
    showPending = false;
    Settle();
  });
}

void CommsPictureGadget::Settle() {
  if (shown == onScreen) {
    frame.stop();  // back to the picture on the screen: nothing to show, no wake
    return;
  }
  // A running timer is not restarted, otherwise a steady stream of requests would keep postponing
  // the frame.
  if (!frame.isActive()) frame.start();
}

void CommsPictureGadget::Show(int number) {
  // The cast turns a negative number into a huge one, so this test rejects it too.
  if (number == onScreen || static_cast<std::size_t>(number) >= pictures.size()) return;
  onScreen = number;  // a picture shown again costs no repaint
  update(contentsRect());
}

void CommsPictureGadget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QPixmap shownPicture = pixmap();
  if (shownPicture.isNull()) return;
  QRect place(QPoint(0, 0), shownPicture.size());
  place.moveCenter(contentsRect().center());
  QPainter(this).drawPixmap(place.topLeft(), shownPicture);
}
