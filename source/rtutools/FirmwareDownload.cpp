#include "rtutools/FirmwareDownload.h"

#include <cctype>
#include <string>

#include "comms/RtuStatus.h"

namespace Korvane32 {

int FirmwareDownloadFamily(std::uint8_t cpuType) {
  const int high = cpuType & 0xE0;
  if ((cpuType & 0xE1) == 0xA0) return 1;
  if (high == 0xA0 || high == 0xC0) return 2;
  if (high == 0x40) return 5;
  if (high == 0xE0) return 6;
  if (cpuType & 0xC0) return 3;
  return 4;
}

std::uint16_t DownloadFirmwareVersion(std::uint8_t data0, std::uint8_t data1) {
  const unsigned word = ((data0 & 0x0Fu) << 12) | static_cast<unsigned>(FirmwareVersionWord(data0, data1));
  return static_cast<std::uint16_t>(word | 0x1000);
}

std::uint16_t LowestNetworkFirmware(int family) {
  switch (family) {
    case 3: return 0x136A;
    case 4: return 0x135C;
    case 5: return 0x140A;
    case 6: return 0x100A;
    default: return 0;
  }
}

int FamilyForFirmwareFile(int family, std::string_view path) {
  if (family != 4) return family;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return family;
  std::string extension(path.substr(dot));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".vk42" || extension == ".hb42" ? 6 : family;
}

std::uint16_t FirmwareFlashSegment(int family) {
  if (family == 3 || family == 5 || family == 6) return 0x8000;
  if (family == 4) return 0xE000;
  return 0x0000;
}

std::uint16_t FirmwareStagingAddress(int family) { return family == 5 ? 0x0040 : 0x1000; }

int FirmwareMemoryKind(int family) {
  if (family == 5) return 3;
  if (family == 1 || family == 2) return family;
  return 0;
}

std::array<std::uint8_t, 8> ProgramFlashData(std::uint16_t segment, std::uint16_t staging, std::uint16_t paragraphs,
                                             std::uint16_t crc) {
  const auto high = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  const auto low = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  return {high(segment), low(segment), high(staging), low(staging), high(paragraphs), low(paragraphs), high(crc),
          low(crc)};
}

}  // namespace Korvane32
