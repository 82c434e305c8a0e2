#pragma once
// The simulated RTU dials a network RTU (Dial Site, 65) and plays the dial's
// course (DialState): the dialled station's status register (word 3 of its
// statistics record, read with Get Multi Data) and the dial frames it sends
// of its own accord, good, with a spoiled CRC, or as noise.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kDialSite = 65;

// The dialled station's status register.
constexpr std::uint16_t DialStatusRegister(int rtu) { return static_cast<std::uint16_t>(0x3003 + 8 * rtu); }

// Wraps the Get Multi Data handler already in `table`: add after the monitor handlers.
void AddDialHandlers(HandlerTable& table);

}  // namespace rtusim
