#pragma once
// The simulated RTU's answers to a configuration upload, all from what the
// configuration download stored (RtuState::config): Get Data Blocks (12) of
// the module, port and network tables and the inactivity monitors, Request
// Pager Info (44), Request port data device (46: modem and Ethernet
// settings) and Request RTU data device (48: phone directory). Get Multi
// Data is MonitorHandlers.h's. Blocks no download filled go to the handler
// that was in the table before (hardware modules, registers).
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kRequestPagerInfo = 44;
constexpr std::uint8_t kRequestPortDataDevice = 46;
constexpr std::uint8_t kRequestRtuDataDevice = 48;

// The 16-bit words a configuration data block holds: 64 table words for the
// module (0x28-0x37), port (0xA0-0xA7) and network (0xC0-0xDF) blocks, what
// Set Data Block stored for any other.
std::vector<std::uint16_t> ConfigBlockWords(const RtuState& state, std::uint8_t block);

void AddUploadHandlers(HandlerTable& table);

}  // namespace rtusim
