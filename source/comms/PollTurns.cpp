#include "comms/PollTurns.h"

#include <algorithm>

#include "comms/ReplyMatch.h"

namespace Korvane32 {

namespace {

// A poll in line that has not asked again within so many attempts has gone
// (a page window no longer in front).
constexpr std::uint64_t kForgetInLine = 4 * UnansweredRequests::kCopyHorizon;

}  // namespace

PollTurns::Holder PollTurns::HolderFor(const void* owner, int step) {
  const auto known = std::find_if(polls.begin(), polls.end(),
                                  [&](const Poll& p) { return p.owner == owner && p.step == step; });
  if (known != polls.end()) return known->holder;
  polls.push_back({owner, step, ++lastHolder, {}});
  return lastHolder;
}

PollTurns::Poll* PollTurns::Find(Holder holder) {
  const auto at = std::find_if(polls.begin(), polls.end(), [&](const Poll& p) { return p.holder == holder; });
  return at == polls.end() ? nullptr : &*at;
}

bool PollTurns::InLine(Holder holder) const { return std::find(line.begin(), line.end(), holder) != line.end(); }

bool PollTurns::OthersWaiting(const Bytes& request, Holder holder) const {
  return std::any_of(line.begin(), line.end(), [&](Holder waiting) {
    const auto p = std::find_if(polls.begin(), polls.end(), [&](const Poll& q) { return q.holder == waiting; });
    return waiting != holder && p != polls.end() && RepliesMayMatch(p->request, request);
  });
}

bool PollTurns::OthersAhead(const Bytes& request, Holder holder) const {
  for (const Holder waiting : line) {
    if (waiting == holder) return false;
    const auto p = std::find_if(polls.begin(), polls.end(), [&](const Poll& q) { return q.holder == waiting; });
    if (p != polls.end() && RepliesMayMatch(p->request, request)) return true;
  }
  return false;
}

int PollTurns::RestingOfKind(const Bytes& request, std::uint64_t sent) const {
  return static_cast<int>(std::count_if(resting.begin(), resting.end(), [&](const Resting& r) {
    return r.until >= sent && RepliesMayMatch(r.request, request);
  }));
}

PollTurns::Turn PollTurns::Go(int number, const Bytes& request, UnansweredRequests& numbers) const {
  return {Turn::Kind::kGo, number,
          numbers.NeedsClearing(number, request.data(), static_cast<int>(request.size()))};
}

PollTurns::Turn PollTurns::Next(Holder holder, const std::uint8_t* request, int len, UnansweredRequests& numbers) {
  Poll* poll = Find(holder);
  if (!poll) return {};
  const std::uint64_t sent = numbers.SentCount();
  std::erase_if(resting, [&](const Resting& r) { return r.until < sent; });
  std::erase_if(line, [&](Holder waiting) {
    const Poll* p = Find(waiting);
    return !p || p->askedAt + kForgetInLine < sent;
  });
  poll->askedAt = sent;
  Bytes asked = UnansweredRequests::Unnumbered(request, len);
  int number = numbers.HeldBy(holder);
  if (number != 0 && numbers.HeldFor(holder) != asked) {
    // Another page of the window: the old request's number goes.
    numbers.Release(holder);
    number = 0;
  }
  poll->request = std::move(asked);
  const Bytes& polled = poll->request;
  if (number != 0) {
    if (poll->turnPolls < kTurnPolls || !OthersWaiting(polled, holder) || RestingOfKind(polled, sent) >= kMostResting)
      return Go(number, polled, numbers);
    // Its turn is over: the number rests, then goes to the first in line.
    numbers.Release(holder);
    resting.push_back({polled, sent + UnansweredRequests::kCopyHorizon});
    poll->turnPolls = 0;
    line.push_back(holder);
    return {};
  }
  if (!InLine(holder)) line.push_back(holder);
  if (OthersAhead(polled, holder)) return {};
  const auto held = numbers.Hold(holder, polled.data(), static_cast<int>(polled.size()));
  if (held.number != 0) {
    std::erase(line, holder);
    poll->turnPolls = 0;
    return Go(held.number, polled, numbers);
  }
  // A kind with room whose numbers a transfer just used: time passes.
  const bool sharing = held.why == UnansweredRequests::NoHold::kKindFull || RestingOfKind(polled, sent) > 0;
  if (held.why == UnansweredRequests::NoHold::kNoneYet && !sharing) return {Turn::Kind::kPassTime};
  return {};
}

void PollTurns::Polled(Holder holder) {
  if (Poll* poll = Find(holder)) ++poll->turnPolls;
}

void PollTurns::PolledSteps(const void* owner, int steps, UnansweredRequests& numbers) {
  std::vector<Holder> over;
  for (const Poll& p : polls)
    if (p.owner == owner && p.step >= steps) over.push_back(p.holder);
  for (const Holder holder : over) Drop(holder, numbers);
}

void PollTurns::Forget(const void* owner, UnansweredRequests& numbers) { PolledSteps(owner, 0, numbers); }

void PollTurns::Drop(Holder holder, UnansweredRequests& numbers) {
  numbers.Release(holder);
  std::erase(line, holder);
  std::erase_if(polls, [&](const Poll& p) { return p.holder == holder; });
}

int PollTurns::WaitPeriods(const void* owner) const {
  constexpr int held = UnansweredRequests::kMostHeldByKind;
  constexpr int horizon = static_cast<int>(UnansweredRequests::kCopyHorizon);
  // The holders that took their numbers together reach the end of their
  // turns together: as many numbers as may rest at once do, and the others
  // carry the polls meanwhile.
  constexpr int active = held - kMostResting;
  int periods = 0;
  for (const Poll& p : polls) {
    if (p.owner != owner || p.request.empty()) continue;
    const int kind = static_cast<int>(std::count_if(
        polls.begin(), polls.end(), [&](const Poll& q) { return !q.request.empty() && RepliesMayMatch(q.request, p.request); }));
    if (kind <= held) continue;
    // The others in line before it each wait for a turn to end, one every
    // kTurnPolls / active periods, and the number it takes rests first.
    const int waiting = kind - active;
    periods = std::max(periods, (waiting * kTurnPolls + active - 1) / active + (horizon + active - 1) / active);
  }
  return periods;
}

}  // namespace Korvane32
