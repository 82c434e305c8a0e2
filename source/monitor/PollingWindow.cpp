#include "monitor/PollingWindow.h"

#include <algorithm>
#include <utility>

namespace Korvane32 {

PollingWindow::PollingWindow(LinkPoller& poller, IPollTimer& timer, int timerId, Form form)
    : poller(poller),
      comms(poller.Link()),
      timer(timer),
      timerId(timerId),
      form(form),
      self(std::make_shared<PollingWindow*>(this)) {}

PollingWindow::~PollingWindow() {
  *self = nullptr;
  poller.Leave(*this);
}

int PollingWindow::PollPeriod() const { return comms.RepeatMs(); }

namespace {
// A period of 0 polls as fast as the link allows; age it as a short one.
std::chrono::milliseconds AgePeriod(int periodMs) { return std::chrono::milliseconds(std::max(periodMs, 100)); }
}  // namespace

std::chrono::milliseconds PollingWindow::StaleAge() const { return 3 * Period(); }

std::chrono::milliseconds PollingWindow::Period() const { return AgePeriod(PollPeriod()); }

void PollingWindow::SetClock(Clock now) {
  clock = std::move(now);
  lastAnswer = clock();
}

void PollingWindow::Answered(bool answered) {
  stale = !answered;
  waitingForNumber.reset();
  if (answered) lastAnswer = clock();
  poller.TellAnswered(answered);
}

void PollingWindow::Age() {
  if (!stale && clock() - lastAnswer > StaleAge()) GoStale();
}

std::chrono::milliseconds PollingWindow::StaleBound() const { return std::max(StaleAge(), lastRound); }

void PollingWindow::AgeWaitingForNumber() {
  if (!waitingForNumber) waitingForNumber = clock();
  if (stale) return;
  // Sitting out a turn, it takes no value before it next asks: a period on
  // at the soonest, a round on a line too slow for every window's period.
  // Its values go grey now where they would be older than the bound by then.
  const auto age = clock() - lastAnswer + std::max(Period(), lastRound);
  if (clock() - *waitingForNumber > StaleAge() || age > StaleBound()) GoStale();
}

bool PollingWindow::LostItsNumber() const { return lastServed && HeldNumber() == 0; }

void PollingWindow::Served() {
  const auto now = clock();
  if (lastServed) lastRound = std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastServed);
  lastServed = now;
}

void PollingWindow::GoStale() {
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
  if (comms.ExchangesCancelled() || paused) return TickResult::kSkipped;  // the program is ending, or a modal window runs
  if (Suspended()) {
    Age();
    return Skip();
  }
  if (inFlight) {
    // Like a window timer's pending message, one tick waits for the poll to
    // end (the page timer keeps ticking; a re-armed one ticks only when its
    // opener starts it during the first poll).
    tickPending = true;
    return Skip();
  }
  if (!served && poller.MustWait(*this)) {
    // A wait behind other windows' polls keeps the period of this tick.
    if (!poller.Waiting(*this)) inLineSince = clock();
    poller.Wait(*this);
    // A line held by polls the RTU does not answer ages it; one busy with
    // answered polls is only the line's pace.
    if (!poller.LastPollAnswered())
      Age();
    else if (waitingForNumber || LostItsNumber())
      AgeWaitingForNumber();
    Skip();
    return TickResult::kWaiting;
  }
  Served();
  PollJob job = StartPoll();
  if (form == Form::kReArmed) timer.Kill();
  inFlight = true;
  pollDueAt = std::exchange(inLineSince, std::nullopt);
  auto result = std::make_shared<TickResult>(TickResult::kStarted);
  const bool sent = poller.Send(*this, std::move(job.steps), [result, window = self, writesBefore = writes,
                                                       show = std::move(job.show)](LinkPoller::Outcome outcome) {
    if (PollingWindow* w = *window) *result = w->Finish(outcome, writesBefore, show);
  });
  if (!sent) {
    // Another conversation holds the link: nothing was sent.
    inFlight = false;
    if (form == Form::kReArmed) timer.Start(PollPeriod());
    Age();
    return TellListener(TickResult::kSkipped);
  }
  return *result;
}

void PollingWindow::TakeTurn() {
  if (form == Form::kPage && !IsActiveWindow()) return;  // it polls again once in front
  Tick(true);
  if (!inFlight) inLineSince.reset();  // no poll went: its next tick starts afresh
}

PollingWindow::TickResult PollingWindow::Finish(LinkPoller::Outcome outcome, int writesBefore,
                                                const std::function<bool(bool)>& show) {
  inFlight = false;
  // A poll given up at the program's end is no failure of the RTU: nothing
  // is drawn or told, and no poll follows.
  if (outcome == LinkPoller::Outcome::kCancelled) return TellListener(TickResult::kSkipped);
  const bool answered = outcome == LinkPoller::Outcome::kAnswered;
  TickResult result = TickResult::kPolled;
  if (outcome == LinkPoller::Outcome::kWaitedTurn || outcome == LinkPoller::Outcome::kNotSent) {
    // Nothing was asked: the values stay, and the next tick asks again.
    if (outcome == LinkPoller::Outcome::kWaitedTurn) {
      result = TickResult::kWaiting;
      AgeWaitingForNumber();
    } else {
      result = TickResult::kSkipped;
      Age();
    }
    if (form == Form::kReArmed && !paused) timer.Start(RearmPeriod());
  } else if (writesBefore != writes) {
    // A reply read before one of the window's writes is no longer the
    // RTU's state; the write armed the timer for the next poll.
    result = TickResult::kSkipped;
  } else {
    Answered(answered);
    const bool keep = !show || show(answered);
    if (form == Form::kReArmed) {
      if (keep) {
        if (!paused) timer.Start(RearmPeriod());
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

}  // namespace Korvane32
