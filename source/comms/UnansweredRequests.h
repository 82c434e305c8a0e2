#pragma once
// The requests a link sent that no reply has answered yet, oldest first.
//
// An RTU that stops for a while (busy, halted) keeps the requests that come
// meanwhile and, when it goes on, answers them all in order. Message numbers
// run 1 to 15, so one of those late replies can carry the number of the
// request now waiting, and the same function, echo and length: two register
// pages, or the module list and a register page, differ only in words the
// reply does not echo. Since the RTU answers in order, a frame that answers
// one of the earlier requests still listed is that request's late reply, not
// the waiting one's, even when it would answer both. Where that cannot be
// told apart the reply is refused: no value rather than another request's.
//
// A request the RTU dropped stays listed until a later one is answered (the
// RTU answered in order, so the dropped one will never be); the next
// request's number avoids the listed ones where it can, so a dropped request
// costs at most a few refused replies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "comms/RtuFrame.h"

namespace Korvane32 {

class UnansweredRequests {
 public:
  // Beyond it the oldest are forgotten: more than a minute of requests at
  // the shortest time-out, and the few refused replies a long list of
  // dropped requests costs stay few.
  static constexpr std::size_t kMostListed = 64;

  enum class Claim {
    kNone,     // answers none of the listed requests
    kEarlier,  // the late reply to an earlier exchange's request
    kCurrent,  // answers the exchange `current` (one of its attempts)
  };

  // An attempt of exchange `exchange` went out: `request` holds frame bytes
  // 1 onward, `len` of them (CRC excluded), its number stamped.
  void Sent(std::uint64_t exchange, const std::uint8_t* request, int len);
  // Whose reply `frame` (whole, its CRC checked) is: the oldest listed
  // request it answers. That request leaves the list, and so does every one
  // sent before it, which the RTU has answered or dropped.
  Claim Take(const std::uint8_t* frame, std::uint64_t current);
  // The number for a new request: the first from `preferred` on (1 to 15,
  // then 1 again) that no listed request carries. When all are taken, the
  // one first listed latest, so that a reply refused for a dropped request
  // clears the most of the list.
  int NumberFrom(int preferred) const;
  // A new TCP connection: no reply to a request of the old one can come.
  void Clear() { listed.clear(); }
  std::size_t Size() const { return listed.size(); }

 private:
  struct Request {
    std::uint64_t exchange;
    int len;
    std::array<std::uint8_t, kMaxFrameSize> bytes;
  };
  std::deque<Request> listed;
};

}  // namespace Korvane32
