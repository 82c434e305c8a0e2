#pragma once
// Figures of the memory partition that follow from the rest of the site: the
// ladder source file, the phone directory in use and the DNP3 comms ports.
#include <cstdint>
#include <optional>

class korvaneSiteDocument;

namespace Korvane32 {

// The length of the site's ladder file (the site file's name with ".LL");
// nullopt when it cannot be read.
std::optional<std::uintmax_t> LadderSourceBytes(const korvaneSiteDocument& site);
// The kB a ladder source file of this length takes in the RTU with its
// 64-byte header, rounded up.
std::int32_t LadderSourceKbOf(std::uintmax_t bytes);
// The entries up to and including the last phone directory entry in use.
int PhoneEntriesUsed(const korvaneSiteDocument& site);
// The kB the phone directory's entries take in the RTU, 61 bytes each.
std::int64_t PhoneDirectoryKb(std::int64_t entries);
// The DNP3 buffers the partition needs, 5 kB each: on an RTU of type 3 one
// per network link that leaves by a DNP3 port; otherwise one per DNP3 port,
// four for an Ethernet port.
int Dnp3BufferCount(const korvaneSiteDocument& site);

}  // namespace Korvane32
