#include "comms/UnansweredRequests.h"

#include <algorithm>

#include "comms/ReplyMatch.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

namespace {

int NumberOf(const std::vector<std::uint8_t>& request) { return request[kRequestNumberAt] & 0x0F; }

}  // namespace

int UnansweredRequests::Begin(std::uint8_t* request, int len, bool repeated) {
  const auto firstAt = FirstListed();
  current.request.assign(request, request + len);
  current.request[kRequestNumberAt] = 0;
  int number = repeated ? OwnFreeNumber(firstAt) : 0;
  int skipped = 0;
  if (number != 0) {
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
  current.request[kRequestNumberAt] = static_cast<std::uint8_t>(number);
  request[kRequestNumberAt] = static_cast<std::uint8_t>(number);
  return number;
}

void UnansweredRequests::Sent() {
  if (!HasRoom()) {
    lost = true;
    return;
  }
  listed.push_back(current);
  Bytes& question = carrier[static_cast<std::size_t>(NumberOf(current.request))];
  question = current.request;
  question[kRequestNumberAt] = 0;
}

UnansweredRequests::Placement UnansweredRequests::Take(const std::uint8_t* frame) {
  if (lost) return Placement::kUnplaced;
  const int number = AnsweredNumber(frame);
  const bool crcOk = CheckCrc(frame + 1, FrameLength(frame) - 2);
  ReplyVerdict own = ReplyVerdict::kWrongCode;  // why the exchange's own attempt refuses it
  for (auto attempt = listed.begin(); crcOk && attempt != listed.end(); ++attempt) {
    if (NumberOf(attempt->request) != number) continue;
    const ReplyVerdict verdict = JudgeReply(attempt->request.data(), static_cast<int>(attempt->request.size()), frame);
    if (verdict == ReplyVerdict::kAnswers) {
      const bool ours = attempt->exchange == current.exchange;
      listed.erase(listed.begin(), attempt + 1);
      return ours ? Placement::kCurrent : Placement::kEarlier;
    }
    if (attempt->exchange == current.exchange) own = verdict;
  }
  if (number != NumberOf(current.request)) return Placement::kStaleNumber;
  if (!crcOk) return Placement::kBadCrc;
  return own == ReplyVerdict::kForeignSource ? Placement::kForeignSource : Placement::kNotThisReply;
}

void UnansweredRequests::Clear() {
  listed.clear();
  lost = false;
}

int UnansweredRequests::NextNumber() const {
  const auto firstAt = FirstListed();
  int skipped = 0;
  const int number = LeastRecentFree(firstAt, skipped);
  return number != 0 ? number : FirstListedLatest(firstAt);
}

void UnansweredRequests::SetNextNumber(int number) {
  for (int i = 0; i < kNumbers; ++i) order[static_cast<std::size_t>(i)] = (number - 1 + i) % kNumbers + 1;
}

std::array<std::size_t, UnansweredRequests::kNumbers + 1> UnansweredRequests::FirstListed() const {
  std::array<std::size_t, kNumbers + 1> firstAt;
  firstAt.fill(kMostListed);
  for (std::size_t i = listed.size(); i-- > 0;) firstAt[static_cast<std::size_t>(NumberOf(listed[i].request))] = i;
  return firstAt;
}

int UnansweredRequests::OwnFreeNumber(const std::array<std::size_t, kNumbers + 1>& firstAt) const {
  // current.request is without its number here.
  const auto own = std::find_if(order.rbegin(), order.rend(), [&](int number) {
    const auto n = static_cast<std::size_t>(number);
    return firstAt[n] == kMostListed && carrier[n] == current.request;
  });
  return own != order.rend() ? *own : 0;
}

int UnansweredRequests::LeastRecentFree(const std::array<std::size_t, kNumbers + 1>& firstAt, int& skipped) const {
  for (int i = 0; i < kNumbers; ++i) {
    const int number = order[static_cast<std::size_t>(i)];
    if (firstAt[static_cast<std::size_t>(number)] == kMostListed) {
      skipped = i;
      return number;
    }
  }
  return 0;
}

int UnansweredRequests::FirstListedLatest(const std::array<std::size_t, kNumbers + 1>& firstAt) const {
  int best = 1;
  for (int number = 2; number <= kNumbers; ++number)
    if (firstAt[static_cast<std::size_t>(number)] > firstAt[static_cast<std::size_t>(best)]) best = number;
  return best;
}

void UnansweredRequests::MakeLatest(int number) {
  const auto at = std::find(order.begin(), order.end(), number);
  std::rotate(at, at + 1, order.end());
}

}  // namespace Korvane32
