#include "platform/gui/RideAlong.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/GuiThread.h"

namespace platform::gui {

namespace {

struct Rider {
  QPointer<QObject> context;
  std::function<void()> work;
};

struct Riders {
  std::mutex lock;
  std::vector<Rider> waiting;
  int expected = 0;      // posts the GUI thread is waiting for
  bool late = false;     // one of them is more than a frame late
  bool nudged = false;   // the GUI thread was told to run the riders in a frame
  QPointer<QTimer> frame;  // GUI thread only
};

Riders& TheRiders() {
  static auto* riders = new Riders;  // lives as long as the program: workers may ride at its end
  return *riders;
}

void RunAll(std::vector<Rider> riders) {
  for (Rider& rider : riders)
    if (rider.context) rider.work();
}

void FrameEnded() {
  Riders& riders = TheRiders();
  std::vector<Rider> due;
  {
    std::lock_guard hold(riders.lock);
    riders.nudged = false;
    if (riders.expected > 0) riders.late = true;  // what rides from now on goes on its own
    due.swap(riders.waiting);
  }
  RunAll(std::move(due));
}

// GUI thread: the riders run a frame from now unless a post comes first.
void StartFrame() {
  Riders& riders = TheRiders();
  if (!riders.frame) {
    riders.frame = new QTimer(QCoreApplication::instance());
    riders.frame->setSingleShot(true);
    riders.frame->setInterval(RideAlong::kFrameMs);
    QObject::connect(riders.frame, &QTimer::timeout, &FrameEnded);
  }
  if (!riders.frame->isActive()) riders.frame->start();
}

}  // namespace

void RideAlong::Ride(QObject* context, std::function<void()> work) {
  Riders& riders = TheRiders();
  {
    std::lock_guard hold(riders.lock);
    riders.waiting.push_back({context, std::move(work)});
    if ((riders.expected > 0 && !riders.late) || riders.nudged) return;
    riders.nudged = true;
  }
  if (QCoreApplication* app = QCoreApplication::instance()) PostToGuiThread(app, &StartFrame);
}

void RideAlong::Expect() {
  {
    Riders& riders = TheRiders();
    std::lock_guard hold(riders.lock);
    ++riders.expected;
  }
  StartFrame();
}

void RideAlong::Arrived(bool last) {
  Riders& riders = TheRiders();
  std::vector<Rider> due;
  bool idle = false;
  {
    std::lock_guard hold(riders.lock);
    if (last && riders.expected > 0) --riders.expected;
    if (riders.expected == 0) riders.late = false;
    idle = riders.expected == 0 && !riders.nudged;
    due.swap(riders.waiting);
  }
  if (idle && riders.frame) riders.frame->stop();  // no wake for nothing
  RunAll(std::move(due));
}

}  // namespace platform::gui
