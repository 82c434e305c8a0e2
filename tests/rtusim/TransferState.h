#pragma once
// What the simulated RTU keeps of memory transfers and program control: its
// memory by address in its own addressing scheme, the logic and I/O scanning
// switches, the program-code blocks, a connection cut during a transfer, and
// its ROM monitor, which takes raw bytes and says nothing.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "SimFrame.h"

namespace rtusim {

struct TransferState {
  // Memory bytes by linear address (MemoryHandlers.h: LinearAddress).
  std::map<std::uint32_t, std::uint8_t> memory;
  // Program Control requests in the order received: (0 logic / 1 I/O, 1 enable / 0 disable).
  std::vector<std::pair<std::uint8_t, std::uint8_t>> programControls;
  // Program-code blocks by block number, as received.
  std::map<int, Bytes> programCode;
  // Data bytes of SendFile and program-code blocks received so far.
  long transferBytes = 0;
  // When transferBytes reaches this, the block is not answered and the TCP
  // connection is closed (once); -1: never.
  long cutAfterBytes = -1;
  int cuts = 0;

  // ROM monitor: while set, every byte received is kept raw and not framed.
  bool romMonitor = false;
  Bytes monitorBytes;
  // When this many raw bytes have come, the monitor sends one byte back (once); -1: never.
  long speakAfterBytes = -1;
  bool monitorSpoke = false;  // the byte has been sent
};

}  // namespace rtusim
