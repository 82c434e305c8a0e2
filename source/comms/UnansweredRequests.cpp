#include "comms/UnansweredRequests.h"

#include <algorithm>
#include <cstring>

#include "comms/ReplyMatch.h"

namespace Korvane32 {

namespace {

constexpr int kNumbers = 15;
constexpr int kRequestNumberAt = kFrameNumberAt - 1;  // a request is held from frame byte 1

int NumberOf(const std::uint8_t* request) { return request[kRequestNumberAt] & 0x0F; }

}  // namespace

void UnansweredRequests::Sent(std::uint64_t exchange, const std::uint8_t* request, int len) {
  if (listed.size() == kMostListed) listed.pop_front();
  Request& added = listed.emplace_back();
  added.exchange = exchange;
  added.len = std::clamp(len, 0, kMaxFrameSize);
  std::memcpy(added.bytes.data(), request, static_cast<std::size_t>(added.len));
}

UnansweredRequests::Claim UnansweredRequests::Take(const std::uint8_t* frame, std::uint64_t current) {
  const auto answered = std::find_if(listed.begin(), listed.end(), [&](const Request& r) {
    return AnsweredNumber(frame) == NumberOf(r.bytes.data()) &&
           JudgeReply(r.bytes.data(), r.len, frame) == ReplyVerdict::kAnswers;
  });
  if (answered == listed.end()) return Claim::kNone;
  const bool ours = answered->exchange == current;
  listed.erase(listed.begin(), answered + 1);
  return ours ? Claim::kCurrent : Claim::kEarlier;
}

int UnansweredRequests::NumberFrom(int preferred) const {
  // Where each number is first listed; kMostListed when it is not.
  std::array<std::size_t, kNumbers + 1> firstAt;
  firstAt.fill(kMostListed);
  for (std::size_t i = listed.size(); i-- > 0;) firstAt[static_cast<std::size_t>(NumberOf(listed[i].bytes.data()))] = i;
  int best = preferred;
  for (int k = 0; k < kNumbers; ++k) {
    const int number = (preferred - 1 + k) % kNumbers + 1;
    if (firstAt[static_cast<std::size_t>(number)] == kMostListed) return number;
    if (firstAt[static_cast<std::size_t>(number)] > firstAt[static_cast<std::size_t>(best)]) best = number;
  }
  return best;
}

}  // namespace Korvane32
