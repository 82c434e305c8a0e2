#include "monitor/PollingWindow.h"

#include <algorithm>
#include <utility>

namespace Korvane32 {

namespace {

std::function<void(bool)> answerObserver;

}  // namespace

void SetPollAnswerObserver(std::function<void(bool)> observer) { answerObserver = std::move(observer); }

// What the exchange half found, handed to the window's thread.
struct PollingWindow::Flight {
  bool busy = false;  // the link was held elsewhere: nothing was sent
  bool cancelled = false;  // the link's exchanges were cancelled: the program is ending
  bool answered = false;
  int writesBefore = 0;  // the window's writes when the poll started
};

PollingWindow::PollingWindow(korvaneV2Comms& comms, IPollTimer& timer, int timerId, Form form)
    : comms(comms),
      timer(timer),
      timerId(timerId),
      form(form),
      self(std::make_shared<PollingWindow*>(this)),
      turns(PollTurns::Of(comms)) {}

PollingWindow::~PollingWindow() {
  *self = nullptr;
  turns->Leave(*this);
}

int PollingWindow::PollPeriod() const { return comms.RepeatMs(); }

namespace {
// A period of 0 polls as fast as the link allows; age it as a short one.
std::chrono::milliseconds AgePeriod(int periodMs) { return std::chrono::milliseconds(std::max(periodMs, 100)); }
}  // namespace

std::chrono::milliseconds PollingWindow::StaleAge() const { return 3 * AgePeriod(PollPeriod()); }

void PollingWindow::SetClock(Clock now) {
  clock = std::move(now);
  lastAnswer = clock();
}

void PollingWindow::Answered(bool answered) {
  stale = !answered;
  if (answered) lastAnswer = clock();
  if (answerObserver) answerObserver(answered);
}

void PollingWindow::AgeOnSkip() {
  if (stale || clock() - lastAnswer <= StaleAge()) return;
  stale = true;
  WentStale();
  TellListener(TickResult::kWentStale);
}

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

int PollingWindow::RearmPeriod() const {
  if (!pollDueAt) return PollPeriod();
  const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(clock() - *pollDueAt).count();
  return static_cast<int>(std::max<long long>(0, PollPeriod() - late));
}

PollingWindow::TickResult PollingWindow::TellListener(TickResult result) {
  if (pollListener) pollListener(result);
  return result;
}

PollingWindow::TickResult PollingWindow::Tick(bool served) {
  if (comms.ExchangesCancelled()) return TickResult::kSkipped;  // the program is ending
  if (Suspended()) {
    AgeOnSkip();
    return Skip();
  }
  if (inFlight) {
    AgeOnSkip();
    // Like a window timer's pending message, one tick waits for the poll to
    // end (the page timer keeps ticking; a re-armed one ticks only when its
    // opener starts it during the first poll).
    tickPending = true;
    return Skip();
  }
  const bool behindOthers = !served && turns->MustWait(*this);
  if (behindOthers || (!served && ThePollRunner().GathersTurns())) {
    // Only a wait behind other windows' polls keeps the period of this tick.
    if (behindOthers && !turns->Waiting(*this)) inLineSince = clock();
    turns->Wait(*this);
    AgeOnSkip();
    Skip();
    turns->ServeSoon();
    return TickResult::kWaiting;
  }
  PollJob job = StartPoll();
  if (!job.exchange) return PollHere();

  if (form == Form::kReArmed) timer.Kill();
  inFlight = true;
  pollDueAt = std::exchange(inLineSince, std::nullopt);
  auto flight = std::make_shared<Flight>();
  flight->writesBefore = writes;
  auto result = std::make_shared<TickResult>(TickResult::kStarted);
  turns->Send(
      {[flight, link = &comms, exchange = std::move(job.exchange)] {
        auto held = link->TryConversation();
        if (!held.owns_lock()) {
          flight->busy = true;
          return;
        }
        flight->answered = exchange();
        flight->cancelled = link->ExchangesCancelled();
      },
      [flight, result, window = self, turns = turns, show = std::move(job.show)] {
        turns->PollReturned();
        if (PollingWindow* w = *window) *result = w->Finish(*flight, show);
        turns->ServeNext();
      }});
  return *result;
}

void PollingWindow::TakeTurn() {
  if (form == Form::kPage && !IsActiveWindow()) return;  // it polls again once in front
  Tick(true);
  if (!inFlight) inLineSince.reset();  // no poll went: its next tick starts afresh
}

PollingWindow::TickResult PollingWindow::Finish(const Flight& flight, const std::function<bool(bool)>& show) {
  inFlight = false;
  // A poll given up at the program's end is no failure of the RTU: nothing
  // is drawn or told, and no poll follows.
  if (flight.cancelled) return TellListener(TickResult::kSkipped);
  TickResult result = TickResult::kPolled;
  // A reply read before one of the window's writes is no longer the
  // RTU's state; the write armed the timer for the next poll.
  const bool overtaken = flight.writesBefore != writes;
  if (flight.busy || overtaken) {
    if (form == Form::kReArmed) timer.Start(PollPeriod());
    result = TickResult::kSkipped;
    if (flight.busy) AgeOnSkip();
  } else {
    Answered(flight.answered);
    const bool keep = !show || show(flight.answered);
    if (form == Form::kReArmed) {
      if (keep) {
        timer.Start(RearmPeriod());
      } else {
        Stopped();
        result = TickResult::kStopped;
      }
    }
  }
  // Told before a pending tick starts the next poll.
  auto alive = self;
  TellListener(result);
  if (*alive == nullptr) return result;
  if (tickPending) {
    tickPending = false;
    if (IsActiveWindow()) Tick();
  }
  return result;
}

PollingWindow::TickResult PollingWindow::PollHere() {
  auto link = comms.TryConversation();
  if (!link.owns_lock()) return Skip();
  if (form == Form::kPage) {
    Poll();
    return TellListener(TickResult::kPolled);
  }
  timer.Kill();
  if (!Poll()) {
    link.unlock();
    Stopped();
    return TellListener(TickResult::kStopped);
  }
  timer.Start(PollPeriod());
  return TellListener(TickResult::kPolled);
}

}  // namespace Korvane32
