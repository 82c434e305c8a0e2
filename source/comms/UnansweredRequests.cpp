#include "comms/UnansweredRequests.h"

#include <algorithm>

#include "comms/FunctionCode.h"
#include "comms/ReplyMatch.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

UnansweredRequests::Choice UnansweredRequests::Choose(const std::uint8_t* request, int len,
                                                     bool repeatedRequest) const {
  const auto firstAt = FirstListed();
  if (repeatedRequest) {
    Bytes poll(request, request + len);
    poll[kRequestNumberAt] = 0;
    return ChooseForPoll(Asking{poll}, firstAt);
  }
  int skipped = 0;
  const int number = LeastRecentFree(firstAt, skipped);
  return {Choice::Kind::kTake, number != 0 ? number : FirstListedLatest(firstAt)};
}

UnansweredRequests::Choice UnansweredRequests::ChooseForPoll(const Asking& poll, const FirstAt& firstAt) const {
  Choice choice;
  for (int number = 1; number <= kNumbers && choice.yielded == 0; ++number)
    if (TurnIsUp(poll, number)) choice.yielded = number;
  const auto isFree = [&](int number) { return firstAt[static_cast<std::size_t>(number)] == kMostListed; };
  const auto mayTake = [&](int number) { return number != choice.yielded && !Resting(poll, number); };
  const auto own = [&](int number) { return mayTake(number) && OwnKind(poll, number, firstAt); };
  const auto carried = [&](int number) {
    const auto& last = At(number).lastReplyMayAnswer;
    return std::find(last.begin(), last.end(), poll.request) != last.end();
  };
  const auto take = [&](Choice::Kind kind, int number) {
    choice.kind = kind;
    choice.number = number;
    return choice;
  };
  // Its own free number it carried most recently; else the least recently
  // used free one of its own kind; else, every such number listed, the one
  // first listed latest.
  const auto mine = std::find_if(order.rbegin(), order.rend(),
                                 [&](int number) { return isFree(number) && carried(number) && own(number); });
  if (mine != order.rend()) return take(Choice::Kind::kTake, *mine);
  int skipped = 0;
  if (const int fresh = LeastRecentFree(firstAt, skipped, own)) return take(Choice::Kind::kTake, fresh);
  if (const int listedOwn = FirstListedLatest(firstAt, own)) return take(Choice::Kind::kTake, listedOwn);

  // None of its own. A number whose only other claim is the RTU's last
  // reply under it is made its own first, by the polls in line in turn.
  const Bytes clearing = ClearingRequest(poll.request.data());
  const bool clears = !poll.Alike(clearing);
  // The status request's own reply must be told from a copy of an earlier one's.
  const auto certain = [&](int number) { return isFree(number) && !MayCome(clearing, number, listed.cend()); };
  const auto clearable = [&](int number) { return mayTake(number) && certain(number) && !Claimed(poll, number, firstAt); };
  int ahead = 0;  // polls of its kind before it in line
  for (const InLine& waiting : line) {
    if (waiting.request == poll.request) break;
    if (poll.Alike(waiting.request)) ++ahead;
  }
  const int free = static_cast<int>(std::count_if(order.begin(), order.end(), clearable));
  if (clears && ahead < free) return take(Choice::Kind::kClearFirst, LeastRecentFree(firstAt, skipped, clearable));
  // Every poll waits: status requests go out so that the horizon passes.
  // (The answer to one tells nothing of the RTU's last reply where it could
  // be a copy: Retire.)
  const auto in = std::find_if(line.begin(), line.end(), [&](const InLine& waiting) { return waiting.request == poll.request; });
  if (clears && in != line.end() && in->pollsAt == pollsSent)
    if (const int any = LeastRecentFree(firstAt, skipped, mayTake)) return take(Choice::Kind::kClearFirst, any);
  return take(Choice::Kind::kWaitTurn, 0);
}

void UnansweredRequests::Begin(std::uint8_t* request, int len, bool repeatedRequest, const Choice& choice) {
  if (repeated && ownEarlier && !answered) ForgetOwnAttempts();
  ownEarlier = answered = false;
  if (choice.yielded != 0) At(choice.yielded).resting = true;
  current.request.assign(request, request + len);
  current.request[kRequestNumberAt] = 0;
  repeated = repeatedRequest;
  const int number = choice.number;
  int skipped = 0;
  if (!repeated && LeastRecentFree(FirstListed(), skipped) == number) {
    // The listed numbers passed over come round after it, as if carried
    // meanwhile: numbers taken in turn stay in turn.
    std::rotate(order.begin(), order.begin() + skipped + 1, order.end());
  } else {
    MakeLatest(number);
  }
  if (repeated) {
    Number& n = At(number);
    if (n.holder != current.request) n.holder = current.request, n.holderPolls = 0;
    ++n.holderPolls;
    n.resting = false;
    std::erase_if(line, [&](const InLine& waiting) { return waiting.request == current.request; });
  }
  current.exchange = ++exchanges;
  current.number = number;
  request[kRequestNumberAt] = static_cast<std::uint8_t>(number);
}

void UnansweredRequests::Wait(const std::uint8_t* request, int len, const Choice& choice) {
  if (choice.yielded != 0) At(choice.yielded).resting = true;
  Bytes poll(request, request + len);
  poll[kRequestNumberAt] = 0;
  const auto in = std::find_if(line.begin(), line.end(), [&](const InLine& waiting) { return waiting.request == poll; });
  if (in != line.end()) {
    in->askedAt = sent;
    in->pollsAt = pollsSent;
  } else {
    line.push_back({std::move(poll), sent, pollsSent});
  }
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
  auto& last = At(current.number).lastReplyMayAnswer;
  if (std::find(last.begin(), last.end(), current.request) == last.end()) last.push_back(current.request);
  ++sent;
  if (repeated) ++pollsSent;
  for (Number& n : numbers) std::erase_if(n.left, [&](const Left& left) { return left.until < sent; });
  // A poll that has not asked for so long has gone (its window closed).
  std::erase_if(line, [&](const InLine& waiting) { return waiting.askedAt + kForgetInLine < sent; });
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
      if (!ours && attempt->number == current.number && attempt->request == current.request) ownEarlier = true;
      answered = ours;
      Retire(attempt + 1, true);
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

void UnansweredRequests::SetNextNumber(int number) {
  for (int i = 0; i < kNumbers; ++i) order[static_cast<std::size_t>(i)] = (number - 1 + i) % kNumbers + 1;
}

UnansweredRequests::FirstAt UnansweredRequests::FirstListed() const {
  FirstAt firstAt;
  firstAt.fill(kMostListed);
  for (std::size_t i = listed.size(); i-- > 0;) firstAt[static_cast<std::size_t>(listed[i].number)] = i;
  return firstAt;
}

bool UnansweredRequests::Asking::Alike(const Bytes& other) const {
  return other != request &&
         RepliesMayMatch(other.data(), static_cast<int>(other.size()), request.data(), static_cast<int>(request.size()));
}

bool UnansweredRequests::Claimed(const Asking& poll, int number, const FirstAt& firstAt) const {
  const Number& n = At(number);
  if (std::any_of(n.left.begin(), n.left.end(), [&](const Left& left) { return poll.Alike(left.request); })) return true;
  const auto from = listed.begin() + static_cast<std::ptrdiff_t>(std::min(firstAt[static_cast<std::size_t>(number)], listed.size()));
  return std::any_of(from, listed.end(), [&](const Attempt& a) { return a.number == number && poll.Alike(a.request); });
}

bool UnansweredRequests::OwnKind(const Asking& poll, int number, const FirstAt& firstAt) const {
  const auto& last = At(number).lastReplyMayAnswer;
  return std::none_of(last.begin(), last.end(), [&](const Bytes& r) { return poll.Alike(r); }) &&
         !Claimed(poll, number, firstAt);
}

bool UnansweredRequests::OthersInLine(const Bytes& request) const {
  const Asking poll{request};
  return std::any_of(line.begin(), line.end(), [&](const InLine& waiting) { return poll.Alike(waiting.request); });
}

bool UnansweredRequests::Resting(const Asking& poll, int number) const {
  const Number& n = At(number);
  return n.resting && n.holder == poll.request && OthersInLine(poll.request);
}

bool UnansweredRequests::TurnIsUp(const Asking& poll, int number) const {
  const Number& n = At(number);
  if (n.resting || n.holder != poll.request || n.holderPolls < kTurnPolls || !OthersInLine(poll.request)) return false;
  return std::count_if(numbers.begin(), numbers.end(), [](const Number& other) { return other.resting; }) < kMostResting;
}

void UnansweredRequests::Retire(std::deque<Attempt>::iterator end, bool answered) {
  // A reply that may be a copy of one to a request like it that left the
  // list lately does not tell that the RTU answered this one.
  const bool mayBeCopy = answered && MayCome((end - 1)->request, (end - 1)->number, end - 1);
  for (auto attempt = listed.begin(); attempt != end; ++attempt) {
    auto& left = At(attempt->number).left;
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
    auto& lastReply = At(last.number).lastReplyMayAnswer;
    if (!mayBeCopy) lastReply.clear();
    const auto add = [&](const Bytes& request) {
      if (std::find(lastReply.begin(), lastReply.end(), request) == lastReply.end()) lastReply.push_back(request);
    };
    add(last.request);
    for (auto later = end; later != listed.end(); ++later)
      if (later->number == last.number) add(later->request);
  }
  listed.erase(listed.begin(), end);
}

bool UnansweredRequests::MayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd) const {
  const auto& left = At(number).left;
  const auto alike = [&](const Bytes& other) {
    return RepliesMayMatch(other.data(), static_cast<int>(other.size()), request.data(), static_cast<int>(request.size()));
  };
  return std::any_of(left.begin(), left.end(), [&](const Left& l) { return alike(l.request); }) ||
         std::any_of(listed.cbegin(), listedEnd, [&](const Attempt& a) { return a.number == number && alike(a.request); });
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

int UnansweredRequests::LeastRecentFree(const FirstAt& firstAt, int& skipped,
                                        const std::function<bool(int)>& among) const {
  for (int i = 0; i < kNumbers; ++i) {
    const int number = order[static_cast<std::size_t>(i)];
    if (firstAt[static_cast<std::size_t>(number)] == kMostListed && among(number)) {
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

void UnansweredRequests::MakeLatest(int number) {
  const auto at = std::find(order.begin(), order.end(), number);
  std::rotate(at, at + 1, order.end());
}

}  // namespace Korvane32
