// The CPU firmware download's rules: families, version word, network limits,
// staging and flash places, the program flash request's data bytes, and the
// restarted RTU's greeting.
#include <gtest/gtest.h>

#include <array>

#include "rtutools/FirmwareDownload.h"
#include "rtutools/FirmwareImage.h"
#include "rtutools/ProgramFlash.h"

using namespace Korvane32;

// The lowest bit matters for some types only: 0xA0 is family 1 and 0xA1 family 2, yet 0xC0 and
// 0xC1 are both family 2.
TEST(FirmwareDownload, FamilyFromTheCpuType) {
  const struct {
    std::uint8_t type;
    int family;
  } cases[] = {{0xA0, 1}, {0xA1, 2}, {0xC0, 2}, {0xC1, 2}, {0x40, 5}, {0x41, 5}, {0xE0, 6},
               {0xE1, 6}, {0x60, 3}, {0x80, 3}, {0x00, 4}, {0x20, 4}, {0x01, 4}};
  for (const auto& c : cases) EXPECT_EQ(FirmwareDownloadFamily(c.type), c.family) << std::hex << int(c.type);
}

TEST(FirmwareDownload, VersionWordAndNetworkLimits) {
  // The low half of the first byte leads, the second byte follows and the high half of the first
  // byte ends the word: 1, 29, A.
  EXPECT_EQ(DownloadFirmwareVersion(0xA1, 0x29), 0x129A);
  // Even all-zero input gives a leading 1, so a limit of 0 shuts out no version.
  EXPECT_EQ(DownloadFirmwareVersion(0, 0), 0x1000);
  EXPECT_EQ(LowestNetworkFirmware(1), 0);
  EXPECT_EQ(LowestNetworkFirmware(2), 0);
  EXPECT_EQ(LowestNetworkFirmware(3), 0x136A);
  EXPECT_EQ(LowestNetworkFirmware(4), 0x135C);
  EXPECT_EQ(LowestNetworkFirmware(5), 0x140A);
  EXPECT_EQ(LowestNetworkFirmware(6), 0x100A);
}

// Only family 4 is changed, and only by the file's own extension in either letter case. A folder
// named fw.vk42 does not count.
TEST(FirmwareDownload, Vk42FilesOfFamilyFourGoAsFamilySix) {
  EXPECT_EQ(FamilyForFirmwareFile(4, "/fw/cpu.VK42"), 6);
  EXPECT_EQ(FamilyForFirmwareFile(4, "/fw/cpu.hb42"), 6);
  EXPECT_EQ(FamilyForFirmwareFile(4, "/fw/cpu.hex"), 4);
  EXPECT_EQ(FamilyForFirmwareFile(4, "/fw.vk42/cpu"), 4);
  EXPECT_EQ(FamilyForFirmwareFile(3, "/fw/cpu.vk42"), 3);
}

// The table fixes three values per family; the request is then built with those of family 5, whose
// staging address differs from the others.
TEST(FirmwareDownload, ProgramFlashRequestData) {
  const struct {
    int family;
    std::uint16_t segment, staging;
    int kind;
  } cases[] = {{1, 0x0000, 0x1000, 1}, {2, 0x0000, 0x1000, 2}, {3, 0x8000, 0x1000, 0},
               {4, 0xE000, 0x1000, 0}, {5, 0x8000, 0x0040, 3}, {6, 0x8000, 0x1000, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FirmwareFlashSegment(c.family), c.segment) << c.family;
    EXPECT_EQ(FirmwareStagingAddress(c.family), c.staging) << c.family;
    EXPECT_EQ(FirmwareMemoryKind(c.family), c.kind) << c.family;
  }
  const std::string file = "123456789";
  korvaneV2Comms comms;
  const RtuRequest request =
      ProgramFlashRequest(comms, FirmwareFlashSegment(5), FirmwareStagingAddress(5),
                          static_cast<std::uint16_t>(Paragraphs(1000)),
                          FirmwareCrc(std::vector<std::uint8_t>(file.begin(), file.end())));
  std::vector<std::uint8_t> data;
  for (int i = 0; i < request.DataSize(); ++i) data.push_back(request.Data(i));
  // Four words, high byte first: segment 0x8000, staging 0x0040, 1000 bytes rounded up to 63
  // paragraphs (0x003F), and CRC 0xC8B4. The CRC tail inside an image has the opposite byte order.
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x80, 0x00, 0x00, 0x40, 0x00, 0x3F, 0xC8, 0xB4}));
}

// The restarted RTU's greeting: "OK" in the 4th and 5th bytes, or one byte later.
TEST(RestartGreeting, SaysOkInEitherPlace) {
  constexpr std::uint8_t O = 'O', K = 'K';
  // The letters must be adjacent and in order, starting at index 3 or 4. Starting at 2 or 5, a gap
  // between them, or K before O all fail.
  const struct {
    std::array<std::uint8_t, 7> bytes;  // the first 7 bytes read
    bool ok;
  } cases[] = {{{1, 8, 0xFE, O, K, 0, 0}, true},  {{1, 8, 0xFE, 0, O, K, 0}, true},
               {{1, 8, O, K, 0, 0, 0}, false},    {{1, 8, 0xFE, 0, 0, O, K}, false},
               {{1, 8, 0xFE, O, 0, K, 0}, false}, {{1, 8, 0xFE, K, O, 0, 0}, false},
               {{}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GreetingSaysOk(c.bytes.data()), c.ok) << testing::PrintToString(c.bytes);
}
