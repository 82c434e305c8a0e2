#pragma once
// The simulated RTU's answers to the requests around a configuration
// download: Get Data Blocks (12) for the hardware module block 0x84, which
// tells each slot's module type and version, and Warm Start RTU (31), which
// is counted.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kGetDataBlocks = 12;
constexpr std::uint8_t kSendDataBlock = 13;
constexpr std::uint8_t kWarmStart = 31;
constexpr std::uint8_t kHardwareModuleBlock = 0x84;

void AddRtuCommandHandlers(HandlerTable& table);

}  // namespace rtusim
