#pragma once
// The simulated RTU's answers to the register windows, the bit editor and
// the free-form display: Get Data Frame (10) from address 0x400 on (below
// it the module slots' frames), Get Data Blocks (12) for register blocks (block b
// holds the 64 words from address 64 b; the hardware module block keeps its
// own handler), Get Multi Network Data (18) and Send Multi Network Data
// (19). RTU number 0 (or the RTU's own address) reads its own registers;
// a network write to its own address is refused with a Negative Ack.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kGetMultiNetworkData = 18;
constexpr std::uint8_t kSendMultiNetworkData = 19;

void AddRegisterHandlers(HandlerTable& table);

}  // namespace rtusim
