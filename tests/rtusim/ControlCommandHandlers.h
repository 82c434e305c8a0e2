#pragma once
// The simulated RTU's answers to the direct commands: Cold Start RTU (30),
// Set Real Time Clock (36, the status reply's clock), Swap Master CPU (37)
// and Unlock Port Access (49, against the user its security driver knows).
// (Program Control, 33, is MemoryHandlers.h's.)
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kColdStart = 30;
constexpr std::uint8_t kSetRealTimeClock = 36;
constexpr std::uint8_t kSwapMasterCpu = 37;
constexpr std::uint8_t kUnlockPortAccess = 49;

void AddControlCommandHandlers(HandlerTable& table);

}  // namespace rtusim
