// Addresses of memory transfers in every download type and RTU type, the
// memory listing, and the compiled logic header's forms.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CompiledLogicFixture.h"
#include "comms/CompiledLogicHeader.h"
#include "comms/MemoryTransfer.h"

using namespace Korvane32;

namespace {

// One row of the table below: `first` already comes out of the address function under test, and
// `blocks` holds where three blocks in a row have to start.
struct Walk {
  const char* name;
  MemoryAddress first;
  std::uint32_t step;
  // Segment and offset of the first, second and third block.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
};

// Records the position before each Advance, so the first pair is the start address itself and the
// result of the third Advance goes unseen. `at` is a copy, so the row's own address does not move.
std::vector<std::pair<std::uint32_t, std::uint32_t>> WalkOf(MemoryAddress at, std::uint32_t step) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
  for (int i = 0; i < 3; ++i) {
    blocks.emplace_back(at.segment, at.offset);
    at.Advance(step);
  }
  return blocks;
}

TEST(MemoryAddress, BlocksOfEveryDownloadTypeAndRtuTypeWalkTheirSpace) {
  // Download types 1 and 2 count the address in paragraphs: 0x1234 becomes 0x12340, one page above
  // 0x89, so 8A:2340. Type 3 counts in KiB: 100 * 1024 = 0x19000, one page above 9, so segment 10,
  // offset 0x9000. Type 2 carries an offset overflow into the next segment: 41:FFF0 + 0x80 gives
  // 42:0070. Type 0 moves the segment instead, by 128 / 16 = 8 or 96 / 16 = 6. Uploads take a
  // linear address, so 0x20000 for type 6 is page 2 above 0x41, 43:0000.
  const Walk walks[] = {
      {"type 1 at 0x1234", FileTransferAddress(0x1234, 1), 128, {{0x8A, 0x2340}, {0x8A, 0x23C0}, {0x8A, 0x2440}}},
      {"type 2 at 0x0FFF", FileTransferAddress(0x0FFF, 2), 128, {{0x41, 0xFFF0}, {0x42, 0x0070}, {0x42, 0x00F0}}},
      {"type 2 crossing a page", FileTransferAddress(0x0FF8, 2), 128, {{0x41, 0xFF80}, {0x42, 0}, {0x42, 0x80}}},
      {"type 3 at 100 KiB", FileTransferAddress(100, 3), 128, {{10, 0x9000}, {10, 0x9080}, {10, 0x9100}}},
      {"type 4 ignores the address", FileTransferAddress(0x5555, 4), 128, {{0x1E, 0}, {0x1E, 0x80}, {0x1E, 0x100}}},
      {"type 0 by paragraphs", FileTransferAddress(0x2000, 0), 128, {{0x2000, 0}, {0x2008, 0}, {0x2010, 0}}},
      {"changes, type 0", ChangesTransferAddress(0x2000, 0), 96, {{0x2000, 0}, {0x2006, 0}, {0x200C, 0}}},
      {"changes, type 4 at the address", ChangesTransferAddress(0x3000, 4), 96, {{0x3000, 0}, {0x3000, 96}, {0x3000, 192}}},
      {"changes, type 1", ChangesTransferAddress(0x1234, 1), 96, {{0x8A, 0x2340}, {0x8A, 0x23A0}, {0x8A, 0x2400}}},
      {"upload type 2 at 0x10000", UploadAddress(0x10000, 2), 128, {{0x1000, 0}, {0x1000, 0x80}, {0x1000, 0x100}}},
      {"upload type 0 at 0x12345", UploadAddress(0x12345, 0), 128, {{0x1234, 5}, {0x1234, 0x85}, {0x1234, 0x105}}},
      {"upload type 6 at 0x20000", UploadAddress(0x20000, 6), 128, {{0x43, 0}, {0x43, 0x80}, {0x43, 0x100}}},
      {"upload type 5", UploadAddress(0x1FF80, 5), 128, {{0x8A, 0xFF80}, {0x8B, 0}, {0x8B, 0x80}}},
      {"upload type 3 to the next page", UploadAddress(0xFF00, 3), 128, {{0, 0xFF00}, {0, 0xFF80}, {1, 0}}},
  };
  for (const Walk& walk : walks) EXPECT_EQ(WalkOf(walk.first, walk.step), walk.blocks) << walk.name;
}

TEST(MemoryAddress, RealModeOffsetCarriesAWholeSegmentOfParagraphs) {
  MemoryAddress at = UploadAddress(0x1FFF0, 2);  // 1fff:0000
  at.Advance(0xFFF0);
  // 0xFFF0 + 0x20 = 0x10010 no longer fits in 16 bits. The offset keeps 0x10 and the segment gains
  // 0x1000 paragraphs, so 2FFF:0010 is linear 0x30000, the same as 0x1FFF0 + 0x10010.
  at.Advance(0x20);
  EXPECT_EQ(at.segment, 0x2FFFu);
  EXPECT_EQ(at.offset, 0x10u);
}

TEST(MemoryRequest, BlockLengthBytesFollowTheData) {
  std::uint8_t request[256] = {};
  BuildMemoryRequestHeader(request, 7, 254, 70);
  SetMemoryBlock(request, FileTransferAddress(0x1234, 1), 128, true);
  // Byte 1 is 13 plus the block length when the flag is true, here 13 + 128 = 141. The segment
  // fills bytes 6 and 7 and the offset bytes 8 and 9, high byte first; byte 10 is the block
  // length.
  EXPECT_EQ(std::vector<int>(request, request + 11), (std::vector<int>{7, 141, 254, 0, 1, 70, 0, 0x8A, 0x23, 0x40, 128}));
  SetMemoryBlock(request, FileTransferAddress(0x1234, 1), 1, true);
  EXPECT_EQ(request[1], 14);
  // With the flag false the block length stays out of byte 1, while byte 10 still gives it. Using
  // one buffer throughout also shows that byte 1 is set anew and not added to.
  SetMemoryBlock(request, FileTransferAddress(0x1234, 1), 96, false);
  EXPECT_EQ(request[1], 13);
  EXPECT_EQ(request[10], 96);
}

TEST(MemoryListing, LinesOfSixteenBytesEndedByACarriageReturnAlone) {
  const std::uint8_t three[] = {0x00, 0x1F, 0x2E};
  EXPECT_EQ(MemoryListingLines(UploadAddress(0x10000, 2), three, 3), "addr 1000:0000  00 1f 2e\r");
  std::vector<std::uint8_t> data(20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 0x1F);
  // The second label is 0xFFF8 + 16 = 0x10008 cut to 0008, with the segment still 0043. The 4
  // bytes left after the first 16 make a short line without padding.
  const std::string two = MemoryListingLines(MemoryAddress{0x43, 0xFFF8}, data.data(), 20);
  EXPECT_EQ(two,
            "addr 0043:fff8  00 1f 3e 5d 7c 9b ba d9 f8 17 36 55 74 93 b2 d1\r"
            "addr 0043:0008  f0 0f 2e 4d\r");
}

TEST(CompiledLogicHeader, FormsAndFields) {
  using compiledtest::Form;
  // Both Hitachi forms have to give the same processor; zForm is what tells them apart.
  struct Case {
    Form form;
    LogicProcessor processor;
    bool zForm;
  } cases[] = {
      {Form::kX86_16, LogicProcessor::kX86_16, false},
      {Form::kX86_32, LogicProcessor::kX86_32, false},
      {Form::kHitachiX, LogicProcessor::kHitachi, false},
      {Form::kHitachiZ, LogicProcessor::kHitachi, true},
  };
  for (const Case& c : cases) {
    compiledtest::CompiledLogic logic;
    logic.form = c.form;
    logic.lowestFirmware = 0x129F;
    logic.highestFirmware = 0x1FFF;
    logic.lowestText = "PID block";
    logic.highestText = "0123456789ABCDEFextra";  // only 16 characters fit
    // None of these words reads the same with its bytes swapped, so a wrong byte order shows up as
    // well as a wrong order of the three.
    logic.drivers = {0x0001, 0x8000, 0x0200};
    logic.codeBase = 0x1F00;
    const auto bytes = logic.Bytes();
    const CompiledLogicHeader header = ReadCompiledLogicHeader(bytes.data(), bytes.size());
    SCOPED_TRACE(static_cast<int>(c.form));
    EXPECT_EQ(header.processor, c.processor);
    EXPECT_EQ(header.zForm, c.zForm);
    EXPECT_TRUE(header.current);
    EXPECT_EQ(header.lowestFirmware, 0x129F);
    EXPECT_EQ(header.highestFirmware, 0x1FFF);
    EXPECT_EQ(header.lowestText, "PID block");
    EXPECT_EQ(header.highestText, "0123456789ABCDEF");
    EXPECT_EQ(header.drivers, (std::array<std::uint16_t, 3>{0x0001, 0x8000, 0x0200}));
    EXPECT_EQ(header.codeBase, 0x1F00);
  }
}

TEST(CompiledLogicHeader, OldFilesAreNotCurrent) {
  compiledtest::CompiledLogic oldVersion;
  oldVersion.formVersion = 1;
  compiledtest::CompiledLogic noJump;
  noJump.form = compiledtest::Form::kOld;
  const std::vector<std::uint8_t> whole = compiledtest::CompiledLogic().Bytes();
  const std::vector<std::uint8_t> shortFile(whole.begin(), whole.begin() + 100);
  // The unchanged fixture has to be current first, or the loop below would pass for a reason other
  // than the version, the form or the cut to 100 bytes.
  ASSERT_TRUE(ReadCompiledLogicHeader(whole.data(), whole.size()).current);
  for (const auto& bytes : {oldVersion.Bytes(), noJump.Bytes(), shortFile}) {
    EXPECT_FALSE(ReadCompiledLogicHeader(bytes.data(), bytes.size()).current);
  }
  EXPECT_FALSE(ReadCompiledLogicHeader(nullptr, 0).current);
}

// Files of every length and any bytes: the reader stays within them (a
// sanitizer build catches any read past the end of the exact-size copy).
TEST(CompiledLogicHeader, AnyBytesOfAnyLengthAreReadWithinTheFile) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(17);
  for (std::size_t size = 0; size <= 120; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> bytes(size);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      // Random bytes would seldom start with these letters, so every third round forces one: 'X'
      // in the even rounds 0, 6, 12 and 18, 'Z' in 3, 9 and 15.
      if (size > 0 && round % 3 == 0) bytes[0] = round % 2 ? 'Z' : 'X';
      const CompiledLogicHeader header = ReadCompiledLogicHeader(bytes.data(), bytes.size());
      // Below 104 bytes a file can't be current. From there on random content may go either way,
      // so nothing is expected of it.
      if (size < 104) {
        EXPECT_FALSE(header.current) << size;
      }
      EXPECT_LE(header.lowestText.size(), 16u);
    }
  }
}

}  // namespace
