// The driver download's rules: families, header, the version list and its
// questions in their order, flash and SRAM placement, the countdown texts.
#include <gtest/gtest.h>

#include <random>

#include "rtutools/DriverDownload.h"

using namespace Korvane32;

TEST(DriverDownload, FamilyFromTheCpuType) {
  const struct {
    std::uint8_t type;
    // The low bit can matter: 0x60 is family 4 but 0x61 is family 1, while 0xE0 and 0xE1 are both
    // 6. The types 0x00, 0x20 and 0x80 share family 2 with 0xC0.
    int family;
  } cases[] = {{0xE0, 6}, {0xE1, 6}, {0xC0, 2}, {0xA1, 2}, {0x40, 3}, {0x41, 3},
               {0x01, 1}, {0x61, 1}, {0x60, 4}, {0x00, 2}, {0x20, 2}, {0x80, 2}};
  for (const auto& c : cases) EXPECT_EQ(DriverFamily(c.type), c.family) << std::hex << int(c.type);
  EXPECT_EQ(DriverVersionListName(2), "HDRIVERS.VER");
  EXPECT_EQ(DriverVersionListName(4), "DRIVERS.VER");
  EXPECT_EQ(DriverFlashArea(4).start, 0xC000u);
  EXPECT_EQ(DriverFlashArea(6).end, 0xF000u);
  EXPECT_EQ(DriverFlashArea(3).start, 0xF800u);
}

TEST(DriverDownload, HeaderFieldsAndTheirByteOrder) {
  std::vector<std::uint8_t> bytes(32, 0);
  const std::string name = "MODBUSMASTER12X";  // 15 characters: only 14 belong to the name
  std::copy(name.begin(), name.end(), bytes.begin() + 5);
  // Must come after the copy above: the name's 15th character landed on offset 19, the first
  // version byte, and is overwritten here.
  bytes[19] = 0x01;
  bytes[20] = 0x23;
  bytes[25] = 0x00;
  bytes[26] = 0xF9;
  auto header = ReadDriverHeader(bytes, 4);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->name, "MODBUSMASTER12");
  // The same two bytes, 01 23, are 0x2301 for family 4, which has the low byte first, and 0x0123
  // for family 2.
  EXPECT_EQ(header->version, 0x2301);
  EXPECT_EQ(header->fixedFlashSegment, 0xF900);
  // The flags and the high byte of the fixed segment are the same byte, at offset 26.
  EXPECT_EQ(header->flags, 0xF9);
  EXPECT_EQ(ReadDriverHeader(bytes, 2)->version, 0x0123);
  // Offset 8 is the fourth character, so the name now ends at the zero after "MOD".
  bytes[8] = 0;
  EXPECT_EQ(ReadDriverHeader(bytes, 4)->name, "MOD");
  // 26 bytes end just before offset 26, so one header byte is missing and nothing is returned.
  EXPECT_FALSE(ReadDriverHeader(std::span(bytes.data(), 26), 4));
}

TEST(DriverDownload, VersionListLinesForTheDriver) {
  // Only the first MODBUS line and the one with commas count. The quoted name must match as a
  // whole, so MODBUSX is left out, and a line with a bad or missing token, or without its opening
  // quote, is skipped without spoiling the others.
  const std::string text =
      "; driver versions\r\n"
      "\"MODBUS\"  v129a  dv1a3\r\n"
      "\"MODBUSX\" v140b dv200\r\n"
      "\"DNP3\" v130c dv101\n"
      "\"MODBUS\",v100f,0x2ff\r\n"
      "\"MODBUS\" v12Xa dv100\r\n"   // a firmware token that is no version
      "\"MODBUS\" v129g dv100\r\n"   // letter beyond f
      "\"MODBUS\" v129a dv1G3\r\n"   // no hexadecimal version
      "\"MODBUS\" v129a\r\n"
      "MODBUS\" v129a dv100\r\n";
  const auto rules = ReadDriverVersionList(text, "MODBUS");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].minimumFirmware, 0x129A);
  EXPECT_EQ(rules[0].requiredVersion, 0x1A3);
  EXPECT_EQ(rules[1].minimumFirmware, 0x100F);
  EXPECT_EQ(rules[1].requiredVersion, 0x2FF);
  EXPECT_TRUE(ReadDriverVersionList(text, "").empty());
  EXPECT_EQ(ReadDriverVersionList(text, "DNP3").size(), 1u);
}

// The firmware question comes before the beta one, and that before the update. Firmware 0x1299
// misses 0x129A in the last digit only and gets neither the firmware nor the update question.
// Without a rule even version 0x0FF asks nothing. In the case with three rules the first is
// satisfied, the second asks, and the third, which wants 0x130, is not reached.
TEST(DriverDownload, QuestionsInTheirOrder) {
  const std::string firmware = "This driver requires firmware v1.29a or later.\nDownload anyway?";
  const std::string beta = "Driver is BETA release 0ff.\nDownload anyway?";
  const std::string updated = "Updated driver version required.\nDriver version 120, required version 130\nDownload anyway?";
  const struct {
    const char* name;
    std::vector<DriverVersionRule> rules;
    std::string driver;
    std::uint16_t version, firmware;
    std::optional<std::string> question;
  } cases[] = {
      {"firmware too old", {{0x129A, 0x120}}, "MODBUS", 0x120, 0x128A, firmware},
      {"firmware first, even for a beta", {{0x129A, 0x0FF}}, "MODBUS", 0x0FF, 0x128A,
       "This driver requires firmware v1.29a or later.\nDownload anyway?"},
      {"beta", {{0x129A, 0x120}}, "MODBUS", 0x0FF, 0x130A, beta},
      {"updated driver", {{0x129A, 0x130}}, "MODBUS", 0x120, 0x129A, updated},
      {"redundancy never asks for an update", {{0x129A, 0x130}}, "REDUNDANCY", 0x120, 0x129A, std::nullopt},
      {"update needs the firmware", {{0x129A, 0x130}}, "MODBUS", 0x120, 0x1299, std::nullopt},
      {"all well", {{0x129A, 0x120}}, "MODBUS", 0x120, 0x129A, std::nullopt},
      {"first line that asks wins", {{0x100A, 0x110}, {0x129A, 0x120}, {0x100A, 0x130}}, "MODBUS", 0x120, 0x128A,
       firmware},
      {"no rules", {}, "MODBUS", 0x0FF, 0x100A, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DriverVersionQuestion(c.rules, c.driver, c.version, c.firmware), c.question) << c.name;
}

TEST(DriverDownload, RandomVersionListsAreReadSafely) {
  // The fixed seed repeats the same texts on every run, so a failing round can be found again.
  std::mt19937 random(77);
  // Pieces of real lines, so that some texts come close to a valid rule. In every third round up
  // to five bytes are then replaced by random ones.
  const std::string pieces[] = {"\"", "MODBUS", "\"", " ", ",", "v129a", "dv", "1a3", "\r\n", "\n", "z", "0"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    if (round % 3 == 0)
      for (int i = 0; i < 5 && !text.empty(); ++i) text[random() % text.size()] = static_cast<char>(random() % 256);
    // Whatever the text, a rule that is returned must end in a firmware letter from a to f.
    for (const auto& rule : ReadDriverVersionList(text, "MODBUS")) {
      EXPECT_GE(rule.minimumFirmware & 0xF, 0xA) << round;
      EXPECT_LE(rule.minimumFirmware & 0xF, 0xF) << round;
    }
  }
}

TEST(DriverDownload, SramPlacement) {
  DriverDownloadParams params;
  params.type = 4;
  params.sramStart = 0x2000;
  params.sramSize = 0x400;
  params.paragraphs = 0x140;
  auto placement = PlaceDriverInSram(params);
  EXPECT_TRUE(placement.fits);
  EXPECT_EQ(placement.start, 0x2000u);
  EXPECT_EQ(placement.end, 0x2140u);

  // 12 kB are 0x300 paragraphs: 0x2300 to 0x2440, past the end at 0x2400.
  params.offsetKb = 12;
  placement = PlaceDriverInSram(params);
  EXPECT_FALSE(placement.fits);
  EXPECT_EQ(placement.message,
            "Download address out of range.\n Requested: start = 2300, end = 2440\n Available: start = 2000, end = "
            "2400.");
  // The log gets the same numbers on a single line, without the message's line breaks.
  EXPECT_EQ(placement.logText,
            "Download address out of range. Requested: start = 2300, end = 2440. Available: start = 2000, end = "
            "2400.");

  // One kB below the area is 0x1FC0, so the lower bound needs a check of its own.
  params.offsetKb = -1;  // typed by the user: below the area
  EXPECT_FALSE(PlaceDriverInSram(params).fits);

  // Driver family 3 counts its SRAM in kB.
  params.type = 3;
  params.sramStart = 64;
  params.sramSize = 32;
  params.paragraphs = 0x140;  // 5 kB
  // 27 kB and the driver's 5 kB fill the 32 kB exactly, which is allowed; 28 kB would need 33.
  params.offsetKb = 27;
  EXPECT_TRUE(PlaceDriverInSram(params).fits);
  params.offsetKb = 28;
  EXPECT_FALSE(PlaceDriverInSram(params).fits);
}

TEST(DriverDownload, FlashPlacement) {
  DriverDownloadParams params;
  params.flashStart = 0xC000;
  params.flashEnd = 0xD000;
  params.paragraphs = 0x100;
  // 60 kB are 0xF00 paragraphs. The driver's 0x100 then end exactly at 0xD000, which still fits;
  // one kB more ends at 0xD040.
  params.offsetKb = 60;
  auto placement = PlaceDriverInFlash(params);
  EXPECT_TRUE(placement.fits);
  EXPECT_EQ(placement.start, 0xCF00u);
  params.offsetKb = 61;
  placement = PlaceDriverInFlash(params);
  EXPECT_FALSE(placement.fits);
  EXPECT_EQ(placement.message,
            "Download address out of range\n Requested: start = CF40, end = D040.\n Available: start = C000, end = "
            "D000");
}

TEST(DriverDownload, ColdStartCountdownTexts) {
  EXPECT_EQ(ColdStartCountdownText(14), "Cold starting RTU. Please wait: 14 seconds");
  EXPECT_EQ(ColdStartCountdownText(2), "Cold starting RTU. Please wait: 2 seconds");
  // The space at the end stands in for the missing "s", so the line is as long as "2 seconds".
  EXPECT_EQ(ColdStartCountdownText(1), "Cold starting RTU. Please wait: 1 second ");
  EXPECT_EQ(ColdStartCountdownText(0), "Cold starting RTU. Please wait: 0 second ");
}
