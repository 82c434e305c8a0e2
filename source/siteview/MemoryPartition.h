#pragma once
// The site's RTU memory partition: from the sizes the user chose, the start
// of every area and the sizes derived from the rest of the site (ladder
// source file, phone directory, DNP-3 ports). Run before every configuration
// download and every compile; the compiler takes its code base from word 0.
#include <cstdint>

class korvaneSiteDocument;
struct MemoryConfig;

namespace Korvane32 {

// E: the event log size the download sends, at least 10 kB for RTU types 2 and 9.
int DownloadEventLogSize(const korvaneSiteDocument& site);

// Recomputes the derived words of the site's MemoryConfig; returns the first
// address after the partition.
std::int64_t UpdateMemoryConfig(korvaneSiteDocument& site);

// The kB the partition needs of the RTU's RAM, with the event log size E
// (areas in expansion memory of RTU type `rtuType` 6 do not count), worked
// out wide so that no size, however large, wraps below the RTU's RAM.
std::int64_t MemoryNeedKb(const MemoryConfig& memory, int rtuType, int eventLogSize);

}  // namespace Korvane32
