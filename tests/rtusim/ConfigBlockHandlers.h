#pragma once
// The simulated RTU's handlers of the configuration download's requests:
// Set Multi Data (20), Set Data Block (22), Send Pager Info (43), Send Port
// Data Device (45), Send RTU data device (47) and Set Phone Number (61).
// Each keeps what it was sent in RtuState::config and answers a Simple Ack;
// data that does not parse is refused whole with a Negative Ack.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kSetMultiData = 20;
constexpr std::uint8_t kSetDataBlock = 22;
constexpr std::uint8_t kSendPagerInfo = 43;
constexpr std::uint8_t kSendPortDataDevice = 45;
constexpr std::uint8_t kSendRtuDataDevice = 47;
constexpr std::uint8_t kSetPhoneNumber = 61;

void AddConfigBlockHandlers(HandlerTable& table);

}  // namespace rtusim
