#include "comms/LinkPoller.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "comms/KorvaneV2Comms.h"
#include "platform/EventLoop.h"

namespace Korvane32 {

// A step's exchange and the buffers it reads and writes, in one piece. The
// link is handed the exchange through a pointer that shares the whole step
// (OnLink), so a conversation that steps it to its end after the poller let
// go (stopped, or gone) still writes into buffers that live until it is
// done.
struct LinkPoller::Exchange : std::enable_shared_from_this<Exchange> {
  explicit Exchange(const PollStep& step)
      : exchange(step.listen ? LinkExchange(LinkExchange::Listen{reply.data(), Fit(step), *step.listen})
                             : LinkExchange(request.data(), step.length, reply.data(), 0, Fit(step))) {
    if (!step.listen) std::memcpy(request.data(), step.request, static_cast<std::size_t>(std::clamp(step.length, 0, kMaxFrameSize - 2)));
  }
  static int Fit(const PollStep& step) { return std::min(step.capacity, kMaxFrameSize); }
  std::shared_ptr<LinkExchange> OnLink() { return {shared_from_this(), &exchange}; }

  std::array<std::uint8_t, kMaxFrameSize> request{};
  std::array<std::uint8_t, kMaxFrameSize> reply{};
  LinkExchange exchange;
};

// Where a conversation on another thread that ended the exchange leaves
// word for the poller; emptied when the poller goes.
struct LinkPoller::Mailbox {
  std::mutex mutex;
  platform::EventLoop* loop = nullptr;  // under the mutex
  LinkPoller* poller = nullptr;         // the loop's thread only
};

LinkPoller::LinkPoller(korvaneV2Comms& link, platform::EventLoop* loop)
    : link(link), loop(loop), mailbox(std::make_shared<Mailbox>()) {
  mailbox->loop = loop;
  mailbox->poller = this;
}

LinkPoller::~LinkPoller() {
  {
    std::lock_guard lock(mailbox->mutex);
    mailbox->loop = nullptr;
  }
  mailbox->poller = nullptr;
  if (current) link.DropExchange(current->OnLink());
  if (loop) {
    loop->Unwatch();
    loop->CancelTimer();
  }
  for (Timer* timer : timers) timer->running = false;
  if (readier.joinable()) readier.join();
}

void LinkPoller::Timer::Start(std::chrono::milliseconds every) {
  period = std::max(every, std::chrono::milliseconds(0));
  due = poller.clock() + period;
  if (!running) poller.timers.push_back(this);
  running = true;
  poller.ArmTimer();
}

void LinkPoller::Timer::Kill() {
  if (!running) return;
  running = false;
  std::erase(poller.timers, this);
  // Left armed for it, the loop would wake for nothing.
  poller.ArmTimer();
}

void LinkPoller::Stop() {
  stopped = true;
  line.clear();
  if (!out) return;
  if (current) {
    // A cancelled link ends the exchange at its next step, now; otherwise it is left to the link.
    if (auto hold = link.TryHold(); hold.owns_lock() && link.ExchangesCancelled()) link.ExchangeDue(current->OnLink());
    link.DropExchange(current->OnLink());
  }
  cancelled = true;
  Deliver();
}

bool LinkPoller::MustWait(const Waiter& waiter) const {
  return out || (!line.empty() && line.front() != &waiter);
}

void LinkPoller::Wait(Waiter& waiter) {
  if (!Waiting(waiter)) line.push_back(&waiter);
}

bool LinkPoller::Waiting(const Waiter& waiter) const {
  return std::find(line.begin(), line.end(), &waiter) != line.end();
}

void LinkPoller::Leave(const Waiter& waiter) {
  std::erase(line, &waiter);
  std::erase(sentNothing, &waiter);
  closed.push_back(&waiter);
  // The link may be another thread's for the length of a transfer: the
  // numbers then go when a poll next holds it.
  if (auto hold = link.TryHold(); hold.owns_lock() && !out) ForgetClosed();
}

int LinkPoller::HeldNumber(const Waiter& waiter) const { return turns.HeldNumber(&waiter, 0, link.Numbers()); }

void LinkPoller::ForgetClosed() {
  for (const Waiter* gone : closed) turns.Forget(gone, link.Numbers());
  closed.clear();
}

bool LinkPoller::Send(Waiter& pollOwner, Steps pollSteps, std::function<void(Outcome)> pollDone) {
  if (out || stopped) return false;
  auto hold = link.TryConversation();
  if (!hold.owns_lock()) return false;
  if (!link.ReadyForPolls()) {
    if (loop) {
      hold.unlock();
      ReadyAway();
      return false;
    }
    link.MakeReadyForPolls();  // no loop to keep going: the poll may wait here
  }
  out = true;
  ForgetClosed();
  owner = &pollOwner;
  steps = std::move(pollSteps);
  done = std::move(pollDone);
  stepsDone = 0;
  lastAnswered = false;
  cancelled = false;
  waitedTurn = false;
  givenUp = false;
  sentAny = false;
  stepPending = false;
  passed = 0;
  const bool over = Run();
  hold.unlock();
  if (over) Deliver();
  return true;
}

bool LinkPoller::Run() {
  for (;;) {
    // A step that waited its turn ends the poll: the rest goes with its next turn.
    if (cancelled || waitedTurn || givenUp) return true;
    if (!stepPending) {
      std::optional<PollStep> next = steps(stepsDone, lastAnswered);
      if (!next) {
        turns.PolledSteps(owner, stepsDone, link.Numbers());
        return true;
      }
      step = *next;
      stepPending = true;
    }
    if (!StartStep()) return true;
    if (!current->exchange.Ended()) {
      if (loop) {
        WaitForStep();
        return false;
      }
      link.FinishExchange(current->OnLink());
    }
    StepEnded();
  }
}

bool LinkPoller::StartStep() {
  holder = 0;
  PollTurns::Turn turn{PollTurns::Turn::Kind::kGo};
  if (!step.listen) {
    holder = turns.HolderFor(owner, stepsDone);
    turn = turns.Next(holder, step.request, step.length, owner->Period(), clock(), link.Numbers());
    // Other windows due meanwhile go first: their polls pass the watch too.
    // The poll goes back in line behind them, so it passes the watch itself
    // once none of them will send, not a period later.
    if (turn.kind == PollTurns::Turn::Kind::kPass && (passed >= kMostPassed || OthersWillSend())) {
      turn.kind = PollTurns::Turn::Kind::kWait;
      if (passed < kMostPassed) requeue = true;
    }
    if (turn.kind == PollTurns::Turn::Kind::kWait) {
      link.CountTurnWaited();
      waitedTurn = true;
      sentNothing.push_back(owner);
      return false;
    }
  }
  passing = turn.kind == PollTurns::Turn::Kind::kPass;
  passedHeld = passing && turn.number == link.Numbers().HeldBy(holder);
  if (passing) {
    ++passed;
    const auto status = UnansweredRequests::ClearingRequest(step.request);
    current = std::make_shared<Exchange>(PollStep::Request(status.data(), static_cast<int>(status.size()) - 2, nullptr));
    current->exchange.UnderNumber(turn.number);
  } else {
    current = std::make_shared<Exchange>(step);
    if (holder != 0) current->exchange.UnderHeldNumber(turn.number, holder, turn.clearFirst, lineAnswered);
  }
  // Word from a conversation that steps the exchange to its end instead.
  current->exchange.settled = [mailbox = mailbox] {
    std::lock_guard lock(mailbox->mutex);
    if (mailbox->loop)
      mailbox->loop->Post([mailbox] {
        if (mailbox->poller) mailbox->poller->OnSettled();
      });
  };
  // Held by this poll, the link is free for its next step, unless a
  // transfer has suspended polling meanwhile: the poll ends there.
  if (!link.StartExchange(current->OnLink())) {
    current.reset();
    return false;
  }
  sentAny = true;
  sentNothing.clear();
  return true;
}

bool LinkPoller::OthersWillSend() const {
  return std::any_of(line.begin(), line.end(), [&](const Waiter* waiting) {
    return std::find(sentNothing.begin(), sentNothing.end(), waiting) == sentNothing.end();
  });
}

void LinkPoller::WaitForStep() {
  const int fd = link.InputFd();
  if (fd >= 0)
    loop->WatchReadable(fd, [this] { OnEvent(true); });
  else
    loop->Unwatch();
  WaitUntil(current->exchange.Until());
}

void LinkPoller::WaitUntil(Deadline when) {
  until = when;
  untilArmed = true;
  ArmTimer();
}

void LinkPoller::ArmTimer() {
  if (!loop) return;
  std::optional<Time> when;
  const Timer* first = nullptr;
  for (const Timer* timer : timers)
    if (!first || timer->due < first->due) first = timer;
  if (first) {
    // Windows due within a twentieth of a period of the first tick with it,
    // as coarse window timers do: one wake of the loop for them, not one each.
    when = first->due;
    const Time latest = first->due + first->period / 20;
    for (const Timer* timer : timers)
      if (timer->due > *when && timer->due <= latest) when = timer->due;
  }
  if (untilArmed && (!when || until < *when)) when = until;
  // Most changes (a window re-armed behind others, a step's deadline after
  // the next window due) leave the earliest as it was.
  if (when == armed) return;
  armed = when;
  if (when)
    loop->SetTimer(*when, [this] { OnTimer(); });
  else
    loop->CancelTimer();
}

void LinkPoller::OnTimer() {
  armed.reset();  // the loop's timer fires once
  if (untilArmed && link.Now() >= until) {
    untilArmed = false;
    OnEvent(false);
  }
  TickDue();
  ArmTimer();
}

void LinkPoller::TickDue() {
  // A round ticks each timer due when it began at most once, so one of
  // period 0 lets the loop come round between its ticks.
  const Time now = clock();
  const std::uint64_t round = ++tickRounds;
  for (;;) {
    Timer* next = nullptr;
    for (Timer* timer : timers)
      if (timer->due <= now && timer->round != round && (!next || timer->due < next->due)) next = timer;
    if (!next) return;
    next->round = round;
    // Its next tick is a period after this one, or a period from now where
    // the line kept it past that.
    next->due += next->period;
    if (next->due < now) next->due = now + next->period;
    // The tick may close its window, or others: the timers are looked at afresh.
    next->tick();
  }
}

void LinkPoller::OnEvent(bool readable) {
  if (!current) return;
  const std::shared_ptr<LinkExchange> exchange = current->OnLink();
  auto hold = link.TryHold();
  if (!hold.owns_lock()) {
    if (exchange->Ended()) return OnSettled();
    // Another conversation is stepping the exchange to its end and will
    // say so. Its bytes are not this poll's to hear meanwhile. The lock may
    // also be held by a single call that leaves the exchange alone and says
    // nothing: the poll looks again at the attempt's deadline, yet no sooner
    // than 50 ms on, so that a deadline already past does not spin the loop
    // while the lock is held.
    loop->Unwatch();
    WaitUntil(std::max(until, LinkClock::now() + std::chrono::milliseconds(50)));
    return;
  }
  if (!exchange->Ended()) {
    if (!readable) {
      link.ExchangeDue(exchange);
      if (!exchange->Ended()) WaitForStep();  // the next attempt, or the same one not yet due
    } else if (link.ReadExchange(exchange) == 0 && !exchange->Ended()) {
      // Readable with nothing to read: a peer gone. It is heard again with
      // the next attempt.
      loop->Unwatch();
    } else if (!exchange->Ended()) {
      WaitUntil(exchange->Until());  // a frame too short starts the next attempt
    }
    if (!exchange->Ended()) return;
  }
  StepEnded();
  const bool over = Run();
  hold.unlock();
  if (over) Deliver();
}

void LinkPoller::OnSettled() {
  if (!current || !current->exchange.Ended()) return;
  StepEnded();
  // The rest of the poll goes if the link is free again.
  bool over = true;
  if (auto hold = link.TryConversation(); hold.owns_lock()) {
    over = Run();
    hold.unlock();
  }
  if (over) Deliver();
}

PollTurns::Heard LinkPoller::HeardIn(const LinkExchange& exchange, bool clearing, bool lineAnswered) {
  using Heard = PollTurns::Heard;
  if (exchange.Answered()) return Heard::kAnswer;
  if (exchange.NumberFailed()) return Heard::kOtherReply;
  // A status request that clears a number goes unanswered while the RTU
  // answers the other requests: the number fails as well. A window's own
  // request unanswered is a silence, which moves no number.
  const bool cleared = clearing || exchange.EndedClearing();
  return cleared && lineAnswered ? Heard::kOtherReply : Heard::kSilence;
}

void LinkPoller::StepEnded() {
  const LinkExchange& exchange = current->exchange;
  cancelled = exchange.Cancelled();
  const bool answeredBefore = std::exchange(lineAnswered, exchange.Answered() || (cancelled && lineAnswered));
  if (passing) {
    // The step itself is asked for its number again; a silent RTU ends the poll.
    passing = false;
    givenUp = !exchange.Answered();
    if (givenUp) lastAnswered = false;
    if (!cancelled && passedHeld)
      turns.Polled(holder, HeardIn(exchange, true, answeredBefore), clock(), link.Numbers(), false);
    current.reset();
    return;
  }
  ++stepsDone;
  stepPending = false;
  lastAnswered = exchange.Answered();
  if (holder != 0 && !cancelled) turns.Polled(holder, HeardIn(exchange, false, answeredBefore), clock(), link.Numbers());
  if (step.reply) std::memcpy(step.reply, current->reply.data(), static_cast<std::size_t>(Exchange::Fit(step)));
  current.reset();
}

void LinkPoller::Deliver() {
  out = false;
  current.reset();
  untilArmed = false;
  ArmTimer();
  if (std::exchange(requeue, false) && !stopped && owner) Wait(*owner);
  steps = nullptr;
  owner = nullptr;
  const auto finished = std::exchange(done, nullptr);
  finished(cancelled      ? Outcome::kCancelled
           : givenUp      ? Outcome::kNotAnswered
           : waitedTurn   ? Outcome::kWaitedTurn
           : lastAnswered ? Outcome::kAnswered
           : sentAny      ? Outcome::kNotAnswered
                          : Outcome::kNotSent);
  ServeLine();
  // The line stays watched from a poll to the next one in line: each change
  // of what the loop watches wakes it once more.
  if (loop && !out) loop->Unwatch();
}

void LinkPoller::ReadyAway() {
  if (readying) return;
  if (readier.joinable()) readier.join();
  readying = true;
  readier = std::thread([this] {
    link.MakeReadyForPolls();
    readying = false;
  });
}

void LinkPoller::ServeLine() {
  // A window served may send no poll (no longer in front, polling
  // suspended): the next one is served then.
  while (!out && !line.empty()) {
    Waiter* waiter = line.front();
    line.pop_front();
    waiter->TakeTurn();
  }
}

}  // namespace Korvane32
