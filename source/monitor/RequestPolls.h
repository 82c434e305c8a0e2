#pragma once
// The polls most live windows make, as PollJobs: the request is built at
// once from the link's addresses, the link's poller sends it under the
// window's own message number, and `show` gets the reply frame (from byte
// 0) on the window's thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "comms/RtuRequest.h"
#include "monitor/PollingWindow.h"

namespace Korvane32 {

using ReplyShow = std::function<void(bool answered, const std::uint8_t* reply)>;

// The last reply a window showed, to tell whether the next one says
// anything new: a reply that repeats it needs no showing.
class ShownReply {
 public:
  // True when `reply` (a frame from byte 0) says what the reply kept says:
  // the same bytes but for its message number and the CRC over it. Keeps
  // it otherwise.
  bool Repeats(const std::uint8_t* reply);

 private:
  std::vector<std::uint8_t> kept;  // the frame's bytes before the CRC, the message number zero
};

// Get Data Frame for `count` words of `slot`'s block; answered only by Send
// Data Frame. The reply buffer holds `capacity` bytes; `flags` as ConverseWait's.
RtuRequest SlotWordsRequest(const korvaneV2Comms& comms, int slot, int count);
bool ExchangeSlotWords(korvaneV2Comms& comms, RtuRequest& request, std::uint8_t* reply, int capacity,
                       unsigned flags);
PollJob SlotWordsPoll(const korvaneV2Comms& comms, int slot, int count, int capacity, ReplyShow show);

// One request built by the caller; `show` gets the reply when one came.
PollJob RequestPoll(const RtuRequest& request, ReplyShow show);

// Get Data Blocks for one `block` of RTU `rtu` (0: the destination itself).
// A Send Data Block reply with a message number is acknowledged while the
// poll holds the link, before it is shown. `show` returns false to stop polling.
PollJob DataBlockPoll(korvaneV2Comms& comms, std::uint8_t rtu, std::uint8_t block,
                      std::function<bool(bool answered, const std::uint8_t* reply)> show);

}  // namespace Korvane32
