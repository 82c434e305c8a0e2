#pragma once
// The simulated RTU's ring of event logs, as Request Event Logging (80)
// reads, filters and clears it.
#include <cstdint>
#include <optional>
#include <vector>

namespace rtusim {

struct SimEventLog {
  std::uint32_t time = 0;  // seconds since 1970
  std::uint16_t msecs = 0;  // or the high word of a 32-bit value
  std::uint16_t value = 0;
  std::uint16_t address = 0;  // kind in bits 15-14
  std::uint8_t rtu = 0;
  std::uint8_t logClass = 0;  // priority bits 7-5, user type bits 4-0
  std::uint8_t definition = 0;  // index sent in the older 10-byte entry
};

struct EventLogState {
  // The ring in slot order; it is full: the oldest log sits in the slot after
  // `newest`. Blocks read from a slot towards older logs.
  std::vector<SimEventLog> ring;
  std::size_t newest = 0;
  // Count reply with the 32-bit form (length byte 18) instead of 16 bits.
  bool wideCount = false;
  // Reported instead of the ring's size when set.
  std::optional<std::uint32_t> reportedCount;
  // The block request with this number (1 = the first) is not answered and
  // the TCP connection is closed; the RTU stays silent to event-log
  // requests after that. 0: never.
  int cutAtBlock = 0;
  bool cut = false;
  int blocksRead = 0;
  int clears = 0;
};

}  // namespace rtusim
