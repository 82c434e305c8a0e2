/*
 * Switches the simulated analyser on or off and, while it is on, wraps each request and its reply
 * in capture messages for the PC. AnalyserModeRequest sets the state that ReportToAnalyser later
 * reads under the mutex.
 */
#include "AnalyserMode.h"

#include <algorithm>

#include "Handlers.h"
#include "RtuState.h"
#include "Simulator.h"
#include "TerminalMode.h"

namespace rtusim {

std::optional<Reply> AnalyserModeRequest(const Bytes& request, RtuState& state) {
  // frame: ... 6 code | 7 kind | 8 mode | 9 port | CRC
  if (request.size() < 12 || request[7] != kPortModeRequest) return std::nullopt;
  const std::uint8_t mode = request[8];
  if (mode != kPortAnalyser && mode != kPortNormal) return std::nullopt;
  // Reached only by accepted modes; a refused request leaves the state untouched.
  state.analyser.modeRequests.push_back(mode);
  state.analyser.active = mode == kPortAnalyser;
  state.analyser.portIndex = request[9];
  return Reply{kSimpleAck, {}};
}

Bytes AnalyserCaptureFrame(const RtuState& state, std::uint8_t pc, const Bytes& seen, bool sent) {
  Bytes data{sent ? kCaptureSent : kCaptureReceived,
             static_cast<std::uint8_t>(std::min<std::size_t>(seen.size(), 255)), 0, 0, 0, 0};
  // A frame of 250 bytes gives a count of 250 but carries only its first 241.
  data.insert(data.end(), seen.begin(), seen.begin() + std::min(seen.size(), kMaxCapture));
  return BuildFrame(state.systemId, pc, state.address, 0, 0, kCommsAnalyser, data);
}

void Simulator::ReportToAnalyser(Channel& channel, const Bytes& request, const Reply& reply) {
  Bytes report;
  {
    std::lock_guard lock(mutex);
    // Analyser traffic is not itself reported, so the request that switches the mode on yields no
    // capture.
    if (!state.analyser.active || request[6] == kCommsAnalyser) return;
    // Rebuilds the reply as a frame; the low four bits of request byte 5 move to the high four, so
    // 0x23 gives 0x30.
    const Bytes answer =
        BuildFrame(state.systemId, request[3], state.address, request[4],
                   static_cast<std::uint8_t>((request[5] & 0x0F) << 4), reply.functionCode, reply.data);
    report = AnalyserCaptureFrame(state, request[3], request, false);
    const Bytes sent = AnalyserCaptureFrame(state, request[3], answer, true);
    report.insert(report.end(), sent.begin(), sent.end());
  }
  // Written after the lock is released, so a slow link does not hold up other users of the state.
  WriteAll(channel.fd, report);
}

}  // namespace rtusim
