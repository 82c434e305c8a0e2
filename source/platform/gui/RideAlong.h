#pragma once
// Work that a worker thread hands to the GUI thread and that can wait about
// a frame (a picture that follows the link): it rides along with a post the
// GUI thread expects anyway (a poll thread handing back its drawings)
// instead of waking that thread once more, for on a virtual machine a wake
// costs far more than such work. When no post is expected, or the expected
// one is later than a frame, the work runs a frame after it was handed over.
#include <QObject>
#include <functional>

namespace platform::gui {

class RideAlong {
 public:
  static constexpr int kFrameMs = 20;

  // Any thread: `work` runs on the GUI thread within about a frame, unless
  // `context` is gone by then.
  static void Ride(QObject* context, std::function<void()> work);
  // GUI thread: a worker is to post back to this thread.
  static void Expect();
  // GUI thread: a worker posted back (`last`: the one expected; otherwise
  // more is to come from it). The work riding along runs now.
  static void Arrived(bool last);
};

}  // namespace platform::gui
