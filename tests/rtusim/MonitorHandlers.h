#pragma once
// The simulated RTU's answers to the live windows: Get Data Frame (10) with
// a slot's words from MonitorState, and Get Multi Data (16) with register
// values from the registers that Set Multi Data (20) keeps in
// RtuState::config.words (unset registers read 0).
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kGetDataFrame = 10;
constexpr std::uint8_t kSendDataFrame = 11;
constexpr std::uint8_t kGetMultiData = 16;
constexpr std::uint8_t kSendMultiData = 17;

void AddMonitorHandlers(HandlerTable& table);

}  // namespace rtusim
