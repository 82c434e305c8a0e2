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

// An RTU address or port number typed for a remote terminal or analyser:
// the whole text is the number (an empty one is 0); nullopt for a text that
// is no number, "12abc" and "1,5" among them.
std::optional<int> TypedTerminalEntry(const std::string& text);
inline constexpr const char* kInvalidRtuAddressText = "Invalid RTU address.";
inline constexpr const char* kInvalidPortNumberText = "Invalid port number.";

// The address the user typed: addresses above 249 are not RTUs and mean 0.
int TerminalRtuAddress(int entered);
// The port number 1 to 16 the user typed as the RTU's port index 0 to 15.
int TerminalPortIndex(int portNumber);

// The mode request to `rtu` from the PC (data 1, mode, port index).
RtuRequest PortModeRequest(const korvaneV2Comms& comms, int rtu, PortMode mode, int portIndex);
// The whole 13-byte frame with one key for the RTU's port, CRC included; the
// PC address is its message number.
std::array<std::uint8_t, 13> RemoteKeyFrame(const korvaneV2Comms& comms, int rtu, std::uint8_t key,
                                            int portIndex);

}  // namespace Korvane32
