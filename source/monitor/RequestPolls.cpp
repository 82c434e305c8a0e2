#include "monitor/RequestPolls.h"

#include <memory>
#include <vector>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

RtuRequest SlotWordsRequest(const korvaneV2Comms& comms, int slot, int count) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataFrame::kCode);
  request.Add8(static_cast<std::uint32_t>(count));
  request.Add16(static_cast<std::uint32_t>((slot - 1) * 16));
  return request;
}

bool ExchangeSlotWords(korvaneV2Comms& comms, RtuRequest& request, std::uint8_t* reply, int capacity, unsigned flags) {
  return comms.ConverseWait(request.Frame(), request.Length(), reply, flags, capacity) &&
         FrameCode(reply) == SendDataFrame::kCode;
}

PollJob SlotWordsPoll(korvaneV2Comms& comms, int slot, int count, int capacity, ReplyShow show) {
  auto reply = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(capacity));
  return {[link = &comms, request = SlotWordsRequest(comms, slot, count), reply, capacity]() mutable {
            return ExchangeSlotWords(*link, request, reply->data(), capacity, kRepeated);
          },
          [reply, show = std::move(show)](bool answered) {
            show(answered, reply->data());
            return true;
          }};
}

PollJob RequestPoll(korvaneV2Comms& comms, const RtuRequest& request,
                    std::function<void(bool answered, const std::uint8_t* reply)> show) {
  auto reply = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(kMaxFrameSize));
  return {[link = &comms, request = RtuRequest(request), reply]() mutable {
            return link->ConverseWait(request.Frame(), request.Length(), reply->data(), kRepeated, kMaxFrameSize);
          },
          [reply, show = std::move(show)](bool answered) {
            show(answered, reply->data());
            return true;
          }};
}

PollJob DataBlockPoll(korvaneV2Comms& comms, std::uint8_t rtu, std::uint8_t block,
                      std::function<bool(bool answered, const std::uint8_t* reply)> show) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataBlocks::kCode);
  request.Add8(1);  // one block
  request.Add8(rtu);
  request.Add8(block);
  auto reply = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(kMaxFrameSize));
  return {[link = &comms, request, reply, ackTo = comms.RtuAddress()]() mutable {
            std::uint8_t* frame = reply->data();
            if (!link->ConverseWait(request.Frame(), request.Length(), frame, kRepeated)) return false;
            if (FrameCode(frame) == SendDataBlock::kCode && OwnNumber(frame))
              link->SendSimpleAck(ackTo, 0, frame[kFrameNumberAt]);
            return true;
          },
          [reply, show = std::move(show)](bool answered) { return show(answered, reply->data()); }};
}

}  // namespace Korvane32
