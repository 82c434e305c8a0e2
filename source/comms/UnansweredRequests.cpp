#include "comms/UnansweredRequests.h"

#include <algorithm>

#include "comms/ReplyMatch.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

int UnansweredRequests::Begin(std::uint8_t* request, int len, bool repeatedRequest) {
  if (repeated && ownEarlier && !answered) ForgetOwnAttempts();
  ownEarlier = answered = false;
  const auto firstAt = FirstListed();
  current.request.assign(request, request + len);
  current.request[kRequestNumberAt] = 0;
  repeated = repeatedRequest;
  int number = 0;
  int skipped = 0;
  if (repeated) {
    number = RepeatedNumber(firstAt);
    MakeLatest(number);
  } else if ((number = LeastRecentFree(firstAt, skipped)) != 0) {
    // The listed numbers passed over come round after it, as if carried
    // meanwhile: numbers taken in turn stay in turn.
    std::rotate(order.begin(), order.begin() + skipped + 1, order.end());
  } else {
    number = FirstListedLatest(firstAt);
    MakeLatest(number);
  }
  current.exchange = ++exchanges;
  current.number = number;
  request[kRequestNumberAt] = static_cast<std::uint8_t>(number);
  return number;
}

void UnansweredRequests::Sent() {
  if (!HasRoom()) {
    lost = true;
    return;
  }
  listed.push_back(current);
  auto& last = numbers[static_cast<std::size_t>(current.number)].lastAnswered;
  if (std::find(last.begin(), last.end(), current.request) == last.end()) last.push_back(current.request);
  ++sent;
  for (Number& n : numbers) std::erase_if(n.left, [&](const Left& left) { return left.until < sent; });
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
      // Ours or a copy of another's: which cannot be told, so the RTU's last
      // reply under the number may still be the other's.
      const bool uncertain = ours && repeated && Uncertain(number, frame);
      if (!ours && attempt->number == current.number && attempt->request == current.request) ownEarlier = true;
      answered = ours && !uncertain;
      Retire(attempt + 1, !uncertain);
      if (uncertain) return Placement::kUncertain;
      return ours ? Placement::kCurrent : Placement::kEarlier;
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

int UnansweredRequests::NextNumber() const {
  return FreeElseFirstListedLatest(FirstListed());
}

void UnansweredRequests::SetNextNumber(int number) {
  for (int i = 0; i < kNumbers; ++i) order[static_cast<std::size_t>(i)] = (number - 1 + i) % kNumbers + 1;
}

UnansweredRequests::FirstAt UnansweredRequests::FirstListed() const {
  FirstAt firstAt;
  firstAt.fill(kMostListed);
  for (std::size_t i = listed.size(); i-- > 0;) firstAt[static_cast<std::size_t>(listed[i].number)] = i;
  return firstAt;
}

int UnansweredRequests::RepeatedNumber(const FirstAt& firstAt) const {
  const auto isFree = [&](int number) { return firstAt[static_cast<std::size_t>(number)] == kMostListed; };
  const auto carriedLast = [&](int number) {
    const auto& last = numbers[static_cast<std::size_t>(number)].lastAnswered;
    return std::find(last.begin(), last.end(), current.request) != last.end();
  };
  // Its own free number it carried most recently; else the least recently used free one of its own kind.
  const auto own = std::find_if(order.rbegin(), order.rend(), [&](int number) {
    return isFree(number) && carriedLast(number) && OwnKind(number, firstAt);
  });
  if (own != order.rend()) return *own;
  const auto fresh = std::find_if(order.begin(), order.end(), [&](int number) {
    return isFree(number) && OwnKind(number, firstAt);
  });
  if (fresh != order.end()) return *fresh;
  // Every such number listed: the one first listed latest.
  const int best = FirstListedLatest(firstAt, [&](int number) { return OwnKind(number, firstAt); });
  if (best != 0) return best;
  // None: the one it took before, else the least recently used; replies
  // that another request's could be are refused there (Take).
  const auto taken = std::find_if(order.rbegin(), order.rend(), carriedLast);
  if (taken != order.rend()) return *taken;
  return FreeElseFirstListedLatest(firstAt);
}

bool UnansweredRequests::Alike(const Bytes& request) const {
  return request != current.request &&
         RepliesMayMatch(request.data(), static_cast<int>(request.size()), current.request.data(),
                         static_cast<int>(current.request.size()));
}

bool UnansweredRequests::OwnKind(int number, const FirstAt& firstAt) const {
  const Number& n = numbers[static_cast<std::size_t>(number)];
  if (std::any_of(n.lastAnswered.begin(), n.lastAnswered.end(), [&](const Bytes& r) { return Alike(r); })) return false;
  if (std::any_of(n.left.begin(), n.left.end(), [&](const Left& left) { return Alike(left.request); })) return false;
  const auto from = listed.begin() + static_cast<std::ptrdiff_t>(std::min(firstAt[static_cast<std::size_t>(number)], listed.size()));
  return std::none_of(from, listed.end(), [&](const Attempt& a) { return a.number == number && Alike(a.request); });
}

bool UnansweredRequests::Uncertain(int number, const std::uint8_t* frame) const {
  const auto& left = numbers[static_cast<std::size_t>(number)].left;
  return std::any_of(left.begin(), left.end(), [&](const Left& l) {
    return l.request != current.request &&
           JudgeReply(l.request.data(), static_cast<int>(l.request.size()), frame) == ReplyVerdict::kAnswers;
  });
}

void UnansweredRequests::Retire(std::deque<Attempt>::iterator end, bool answered) {
  for (auto attempt = listed.begin(); attempt != end; ++attempt) {
    auto& left = numbers[static_cast<std::size_t>(attempt->number)].left;
    const auto same = std::find_if(left.begin(), left.end(), [&](const Left& l) { return l.request == attempt->request; });
    if (same != left.end())
      same->until = sent + kCopyHorizon;
    else
      left.push_back({attempt->request, sent + kCopyHorizon});
  }
  if (answered) {
    // The RTU's last reply under the number is this one's, unless one of
    // the attempts under it still listed is answered after it.
    const Attempt& last = *(end - 1);
    auto& lastAnswered = numbers[static_cast<std::size_t>(last.number)].lastAnswered;
    lastAnswered.assign(1, last.request);
    for (auto later = end; later != listed.end(); ++later)
      if (later->number == last.number && std::find(lastAnswered.begin(), lastAnswered.end(), later->request) == lastAnswered.end())
        lastAnswered.push_back(later->request);
  }
  listed.erase(listed.begin(), end);
}

void UnansweredRequests::ForgetOwnAttempts() {
  const auto own = [&](const Attempt& a) { return a.number == current.number && a.request == current.request; };
  auto& left = numbers[static_cast<std::size_t>(current.number)].left;
  if (std::any_of(listed.begin(), listed.end(), own)) {
    std::erase_if(left, [&](const Left& l) { return l.request == current.request; });
    left.push_back({current.request, sent + kCopyHorizon});
  }
  std::erase_if(listed, own);
}

int UnansweredRequests::LeastRecentFree(const FirstAt& firstAt, int& skipped) const {
  for (int i = 0; i < kNumbers; ++i) {
    const int number = order[static_cast<std::size_t>(i)];
    if (firstAt[static_cast<std::size_t>(number)] == kMostListed) {
      skipped = i;
      return number;
    }
  }
  return 0;
}

int UnansweredRequests::FirstListedLatest(const FirstAt& firstAt, const std::function<bool(int)>& among) const {
  int best = 0;
  for (int number = 1; number <= kNumbers; ++number) {
    if (!among(number)) continue;
    if (best == 0 || firstAt[static_cast<std::size_t>(number)] > firstAt[static_cast<std::size_t>(best)]) best = number;
  }
  return best;
}

int UnansweredRequests::FreeElseFirstListedLatest(const FirstAt& firstAt) const {
  int skipped = 0;
  const int number = LeastRecentFree(firstAt, skipped);
  return number != 0 ? number : FirstListedLatest(firstAt);
}

void UnansweredRequests::MakeLatest(int number) {
  const auto at = std::find(order.begin(), order.end(), number);
  std::rotate(at, at + 1, order.end());
}

}  // namespace Korvane32
