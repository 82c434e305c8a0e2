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

const PollTurns::Poll* PollTurns::Find(Holder holder) const {
  const auto at = std::find_if(polls.begin(), polls.end(), [&](const Poll& p) { return p.holder == holder; });
  return at == polls.end() ? nullptr : &*at;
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

int PollTurns::PollsOfKind(const Bytes& request) const {
  return static_cast<int>(std::count_if(polls.begin(), polls.end(), [&](const Poll& p) {
    return !p.request.empty() && RepliesMayMatch(p.request, request);
  }));
}

bool PollTurns::Crowded(const Bytes& request) const {
  return PollsOfKind(request) > UnansweredRequests::kMostHeldByKind;
}

bool PollTurns::TurnOver(const Poll& poll, Time now) const {
  if (!Crowded(poll.request) || !OthersWaiting(poll.request, poll.holder) ||
      RestingOfKind(poll.request) >= MostResting(PollsOfKind(poll.request)))
    return false;
  if (Absent(poll, now)) return true;
  // Counted in polls as well, so that on a line too slow for every
  // window's period a hand-over, and the status request that clears the
  // number for the next holder, comes once in so many polls, not at each.
  return poll.turnPolls >= kTurnPeriods && now - poll.heldSince >= kTurnPeriods * poll.period;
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
  for (Poll& p : polls)
    if (!p.request.empty() && numbers.HeldBy(p.holder) != 0 && TurnOver(p, now)) {
      LetGo(p, now, numbers);
      line.push_back(p.holder);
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
  poll->request = std::move(asked);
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
  if (Crowded(polled) && ahead > 0 && ahead >= free) return {};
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

}  // namespace Korvane32
