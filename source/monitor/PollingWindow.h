#pragma once
// The polling base of every live window: a window timer ticks, the window
// sends one request through the link and draws the reply.
//
// What decides what. The link's poller keeps the window's due time: the
// window's timer (PollerTimer) is an entry in the poller's schedule, which
// arms one timer of the event loop for the earliest due and ticks the
// windows due, earliest first; the window says its period (Start) and what
// it polls (StartPoll). This class decides whether a tick polls at all and
// how the period runs on:
//  - re-armed form (RTU status, hardware overview, register grids,
//    free-form display, tool windows): each poll stops the timer, asks,
//    draws, and arms the timer again with the poll period, so a slow RTU
//    stretches the interval instead of queueing ticks;
//  - page form (module pages, the ladder's live view): the timer runs at
//    the poll period throughout; only the window in front polls; write
//    commands stop the timer around their request (WithTimerStopped), which
//    waits for its reply away from the window's thread (platform::RunAway);
//    a poll out meanwhile read the module before the write and draws nothing.
// The poller decides the order of the windows due, the message number each
// poll goes under, any turns, a number's rest and the status requests that
// clear a number (LinkPoller, PollTurns); this class decides when the
// window's values show as old (Stale, below).
//
// A tick is skipped, never queued, while polling is suspended (a transfer's
// TransferGuard sets korvaneV2Comms::suspendPolling for its whole run) or
// while another conversation holds the link. Once the link's exchanges are
// cancelled (the program is ending) no poll starts, and one that was out
// ends drawing and telling nothing.
// A skipped tick of a timer started with period 0 re-arms it with the poll
// period, so a window opened during a transfer does not spin.
//
// The window never waits on the RTU: it hands its poll (PollJob: the
// requests, then the drawing) to the link's poller, which the application
// owns and hands to the window; the poller sends it without blocking and
// the drawing runs once the replies are in. One poll is in flight per
// window: a page-form tick that falls due meanwhile is taken up once, when
// the poll ends (as a window timer's pending tick is). The windows of a
// link take it in turn: a tick that falls due while another window's poll
// is out waits in line and polls as soon as it ends, rather than finding
// the link taken and losing a period.
// A re-armed poll that waited in line arms its timer for a period after the
// tick it waited with (at once when that is past): windows that share a
// line too slow for all their periods get one poll each in turn, instead of
// the re-armed ones adding the others' exchanges to their period. Alone, a
// slow RTU stretches the interval as above.
// A poll the RTU did not answer leaves the window's values stale (Stale())
// until one it answers. Values are also shown stale once the window has
// waited for a message number of its own (its turn where windows of its
// kind take turns, or a number's copy watch) for longer than StaleAge(),
// three of its periods; while it waits, as soon as they would be older
// than StaleBound() before it could take another (three periods, or a round
// of a line too slow for every window's period); or once its ticks have
// found the link taken away (a
// transfer, another thread's conversation, or polls the RTU leaves
// unanswered) for that long since its last answer. Waiting in line behind
// other windows' answered polls never greys it: on a slow line that is the
// line's pace, not a fault.
//
// A window derives from this class, implements StartPoll(), and draws into
// its display list or control texts; its Qt window forwards the timer's
// ticks to EvTimer() and repaints when the listener hears of a finished poll.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "comms/KorvaneV2Comms.h"
#include "comms/LinkPoller.h"
#include "monitor/PollTimer.h"
#include "platform/ExchangeAway.h"

namespace Korvane32 {

// One poll as a window makes it.
struct PollJob {
  // The requests, one step after another (LinkPoller::Steps).
  LinkPoller::Steps steps;
  // Afterwards, with whether the RTU answered the last step: the drawing.
  // Re-armed form: false leaves the timer stopped.
  std::function<bool(bool answered)> show;
};

class PollingWindow : private LinkPoller::Waiter {
 public:
  enum class Form { kReArmed, kPage };
  enum class TickResult {
    kSkipped,  // suspended, link busy, not in front, a poll in flight, or another timer's id
    kWaiting,  // another window's poll is out: this one polls when it ends; or its turn for a number had not come
    kPolled,
    kStopped,  // the poll gave up: the timer stays stopped (re-armed form)
    kStarted,  // the exchange is under way; the listener hears how it ended
    kWentStale,  // a skipped tick found the values too old: they are stale now
  };
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `poller`: the link's; `timerId`: the window's timer (PollTimerId); the
  // page form polls only on its ticks.
  PollingWindow(LinkPoller& poller, IPollTimer& timer, int timerId, Form form);
  ~PollingWindow() override;
  PollingWindow(const PollingWindow&) = delete;
  PollingWindow& operator=(const PollingWindow&) = delete;

  // The opener starts the timer: 0 for a first tick at once, else PollPeriod().
  void StartTimer(int periodMs) { timer.Start(periodMs); }
  // The set-up's first poll, taken like a tick (skipped in the same cases).
  TickResult PollOnce() { return Tick(); }
  // One tick of timer `id`; the re-armed form does not look at the id.
  TickResult EvTimer(int id);
  // Re-armed form, for a tool window that polls only while it is in front
  // (`inFront`) and only on its own timer; other ticks are skipped.
  TickResult EvTimerInFront(int id, bool inFront);
  // The poll period, read at every arming: korvaneV2Comms::repeatMs.
  int PollPeriod() const;
  bool Suspended() const { return static_cast<bool>(comms.suspendPolling); }
  Form GetForm() const { return form; }
  korvaneV2Comms& Comms() const { return comms; }
  LinkPoller& Poller() const { return poller; }
  int TimerId() const { return timerId; }

  // The last poll got no answer: the values shown are from an earlier one.
  bool Stale() const { return stale; }
  // A poll's exchange is under way.
  bool PollInFlight() const { return inFlight; }
  // The message number its poll holds now; 0 while it waits its turn.
  int HeldNumber() const { return poller.HeldNumber(*this); }
  // In line for the link behind another window's poll.
  bool WaitingForTurn() const { return poller.Waiting(*this); }
  // A wait for a number, or for the link taken away, longer than this
  // makes the values stale: three poll periods.
  std::chrono::milliseconds StaleAge() const;
  // The oldest a value of a window sitting out a turn shows live: three
  // periods, or the time between its last two polls (a round of a line
  // too slow for every window's period), whichever is longer.
  std::chrono::milliseconds StaleBound() const;
  // Tests: the time the values' age is measured in.
  void SetClock(Clock now);
  // That time now.
  std::chrono::steady_clock::time_point Now() const { return clock(); }
  // Hears how every poll ended (kPolled, kStopped, or kSkipped for a poll
  // overtaken by the window's write), on the window's thread, also when it
  // ended at once.
  void SetPollListener(std::function<void(TickResult)> listener) { pollListener = std::move(listener); }

 protected:
  // The poll: its requests and its drawing.
  virtual PollJob StartPoll() = 0;
  // Page form: only the window in front polls.
  virtual bool IsActiveWindow() const { return true; }
  // Re-armed form: called after a poll that gave up, with the link free
  // again (a message box here keeps no transfer waiting).
  virtual void Stopped() {}
  // The window's values are stale again, or current again.
  void MarkStale(bool value) { stale = value; }
  // A skipped tick made the values stale: what shows live goes.
  virtual void WentStale() {}

  // Page form: runs `write` (a request to the RTU and its reply, touching
  // nothing of the window) with the timer stopped, away from the window's
  // thread, then arms the timer again with the poll period.
  template <typename Fn>
  auto WithTimerStopped(Fn&& write) {
    timer.Kill();
    ++writes;
    struct Rearm {
      PollingWindow& window;
      ~Rearm() { window.timer.Start(window.PollPeriod()); }
    } rearm{*this};
    if constexpr (std::is_void_v<decltype(write())>)
      platform::RunAway(write);
    else
      return platform::RunAwayFor(std::forward<Fn>(write));
  }

  // Re-armed form: runs `modal` (a window or question of its own the user
  // answers first) with polling stopped, then arms the timer with the poll
  // period. A poll still out meanwhile draws, but neither arms the timer nor
  // takes a tick that fell due: the window does not poll behind the modal one.
  template <typename Fn>
  void WithPollingPaused(Fn&& modal) {
    timer.Kill();
    paused = true;
    struct Resume {
      PollingWindow& window;
      ~Resume() {
        window.paused = false;
        window.timer.Start(window.PollPeriod());
      }
    } resume{*this};
    modal();
  }

  LinkPoller& poller;
  korvaneV2Comms& comms;
  IPollTimer& timer;

 private:
  // `served`: the window's turn has come, whoever else waits.
  TickResult Tick(bool served = false);
  // The poller: the poll this window waited for may go now.
  void TakeTurn() override;
  std::chrono::milliseconds Period() const override;
  TickResult Skip();
  TickResult Finish(LinkPoller::Outcome outcome, int writesBefore, const std::function<bool(bool)>& show);
  TickResult TellListener(TickResult result);
  // Re-armed form: the timer's period after a poll that ended now.
  int RearmPeriod() const;
  // The link taken away for longer than StaleAge() since the last value:
  // the values are stale now.
  void Age();
  // Waiting for a number: the values are stale now where it has waited
  // longer than StaleAge(), or where they will be older than StaleBound()
  // by its next ask, a period or a round of the line on.
  void AgeWaitingForNumber();
  // It has polled and holds no number now: its turn is over (or its number
  // failed), so it waits for one before it takes a value.
  bool LostItsNumber() const;
  // Its poll goes to the poller now: the round of the line is measured.
  void Served();
  void GoStale();
  void Answered(bool answered);

  int timerId;
  Form form;
  bool stale = false;
  bool inFlight = false;
  bool tickPending = false;
  bool paused = false;  // WithPollingPaused
  int writes = 0;  // requests sent by WithTimerStopped
  // When the window went in line for the link; then when the poll out
  // (which waited in line) fell due.
  std::optional<std::chrono::steady_clock::time_point> inLineSince;
  std::optional<std::chrono::steady_clock::time_point> pollDueAt;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  // When the values were last answered (or the window opened).
  std::chrono::steady_clock::time_point lastAnswer = clock();
  // Since when its polls have waited for a number of their own.
  std::optional<std::chrono::steady_clock::time_point> waitingForNumber;
  // When its last poll went to the poller, and the time from the one before.
  std::optional<std::chrono::steady_clock::time_point> lastServed;
  std::chrono::milliseconds lastRound{0};
  std::function<void(TickResult)> pollListener;
  // The window, while it lives; a poll that ends after it closed draws nothing.
  std::shared_ptr<PollingWindow*> self;
};

// The window has something new to show: a poll's drawing, or its values gone stale.
inline bool ShowsNewState(PollingWindow::TickResult result) {
  return result == PollingWindow::TickResult::kPolled || result == PollingWindow::TickResult::kWentStale;
}

}  // namespace Korvane32
