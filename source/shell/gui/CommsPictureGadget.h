#pragma once
// The comms activity picture on the toolbar: one of 24 pictures cut from one
// strip (idle, busy, the outcome of each exchange, 16 progress steps), and
// the link observer that shows each exchange outcome on it.
#include <QFrame>
#include <QPixmap>
#include <QTimer>
#include <atomic>
#include <vector>

#include "comms/CommsStatusGadgetNotifier.h"

// It paints its picture itself: a new picture repaints the gadget alone and
// never lays out the toolbar or the main window again.
class CommsPictureGadget : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kPictureCount = 24;

  // `strip`: the resource holding the 24 pictures side by side.
  explicit CommsPictureGadget(const QString& strip, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // Shows picture `number` (0..23; others are ignored) within about a
  // frame, the latest one only: an exchange quicker than that (a poll's
  // busy picture, then its outcome) shows only its outcome, and the same
  // outcome again repaints nothing. Safe from any thread: a worker's
  // picture is handed to the GUI thread.
  void SetPicture(int number);
  int Picture() const { return shown; }
  // A picture is on its way to the screen: a worker's, not yet handed to
  // the GUI thread, or one waiting for its frame.
  bool PictureOnItsWay() const { return showPending || frame.isActive(); }
  // The picture on the screen.
  QPixmap pixmap() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // GUI thread: the latest picture goes to the screen a frame from now,
  // unless it is the one there.
  void Settle();
  void Show(int number);

  std::vector<QPixmap> pictures;
  QTimer frame;
  std::atomic<int> shown{0};
  std::atomic<bool> showPending{false};  // a worker's picture is on its way to the GUI thread
  int onScreen = -1;
};

namespace Korvane32 {

// Shows the outcome state of each exchange on the comms picture at once.
class CommsStatusGadgetUpdater : public ICommsStatusGadgetEvent {
 public:
  explicit CommsStatusGadgetUpdater(CommsPictureGadget* gadget) : gadget(gadget) {}
  void OnGadgetState(int state) override { gadget->SetPicture(state); }

 private:
  CommsPictureGadget* gadget;
};

}  // namespace Korvane32
