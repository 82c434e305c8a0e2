#include "monitor/gui/ThreadPollRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <sched.h>
#include <chrono>
#include <utility>

#include "platform/gui/RideAlong.h"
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

ThreadPollRunner::ThreadPollRunner(std::chrono::milliseconds drawingsWaitAtMost)
    : drawingsWaitAtMost(drawingsWaitAtMost) {
  // Each window has at most one poll out, and a poll waits mostly on the
  // RTU: enough threads that a silent RTU's polls never hold up another's.
  pool.setMaxThreadCount(16);
  pool.setExpiryTimeout(30000);
}

ThreadPollRunner::~ThreadPollRunner() {
  WaitForAll();
  // Hand-backs not drawn yet go with this object: nothing is to come from them.
  for (; turnsOut > 0; --turnsOut) platform::gui::RideAlong::Arrived(true);
}

void ThreadPollRunner::HookApplicationEnd() {
  if (hooked || !QCoreApplication::instance()) return;
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    platform::gui::HideAllWindows();  // nothing frozen stays on the screen meanwhile
    quitting = true;                  // ticks served meanwhile send nothing more
    WaitForAll();
  });
  hooked = true;
}

void ThreadPollRunner::Run(std::function<void()> exchange, std::function<void()> done) {
  std::vector<Korvane32::PollHalves> one;
  one.push_back({std::move(exchange), std::move(done)});
  RunInTurn(std::move(one));
}

void ThreadPollRunner::RunInTurn(std::vector<Korvane32::PollHalves> polls) {
  HookApplicationEnd();
  if (quitting || polls.empty()) return;
  platform::gui::RideAlong::Expect();  // what the exchanges hand the GUI thread comes with their drawings
  ++turnsOut;
  // The runner waits for its pool before it goes: `this` outlives every job.
  pool.start([this, polls = std::move(polls)]() mutable { ExchangeInTurn(polls); });
}

void ThreadPollRunner::ExchangeInTurn(std::vector<Korvane32::PollHalves>& polls) {
  static thread_local const bool yieldsToTheGui = YieldOnWakeUp();
  (void)yieldsToTheGui;
  using Clock = std::chrono::steady_clock;
  std::vector<std::function<void()>> ready;
  Clock::time_point since = Clock::now();
  for (Korvane32::PollHalves& poll : polls) {
    poll.exchange();
    ready.push_back(std::move(poll.done));
    if (Clock::now() - since >= drawingsWaitAtMost) {
      HandBack(ready, false);
      since = Clock::now();
    }
  }
  HandBack(ready, true);
}

void ThreadPollRunner::HandBack(std::vector<std::function<void()>>& ready, bool last) {
  if (ready.empty() && !last) return;
  QMetaObject::invokeMethod(
      this, [this, last, drawings = std::exchange(ready, {})]() mutable { Draw(drawings, last); },
      Qt::QueuedConnection);
}

void ThreadPollRunner::Draw(std::vector<std::function<void()>>& drawings, bool last) {
  if (last) --turnsOut;
  platform::gui::RideAlong::Arrived(last);
  if (drawings.empty()) return;
  // They came back with one wake of this thread; each is an event of its
  // own all the same, so that one that waits (a message box) keeps none of
  // the others waiting.
  for (std::size_t i = 1; i < drawings.size(); ++i)
    QMetaObject::invokeMethod(this, std::move(drawings[i]), Qt::QueuedConnection);
  drawings.front()();
}

void ThreadPollRunner::Soon(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ThreadPollRunner::WaitForAll() {
  // An exchange may hand work to the GUI thread and wait for it: keep
  // serving events meanwhile.
  while (!pool.waitForDone(20))
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
