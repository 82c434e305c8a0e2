#pragma once
// The ports of the simulated RTU as the PC's comms terminal and analyser see
// them: which mode each port is in, and the device a terminal reaches there.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace rtusim {

// A port's mode, as the mode request names it.
constexpr std::uint8_t kPortNormal = 0;
constexpr std::uint8_t kPortTerminal = 1;
constexpr std::uint8_t kPortAnalyser = 3;

// What sits on a port: it repeats every byte it is sent (`echo`) and, after
// that, answers the bytes in `answers` with their text (a small scripted
// device: a prompt after a carriage return, say).
struct TerminalDevice {
  bool echo = true;
  std::map<std::uint8_t, std::vector<std::uint8_t>> answers;
};

struct TerminalState {
  std::array<std::uint8_t, 16> portModes{};  // by port index, kPort*
  // Set: the mode request is answered with this function code instead of a
  // Simple Ack (an RTU without terminal support).
  std::optional<std::uint8_t> refuseWith;
  std::array<TerminalDevice, 16> devices{};
  // The bytes the PC's key frames carried to each port, in order.
  std::array<std::vector<std::uint8_t>, 16> typed{};
};

}  // namespace rtusim
