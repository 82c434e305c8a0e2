#pragma once
// "RTU Memory Usage": how the partition fills the connected RTU's memory,
// from the RTU's status reply (processor, RAM, firmware version) or, without
// an answer, from the site's RTU type. The texts of both summaries (the
// general one and the ZN-31/32/33 one with its expansion memory column) by
// control id, and the figures they are made of.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "site/SiteRecords.h"

class korvaneV2Comms;

namespace Korvane32 {

// What the usage summary needs of the RTU's status reply.
struct RtuMemoryStatus {
  int cpu = 0;  // processor kind (reply byte 17), or the site's RTU type
  std::uint8_t ramFlags = 0xFF;
  std::uint8_t fwLow = 0xFF;
  std::uint8_t fwHigh = 0xFF;
};

inline constexpr int kNoFirmwareVersion = 0xFFF;

// The status of the RTU at the link's destination (the link is checked
// first, the PC's system id going back to 0xAE at destination 0); the site's
// RTU type and no version when it does not answer.
RtuMemoryStatus AskRtuMemoryStatus(korvaneV2Comms& link, int rtuType);

// fwHigh x 16 + (fwLow >> 4); 0xFFF: no version.
int FirmwareVersionWord(const RtuMemoryStatus& status);
// "1.32f" from fwLow 0xF1 and fwHigh 0x32.
std::string FirmwareVersionText(const RtuMemoryStatus& status);

// Event logs that `eventLogKb` holds (`logCount` logs defined, for the
// layout of firmware before 1.30a).
std::uint64_t EventLogCapacity(std::uint32_t eventLogKb, std::uint32_t logCount, int versionWord);
// Network register blocks that the network word holds (bit 15: optimised
// for speed).
std::uint64_t NetworkBlockCapacity(std::uint32_t networkWord);

// The ZN-31/32/33 summary serves a ZN processor, and an unanswered check on
// a site of RTU type 6 whose processor is given as 0xFF.
bool UsesZn31Summary(const RtuMemoryStatus& status, int rtuType);

using UsageTexts = std::map<int, std::string>;
UsageTexts MemoryUsageTexts(const MemoryConfig& memory, const RtuMemoryStatus& status);
UsageTexts Zn31MemoryUsageTexts(const MemoryConfig& memory, const RtuMemoryStatus& status);

// The summaries' rows: label and control id, in groups.
struct UsageRow {
  int id;
  const char* label;
};
struct UsageGroup {
  const char* title;
  std::vector<UsageRow> rows;
};
const std::vector<UsageGroup>& MemoryUsageLayout();
const std::vector<UsageGroup>& Zn31MemoryUsageLayout();

}  // namespace Korvane32
