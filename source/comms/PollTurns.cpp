#include "comms/PollTurns.h"

#include <algorithm>

#include "comms/ReplyMatch.h"

namespace Korvane32 {

namespace {

// A poll that has not asked for so long has gone from the link's line (a
// page window no longer in front): it leaves the line, or its number goes
// to those waiting; unless the others have not had three rounds meanwhile
// either (a slow line).
PollTurns::Period Absence(PollTurns::Period period) {
  return std::max(PollTurns::kTurnPeriods * period, PollTurns::Period(2000));
}

}  // namespace

int PollTurns::MostResting(int pollsOfKind) {
  return std::clamp(pollsOfKind - UnansweredRequests::kMostHeldByKind, 0, kMostResting);
}

int PollTurns::HandOvers(int pollsOfKind) {
  constexpr int held = UnansweredRequests::kMostHeldByKind;
  if (pollsOfKind <= held) return 0;
  // Every poll of the kind but those polling while numbers rest may be
  // ahead of it; the numbers change hands MostResting at a time.
  const int resting = MostResting(pollsOfKind);
  const int ahead = pollsOfKind - (held - resting);
  return (ahead + resting - 1) / resting;
}

PollTurns::Period PollTurns::LongestWait(int pollsOfKind, Period period) {
  const int handOvers = HandOvers(pollsOfKind);
  // Each after a rest and the poll that ends its holder's turn.
  return handOvers == 0 ? Period(0) : handOvers * (kRest + 2 * period) + kTurnPeriods * period;
}

PollTurns::Period PollTurns::LongestHold(int pollsOfKind, Period period) {
  if (pollsOfKind <= UnansweredRequests::kMostHeldByKind) return Period(0);
  // Those of the kind's numbers that were taken before its own are let go
  // first, MostResting at a time.
  const int resting = MostResting(pollsOfKind);
  const int before = (UnansweredRequests::kMostHeldByKind + resting - 1) / resting;
  return std::max(kTurnPeriods * period, before * (kRest + period)) + period;
}

PollTurns::Holder PollTurns::HolderFor(const void* owner, int step) {
  for (const auto& [holder, poll] : polls)
    if (poll.owner == owner && poll.step == step) return holder;
  ++lastHolder;
  polls.emplace(lastHolder, Poll{owner, step, lastHolder, {}});
  return lastHolder;
}

int PollTurns::HeldNumber(const void* owner, int step, const UnansweredRequests& numbers) const {
  for (const auto& [holder, poll] : polls)
    if (poll.owner == owner && poll.step == step) return numbers.HeldBy(holder);
  return 0;
}

PollTurns::Poll* PollTurns::Find(Holder holder) {
  const auto at = polls.find(holder);
  return at == polls.end() ? nullptr : &at->second;
}

const PollTurns::Poll* PollTurns::Find(Holder holder) const {
  const auto at = polls.find(holder);
  return at == polls.end() ? nullptr : &at->second;
}

bool PollTurns::InLine(Holder holder) const { return std::find(line.begin(), line.end(), holder) != line.end(); }

bool PollTurns::OthersWaiting(const Bytes& request, Holder holder) const {
  return std::any_of(line.begin(), line.end(), [&](Holder waiting) {
    const Poll* p = Find(waiting);
    return waiting != holder && p && RepliesMayMatch(p->request, request);
  });
}

int PollTurns::AheadOfKind(const Bytes& request, Holder holder) const {
  int ahead = 0;
  for (const Holder waiting : line) {
    if (waiting == holder) break;
    const Poll* p = Find(waiting);
    if (p && RepliesMayMatch(p->request, request)) ++ahead;
  }
  return ahead;
}

int PollTurns::RestingOfKind(const Bytes& request) const {
  return static_cast<int>(
      std::count_if(resting.begin(), resting.end(), [&](const Resting& r) { return RepliesMayMatch(r.request, request); }));
}

bool PollTurns::Absent(const Poll& poll, Time now) const {
  return now - poll.askedAt > Absence(poll.period) && asks - poll.askNumber > 3 * polls.size();
}

void PollTurns::SetRequest(Poll& poll, Bytes request) {
  if (request == poll.request) return;
  // Each other poll's count loses the old request and gains the new one:
  // one pass over the polls, only where a request changes.
  int ofKind = request.empty() ? 0 : 1;
  for (auto& [holder, other] : polls) {
    if (&other == &poll || other.request.empty()) continue;
    if (!poll.request.empty() && RepliesMayMatch(other.request, poll.request)) --other.ofKind;
    if (!request.empty() && RepliesMayMatch(other.request, request)) {
      ++other.ofKind;
      ++ofKind;
    }
  }
  poll.request = std::move(request);
  poll.ofKind = ofKind;
}

bool PollTurns::OwnTurnOver(const Poll& poll, Time now) const {
  if (Absent(poll, now)) return true;
  // Counted in polls as well, so that on a line too slow for every
  // window's period a hand-over, and the status request that clears the
  // number for the next holder, comes once in so many polls, not at each.
  return poll.turnPolls >= kTurnPeriods && now - poll.heldSince >= kTurnPeriods * poll.period;
}

bool PollTurns::MayLetGo(const Poll& poll) const {
  return Crowded(poll) && RestingOfKind(poll.request) < MostResting(poll.ofKind) &&
         OthersWaiting(poll.request, poll.holder);
}

void PollTurns::LetGo(Poll& poll, Time now, UnansweredRequests& numbers) {
  const int number = numbers.HeldBy(poll.holder);
  numbers.Release(poll.holder);
  poll.turnPolls = 0;
  // A number another window of the identical request shares goes on with it.
  if (numbers.Held(number)) return;
  numbers.Rest(number, poll.request);
  resting.push_back({number, poll.request, now + kRest});
}

void PollTurns::EndTurns(Time now, UnansweredRequests& numbers) {
  std::erase_if(resting, [&](const Resting& r) {
    if (r.until > now) return false;
    numbers.Rested(r.number);
    return true;
  });
  std::erase_if(setAside, [&](const Resting& r) { return r.until <= now; });
  std::erase_if(line, [&](Holder waiting) {
    const Poll* p = Find(waiting);
    return !p || Absent(*p, now);
  });
  if (line.empty()) return;
  // Holders whose turn is over, those that stopped asking and then the
  // longest holders first: a rest that comes free goes to the holder that
  // has had its number longest, never round after round to the same few.
  std::vector<Poll*> over;
  for (auto& [holder, p] : polls)
    if (Crowded(p) && OwnTurnOver(p, now) && numbers.HeldBy(holder) != 0) over.push_back(&p);
  std::sort(over.begin(), over.end(), [&](const Poll* a, const Poll* b) {
    const bool aAbsent = Absent(*a, now);
    if (aAbsent != Absent(*b, now)) return aAbsent;
    return a->heldSince < b->heldSince;
  });
  for (Poll* p : over)
    if (MayLetGo(*p)) {
      LetGo(*p, now, numbers);
      line.push_back(p->holder);
    }
}

PollTurns::Turn PollTurns::Go(const Poll& poll, int number, UnansweredRequests& numbers) const {
  const auto* request = poll.request.data();
  const int len = static_cast<int>(poll.request.size());
  const bool polledBefore = poll.turnPolls > 0;
  if (numbers.MustWaitFor(number, request, len, polledBefore))
    return {Turn::Kind::kPass, numbers.PassingNumber(number, request, len)};
  return {Turn::Kind::kGo, number, numbers.NeedsClearing(number, request, len, polledBefore)};
}

PollTurns::Turn PollTurns::Next(Holder holder, const std::uint8_t* request, int len, Period period, Time now,
                                UnansweredRequests& numbers) {
  Poll* poll = Find(holder);
  if (!poll) return {};
  poll->askedAt = now;
  poll->askNumber = ++asks;
  poll->period = period;
  Bytes asked = UnansweredRequests::Unnumbered(request, len);
  if (numbers.HeldBy(holder) != 0 && numbers.HeldFor(holder) != asked) {
    // Another page of the window: the old request's number goes.
    numbers.Release(holder);
    poll->turnPolls = 0;
  }
  SetRequest(*poll, std::move(asked));
  EndTurns(now, numbers);
  if (const int number = numbers.HeldBy(holder)) return Go(*poll, number, numbers);
  if (!InLine(holder)) line.push_back(holder);
  // Only where the kind has more polls than numbers do they wait in line,
  // and only for those ahead: while its kind has a number free for each of
  // them and one more, it takes one now. Each asks once a period, in its
  // turn of the link's line, so the first in line alone would take one
  // number a round however many came free meanwhile.
  const Bytes& polled = poll->request;
  const int ahead = AheadOfKind(polled, holder);
  const int free = UnansweredRequests::kMostHeldByKind - numbers.HeldByKind(polled.data(), static_cast<int>(polled.size()));
  if (Crowded(*poll) && ahead > 0 && ahead >= free) return {};
  const auto held = numbers.Hold(holder, polled.data(), static_cast<int>(polled.size()), SetAsideFor(polled));
  if (held.number == 0) return {};
  std::erase(line, holder);
  poll->turnPolls = 0;
  poll->failures = 0;
  poll->heldSince = now;
  return Go(*poll, held.number, numbers);
}

std::uint32_t PollTurns::SetAsideFor(const Bytes& request) const {
  std::uint32_t avoid = 0;
  for (const Resting& r : setAside)
    if (RepliesMayMatch(r.request, request)) avoid |= 1u << r.number;
  return avoid;
}

void PollTurns::Polled(Holder holder, Heard heard, Time now, UnansweredRequests& numbers, bool ownRequest) {
  Poll* poll = Find(holder);
  if (!poll) return;
  if (ownRequest) ++poll->turnPolls;
  if (heard == Heard::kAnswer) poll->failures = 0;
  const int number = numbers.HeldBy(holder);
  if (heard != Heard::kOtherReply || number == 0 || ++poll->failures < kMostFailures) return;
  // The RTU keeps answering something else there: another number, clean or
  // made the poll's own, breaks the pattern.
  numbers.Release(holder);
  poll->turnPolls = 0;
  poll->failures = 0;
  setAside.push_back({number, poll->request, now + kSetAside});
}

void PollTurns::PolledSteps(const void* owner, int steps, UnansweredRequests& numbers) {
  std::vector<Holder> over;
  for (const auto& [holder, p] : polls)
    if (p.owner == owner && p.step >= steps) over.push_back(holder);
  for (const Holder holder : over) Drop(holder, numbers);
}

void PollTurns::Forget(const void* owner, UnansweredRequests& numbers) { PolledSteps(owner, 0, numbers); }

void PollTurns::Drop(Holder holder, UnansweredRequests& numbers) {
  numbers.Release(holder);
  std::erase(line, holder);
  if (Poll* poll = Find(holder)) SetRequest(*poll, {});
  polls.erase(holder);
}

}  // namespace Korvane32
