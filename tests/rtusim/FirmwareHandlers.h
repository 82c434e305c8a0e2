#pragma once
// The simulated RTU's firmware work: Program Flash RAM (52) copies the image
// staged in its memory into its flash and restarts it, and its ROM monitor
// holds the text dialogue the firmware downloads speak over the serial port.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kProgramFlashRam = 52;

// The restarted RTU's first frame on the line, "OK" at its 4th and 5th bytes.
Bytes RestartGreeting(std::uint8_t systemId, std::uint8_t destination);

// The firmware image CRC as the RTU checks it: CRC-16/USB with its bytes exchanged.
std::uint16_t ImageCrc(const Bytes& bytes);

// Raw bytes from the PC while the monitor runs; returns what the monitor
// sends back (with the greeting after a restart).
Bytes MonitorInput(RtuState& state, const std::uint8_t* bytes, std::size_t count);

// Keyword watch in normal mode: true when `tail` (the last raw bytes seen,
// kept by the caller) now ends with the monitor keyword.
bool EndsWithMonitorKeyword(const std::string& tail);

void AddFirmwareHandlers(HandlerTable& table);

}  // namespace rtusim
