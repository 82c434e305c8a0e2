#pragma once
// The Comms Analyser / Terminal messages (function code 60) the PC sends:
// putting a port of an RTU into terminal or analyser mode and out of it,
// and the frame that carries one typed key to the RTU's port.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "comms/RtuRequest.h"

namespace Korvane32 {

enum class PortMode : std::uint8_t { kLeave = 0, kTerminal = 1, kAnalyser = 3 };

// Data byte 0 of a function code 60 message.
constexpr std::uint8_t kModeRequest = 1;
constexpr std::uint8_t kTerminalReceived = 2;
constexpr std::uint8_t kTerminalSend = 3;
// Frame data byte 0 of a frame the analysing port sent itself.
constexpr std::uint8_t kAnalyserSent = 3;

// The RTU port a remote terminal or analyser reaches.
struct RemotePort {
  int rtu = 0;
  int portIndex = 0;  // the port number 1 to 16 less 1
};
inline constexpr const char* kInvalidRtuAddressText = "Invalid RTU address.";
inline constexpr const char* kInvalidPortNumberText = "Invalid port number.";
inline constexpr int kHighestTerminalRtu = 249;
inline constexpr int kTerminalPorts = 16;

// The RTU address 0 to 249 (an empty one is 0, the RTU on the PC's link)
// and the port number 1 to 16 as typed, each the whole text; or the message
// that refuses the first of them that is no such number. Nothing is wrapped
// or taken as another RTU or port.
struct TypedRemotePort {
  std::optional<RemotePort> port;
  std::string refusal = {};
};
TypedRemotePort ReadRemotePort(const std::string& rtuAddress, const std::string& portNumber);

// The mode request to `rtu` from the PC (data 1, mode, port index).
RtuRequest PortModeRequest(const korvaneV2Comms& comms, int rtu, PortMode mode, int portIndex);
// The whole 13-byte frame with one key for the RTU's port, CRC included; the
// PC address is its message number.
std::array<std::uint8_t, 13> RemoteKeyFrame(const korvaneV2Comms& comms, int rtu, std::uint8_t key,
                                            int portIndex);

}  // namespace Korvane32
