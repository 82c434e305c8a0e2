#include "MonitorHandlers.h"

namespace rtusim {

namespace {

void PutWord(Bytes& data, std::uint16_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value));
}

// Data: word count, register address (slot - 1) x 16, high first. Reply data:
// present flag, the address, then the words.
std::optional<Reply> GetDataFrame(const Bytes& request, RtuState& state) {
  if (request.size() != 12) return Reply{kNegativeAck, {}};
  const int count = request[7];
  const int slot = (request[8] << 8 | request[9]) / 16 + 1;
  const auto found = state.monitor.moduleSlots.find(slot);
  const bool present = found != state.monitor.moduleSlots.end() && found->second.present;
  Reply reply{kSendDataFrame, {static_cast<std::uint8_t>(present ? 1 : 0), request[8], request[9]}};
  for (int i = 0; i < count; ++i) {
    // Past 16 words the frame reads on into the next slots' blocks.
    const auto block = state.monitor.moduleSlots.find(slot + i / 16);
    const auto index = static_cast<std::size_t>(i % 16);
    const bool held = present && block != state.monitor.moduleSlots.end() && index < block->second.words.size();
    PutWord(reply.data, held ? block->second.words[index] : 0);
  }
  return reply;
}

// Data: item count, then each item's id. Reply data: the count, then per item
// its id and value.
std::optional<Reply> GetMultiData(const Bytes& request, RtuState& state) {
  const std::size_t count = request.size() > 7 ? request[7] : 0;
  if (request.size() != 10 + 2 * count) return Reply{kNegativeAck, {}};
  Reply reply{kSendMultiData, {static_cast<std::uint8_t>(count)}};
  for (std::size_t i = 0; i < count; ++i) {
    const auto id = static_cast<std::uint16_t>(request[8 + 2 * i] << 8 | request[9 + 2 * i]);
    const auto value = state.config.words.find(id);
    PutWord(reply.data, id);
    PutWord(reply.data, value == state.config.words.end() ? 0 : value->second);
  }
  return reply;
}

}  // namespace

void AddMonitorHandlers(HandlerTable& table) {
  table[kGetDataFrame] = GetDataFrame;
  table[kGetMultiData] = GetMultiData;
}

}  // namespace rtusim
