// Drivers info text: type codes, address texts, driver records and whole
// lines measured with a fixed-width measurer (8 pixels a character).
#include <gtest/gtest.h>

#include "rtutools/DriversInfo.h"

using namespace Korvane32;

namespace {

// Checks the functions that turn a driver record reply into a line of text, with no link or window
// involved. Reply builds the raw bytes, ReadDriverInfoRecord decodes them, and DriverInfoLine
// joins name, address, version, size and CRC result, padding the columns through the measurer it
// is handed. At 8 pixels for every character, the expected column positions can be counted
// straight from the strings.
int FixedWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }

// Lays out a present record: flag at 0, address at 1, name from 3, released flag at 16, version at
// 17, size at 19, stored CRC at 23 and computed CRC at 25, words high byte first. A name of more
// than 13 characters would run into byte 16.
std::vector<std::uint8_t> Reply(std::uint16_t address, std::string_view name, bool released, std::uint8_t version,
                                std::uint16_t size, std::uint16_t stored, std::uint16_t computed) {
  std::vector<std::uint8_t> data(27, 0);
  data[0] = 1;
  data[1] = static_cast<std::uint8_t>(address >> 8);
  data[2] = static_cast<std::uint8_t>(address);
  std::copy(name.begin(), name.end(), data.begin() + 3);
  data[16] = released ? 1 : 0;
  data[17] = version;
  data[19] = static_cast<std::uint8_t>(size >> 8);
  data[20] = static_cast<std::uint8_t>(size);
  data[23] = static_cast<std::uint8_t>(stored >> 8);
  data[24] = static_cast<std::uint8_t>(stored);
  data[25] = static_cast<std::uint8_t>(computed >> 8);
  data[26] = static_cast<std::uint8_t>(computed);
  return data;
}

}  // namespace

TEST(DriversInfo, TypeCodes) {
  EXPECT_EQ(DriversInfoTypeCode(0x00), 0);
  EXPECT_EQ(DriversInfoTypeCode(0x01), 4);
  EXPECT_EQ(DriversInfoTypeCode(0x21), 1);
  EXPECT_EQ(DriversInfoTypeCode(0x41), std::nullopt);
  EXPECT_EQ(DriversInfoTypeCode(0x7E), 2);
  EXPECT_EQ(DriversInfoTypeCode(0x81), 10);
  // Bit 0 matters here: 0xA0 gives 5 but 0xA1 gives 7, just as 0xC0 and 0xC1 below give 6 and 8.
  EXPECT_EQ(DriversInfoTypeCode(0xA0), 5);
  EXPECT_EQ(DriversInfoTypeCode(0xA1), 7);
  EXPECT_EQ(DriversInfoTypeCode(0xC0), 6);
  EXPECT_EQ(DriversInfoTypeCode(0xC1), 8);
  EXPECT_EQ(DriversInfoTypeCode(0xE1), 9);
}

TEST(DriversInfo, AddressTexts) {
  // Offsets are paragraphs of 16 bytes: 0x2000 is 0x1000 paragraphs past the RAM start, or 64K,
  // and 0xC100 is 0x100 past 0xC000, or 4K. 0x3000 is the first address after the RAM area.
  const struct {
    std::uint16_t address;
    int type;
    std::uint32_t ramStart, ramSize;
    const char* text;
  } cases[] = {
      {0xF840, 9, 0, 0, "Offset FLASH: 1K"},       {0xC100, 2, 0, 0, "Offset FLASH: 4K"},
      {0x2000, 2, 0x1000, 0x2000, "Offset RAM: 64K"}, {5, 6, 0x1000, 0x2000, "Offset:  5"},
      {0x0ABC, 0, 0x1000, 0x2000, "Address: 0x0abc"}, {0xF800, 0, 0x1000, 0x2000, "Address: 0xf800"},
      {0x3000, 0, 0x1000, 0x2000, "Address: 0x3000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DriverAddressText(c.address, c.type, c.ramStart, c.ramSize), c.text) << c.text;
}

TEST(DriversInfo, RecordsAndTheEndOfTheList) {
  EXPECT_FALSE(ReadDriverInfoRecord({}));
  const std::vector<std::uint8_t> end{0};
  ASSERT_TRUE(ReadDriverInfoRecord(end));
  EXPECT_FALSE(ReadDriverInfoRecord(end)->present);
  auto reply = Reply(0xF840, "ABCDEFGHIJKLM", true, 0x12, 2048, 1, 1);
  // A full record needs all 27 bytes, so one byte less is refused, while a lone 0 byte is a valid
  // end of the list.
  reply.resize(26);
  EXPECT_FALSE(ReadDriverInfoRecord(reply));
  reply = Reply(0xF840, "ABCDEFGHIJKLM", true, 0x12, 2048, 1, 1);
  reply[16] = 'Z';  // no terminator within 13 characters: the name stops there
  EXPECT_EQ(ReadDriverInfoRecord(reply)->name, "ABCDEFGHIJKLM");
}

TEST(DriversInfo, LinesWithFixedWidthColumns) {
  const auto line = [](const std::vector<std::uint8_t>& reply, int type) {
    return DriverInfoLine(*ReadDriverInfoRecord(reply), type, 0x1000, 0x2000, FixedWidth);
  };
  // 8 pixels a character: name to 15 characters, address to 35, version to 48, size to 59.
  EXPECT_EQ(line(Reply(0xF840, "MODBUS", true, 0x12, 2048, 7, 7), 9),
            "MODBUS         Offset FLASH: 1K    Version: 12  Size: 2K   CRC OK\n");
  // 1000 bytes is less than 1024 and shows as 0K; version 0x12 prints in hexadecimal, and an
  // unreleased driver reads BETA.
  EXPECT_EQ(line(Reply(0xC100, "HB31 DRIVER", false, 0x12, 1000, 7, 8), 2),
            "HBx DRIVER     Offset FLASH: 4K    BETA: 12     Size: 0K   CRC FAIL\n");
  EXPECT_EQ(line(Reply(0x0ABC, "AGA8_DETAIL", true, 0x3, 0, 7, 8), 0),
            "AGA8_DETAIL    Address: 0x0abc     Version: 3   Size: 0K   CRC N/A\n");
}

TEST(DriversInfo, PaddingStopsAt256Characters) {
  std::string text = "x";
  // At 8 pixels a character this width would take 134217728 characters, so the length limit is
  // what ends the padding.
  PadLineToWidth(text, 1 << 30, FixedWidth);
  EXPECT_EQ(text.size(), 256u);
}
