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

void UnansweredRequests::Remembered::Add(const Bytes& request, std::uint64_t until) {
  const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.anyOfFunction ? SameFunction(e.request, request) : e.request == request;
  });
  if (same != entries.end()) {
    same->until = std::max(same->until, until);
    return;
  }
  const auto ofFunction = [&](const Entry& e) { return SameFunction(e.request, request); };
  if (std::count_if(entries.begin(), entries.end(), ofFunction) < kMostOfAFunction) {
    entries.push_back({request, false, until});
    return;
  }
  // Every request of the function stands in for them, until the last of them would go.
  for (const Entry& e : entries)
    if (ofFunction(e)) until = std::max(until, e.until);
  std::erase_if(entries, ofFunction);
  entries.push_back({request, true, until});
}

bool UnansweredRequests::Remembered::AnyAlike(const Bytes& request, bool exceptSame) const {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
    if (e.anyOfFunction) return FunctionRepliesMayMatch(e.request, request);
    return !(exceptSame && e.request == request) && RepliesMayMatch(e.request, request);
  });
}

void UnansweredRequests::Remembered::ForgetBefore(std::uint64_t sentCount) {
  std::erase_if(entries, [&](const Entry& e) { return e.until < sentCount; });
}

// ---- numbers ----

UnansweredRequests::Bytes UnansweredRequests::Unnumbered(const std::uint8_t* request, int len) {
  Bytes bytes(request, request + len);
  bytes[kRequestNumberAt] = 0;
  return bytes;
}

int UnansweredRequests::Choose(const std::uint8_t* request, int len) const {
  const auto firstAt = FirstListed();
  const Bytes asked = Unnumbered(request, len);
  const auto notHeldByAlike = [&](int number) { return !HeldByAlike(asked, number); };
  const auto any = [](int) { return true; };
  int skipped = 0;
  if (const int number = LeastRecentFree(firstAt, skipped, notHeldByAlike)) return number;
  // Every number it may take carries a listed attempt: the one first listed
  // latest, so that a reply refused for a dropped request clears the most.
  int best = 0;
  for (int number = 1; number <= kNumbers; ++number)
    if (notHeldByAlike(number) && (best == 0 || firstAt[static_cast<std::size_t>(number)] > firstAt[static_cast<std::size_t>(best)]))
      best = number;
  if (best != 0) return best;
  // Polls of every kind it could be taken for hold every number (a request
  // to every RTU at once): it goes as the least recently used.
  if (const int number = LeastRecentFree(firstAt, skipped, any)) return number;
  return order.front();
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
  const auto& held = At(number).held;
  return std::any_of(held.begin(), held.end(), [&](const HeldPoll& h) { return RepliesMayMatch(h.request, request); });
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

bool UnansweredRequests::NeedsClearing(int number, const std::uint8_t* request, int len) const {
  return At(number).lastReply.AnyAlike(Unnumbered(request, len), true);
}

UnansweredRequests::HoldResult UnansweredRequests::Hold(Holder holder, const std::uint8_t* request, int len) {
  if (const int number = HeldBy(holder)) return {number};
  const Bytes poll = Unnumbered(request, len);
  if (HeldByKind(request, len) >= kMostHeldByKind) return {0, NoHold::kKindFull};
  // Clean numbers first, least recently used first; else one the status
  // request can make its own: its reply must be told from any other that
  // may still come under it, and be no reply the poll could take.
  const Bytes clearing = Unnumbered(ClearingRequest(request).data(), kMinFrameSize - 3);
  const bool clears = !RepliesMayMatch(clearing, poll);
  const auto clean = [&](int number) { return CleanFor(poll, number) && !At(number).lastReply.AnyAlike(poll, true); };
  const auto clearable = [&](int number) {
    return clears && CleanFor(poll, number) && !MayCome(clearing, number, listed.cend(), false);
  };
  int chosen = 0;
  for (const int number : order)
    if (clean(number)) {
      chosen = number;
      break;
    }
  if (chosen == 0)
    for (const int number : order)
      if (clearable(number)) {
        chosen = number;
        break;
      }
  if (chosen == 0) {
    // Once the copy watch has passed, may one of them be made its own?
    const bool later = std::any_of(order.begin(), order.end(), [&](int number) {
      return !HeldByAlike(poll, number) && (clears || !At(number).lastReply.AnyAlike(poll, true));
    });
    return {0, later ? NoHold::kNoneYet : NoHold::kNoneClean};
  }
  At(chosen).held.push_back({holder, poll});
  return {chosen};
}

void UnansweredRequests::Release(Holder holder) {
  for (Number& n : numbers) std::erase_if(n.held, [&](const HeldPoll& h) { return h.holder == holder; });
}

void UnansweredRequests::Begin(std::uint8_t* request, int len, int number, Holder holder) {
  current.request = Unnumbered(request, len);
  current.holder = holder;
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
  if (number != current.number) return Placement::kStaleNumber;
  if (!crcOk) return Placement::kBadCrc;
  return own == ReplyVerdict::kForeignSource ? Placement::kForeignSource : Placement::kNotThisReply;
}

void UnansweredRequests::Clear() {
  Retire(listed.end(), false);
  lost = false;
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
  At(attempt.number).left.Add(attempt.request, sent + kCopyHorizon);
}

void UnansweredRequests::Retire(std::deque<Attempt>::iterator end, bool answeredLast) {
  if (end == listed.begin()) return;
  const auto last = end - 1;
  if (answeredLast && MayCome(last->request, last->number, last, true)) {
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
  const bool mayBeCopy = answeredLast && MayCome(last->request, last->number, last, false);
  for (auto attempt = listed.begin(); attempt != end; ++attempt) Leave(*attempt);
  if (answeredLast) {
    auto& lastReply = At(last->number).lastReply;
    if (!mayBeCopy) lastReply.Clear();
    lastReply.Add(last->request, kForever);
    for (auto later = end; later != listed.end(); ++later)
      if (later->number == last->number) lastReply.Add(later->request, kForever);
  }
  listed.erase(listed.begin(), end);
}

bool UnansweredRequests::MayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd,
                                 bool exceptSame) const {
  return At(number).left.AnyAlike(request, exceptSame) ||
         std::any_of(listed.cbegin(), listedEnd, [&](const Attempt& a) {
           return a.number == number && !(exceptSame && a.request == request) && RepliesMayMatch(a.request, request);
         });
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
