/*
 * Turns a CPU type byte into a download family from 1 to 6 and answers from that family what a
 * download needs: the lowest version for the network, the file filters, and where the image is
 * staged and flashed. The functions keep no state, and a family without a case of its own gets the
 * default answer.
 */
#include "rtutools/FirmwareDownload.h"

#include <string>

#include "comms/RtuStatus.h"
#include "shell/NumberText.h"

namespace Korvane32 {

// The order of the tests decides. 0xA2 gives 1 and 0xA3 gives 2, because bit 0 parts the 0xA0
// group. 0x60 and 0x80 miss the exact matches and fall to 3, and types below 0x40 give 4.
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

// The result is compared with DownloadFirmwareVersion's word, which has 0x1000 set in every case,
// so a limit without that bit would let all versions through.
std::uint16_t LowestNetworkFirmware(int family) {
  switch (family) {
    case 3: return 0x136A;
    case 4: return 0x135C;
    case 5: return 0x140A;
    case 6: return 0x100A;
    default: return 0;
  }
}

std::string LowerExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  return LowerCased(path.substr(dot));
}

bool CompactMonitorFile(std::string_view path) {
  const std::string extension = LowerExtension(path);
  return extension == ".vk42" || extension == ".hb42";
}

// Only family 4 is changed, which is also the family an RTU in its monitor is given, so there the
// file decides between the two monitor modes.
int FamilyForFirmwareFile(int family, std::string_view path) {
  return family == 4 && CompactMonitorFile(path) ? 6 : family;
}

std::string FirmwareFileFilter(int family) {
  switch (family) {
    case 1:
    case 2: return "PicoRTU firmware files (*.bin)|*.bin";
    case 6: return "VK-42 firmware files (*.vk42)|*.vk42";
    case 5:
      return "VK-51 firmware files (*.h51)|*.h51|VK-51 firmware files (*.h32)|*.h32|"
             "VK-40 firmware files (*.h32)|*.h32|VK-31 firmware files (*.hex)|*.hex";
    case 3:
      return "VK-40/41 firmware files (*.h32)|*.h32|VK-31 firmware files (*.hex)|*.hex|"
             "VK-51 firmware files (*.h51)|*.h51";
    default:
      return "VK-31 firmware files (*.hex)|*.hex|VK-40 firmware files (*.h32)|*.h32|"
             "VK-42 firmware files (*.vk42)|*.vk42|VK-51 firmware files (*.h51)|*.h51";
  }
}

std::string HbFirmwareFileFilter(bool hb42, std::uint8_t cpuType) {
  if (hb42)
    return "HB-42 firmware files (*.hb42)|*.hb42|HB-31 firmware files (*.hex)|*.hex|"
           "HB-40 firmware files (*.h32)|*.h32";
  if (cpuType & 0xC0) return "HB-40/41 firmware files (*.h32)|*.h32|HB-31 firmware files (*.hex)|*.hex";
  return "HB-31 firmware files (*.hex)|*.hex|HB-40 firmware files (*.h32)|*.h32";
}

// Times 16, 0x8000 and 0xE000 give 0x80000 and 0xE0000, the two image bases that CheckSpan
// accepts.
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

}  // namespace Korvane32
