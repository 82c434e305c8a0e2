/*
 * Checks the decoding of status replies on hand-built frames, without a link. The frame builders
 * fill in the header and length, and the decoder chooses a long, short or partial layout by that
 * length. In the long layout the firmware version and CPU kind then decide what bytes 20 on mean.
 * The table tests cover the helpers that turn single bytes and flag words into names, types and
 * sizes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "comms/RtuStatus.h"

using namespace Korvane32;

namespace {

using Frame = std::vector<std::uint8_t>;

// A status reply frame: header, bytes 7 on as given, then two CRC bytes
// (their value does not matter to the decode).
Frame StatusFrame(std::vector<std::uint8_t> body) {
  Frame frame = {0xAE, 254, 0, 17, 0, 0x10, 35};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.push_back(0xCC);
  frame.push_back(0xCC);
  // The length byte is the frame size less one. A body of 18 bytes gives 7 + 18 + 2 = 27 bytes and
  // length 26, the short layout; 23 bytes give length 31, the long one.
  frame[2] = static_cast<std::uint8_t>(frame.size() - 1);
  return frame;
}

// The long layout with the bytes that matter here.
Frame LongFrame(std::uint8_t b7, std::uint8_t b8, std::uint8_t b16, std::uint8_t b17,
                std::vector<std::uint8_t> from20) {
  std::vector<std::uint8_t> body = {b7, b8, 124, 6, 15, 12, 30, 45, 0, b16, b17, 0x01, 0x02};
  // Padding or cutting to ten bytes fills bytes 20 to 29 exactly, so the length stays 31 whatever
  // the caller passes.
  from20.resize(10, 0);
  body.insert(body.end(), from20.begin(), from20.end());
  return StatusFrame(body);
}

RtuStatus Decode(const Frame& frame) {
  const auto status = DecodeRtuStatus(frame.data(), static_cast<int>(frame.size()));
  EXPECT_TRUE(status.has_value());
  // An empty result has already failed the test above; the default value lets the remaining checks
  // run without reading an empty optional.
  return status.value_or(RtuStatus{});
}

}  // namespace

TEST(RtuStatus, VersionTextAndWord) {
  // The low digit of the first byte is the major version, its high digit the suffix, and the
  // second byte gives two hex digits. The word joins the second byte and the suffix: 0x29 and 0xB
  // make 0x29B, which is 667.
  EXPECT_EQ(FirmwareVersionText(0xF1, 0x32), "1.32f");
  EXPECT_EQ(FirmwareVersionWord(0xF1, 0x32), 0x32F);
  EXPECT_EQ(FirmwareVersionText(0xB1, 0x29), "1.29b");
  EXPECT_EQ(FirmwareVersionWord(0xB1, 0x29), 667);
  EXPECT_EQ(FirmwareVersionWord(0xA1, 0x29), 666);
  EXPECT_EQ(FirmwareVersionText(0x02, 0x05), "2.050");
}

TEST(RtuStatus, CurrentReadingOfTheLongLayout) {
  // Version word 667 gets the current reading, while 666 in the next test gets the older one.
  // Bytes 20-21 are then the system flags and 22-27 three driver words, high byte first; the
  // priority is not in this reading and stays -1.
  const RtuStatus s = Decode(LongFrame(0xB1, 0x29, 0x20, 0x0C,
                                       {0x0B, 0x01, 0x04, 0x00, 0x20, 0x00, 0x00, 0x01, 0x00, 50}));
  EXPECT_EQ(s.layout, RtuStatus::Layout::kLong);
  EXPECT_EQ(s.address, 17);
  EXPECT_TRUE(s.currentReading);
  EXPECT_EQ(s.networkBlocks, 0x0102);
  EXPECT_EQ(s.systemFlags, 0x0B01);
  EXPECT_EQ(s.drivers, (std::array<std::uint16_t, 3>{0x0400, 0x2000, 0x0001}));
  EXPECT_EQ(s.scanRate, 50);
  EXPECT_EQ(s.cpuName, "VK-31");
  EXPECT_EQ(s.rtuType, 0);
  EXPECT_TRUE(s.ioEnabled);
  EXPECT_TRUE(s.logicEnabled);
  EXPECT_FALSE(s.programMode);
  EXPECT_EQ(s.commsPriority, -1);
  EXPECT_EQ(s.clock[0], 124);
}

TEST(RtuStatus, OlderReadingUnlessTheCpuIsVk42) {
  // Read the older way, these are words for priority 2, retries 3, time-out 0x03E8 = 1000, quiet
  // time 10 and one driver word 0x2000.
  const std::vector<std::uint8_t> from20 = {0, 2, 0, 3, 0x03, 0xE8, 0x00, 0x0A, 0x20, 0x00};
  const RtuStatus older = Decode(LongFrame(0xA1, 0x29, 0, 0x00, from20));
  EXPECT_FALSE(older.currentReading);
  EXPECT_EQ(older.commsPriority, 2);
  EXPECT_EQ(older.globalRetries, 3);
  EXPECT_EQ(older.globalTimeoutMs, 1000);
  EXPECT_EQ(older.quietTimeMs, 10);
  EXPECT_EQ(older.drivers, (std::array<std::uint16_t, 3>{0x2000, 0, 0}));
  EXPECT_EQ(older.systemFlags, 0);
  EXPECT_EQ(DriverNames(1, older.drivers[0], true), std::vector<std::string>{"AGA-8 Gas"});

  // Same version and same bytes, but CPU byte 0xE1 forces the current reading, so the word 2
  // becomes system flags instead of a priority.
  const RtuStatus vk42 = Decode(LongFrame(0xA1, 0x29, 0, 0xE1, from20));
  EXPECT_TRUE(vk42.currentReading);
  EXPECT_EQ(vk42.systemFlags, 0x0002);
}

TEST(RtuStatus, ShortLayoutOfOldFirmware) {
  // Here the network blocks sit at bytes 17-18, one earlier than in the long layout, and priority
  // and retries take one byte each. The time-out is 0x01F4 = 500.
  const Frame frame = StatusFrame({0x51, 0x24, 99, 1, 2, 3, 4, 5, 6, 0x0B, 0x00, 0x07, 1, 2,
                                   0x01, 0xF4, 0x00, 0x14});
  ASSERT_EQ(frame[2], 26);
  const RtuStatus s = Decode(frame);
  EXPECT_EQ(s.layout, RtuStatus::Layout::kShort);
  EXPECT_EQ(s.versionText, "1.245");
  EXPECT_TRUE(s.tjxBoard);
  EXPECT_TRUE(s.logicEnabled);
  EXPECT_TRUE(s.ioEnabled);
  EXPECT_EQ(s.networkBlocks, 7);
  EXPECT_EQ(s.commsPriority, 1);
  EXPECT_EQ(s.globalRetries, 2);
  EXPECT_EQ(s.globalTimeoutMs, 500);
  EXPECT_EQ(s.quietTimeMs, 20);
}

TEST(RtuStatus, LengthsBetweenTheLayoutsReadNothingPastByte17) {
  // Length 28 falls between 26 and 31. Byte 16 still yields the RAM fault, but the nonzero bytes
  // from 18 on must leave their fields at zero.
  Frame frame = LongFrame(0xF1, 0x32, 0x80, 0x0C, {0xFF, 0xFF});
  frame.resize(29);
  frame[2] = 28;
  const RtuStatus s = Decode(frame);
  EXPECT_EQ(s.layout, RtuStatus::Layout::kPartial);
  EXPECT_TRUE(s.ramFault);
  EXPECT_EQ(s.networkBlocks, 0);
  EXPECT_EQ(s.systemFlags, 0);
}

TEST(RtuStatus, RefusesWhatIsNotAWholeStatusReply) {
  Frame frame = LongFrame(0xF1, 0x32, 0, 0, {});
  EXPECT_FALSE(DecodeRtuStatus(frame.data(), static_cast<int>(frame.size()) - 1));  // cut short
  // A wrong reply code is refused even when the frame is whole. It is put back before the next
  // case, so that the length alone is at fault there.
  frame[6] = 17;
  EXPECT_FALSE(DecodeRtuStatus(frame.data(), static_cast<int>(frame.size())));
  frame[6] = 35;
  frame[2] = 20;
  EXPECT_FALSE(DecodeRtuStatus(frame.data(), static_cast<int>(frame.size())));
  EXPECT_FALSE(DecodeRtuStatus(frame.data(), 5));
}

TEST(RtuStatus, BytesBeyondTheDataReadAsZero) {
  const Frame frame = LongFrame(0xF1, 0x32, 0, 0, {});  // length byte 31: bytes 30-31 are the CRC
  const int n = static_cast<int>(frame.size());
  EXPECT_EQ(ReplyDataByte(frame.data(), n, 29), frame[29]);
  // The CRC byte here is 0xCC, so reading zero shows that the CRC is not taken for data.
  EXPECT_EQ(ReplyDataByte(frame.data(), n, 30), 0);
  EXPECT_EQ(ReplyDataByte(frame.data(), n, 200), 0);
  EXPECT_EQ(ReplyDataByte(frame.data(), 20, 25), 0);  // not received
}

TEST(RtuStatus, CpuKindTable) {
  struct Case {
    std::uint8_t byte17;
    const char* name;
    int rtuType;
  };
  // The top three bits choose the family and the low bits a model within it. 0xFD still gives
  // VK-42, so the bits between do not disturb the name. A kind without a name can still have a
  // type.
  const Case cases[] = {
      {0x00, "VK-31", 0},     {0x01, "TJX", 4},        {0x21, "RW-31", 1},
      {0x22, "RW-31-PS", 1},  {0x40, "VK-51", 3},      {0x41, "", 3},
      {0x42, "CPU SLAVE", 3}, {0x60, "VK-40/41", 2},   {0x61, "", 2},
      {0x80, "HB-4x", -1},    {0x81, "", -1},          {0xA0, "OLM-RTU", 5},
      {0xA1, "TJ-31", 7},     {0xC0, "ZN-31/32/33", 6}, {0xC1, "pico34", 8},
      {0xE0, "VK-42", 9},     {0xFD, "VK-42", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpuName(c.byte17), c.name) << int(c.byte17);
    EXPECT_EQ(RtuTypeOfCpuKind(CpuKind(c.byte17)), c.rtuType) << int(c.byte17);
  }
}

TEST(RtuStatus, RamSizeTable) {
  struct Case {
    std::uint8_t byte16, byte17;
    int kb;
  };
  // Neither byte is enough alone: 0x20 means 512 KB with CPU byte 0xE0 but 2048 KB with 0x40.
  const Case cases[] = {
      {0x70, 0xA0, 512}, {0x00, 0xC1, 512}, {0x20, 0xE0, 512}, {0x20, 0x40, 2048},
      {0x00, 0x80, 1024}, {0x60, 0x00, 768}, {0x30, 0x21, 512}, {0x10, 0x00, 256},
      {0x80, 0x00, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusRamKb(c.byte16, c.byte17), c.kb) << int(c.byte16) << " " << int(c.byte17);
  }
}

TEST(RtuStatus, SystemFlagAndDriverNames) {
  // 0x0F73 has nine bits set, one for each name; 0xF08C is its complement and names nothing. Bit
  // 0x0200 reads differently once the CPU byte is 0xC0.
  EXPECT_EQ(SystemFlagNames(0x0F73, 0x00),
            (std::vector<std::string>{"Scan Overrun", "Driver Error", "Ladder Error", "Log Overrun",
                                      "Msg Buff Full", "NetBlks Overrun", "Mem Alloc error",
                                      "Firmware Error", "Config Error"}));
  EXPECT_EQ(SystemFlagNames(0x0200, 0xC0), std::vector<std::string>{"DNP3 active"});
  EXPECT_EQ(SystemFlagNames(0xF08C, 0x00), std::vector<std::string>{});
  EXPECT_EQ(DriverNames(1, 0x2401, false),
            (std::vector<std::string>{"Form 4C", "Paging", "AGA-8 (Gross)"}));
  EXPECT_EQ(DriverNames(2, 0xA000, false), (std::vector<std::string>{"DNP-3", "JZA"}));
  // Two bits are set but the name appears once.
  EXPECT_EQ(DriverNames(3, 0x0030, false), std::vector<std::string>{"ASCII"});
  // A status holds three driver words, so a fourth yields no names even with every bit set.
  EXPECT_TRUE(DriverNames(4, 0xFFFF, false).empty());
}
