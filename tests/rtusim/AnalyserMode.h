#pragma once
// The simulated RTU's comms analyser mode (function code 60, mode 3; the
// dispatch of function code 60 is in CommsAnalyserHandlers.cpp): after a
// mode request for a port it reports every frame that passes its link to
// the PC (which stands for the analysed port) in a Comms Analyser message of
// its own: data 3 for a frame the port sent, 4 for one it received, the
// count, four unused bytes and the frame's bytes. Mode 0 stops it.
#include <cstdint>
#include <optional>
#include <vector>

#include "SimFrame.h"

namespace rtusim {

struct RtuState;
struct Reply;

// Data byte 0 of a capture: the port sent the frame / received it.
constexpr std::uint8_t kCaptureSent = 3;
constexpr std::uint8_t kCaptureReceived = 4;
// The most bytes one capture message carries (a frame's 247 data bytes less six).
constexpr std::size_t kMaxCapture = 241;

struct AnalyserModeState {
  bool active = false;
  std::uint8_t portIndex = 0;
  std::vector<std::uint8_t> modeRequests;  // the mode byte of every analyser or leave request
};

// A mode request for analyser mode, or for leaving a mode (which ends the
// analysing too): a Simple Ack.
std::optional<Reply> AnalyserModeRequest(const Bytes& request, RtuState& state);

// The capture message that reports `seen` to the PC at address `pc`; bytes
// past kMaxCapture are left out, the count byte still tells the whole size
// (up to 255).
Bytes AnalyserCaptureFrame(const RtuState& state, std::uint8_t pc, const Bytes& seen, bool sent);

}  // namespace rtusim
