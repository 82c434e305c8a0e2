#include "ModuleCommandHandlers.h"

namespace rtusim {

namespace {

constexpr int kFirstDataByte = 7;
constexpr int kCrcBytes = 2;
constexpr std::uint8_t kSetModuleWideValues = 3;

Bytes DataOf(const Bytes& request) {
  if (request.size() < kFirstDataByte + kCrcBytes) return {};
  return Bytes(request.begin() + kFirstDataByte, request.end() - kCrcBytes);
}

// Data: slot - 1, 0x0E, channel, sub-command, and in the long form value A
// and value B, high bytes first.
std::optional<Reply> ModuleMessage(const Bytes& request, RtuState& state) {
  const Bytes data = DataOf(request);
  if (data.size() != 4 && data.size() != 8) return Reply{kNegativeAck, {}};
  state.moduleCommands.commands.push_back(data);
  if (data.size() == 8 && data[2] == 0 && data[3] == kSetModuleWideValues)
    state.moduleCommands.settings[data[0] + 1] = {static_cast<std::uint16_t>(data[4] << 8 | data[5]),
                                                  static_cast<std::uint16_t>(data[6] << 8 | data[7])};
  return Reply{state.moduleCommands.commandReply, {}};
}

// Data: 0x00, 0x05, 0x08, slot - 1, 0x0E, 0x00, 0x04 and four zeros. Reply
// data: the first two request bytes, then the two setting words.
std::optional<Reply> ModuleSettingQuery(const Bytes& request, RtuState& state) {
  const Bytes data = DataOf(request);
  if (data.size() != 11) return Reply{kNegativeAck, {}};
  Reply reply{kReplyIOmodule, {data[0], data[1]}};
  if (state.moduleCommands.shortSettingReply) return reply;
  const ModuleSettingWords setting = state.moduleCommands.settings[data[3] + 1];
  PutWord(reply.data, setting.first);
  PutWord(reply.data, setting.second);
  return reply;
}

}  // namespace

void AddModuleCommandHandlers(HandlerTable& table) {
  table[kIOModuleMessage] = ModuleMessage;
  table[kSendIOModuleCommand] = ModuleSettingQuery;
}

}  // namespace rtusim
