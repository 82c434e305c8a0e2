#pragma once
// The ladder download: a compiled logic file checked against the RTU at the
// link's destination, the RTU's logic and I/O scanning stopped, the logic
// written (whole or only its changes), the event-log definitions of older
// firmware sent, and the RTU started again. korvaneV2Comms::DownloadLadder
// runs it; the pieces below are its tables and checks.
#include <array>
#include <cstdint>
#include <string>

#include "comms/CompiledLogicHeader.h"

class korvaneV2Comms;

namespace Korvane32 {

// What the RTU's status reply tells the download.
struct LadderTarget {
  int firmware = 0;       // F: the 12-bit version
  int versionWord = 0;    // V: 0x1000 + F, compared with the file's firmware range
  int fullVersion = 0;    // W: chooses the transfer protocol
  std::uint8_t cpuKind = 0;  // K
  int rtuType = 0;        // T
  LogicProcessor processor = LogicProcessor::kX86_16;
  int downloadType = 0;
  std::array<std::uint16_t, 3> options{};  // the drivers the RTU's firmware carries
};

// From a status reply frame (256-byte buffer).
LadderTarget LadderTargetOf(const std::uint8_t* statusReply);

// The RTU's memory partition items the download uses.
struct LogicPartition {
  std::uint32_t logicStart = 0;  // L, in the unit of the download type
  std::uint32_t logicKb = 0;     // S
  std::uint32_t eventLogStart = 0;  // E, a real-mode segment
};

// From a SendMultiData reply frame; items missing from it count as 0.
LogicPartition LogicPartitionOf(const std::uint8_t* reply, int downloadType);

// The names of the drivers the file needs that the RTU lacks, each followed
// by ", ", word 1 first; empty when none is missing.
std::string MissingDriverNames(const std::array<std::uint16_t, 3>& required, const LadderTarget& target);

// False when the logic was compiled for another place in the RTU's memory.
bool CodeBaseMatches(const CompiledLogicHeader& header, const LadderTarget& target, std::uint32_t logicStart);

// The numbered program-code blocks (function code 32) instead of SendFile.
bool UsesProgramCode(const LadderTarget& target);

}  // namespace Korvane32
