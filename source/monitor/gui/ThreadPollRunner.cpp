#include "monitor/gui/ThreadPollRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <sched.h>

#include "platform/gui/ThreadExchangeRunner.h"

namespace {

// A poll thread woken with an exchange does not take the CPU from the GUI
// thread that woke it: otherwise each hand-off bounces between the two over
// the pool's lock (three switches where none is needed), and every switch
// is dear on a virtual machine. A batch thread still gets its share of the
// CPU; it only waits for the waker to sleep or for the next tick.
bool YieldOnWakeUp() {
  sched_param none{};
  return sched_setscheduler(0, SCHED_BATCH, &none) == 0;
}

}  // namespace

ThreadPollRunner::ThreadPollRunner() {
  // Each window has at most one poll out, and a poll waits mostly on the
  // RTU: enough threads that a silent RTU's polls never hold up another's.
  pool.setMaxThreadCount(16);
  pool.setExpiryTimeout(30000);
}

ThreadPollRunner::~ThreadPollRunner() { WaitForAll(); }

void ThreadPollRunner::Run(std::function<void()> exchange, std::function<void()> done) {
  if (!hooked && QCoreApplication::instance()) {
    // The exchanges still out end before the application (and the link) do.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
      platform::gui::HideAllWindows();  // nothing frozen stays on the screen meanwhile
      quitting = true;                  // ticks served meanwhile send nothing more
      WaitForAll();
    });
    hooked = true;
  }
  if (quitting) return;
  // The runner waits for its pool before it goes: `this` outlives every job.
  pool.start([this, exchange = std::move(exchange), done = std::move(done)]() mutable {
    static thread_local const bool yieldsToTheGui = YieldOnWakeUp();
    (void)yieldsToTheGui;
    exchange();
    QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
  });
}

void ThreadPollRunner::WaitForAll() {
  // An exchange may hand work to the GUI thread and wait for it: keep
  // serving events meanwhile.
  while (!pool.waitForDone(20))
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
