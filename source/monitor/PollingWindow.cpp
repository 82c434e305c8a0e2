#include "monitor/PollingWindow.h"

namespace Korvane32 {

PollingWindow::PollingWindow(korvaneV2Comms& comms, IPollTimer& timer, int timerId, Form form)
    : comms(comms), timer(timer), timerId(timerId), form(form) {}

int PollingWindow::PollPeriod() const { return comms.repeatMs; }

PollingWindow::TickResult PollingWindow::EvTimer(int id) {
  if (form == Form::kPage && (id != timerId || !IsActiveWindow())) return TickResult::kSkipped;
  return Tick();
}

PollingWindow::TickResult PollingWindow::EvTimerInFront(int id, bool inFront) {
  if (id != timerId || !inFront) return Skip();
  return EvTimer(id);
}

PollingWindow::TickResult PollingWindow::Skip() {
  // A timer left at period 0 would tick again at once, for as long as the
  // link stays away.
  if (form == Form::kReArmed && timer.IsRunning() && timer.PeriodMs() == 0) timer.Start(PollPeriod());
  return TickResult::kSkipped;
}

PollingWindow::TickResult PollingWindow::Tick() {
  if (Suspended()) return Skip();
  auto link = comms.TryConversation();
  if (!link.owns_lock()) return Skip();
  if (form == Form::kPage) {
    Poll();
    return TickResult::kPolled;
  }
  timer.Kill();
  if (!Poll()) {
    link.unlock();
    Stopped();
    return TickResult::kStopped;
  }
  timer.Start(PollPeriod());
  return TickResult::kPolled;
}

}  // namespace Korvane32
