// The firmware file CRC and the Intel-HEX to image conversion: sizes and
// padding, the CRC tail, the records that fail, and random input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "HexRecords.h"
#include "TempFolder.h"
#include "rtutools/FirmwareImage.h"

using namespace Korvane32;

using rtutoolstest::Data;
using rtutoolstest::kEnd;
using rtutoolstest::Record;
using rtutoolstest::Segment;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Data from `base` (a segment base) spanning exactly `span` bytes.
std::string HexWithSpan(std::uint32_t base, std::uint32_t span) {
  // The last byte's address is split into a segment and an offset of 0 to 15. Base 0x80000 with
  // span 0x100 ends at 0x800FF, giving segment 0x800F and offset 0xF. The base must be a multiple
  // of 16, and the last address must not pass 0xFFFFF, or the 16-bit segment would lose bits. With
  // span 1 both data bytes land on the same address.
  const std::uint32_t last = base + span - 1;
  return Segment(static_cast<std::uint16_t>(base >> 4)) + Data(0, {0x11}) +
         Segment(static_cast<std::uint16_t>(last >> 4)) + Data(static_cast<std::uint16_t>(last & 0xF), {0x22}) + kEnd;
}

}  // namespace

// Runs the same texts through the in-memory and the stream version, so the two cannot drift apart.
TEST(FirmwareCrc, MatchesTheKnownValues) {
  const struct {
    std::string_view text;
    std::uint16_t crc;
  } cases[] = {{"123456789", 0xC8B4}, {"abc", 0xB6A8}, {"", 0x0000}};
  for (const auto& c : cases) {
    const auto bytes = Bytes(c.text);
    EXPECT_EQ(FirmwareCrc(bytes), c.crc) << c.text;
    std::istringstream file(std::string(c.text), std::ios::binary);
    EXPECT_EQ(FirmwareFileCrc(&file), c.crc) << c.text;
  }
  // A null stream gives the same result as an empty file.
  EXPECT_EQ(FirmwareFileCrc(nullptr), 0u);
}

TEST(FirmwareCrc, FileCrcReadsTheWholeFileFromItsStart) {
  std::string big(10000, '\0');
  // The pattern changes from byte to byte, so a CRC that started at the wrong place would differ.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  std::istringstream file(big, std::ios::binary);
  // Leaves the stream in the middle; the file CRC has to go back to the start by itself.
  file.seekg(5000);
  EXPECT_EQ(FirmwareFileCrc(&file), FirmwareCrc(Bytes(big)));
}

// Spans up to 0x18000 give the smallest image. Above that the size goes to the next multiple of
// 0x8000, and a span already on a multiple still gains a block: 0x20000 becomes 0x28000. Spans of
// 0x40000 and more give 0x80000.
TEST(HexImage, ImageSizeFollowsThePaddingRule) {
  const struct {
    std::uint32_t base, span, size;
  } cases[] = {
      {0x80000, 1, 0x18000},        {0x80000, 0x10000, 0x18000}, {0x80000, 0x18000, 0x18000},
      {0x80000, 0x18001, 0x20000},  {0x80000, 0x20000, 0x28000}, {0x80000, 0x3FFFF, 0x40000},
      {0x80000, 0x40000, 0x80000},  {0x80000, 0x80000, 0x80000}, {0xE0000, 0x10000, 0x18000},
  };
  for (const auto& c : cases) {
    const HexImage image = ReadHexImage(HexWithSpan(c.base, c.span));
    EXPECT_EQ(image.error, HexImageError::None) << std::hex << c.base << " " << c.span;
    EXPECT_EQ(image.bytes.size(), c.size) << std::hex << c.base << " " << c.span;
  }
}

TEST(HexImage, PlacesDataFromTheLowestBaseAndFillsGapsWithFF) {
  // The higher segment comes first on purpose: offsets count from the lowest base, whatever the
  // order of records. The start address records, types 5 and 3, must add no data and cause no
  // error.
  const std::string text = Segment(0x9000) + Data(0x0010, {1, 2, 3}) + Segment(0x8000) + Data(0x0002, {0xAA, 0xbb}) +
                           Record(5, 0, {0, 0, 0, 0}) + Record(3, 0, {0, 0, 0, 0}) + kEnd;
  std::string lower = text;
  // Hex digits must be read in both cases. The cast is needed because std::tolower is undefined
  // for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& hex : {text, lower}) {
    const HexImage image = ReadHexImage(hex);
    ASSERT_EQ(image.error, HexImageError::None);
    ASSERT_EQ(image.bytes.size(), 0x18000u);
    EXPECT_EQ(image.bytes[0], 0xFF);
    EXPECT_EQ(image.bytes[2], 0xAA);
    EXPECT_EQ(image.bytes[3], 0xBB);
    // Segment 0x9000 with offset 0x10 is address 0x90010, which lies 0x10010 above the base
    // 0x80000.
    EXPECT_EQ(image.bytes[0x10010], 1);
    EXPECT_EQ(image.bytes[0x10012], 3);
    EXPECT_EQ(image.bytes[0x10013], 0xFF);
  }
}

TEST(HexImage, RefusesBrokenFiles) {
  const std::string good = Segment(0x8000) + Data(0, {1, 2, 3, 4});
  std::string badChecksum = Data(4, {5});
  // The last checksum digit stands just before the two line-end characters. It is swapped for a
  // different digit, so the line stays well formed and only the sum is wrong.
  badChecksum[badChecksum.size() - 3] = badChecksum[badChecksum.size() - 3] == '0' ? '1' : '0';
  // ":01000400" then the data byte "5A": its digits are at 9 and 10.
  std::string notHexLow = Data(4, {0x5A});
  notHexLow[10] = 'G';
  std::string signedByte = Data(4, {0x5A});
  // A lenient number parser would read "+A" as 10, so the reader has to check each character for
  // itself.
  signedByte[9] = '+';
  // Most rows append one broken record to a good start, so the error comes from that record. In
  // the span row, two bytes from 0xFFFFF reach 0x100000, making the span 0x80001, one over the
  // limit.
  const struct {
    const char* name;
    std::string text;
    HexImageError error;
  } cases[] = {
      {"only segment 0x9000", Segment(0x9000) + Data(0, {1}) + kEnd, HexImageError::BadBase},
      {"no segment record", Data(0, {1}) + kEnd, HexImageError::BadSpan},
      {"blank line before the end", good + "\r\n" + kEnd, HexImageError::BadLine},
      {"line without colon", good + "00000001FF\r\n" + kEnd, HexImageError::BadLine},
      {"bad checksum", good + badChecksum + kEnd, HexImageError::BadChecksum},
      {"a data byte's second digit no hex digit", good + notHexLow + kEnd, HexImageError::BadLine},
      {"a data byte with a sign", good + signedByte + kEnd, HexImageError::BadLine},
      {"record shorter than its count", good + ":0400000001\r\n" + kEnd, HexImageError::BadLine},
      {"line over 127 characters", good + Data(0x10, std::vector<std::uint8_t>(59, 0)) + kEnd, HexImageError::BadLine},
      {"no end record", good, HexImageError::NoEndRecord},
      {"end record without line end", good + ":00000001FF", HexImageError::NoEndRecord},
      {"empty file", "", HexImageError::NoEndRecord},
      {"data before any segment", Data(0, {9}) + good + kEnd, HexImageError::OutsideImage},
      {"span over 0x80000", Segment(0x8000) + Data(0, {1}) + Segment(0xFFFF) + Data(0xF, {1, 2}) + kEnd,
       HexImageError::BadSpan},
  };
  for (const auto& c : cases) {
    const HexImage image = ReadHexImage(c.text);
    EXPECT_EQ(image.error, c.error) << c.name;
    // A failed read returns no bytes at all, so a caller cannot pick up a partial image.
    EXPECT_TRUE(image.bytes.empty()) << c.name;
  }
  // A record has 11 characters besides its data digits, so 58 bytes make a line of exactly 127,
  // the longest accepted, and the 59 in the table make 129.
  EXPECT_EQ(ReadHexImage(good + Data(0x10, std::vector<std::uint8_t>(58, 0)) + kEnd).error, HexImageError::None);
}

TEST(HexImage, CrcTailOnlyWhenTheLastButOneByteIsFreeFlash) {
  for (const std::uint8_t mark : {0xFF, 0xFE, 0x41, 0x00}) {
    std::vector<std::uint8_t> image(64, 0x5A);
    // This byte alone decides: 0xFF or 0xFE lets the CRC be written, and other values leave the
    // image untouched. The 0x77 after it shows that the last byte has no say and is overwritten.
    image[62] = mark;
    image[63] = 0x77;
    const auto written = WithCrcTail(image);
    ASSERT_EQ(written.size(), image.size());
    if (mark == 0xFF || mark == 0xFE) {
      // The CRC covers the 62 bytes before the tail and is stored low byte first.
      const std::uint16_t crc = FirmwareCrc(std::span(image.data(), 62));
      EXPECT_EQ(written[62], crc & 0xFF) << int(mark);
      EXPECT_EQ(written[63], crc >> 8) << int(mark);
    } else {
      EXPECT_EQ(written, image) << int(mark);
    }
  }
}

TEST(HexImage, ParagraphsRoundUp) {
  EXPECT_EQ(Paragraphs(0), 0u);
  EXPECT_EQ(Paragraphs(1), 1u);
  EXPECT_EQ(Paragraphs(16), 1u);
  // A paragraph is 16 bytes; 1000 / 16 is 62.5, which rounds up to 63.
  EXPECT_EQ(Paragraphs(1000), 63u);
  EXPECT_EQ(Paragraphs(0x28000), 0x2800u);
}

TEST(ConvertHexToBinary, WritesTheImageWithItsCrcTail) {
  testsupport::TempFolder folder;
  const auto hex = folder / "cpu.h32";
  const auto bin = folder / "cpu.BIN";
  // The temporary stream closes at the end of this statement, so the data is on disk before the
  // conversion opens the file.
  std::ofstream(hex, std::ios::binary) << HexWithSpan(0x80000, 0x100);
  ASSERT_EQ(ConvertHexToBinary(hex.string(), bin.string()), 0);
  std::ifstream file(bin, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(bytes.size(), 0x18000u);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[0xFF], 0x22);
  // The padding leaves 0xFF in the last two bytes, so they take the CRC of all that precedes them.
  const std::uint16_t crc = FirmwareCrc(std::span(bytes.data(), bytes.size() - 2));
  EXPECT_EQ(bytes[bytes.size() - 2], crc & 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 1], crc >> 8);
}

TEST(ConvertHexToBinary, FailureLeavesNoBinaryToSend) {
  testsupport::TempFolder folder;
  const auto hex = folder / "cpu.hex";
  const auto bin = folder / "cpu.BIN";
  std::ofstream(bin, std::ios::binary) << "stale image";
  // Data in segment 0x9000 alone is refused for its base, which makes this conversion fail after
  // the file was read.
  std::ofstream(hex, std::ios::binary) << Segment(0x9000) + Data(0, {1}) + kEnd;
  EXPECT_EQ(ConvertHexToBinary(hex.string(), bin.string()), 1);
  EXPECT_FALSE(std::filesystem::exists(bin));

  EXPECT_EQ(ConvertHexToBinary((folder / "missing.hex").string(), bin.string()), 1);
  EXPECT_FALSE(std::filesystem::exists(bin));

  // A FIFO (its open would wait for a writer for ever) is no firmware file.
  ASSERT_EQ(::mkfifo((folder / "fifo.hex").c_str(), 0600), 0);
  EXPECT_EQ(ConvertHexToBinary((folder / "fifo.hex").string(), bin.string()), 1);
  EXPECT_FALSE(std::filesystem::exists(bin));

  // A file converted onto itself is refused and kept.
  EXPECT_EQ(ConvertHexToBinary(hex.string(), hex.string()), 1);
  // The failures above remove the output file, but here the output is also the source, so removing
  // it would destroy the user's firmware file.
  EXPECT_TRUE(std::filesystem::exists(hex));
}

TEST(HexImage, RandomInputNeverOverrunsAndSucceedsOnlyWithAValidImage) {
  // The fixed seed gives the same inputs on each run, so a reported round number can be
  // reproduced.
  std::mt19937 random(3210);
  const std::string valid = HexWithSpan(0x80000, 0x300) + Segment(0xE000) + Data(0x20, {1, 2});
  const std::string pieces[] = {":", "0", "F", "f", "2", "\r\n", "\n", "00000001FF", "02000002", "10", "x", "\0"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      text = valid + kEnd;
      // Even rounds damage one to six bytes of a real file, which gets past the first checks more
      // often than the odd rounds, strings of up to 39 random pieces that may also be empty.
      const int changes = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < changes; ++i)
        text[random() % text.size()] = static_cast<char>(random() % 256);
    } else {
      const int count = static_cast<int>(random() % 40);
      for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    }
    const HexImage image = ReadHexImage(text);
    if (image.error == HexImageError::None) {
      EXPECT_TRUE(image.bytes.size() == 0x18000 || image.bytes.size() % 0x8000 == 0) << round;
      // The largest image runs from 0x80000 up to 0xFFFFF, which is 0x80000 bytes.
      EXPECT_LE(image.bytes.size(), 0x80000u) << round;
    } else {
      EXPECT_TRUE(image.bytes.empty()) << round;
    }
  }
}
