#pragma once
// The polling base of every live window: a window timer ticks, the window
// sends one blocking request through the link and draws the reply.
//
// Two forms:
//  - re-armed (RTU status, hardware overview, register grids, free-form
//    display, tool windows): each poll stops the timer, asks, draws, and arms
//    the timer again with the poll period, so a slow RTU stretches the
//    interval instead of queueing ticks;
//  - page (module pages): the timer runs at the poll period throughout; only
//    the window in front polls; write commands stop the timer around their
//    request (WithTimerStopped).
//
// A tick is skipped, never queued, while polling is suspended (a transfer's
// TransferGuard sets korvaneV2Comms::suspendPolling for its whole run) or
// while another thread holds the link.
// A skipped tick of a timer started with period 0 re-arms it with the poll
// period, so a window opened during a transfer does not spin.
//
// A window derives from this class, implements Poll(), and draws into its
// display list or control texts; its Qt window forwards the timer's ticks to
// EvTimer() and repaints from what Poll() drew.
#include <utility>

#include "comms/KorvaneV2Comms.h"
#include "monitor/PollTimer.h"

namespace Korvane32 {

class PollingWindow {
 public:
  enum class Form { kReArmed, kPage };
  enum class TickResult {
    kSkipped,  // suspended, link busy, not in front, or another timer's id
    kPolled,
    kStopped,  // the poll gave up: the timer stays stopped (re-armed form)
  };

  // `timerId`: the window's timer (PollTimerId); the page form polls only on its ticks.
  PollingWindow(korvaneV2Comms& comms, IPollTimer& timer, int timerId, Form form);
  virtual ~PollingWindow() = default;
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
  int TimerId() const { return timerId; }

 protected:
  // One poll with the link held: the request, the reply and the drawing.
  // Re-armed form: false leaves the timer stopped.
  virtual bool Poll() = 0;
  // Page form: only the window in front polls.
  virtual bool IsActiveWindow() const { return true; }
  // Re-armed form: called after a poll that gave up, with the link free
  // again (a message box here keeps no transfer waiting).
  virtual void Stopped() {}

  // Page form: runs `write` (a request to the RTU) with the timer stopped,
  // then arms it again with the poll period.
  template <typename Fn>
  auto WithTimerStopped(Fn&& write) {
    timer.Kill();
    struct Rearm {
      PollingWindow& window;
      ~Rearm() { window.timer.Start(window.PollPeriod()); }
    } rearm{*this};
    return std::forward<Fn>(write)();
  }

  korvaneV2Comms& comms;
  IPollTimer& timer;

 private:
  TickResult Tick();
  TickResult Skip();

  int timerId;
  Form form;
};

}  // namespace Korvane32
