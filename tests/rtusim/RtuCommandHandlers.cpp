#include "RtuCommandHandlers.h"

namespace rtusim {

namespace {

// Data 0x01, 0x00, block: the first two echoed, the count of slot entries,
// then type and version of every slot.
std::optional<Reply> GetDataBlocks(const Bytes& request, RtuState& state) {
  if (request.size() != 12 || request[9] != kHardwareModuleBlock) return Reply{kNegativeAck, {}};
  Reply reply{kSendDataBlock, {request[7], request[8], static_cast<std::uint8_t>(state.hardwareModules.size())}};
  reply.ownNumber = state.monitor.moduleBlockNumber;
  for (const HardwareModule& module : state.hardwareModules) {
    reply.data.push_back(module.type);
    reply.data.push_back(module.version);
  }
  return reply;
}

std::optional<Reply> WarmStart(const Bytes&, RtuState& state) {
  ++state.warmStarts;
  return Reply{kSimpleAck, {}};
}

}  // namespace

void AddRtuCommandHandlers(HandlerTable& table) {
  table[kGetDataBlocks] = GetDataBlocks;
  table[kWarmStart] = WarmStart;
}

}  // namespace rtusim
