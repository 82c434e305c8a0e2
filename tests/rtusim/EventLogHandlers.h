#pragma once
// The simulated RTU's event logs: Request Event Logging (80) answered with
// Send Event Logging (81) -- the count (5), the first log (2, and 4 at an
// index for firmware below 0x26C), blocks (3) and clearing (6). Entries go
// out in the 12-byte form from firmware level 0x30A and in the older
// 10-byte form below it, by the level the status reply reports. The older
// firmware's definition table lies in memory (Request File) behind the
// items '$'18 and '$'20 (Get Multi Data).
#include <string>

#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kRequestEventLogging = 80;
constexpr std::uint8_t kSendEventLogging = 81;
// Next index of the last block: nothing older is left.
constexpr std::uint16_t kNoOlderLogs = 0xFFFF;

void AddEventLogHandlers(HandlerTable& table);

// The firmware level the status reply carries (0x30A: version x.30a).
void SetFirmwareLevel(RtuState& state, int level);
int FirmwareLevel(const RtuState& state);

// A ring of `count` logs of every kind (system events, registers, bits and
// 32-bit values) a minute apart, at firmware level 0x30A, for a person
// trying the event log window.
void PutSampleEventLogs(RtuState& state, int count);

struct SimEventLogDefinition {
  std::string label;  // at most 12 characters
  std::uint8_t valueType = 0;
  std::uint8_t logClass = 0;  // 0 ends the table
  std::uint8_t rtu = 0;
  std::uint16_t address = 0;
};
// Writes the definition table at memory segment `segment` and announces it
// (address and count) through the items '$'18 and '$'20.
void PutEventLogDefinitions(RtuState& state, std::uint16_t segment,
                            const std::vector<SimEventLogDefinition>& definitions);

}  // namespace rtusim
