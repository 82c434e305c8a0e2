#pragma once
// The simulated RTU's answer to Get Diagnostic Info (40 -> 41), Hang Up
// Site (66) and Carrier Test (51). Its counters
// (items 0x2417, 0x2418) are registers of config.words, read and reset
// through Get and Set Multi Data.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kGetDiagnosticInfo = 40;
constexpr std::uint8_t kSendDiagnosticInfo = 41;
constexpr std::uint8_t kCarrierTest = 51;
constexpr std::uint8_t kHangUpSite = 66;

void AddDiagnosticHandlers(HandlerTable& table);

}  // namespace rtusim
