#include "comms/UnansweredRequests.h"

#include <algorithm>
#include <limits>

#include "comms/FunctionCode.h"
#include "comms/ReplyMatch.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

namespace {
constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();
}  // namespace

// ---- what a number remembers ----

bool UnansweredRequests::Remembered::SameFunction(const Bytes& a, const Bytes& b) {
  return a[kRequestDestinationAt] == b[kRequestDestinationAt] && a[kRequestViaAt] == b[kRequestViaAt] &&
         a[kRequestCodeAt] == b[kRequestCodeAt];
}

void UnansweredRequests::Remembered::Add(const Bytes& request, std::uint64_t until, std::uint64_t since,
                                         std::uint64_t seen) {
  const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.anyOfFunction ? SameFunction(e.request, request) : e.request == request;
  });
  if (same != entries.end()) {
    same->Merge(until, since, seen);
    return;
  }
  const auto ofFunction = [&](const Entry& e) { return SameFunction(e.request, request); };
  if (std::count_if(entries.begin(), entries.end(), ofFunction) < kMostOfAFunction) {
    entries.push_back({request, false, until, since, seen, until, since});
    return;
  }
  // Every request of the function stands in for them, from the first of
  // them sent until the last of them would go.
  Entry merged{request, true, until, since, seen, until, since};
  for (const Entry& e : entries)
    if (ofFunction(e)) merged.Merge(e);
  std::erase_if(entries, ofFunction);
  entries.push_back(merged);
}

void UnansweredRequests::Remembered::Entry::Merge(std::uint64_t otherUntil, std::uint64_t otherSince,
                                                  std::uint64_t otherSeen) {
  seen = std::max(seen, otherSeen);
  until = std::max(until, otherUntil);
  if (otherSince < firstSince) {
    firstSince = otherSince;
    firstUntil = otherUntil;
  }
  since = std::max(since, otherSince);
}

bool UnansweredRequests::Remembered::AnyAlike(const Bytes& request, bool exceptSame, std::uint64_t before,
                                              std::uint64_t leftFrom) const {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
    if (e.firstSince >= before || e.seen < leftFrom) return false;
    if (e.anyOfFunction) return FunctionRepliesMayMatch(e.request, request);
    return !(exceptSame && e.request == request) && RepliesMayMatch(e.request, request);
  });
}

void UnansweredRequests::Remembered::ForgetBefore(std::uint64_t sentCount) {
  std::erase_if(entries, [&](const Entry& e) { return e.until < sentCount; });
  // The first of several sends whose watch has passed: the latest is what may still come.
  for (Entry& e : entries)
    if (e.firstUntil < sentCount) e.firstSince = e.since, e.firstUntil = e.until;
}

void UnansweredRequests::Remembered::ForgetAlike(const Bytes& request) {
  std::erase_if(entries, [&](const Entry& e) {
    return e.anyOfFunction ? FunctionRepliesMayMatch(e.request, request) : RepliesMayMatch(e.request, request);
  });
}

void UnansweredRequests::Remembered::Answered(const std::uint8_t* frame, std::vector<Bytes>& answered) const {
  for (const Entry& e : entries)
    if (JudgeReply(e.request.data(), static_cast<int>(e.request.size()), frame) == ReplyVerdict::kAnswers)
      answered.push_back(e.request);
}

// ---- numbers ----

UnansweredRequests::Bytes UnansweredRequests::Unnumbered(const std::uint8_t* request, int len) {
  Bytes bytes(request, request + len);
  bytes[kRequestNumberAt] = 0;
  return bytes;
}

int UnansweredRequests::Choose(const std::uint8_t* request, int len, int avoid) const {
  const auto firstAt = FirstListed();
  const Bytes asked = Unnumbered(request, len);
  const auto mayTake = [&](int number) { return MayTakeFree(asked, number, avoid); };
  const auto any = [&](int number) { return number != avoid; };
  int skipped = 0;
  if (const int number = LeastRecentFree(firstAt, skipped, mayTake)) return number;
  // Every number it may take carries a listed attempt: the one first listed
  // latest, so that a reply refused for a dropped request clears the most.
  int best = 0;
  for (int number = 1; number <= kNumbers; ++number)
    if (mayTake(number) && (best == 0 || firstAt[static_cast<std::size_t>(number)] > firstAt[static_cast<std::size_t>(best)]))
      best = number;
  if (best != 0) return best;
  // Polls of every kind it could be taken for hold every number (a request
  // to every RTU at once): it goes as the least recently used.
  if (const int number = LeastRecentFree(firstAt, skipped, any)) return number;
  return order.front() != avoid ? order.front() : order[1];
}

bool UnansweredRequests::MayTakeFree(const Bytes& request, int number, int avoid) const {
  return number != avoid && !KeptForWindows(request, number) && MayCarry(request, number);
}

bool UnansweredRequests::MayCarry(const Bytes& request, int number) const {
  // A number resting between two windows carries nothing meanwhile.
  return At(number).restingFor.empty() && !HeldByAlike(request, number);
}

UnansweredRequests::Turn UnansweredRequests::NextTurn(const std::uint8_t* request, int len) const {
  const Bytes asked = Unnumbered(request, len);
  const Bytes clearing = ClearingOf(asked);
  // A status request's reply, taken for another status request of the same
  // RTU, is at worst its own older status.
  if (!RepliesTellNothingApart(request, len) || RepliesMayMatch(clearing, asked))
    return {Turn::Kind::kGo, Choose(request, len)};
  const std::uint64_t leftFrom = sent - std::min(sent, TransferWatch(asked));
  // Nothing like its reply but its own may come under it: no such attempt
  // listed, none answered within the watch.
  const auto nothingLikeIt = [&](int number) {
    return MayTakeFree(asked, number, 0) && !MayCome(asked, number, listed.cend(), true, kForever, leftFrom);
  };
  // The status request under it would make the RTU's last reply there one
  // the read cannot take, and no earlier status request's answer may come.
  const auto clearable = [&](int number) {
    return MayCarry(clearing, number) && !ClearingMayCome(asked, number, listed.cend(), leftFrom);
  };
  const auto firstOf = [&](const auto& fits) {
    for (const int number : order)
      if (fits(number)) return number;
    return 0;
  };
  if (const int number = firstOf([&](int n) { return nothingLikeIt(n) && !LastReplyAlike(asked, n, false); }))
    return {Turn::Kind::kGo, number};
  if (const int number = firstOf([&](int n) { return nothingLikeIt(n) && clearable(n); }))
    return {Turn::Kind::kClearFirst, number};
  // Every number carries an unanswered attempt: a status request passes
  // it (its answer retires them), under a number the read cannot take or
  // whose last reply is clean already, where it delays no later clearing;
  // else under the number used last.
  // Not where its answer would be taken for an earlier status request's.
  if (const int number = firstOf([&](int n) {
        return clearable(n) && (!MayTakeFree(asked, n, 0) || !LastReplyAlike(asked, n, false));
      }))
    return {Turn::Kind::kPass, number};
  if (const int number = firstOf(clearable)) return {Turn::Kind::kPass, number};
  for (auto number = order.rbegin(); number != order.rend(); ++number)
    if (MayCarry(clearing, *number)) return {Turn::Kind::kPass, *number};
  return {Turn::Kind::kPass, Choose(clearing.data(), static_cast<int>(clearing.size()))};
}

std::uint64_t UnansweredRequests::TransferWatch(const Bytes& request) const {
  // On a line that answers, the watch has passed for the least recently
  // used number: a read waits for nothing.
  std::uint64_t round = 0;
  for (int number = 1; number <= kNumbers; ++number)
    if (MayTakeFree(request, number, 0)) ++round;
  return round > 0 ? round - 1 : 0;
}

bool UnansweredRequests::KeptForWindows(const Bytes& request, int number) const {
  // With no live window open, the numbers simply go round.
  if (std::all_of(numbers.begin(), numbers.end(), [](const Number& n) { return n.held.empty(); })) return false;
  int free = 0;
  int keptAbove = 0;  // free numbers above `number`
  for (int n = 1; n <= kNumbers; ++n)
    if (!HeldByAlike(request, n)) {
      ++free;
      if (n > number) ++keptAbove;
    }
  // The highest free numbers are kept, leaving at least one to go round.
  return !HeldByAlike(request, number) && keptAbove < std::min(kKeptForWindows, free - 1);
}

int UnansweredRequests::HeldBy(Holder holder) const {
  for (int number = 1; number <= kNumbers; ++number) {
    const auto& held = At(number).held;
    if (std::any_of(held.begin(), held.end(), [&](const HeldPoll& h) { return h.holder == holder; })) return number;
  }
  return 0;
}

const std::vector<std::uint8_t>& UnansweredRequests::HeldFor(Holder holder) const {
  static const Bytes none;
  for (int number = 1; number <= kNumbers; ++number)
    for (const HeldPoll& h : At(number).held)
      if (h.holder == holder) return h.request;
  return none;
}

bool UnansweredRequests::HeldByAlike(const Bytes& request, int number) const {
  const Number& n = At(number);
  if (!n.restingFor.empty() && RepliesMayMatch(n.restingFor, request)) return true;
  return std::any_of(n.held.begin(), n.held.end(), [&](const HeldPoll& h) { return RepliesMayMatch(h.request, request); });
}

int UnansweredRequests::HeldByKind(const std::uint8_t* request, int len) const {
  const Bytes asked = Unnumbered(request, len);
  int count = 0;
  for (int number = 1; number <= kNumbers; ++number)
    if (HeldByAlike(asked, number)) ++count;
  return count;
}

bool UnansweredRequests::CleanFor(const Bytes& request, int number) const {
  return !HeldByAlike(request, number) && !MayCome(request, number, listed.cend(), true);
}

bool UnansweredRequests::LastReplyAlike(const Bytes& request, int number, bool exceptSame) const {
  const Number& n = At(number);
  // A poll the status request cannot clear (one like it) has its own kind's
  // replies, the same request's, under it at worst.
  const bool clearable = !RepliesMayMatch(ClearingOf(request), request);
  if (n.unknown && clearable) return true;
  return n.lastReply.AnyAlike(request, exceptSame || !clearable);
}

bool UnansweredRequests::NeedsClearing(int number, const std::uint8_t* request, int len, bool polledBefore) const {
  return LastReplyAlike(Unnumbered(request, len), number, polledBefore);
}

int UnansweredRequests::PassingNumber(int number, const std::uint8_t* request, int len) const {
  const Bytes poll = Unnumbered(request, len);
  if (!ClearingMayCome(poll, number, listed.cend())) return number;
  const Bytes clearing = ClearingOf(poll);
  return Choose(clearing.data(), static_cast<int>(clearing.size()), number);
}

UnansweredRequests::Bytes UnansweredRequests::ClearingOf(const Bytes& request) {
  return Unnumbered(ClearingRequest(request.data()).data(), kMinFrameSize - 3);
}

bool UnansweredRequests::MustWaitFor(int number, const std::uint8_t* request, int len, bool polledBefore) const {
  const Bytes poll = Unnumbered(request, len);
  if (MayCome(poll, number, listed.cend(), true)) return true;
  return LastReplyAlike(poll, number, polledBefore) && ClearingMayCome(poll, number, listed.cend());
}

namespace {
bool Avoided(std::uint32_t avoid, int number) { return (avoid >> number & 1u) != 0; }
}  // namespace

int UnansweredRequests::HeldForSame(const Bytes& request, std::uint32_t avoid) const {
  for (int number = 1; number <= kNumbers; ++number)
    for (const HeldPoll& h : At(number).held)
      if (h.request == request && !Avoided(avoid, number)) return number;
  return 0;
}

UnansweredRequests::HoldResult UnansweredRequests::Hold(Holder holder, const std::uint8_t* request, int len,
                                                        std::uint32_t avoid) {
  if (const int number = HeldBy(holder)) return {number};
  const Bytes poll = Unnumbered(request, len);
  // A poll of the identical request shares its number: either reply is its own.
  if (const int number = HeldForSame(poll, avoid)) {
    At(number).held.push_back({holder, poll, sent});
    return {number};
  }
  if (HeldByKind(request, len) >= kMostHeldByKind) return {0, NoHold::kKindFull};
  // Clean numbers first, least recently used first; else one the status
  // request can make its own: its reply must be told from any other that
  // may still come under it, and be no reply the poll could take; else the
  // one such that comes clean soonest, which the poll waits for.
  const Bytes clearing = ClearingOf(poll);
  const bool clears = !RepliesMayMatch(clearing, poll);
  const auto open = [&](int number) {
    return !Avoided(avoid, number) && !HeldByAlike(poll, number) && (clears || !LastReplyAlike(poll, number));
  };
  const auto clean = [&](int number) {
    return open(number) && CleanFor(poll, number) && !LastReplyAlike(poll, number, false);
  };
  const auto clearable = [&](int number) {
    return open(number) && CleanFor(poll, number) && !ClearingMayCome(poll, number, listed.cend());
  };
  int chosen = 0;
  for (const auto& fits : {std::function<bool(int)>(clean), std::function<bool(int)>(clearable), std::function<bool(int)>(open)}) {
    for (const int number : order)
      if (fits(number)) {
        chosen = number;
        break;
      }
    if (chosen != 0) break;
  }
  if (chosen == 0) {
    const bool later = std::any_of(order.begin(), order.end(), [&](int number) { return !HeldByAlike(poll, number); });
    return {0, later ? NoHold::kNoneYet : NoHold::kNoneClean};
  }
  At(chosen).held.push_back({holder, poll, sent});
  return {chosen};
}

void UnansweredRequests::Release(Holder holder) {
  for (Number& n : numbers) std::erase_if(n.held, [&](const HeldPoll& h) { return h.holder == holder; });
}

void UnansweredRequests::Begin(std::uint8_t* request, int len, int number, Holder holder,
                               std::optional<std::uint64_t> transferWatch) {
  current.request = Unnumbered(request, len);
  current.holder = holder;
  current.transferWatch = transferWatch;
  int skipped = 0;
  if (holder == 0 && LeastRecentFree(FirstListed(), skipped, [](int) { return true; }) == number) {
    // The listed numbers passed over come round after it, as if carried
    // meanwhile: numbers taken in turn stay in turn.
    std::rotate(order.begin(), order.begin() + skipped + 1, order.end());
  } else {
    MakeLatest(number);
  }
  current.exchange = ++exchanges;
  current.number = number;
  request[kRequestNumberAt] = static_cast<std::uint8_t>(number);
}

std::vector<std::uint8_t> UnansweredRequests::ClearingRequest(const std::uint8_t* request) {
  // Frame bytes 1 onward of a request without data, and room for its CRC.
  return {request[0], kMinFrameSize - 1, request[2], request[3], 0, RequestRTUStatus::kCode, 0, 0};
}

void UnansweredRequests::Sent() {
  if (!HasRoom()) {
    lost = true;
    return;
  }
  current.sentAt = sent;
  listed.push_back(current);
  At(current.number).lastReply.Add(current.request, kForever);
  ++sent;
  for (Number& n : numbers) n.left.ForgetBefore(sent);
}

UnansweredRequests::Placement UnansweredRequests::Take(const std::uint8_t* frame) {
  if (lost) return Placement::kUnplaced;
  const int number = AnsweredNumber(frame);
  const bool crcOk = CheckCrc(frame + 1, FrameLength(frame) - 2);
  ReplyVerdict own = ReplyVerdict::kWrongCode;  // why the exchange's own attempt refuses it
  for (auto attempt = listed.begin(); crcOk && attempt != listed.end(); ++attempt) {
    if (attempt->number != number) continue;
    const ReplyVerdict verdict = JudgeReply(attempt->request.data(), static_cast<int>(attempt->request.size()), frame);
    const bool ours = attempt->exchange == current.exchange;
    if (verdict == ReplyVerdict::kAnswers) {
      // Under a poll's own number the answer to an earlier attempt of its
      // request (one the RTU held, or dropped and so never answers) is
      // told from the current one's by nothing: it is the poll's own.
      const bool own = ours || (current.holder != 0 && attempt->number == current.number &&
                                attempt->request == current.request);
      Retire(attempt + 1, true);
      return own ? Placement::kCurrent : Placement::kEarlier;
    }
    if (ours) own = verdict;
  }
  if (crcOk && current.transferWatch && number >= 1 && number <= kNumbers) SeenAgain(number, frame);
  if (number != current.number) return Placement::kStaleNumber;
  if (!crcOk) return Placement::kBadCrc;
  return own == ReplyVerdict::kForeignSource ? Placement::kForeignSource : Placement::kNotThisReply;
}

void UnansweredRequests::Clear() {
  Retire(listed.end(), false);
  lost = false;
}

void UnansweredRequests::Rest(int number, const std::vector<std::uint8_t>& request) {
  At(number).restingFor = request;
}

void UnansweredRequests::Rested(int number) {
  Number& n = At(number);
  if (n.restingFor.empty()) return;
  // The status requests that cleared it for its holder rested with it.
  const Bytes clearing = ClearingOf(n.restingFor);
  for (const Bytes* like : {static_cast<const Bytes*>(&n.restingFor), &clearing}) {
    n.left.ForgetAlike(*like);
    for (Attempt& attempt : listed)
      if (attempt.number == number && RepliesMayMatch(attempt.request, *like)) attempt.rested = true;
  }
  n.restingFor.clear();
}

void UnansweredRequests::LinkOpened() {
  for (Number& n : numbers) n.unknown = true;
}

void UnansweredRequests::SetNextNumber(int number) {
  for (int i = 0; i < kNumbers; ++i) order[static_cast<std::size_t>(i)] = (number - 1 + i) % kNumbers + 1;
}

std::size_t UnansweredRequests::RecordSize() const {
  std::size_t size = 0;
  for (const Number& n : numbers) size += n.lastReply.Size() + n.left.Size();
  return size;
}

UnansweredRequests::FirstAt UnansweredRequests::FirstListed() const {
  FirstAt firstAt;
  firstAt.fill(kMostListed);
  for (std::size_t i = listed.size(); i-- > 0;) firstAt[static_cast<std::size_t>(listed[i].number)] = i;
  return firstAt;
}

void UnansweredRequests::Leave(const Attempt& attempt) {
  if (!attempt.rested) At(attempt.number).left.Add(attempt.request, sent + kCopyHorizon, attempt.sentAt, sent);
}

void UnansweredRequests::SeenAgain(int number, const std::uint8_t* frame) {
  Number& n = At(number);
  std::vector<Bytes> answered;
  n.lastReply.Answered(frame, answered);
  n.left.Answered(frame, answered);
  // Looked for again as long as the read's watch lasts: the windows' watch
  // does not start again for it.
  for (const Bytes& request : answered) n.left.Add(request, sent + current.transferWatch.value_or(0) + 1, sent, sent);
}

void UnansweredRequests::Retire(std::deque<Attempt>::iterator end, bool answeredLast) {
  if (end == listed.begin()) return;
  const auto last = end - 1;
  // For a transfer's read and its clearing, requests that left the list
  // count only where their replies were seen within the read's watch.
  const std::uint64_t after = WatchFrom(*last);
  if (answeredLast && MayCome(last->request, last->number, last, true, kForever, after)) {
    // It may be a copy of another request's reply: it says nothing of the
    // order the RTU answers in, so the attempts before it stay listed, and
    // the RTU's last reply under the number may be any of them.
    Leave(*last);
    At(last->number).lastReply.Add(last->request, kForever);
    listed.erase(last);
    return;
  }
  // The RTU's last reply under the number is this one's, unless it may be a
  // copy of an older one of the same request, or one of the attempts under
  // it still listed is answered after it.
  const bool clearing = last->request == ClearingOf(last->request);
  const bool mayBeCopy = answeredLast && (clearing ? ClearingMayCome(last->request, last->number, last, after)
                                                   : MayCome(last->request, last->number, last, false, kForever, after));
  for (auto attempt = listed.begin(); attempt != end; ++attempt) Leave(*attempt);
  if (answeredLast) {
    auto& lastReply = At(last->number).lastReply;
    if (!mayBeCopy) {
      lastReply.Clear();
      At(last->number).unknown = false;
    }
    lastReply.Add(last->request, kForever);
    for (auto later = end; later != listed.end(); ++later)
      if (later->number == last->number) lastReply.Add(later->request, kForever);
  }
  listed.erase(listed.begin(), end);
}

bool UnansweredRequests::MayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd,
                                 bool exceptSame, std::uint64_t before, std::uint64_t after) const {
  return At(number).left.AnyAlike(request, exceptSame, before, after) ||
         std::any_of(listed.cbegin(), listedEnd, [&](const Attempt& a) {
           return a.number == number && !a.rested && a.sentAt < before && !(exceptSame && a.request == request) &&
                  RepliesMayMatch(a.request, request);
         });
}

bool UnansweredRequests::ClearingMayCome(const Bytes& request, int number,
                                         std::deque<Attempt>::const_iterator listedEnd, std::uint64_t after) const {
  // A status request sent since the polls holding the number took it went
  // after every request like theirs under it: any answer to it, or a copy
  // of one, says the RTU's last reply there is no longer one of those.
  std::uint64_t before = kForever;
  for (const HeldPoll& h : At(number).held) before = std::min(before, h.takenAt);
  return MayCome(ClearingOf(request), number, listedEnd, false, before, after);
}

template <typename Among>
int UnansweredRequests::LeastRecentFree(const FirstAt& firstAt, int& skipped, Among among) const {
  for (int i = 0; i < kNumbers; ++i) {
    const int number = order[static_cast<std::size_t>(i)];
    if (firstAt[static_cast<std::size_t>(number)] == kMostListed && among(number)) {
      skipped = i;
      return number;
    }
  }
  return 0;
}

void UnansweredRequests::MakeLatest(int number) {
  const auto at = std::find(order.begin(), order.end(), number);
  std::rotate(at, at + 1, order.end());
}

}  // namespace Korvane32
