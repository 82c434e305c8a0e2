#pragma once
// The simulated RTU's answer to Request driver info (58 -> 59): the record of
// the asked driver number, or a record whose first byte 0 ends the list.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kRequestDriverInfo = 58;
constexpr std::uint8_t kSendDriverInfo = 59;

void AddDriverHandlers(HandlerTable& table);

}  // namespace rtusim
