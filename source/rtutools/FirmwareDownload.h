#pragma once
// The CPU firmware download's rules without the RTU: the download family of a
// CPU type byte, the firmware version word, the lowest firmware for a network
// download, where the image is staged and flashed, and the data bytes of the
// program flash request (function code 52).
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane32 {

// The download family 1 to 6 of the CPU type byte (RTU status data byte 10).
int FirmwareDownloadFamily(std::uint8_t cpuType);

// The version word the downloads compare, of status data bytes 0 and 1: the
// status page's 12-bit word with the low nibble of byte 0 above it, OR 0x1000
// (0xA1, 0x29 give 0x129A).
std::uint16_t DownloadFirmwareVersion(std::uint8_t data0, std::uint8_t data1);

// The lowest firmware that takes a network download; 0 when every version does.
std::uint16_t LowestNetworkFirmware(int family);

// A family-4 file named ".vk42" or ".hb42" (any letter case) goes as family 6.
int FamilyForFirmwareFile(int family, std::string_view path);

// Flash segment, staging address and memory kind of the file transfer.
std::uint16_t FirmwareFlashSegment(int family);
std::uint16_t FirmwareStagingAddress(int family);
int FirmwareMemoryKind(int family);

// The open-file filter of a family's firmware files ("Name (*.x)|*.x|...", first entry first).
std::string FirmwareFileFilter(int family);
// The HB firmware filters: after Yes to the HB-42 question, or by the CPU type byte.
std::string HbFirmwareFileFilter(bool hb42, std::uint8_t cpuType);
// True for a path whose extension (from its last '.', any case) is ".vk42" or ".hb42".
bool CompactMonitorFile(std::string_view path);
// The extension from the last '.', lower-cased; empty when there is none.
std::string LowerExtension(std::string_view path);

}  // namespace Korvane32
