/*
 * Plays the RTU's side of terminal mode: mode requests set a port's entry in the shared state, and
 * key frames count just while that entry reads kPortTerminal, so a port must be entered before it
 * is typed at.
 */
#include "TerminalMode.h"

#include <algorithm>

namespace rtusim {

namespace {

// Data bytes 0 to 2 of a mode request and the CRC.
constexpr std::size_t kModeRequestSize = 7 + 3 + 2;
// Data 3, 1, key, port index and the CRC.
constexpr std::size_t kKeyFrameSize = 7 + 4 + 2;
// Terminal bytes in one frame: the length byte counts to 255.
constexpr std::size_t kMaxTerminalBytes = 255 - 8 - 2;

// Bytes past the 245th are dropped, not carried into a second frame: 300 in gives n = 245.
Reply TerminalBytes(const Bytes& bytes) {
  const std::size_t n = std::min(bytes.size(), kMaxTerminalBytes);
  Reply reply{kCommsAnalyser, {kTerminalBytes, static_cast<std::uint8_t>(n)}};
  reply.data.insert(reply.data.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
  return reply;
}

}  // namespace

std::optional<Reply> EnterTerminalMode(const Bytes& request, RtuState& state) {
  if (request.size() < kModeRequestSize) return Reply{kNegativeAck, {}};
  // A scripted refusal returns before the port's mode is touched.
  if (state.terminal.refuseWith) return Reply{*state.terminal.refuseWith, {}};
  // The mask keeps the index within 0 to 15: 0x12 selects port 2.
  state.terminal.portModes[request[9] & 0x0F] = kPortTerminal;
  return Reply{kSimpleAck, {}};
}

std::optional<Reply> LeavePortMode(const Bytes& request, RtuState& state) {
  if (request.size() < kModeRequestSize) return Reply{kNegativeAck, {}};
  state.terminal.portModes[request[9] & 0x0F] = kPortNormal;
  return Reply{kSimpleAck, {}};
}

std::optional<Reply> TerminalKey(const Bytes& request, RtuState& state) {
  if (request.size() != kKeyFrameSize || request[8] != 1) return std::nullopt;
  const std::uint8_t key = request[9];
  const int port = request[10] & 0x0F;
  if (state.terminal.portModes[port] != kPortTerminal) return std::nullopt;
  // Recorded before the reply is worked out, so a key that draws no output still shows in `typed`.
  state.terminal.typed[port].push_back(key);
  const TerminalDevice& device = state.terminal.devices[port];
  Bytes said;
  if (device.echo) said.push_back(key);
  // The answer follows the echo in the same frame: 'A' answered by "OK" gives "AOK".
  if (const auto answer = device.answers.find(key); answer != device.answers.end())
    said.insert(said.end(), answer->second.begin(), answer->second.end());
  if (said.empty()) return std::nullopt;
  return TerminalBytes(said);
}

// Needs no request; longer text must be split by the caller, as the 245-byte cut applies here too.
Bytes TerminalBytesFrame(const RtuState& state, std::uint8_t pc, const Bytes& bytes) {
  const Reply reply = TerminalBytes(bytes);
  return BuildFrame(state.systemId, pc, state.address, 0, 0, reply.functionCode, reply.data);
}

}  // namespace rtusim
