/*
 * Builds poll jobs that send one request and pass the reply to a callback, and also offers a
 * blocking exchange for slot words. A job pairs a step function, which drives the link, with a
 * drawing function that runs on the outcome. Both hold the same heap object by shared pointer, so
 * the request bytes and the reply buffer last as long as either needs them. Register block polls
 * add an acknowledgement between the answer and the drawing.
 */
#include "monitor/RequestPolls.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

namespace {

// A poll of one request, from its start to its drawing.
struct OneRequest {
  // Steps hands out raw pointers into both members, so neither may be reassigned or resized while
  // the poll is under way.
  RtuRequest request;
  std::vector<std::uint8_t> reply;

  // Its only step; then `after`, with the link still held, once it was answered.
  static LinkPoller::Steps Steps(const std::shared_ptr<OneRequest>& poll, std::function<void()> after = {}) {
    return [poll, after = std::move(after)](int done, bool answered) -> std::optional<PollStep> {
      // The first call supplies the request; the next one runs `after` if there was an answer, and
      // the empty result ends the poll.
      if (done == 0)
        return PollStep::Request(poll->request.Frame(), poll->request.Length(), poll->reply.data(),
                                 static_cast<int>(poll->reply.size()));
      if (answered && after) after();
      return std::nullopt;
    };
  }
};

std::shared_ptr<OneRequest> Poll(const RtuRequest& request, int capacity) {
  return std::make_shared<OneRequest>(OneRequest{request, std::vector<std::uint8_t>(static_cast<std::size_t>(capacity))});
}

}  // namespace

bool ShownReply::Repeats(const std::uint8_t* reply) {
  // The CRC takes the frame's last two bytes (its length byte is the index of the last).
  const int count = std::max(FrameLength(reply) - 1, kFrameNumberAt + 1);
  std::vector<std::uint8_t> said(reply, reply + count);
  // The frame number can differ between replies with equal content, so it is blanked before
  // comparing.
  said[kFrameNumberAt] = 0;
  if (said == kept) return true;
  kept = std::move(said);
  return false;
}

RtuRequest SlotWordsRequest(const korvaneV2Comms& comms, int slot, int count) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataFrame::kCode);
  request.Add8(static_cast<std::uint32_t>(count));
  // Slots count from 1 and lie 16 words apart: slot 3 starts at 32.
  request.Add16(static_cast<std::uint32_t>((slot - 1) * 16));
  return request;
}

bool ExchangeSlotWords(korvaneV2Comms& comms, RtuRequest& request, std::uint8_t* reply, int capacity, unsigned flags) {
  return comms.ConverseWait(request.Frame(), request.Length(), reply, flags, capacity) &&
         FrameCode(reply) == SendDataFrame::kCode;
}

PollJob SlotWordsPoll(const korvaneV2Comms& comms, int slot, int count, int capacity, ReplyShow show) {
  auto poll = Poll(SlotWordsRequest(comms, slot, count), capacity);
  return {OneRequest::Steps(poll), [poll, show = std::move(show)](bool answered) {
            const std::uint8_t* reply = poll->reply.data();
            // A wrong reply code is reported like no answer, whereas RequestPoll passes on the
            // bare result and leaves the code to its callback.
            show(answered && FrameCode(reply) == SendDataFrame::kCode, reply);
            return true;
          }};
}

PollJob RequestPoll(const RtuRequest& request, ReplyShow show) {
  auto poll = Poll(request, kMaxFrameSize);
  return {OneRequest::Steps(poll), [poll, show = std::move(show)](bool answered) {
            show(answered, poll->reply.data());
            return true;
          }};
}

PollJob DataBlockPoll(korvaneV2Comms& comms, std::uint8_t rtu, std::uint8_t block,
                      std::function<bool(bool answered, const std::uint8_t* reply)> show) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataBlocks::kCode);
  request.Add8(1);  // one block
  request.Add8(rtu);
  request.Add8(block);
  auto poll = Poll(request, kMaxFrameSize);
  // The address is copied now, so the acknowledgement goes to the RTU that was asked even if the
  // setting changes meanwhile. The link is kept as a pointer and must outlive the job.
  auto acknowledge = [link = &comms, poll, ackTo = comms.RtuAddress()] {
    const std::uint8_t* frame = poll->reply.data();
    if (FrameCode(frame) == SendDataBlock::kCode && OwnNumber(frame)) link->SendSimpleAck(ackTo, 0, frame[kFrameNumberAt]);
  };
  return {OneRequest::Steps(poll, std::move(acknowledge)),
          [poll, show = std::move(show)](bool answered) { return show(answered, poll->reply.data()); }};
}

}  // namespace Korvane32
