#pragma once
// The live windows' polls of one link. The application owns one poller for
// its link and hands it to every live window. The poller keeps each live
// window's due time (Timer: its period, set by the window) and arms one
// timer of its event loop for the earliest, so it alone decides when a
// window polls: windows due at once tick in the order they fell due, those
// due within a twentieth of a period of the first with it. Polls
// go out one at a time: a window whose tick finds a poll out, or others
// waiting, joins the line and polls as soon as its turn comes, once however
// many of its ticks fell due meanwhile, never overtaken by one that fell
// due after it. A poll starts only when the link is free (no other
// conversation, polling not suspended).
//
// A poll never blocks its thread: each of its requests goes out through
// korvaneV2Comms::StartExchange and the event loop steps the exchange when
// the line is readable and when its attempt's time is up, so the reply is
// judged as every exchange's is. The loop's one timer serves both: it is
// armed for the earlier of the exchange's deadline and the next window due.
// A link not ready for a poll (not open, or
// with more requests unanswered than it can follow) is made ready on a
// thread of its own (a connection, or a resynchronisation, may take a
// time-out), and the polls go once it is. Without an event loop (tests, programs without
// windows) a poll waits for its replies at once, on the caller's thread,
// through the same steps, and no Timer ticks.
//
// Each step's request goes under the message number it holds (PollTurns,
// the one place that decides numbers, turns and rests, by the poller's
// clock): up to the numbers of its kind a window keeps its number while it
// polls the same request, unless the RTU keeps answering something else
// under it; where more windows of one kind poll than there are numbers
// they take turns, each holding one for a bounded time. A number
// that may still bring something like a window's reply is passed by status
// requests, sent only where no window waiting for the line will send: else
// the poll goes back in line behind them, whose polls pass it as well.
//
// Used on the windows' thread only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "comms/LinkExchange.h"
#include "comms/PollTurns.h"

class korvaneV2Comms;
namespace platform {
class EventLoop;
}

namespace Korvane32 {

// One step of a poll: a request and where its reply goes, or a listen for
// bytes the RTU sends of its own accord.
struct PollStep {
  // `request`: frame bytes 1 onward, `length` of them (read when the step
  // starts); the reply frame lands in `reply`, at most `capacity` bytes.
  static PollStep Request(const std::uint8_t* request, int length, std::uint8_t* reply,
                          int capacity = kMaxFrameSize) {
    return {request, length, reply, capacity, std::nullopt};
  }
  // Up to `count` bytes into `into` within `within`, nothing sent.
  static PollStep Listen(std::uint8_t* into, int count, std::chrono::milliseconds within) {
    return {nullptr, 0, into, count, within};
  }

  const std::uint8_t* request;
  int length;
  std::uint8_t* reply;
  int capacity;
  std::optional<std::chrono::milliseconds> listen;
};

class LinkPoller {
 public:
  // kWaitedTurn: the poll's number was not its own yet (more polls of its
  // kind than numbers and its turn had not come, or the number's copy watch
  // is still passing); its request was not sent. kNotSent: nothing went (the
  // link was taken meanwhile, or the poll had no step).
  enum class Outcome { kAnswered, kNotAnswered, kCancelled, kWaitedTurn, kNotSent };
  // Status requests one poll sends at most to pass a number's copy watch:
  // the one whose answer retires what was listed under it, and the watch.
  static constexpr int kMostPassed = UnansweredRequests::kMostPasses;
  using Time = PollTurns::Time;
  using Clock = std::function<Time()>;
  // A poll's steps: asked for the first (`done` 0) and after each step for
  // the next, told whether the RTU answered the last; nothing ends the
  // poll. Called with the link held by the poll, so it may send what wants
  // no reply (an acknowledgement).
  using Steps = std::function<std::optional<PollStep>(int done, bool lastAnswered)>;

  // A window in line for the link.
  class Waiter {
   public:
    virtual ~Waiter() = default;
    // Its turn: it polls now, or passes and the next one is served.
    virtual void TakeTurn() = 0;
    // How often it polls.
    virtual std::chrono::milliseconds Period() const { return std::chrono::milliseconds(500); }
  };

  // A live window's timer, kept in the poller's schedule: `tick` runs once
  // the period from Start has passed, and every period after, until Kill;
  // a period of 0 ticks whenever the poller's loop comes round. Ticks come
  // from the poller's event loop (none without one), by the poller's clock.
  // A tick may come up to a twentieth of its period late, together with
  // another window's due then, as coarse window timers do: one wake of the
  // loop for both.
  class Timer {
   public:
    Timer(LinkPoller& poller, std::function<void()> tick) : poller(poller), tick(std::move(tick)) {}
    ~Timer() { Kill(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start(std::chrono::milliseconds period);
    void Kill();
    bool Running() const { return running; }
    std::chrono::milliseconds Period() const { return period; }
    // When it next ticks (while running).
    Time Due() const { return due; }

   private:
    friend class LinkPoller;
    LinkPoller& poller;
    std::function<void()> tick;
    bool running = false;
    std::chrono::milliseconds period{0};
    Time due{};
    std::uint64_t round = 0;  // the poller's round of ticks it last ticked in
  };

  explicit LinkPoller(korvaneV2Comms& link, platform::EventLoop* loop = nullptr);
  ~LinkPoller();
  LinkPoller(const LinkPoller&) = delete;
  LinkPoller& operator=(const LinkPoller&) = delete;

  korvaneV2Comms& Link() const { return link; }

  // Told after every poll the RTU was asked whether it answered (the status
  // bar says when it does not).
  void SetAnswerObserver(std::function<void(bool answered)> observer) { answerObserver = std::move(observer); }
  void TellAnswered(bool answered) {
    lastPollAnswered = answered;
    if (answerObserver) answerObserver(answered);
  }
  // The windows' last poll that asked the RTU was answered.
  bool LastPollAnswered() const { return lastPollAnswered; }

  // `waiter` should wait for its turn: a poll is out, or others wait before it.
  bool MustWait(const Waiter& waiter) const;
  // Puts `waiter` in line, unless it is there already.
  void Wait(Waiter& waiter);
  bool Waiting(const Waiter& waiter) const;
  // The window closed: it leaves the line, and its message numbers go.
  void Leave(const Waiter& waiter);
  // The message number `waiter`'s first step holds now; 0 for none (its
  // turn has not come, or it has not polled yet).
  int HeldNumber(const Waiter& waiter) const;
  // The time turns, rests and the windows' due times are kept in; tests
  // give the time of their event loop.
  void SetClock(Clock now) { clock = std::move(now); }
  Time Now() const { return clock(); }

  // Sends `owner`'s poll now; false, with nothing sent, when the link is
  // not free. `done` hears how it ended (before Send returns without an
  // event loop); a poll out when the poller goes ends unheard.
  bool Send(Waiter& owner, Steps steps, std::function<void(Outcome)> done);
  bool PollOut() const { return out; }
  // The program ends: the poll out gives up at once (its window hears of
  // a cancel), the line is emptied, and no poll goes any more.
  void Stop();

 private:
  struct Exchange;
  struct Mailbox;
  // With the link held: starts the poll's next steps until one waits for
  // its reply (false) or the poll is over (true).
  bool Run();
  // With the link held: starts the step's exchange, or the status request
  // that passes the time before it; false when the poll ends here.
  bool StartStep();
  // Windows that closed while the link was held elsewhere let their numbers go.
  void ForgetClosed();
  // A window in line may send: it has not found its number waiting since the link last sent a request.
  bool OthersWillSend() const;
  void WaitForStep();
  // The step's attempt gives up at `when` (read with the link held).
  void WaitUntil(Deadline when);
  // The loop's one timer, for the earlier of the step's deadline and the
  // next window due.
  void ArmTimer();
  void OnTimer();
  // Ticks the windows' timers that are due, earliest first, each once.
  void TickDue();
  void OnEvent(bool readable);
  // Another conversation stepped the exchange to its end.
  void OnSettled();
  void StepEnded();
  // What the step's number brought; `clearing`: the exchange was a status
  // request passing the number's copy watch; `lineAnswered`: the RTU
  // answered the exchange before it.
  static PollTurns::Heard HeardIn(const LinkExchange& exchange, bool clearing, bool lineAnswered);
  void Deliver();
  void ServeLine();
  // Makes the link ready for polls on a thread of its own, unless one is at it.
  void ReadyAway();

  korvaneV2Comms& link;
  platform::EventLoop* loop;
  std::shared_ptr<Mailbox> mailbox;
  std::function<void(bool)> answerObserver;
  bool lastPollAnswered = true;
  std::deque<Waiter*> line;
  std::vector<Timer*> timers;  // the running ones
  std::uint64_t tickRounds = 0;
  PollTurns turns;
  std::vector<const Waiter*> closed;  // their numbers go when the link is next held
  std::vector<const Waiter*> sentNothing;  // polls that waited for a number since the link last sent a request

  bool out = false;
  bool stopped = false;
  Waiter* owner = nullptr;
  Steps steps;
  std::function<void(Outcome)> done;
  int stepsDone = 0;
  bool lastAnswered = false;
  bool cancelled = false;
  bool waitedTurn = false;
  bool requeue = false;       // the poll waited for others in line and goes back in line behind them
  bool givenUp = false;       // a status request passing a number's copy watch went unanswered
  bool sentAny = false;       // the poll sent a request
  PollStep step;
  bool stepPending = false;   // `step` is asked for and not yet done
  PollTurns::Holder holder = 0;  // the step's, 0 for a listen
  bool passing = false;       // the exchange under way passes a number's copy watch before the step
  int passed = 0;             // status requests this poll sent to pass it
  bool passedHeld = false;    // the one under way goes under the step's own number
  bool lineAnswered = false;  // the RTU answered the last exchange of the polls
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::shared_ptr<Exchange> current;  // the step under way
  Deadline until{};                    // when its attempt gives up
  bool untilArmed = false;             // a step waits for `until`
  std::optional<Time> armed;           // when the loop's timer is set for
  std::thread readier;
  std::atomic<bool> readying{false};
};

}  // namespace Korvane32
