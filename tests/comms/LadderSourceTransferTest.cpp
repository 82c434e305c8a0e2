// The ladder source file's place in RTU memory and its transfer against the
// simulated RTU: header fields, addressing per RTU type, blocks and failures.
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/LadderSourceArea.h"
#include "platform/MessageBox.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using rtusim::Bytes;
using rtusim::RtuState;
using testsupport::WriteFileBytes;

namespace {

// Only the first two characters decide, so "2." is enough and the digits after the full stop do
// not matter.
TEST(LadderSourceHeader, AFileIsAVersionTextOfADigitAndAFullStop) {
  struct Case {
    const char* version;
    bool file;
  } cases[] = {{"2.5", true}, {"2.", true}, {"", false}, {"A.5", false}, {"2,5", false}, {"25", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto header = BuildLadderSourceHeader("X.LL", 1, 0, 0);
    // The version field is bytes 16 to 23. It is cleared first so that nothing of the built-in
    // "2.5" remains behind a shorter text.
    std::fill(header.begin() + 16, header.begin() + 24, 0);
    std::copy(c.version, c.version + std::strlen(c.version), header.begin() + 16);
    EXPECT_EQ(ParseLadderSourceHeader(header.data()).HoldsFile(), c.file);
  }
}

TEST(LadderSourceHeader, FieldsRoundTripAndTheNameIsCutToSixteen) {
  const auto header = BuildLadderSourceHeader("AVERYLONGSITENAME.LL", 12345678, 0x01020304, 0xA0B0C0D0);
  // Bytes 32 and 39 are the first of the file time and the last of the download time, so both are
  // stored with the high byte first.
  EXPECT_EQ(header[32], 1);
  EXPECT_EQ(header[39], 0xD0);
  EXPECT_TRUE(std::all_of(header.begin() + 40, header.end(), [](std::uint8_t b) { return b == 0; }));
  const LadderSourceHeader parsed = ParseLadderSourceHeader(header.data());
  EXPECT_EQ(parsed.name, "AVERYLONGSITENAM");
  EXPECT_EQ(parsed.version, "2.5");
  EXPECT_EQ(parsed.size, 12345678u);
  EXPECT_EQ(parsed.fileTime, 0x01020304u);
  EXPECT_EQ(parsed.downloadTime, 0xA0B0C0D0u);
}

// The file follows its 64-byte header directly. For type 5, start 0x0FFC puts the header at
// 0x89:FFC0, and 64 bytes more carry the data to 0x8A:0000. Type 3 counts in KiB: 65 KiB is
// 0x10400, hence page 9 + 1 and offset 1024. Types 2 and 9 use the start as the segment.
TEST(LadderSourceArea, PlacementFollowsTheRtuType) {
  struct Case {
    int rtuType;
    std::uint32_t start;
    std::uint32_t segment, offset;          // header
    std::uint32_t dataSegment, dataOffset;  // first byte of the file
  } cases[] = {
      {5, 0x1003, 0x8A, 0x30, 0x8A, 0x70},
      {5, 0x0FFC, 0x89, 0xFFC0, 0x8A, 0x0000},
      {6, 0x2001, 0x43, 0x10, 0x43, 0x50},
      {8, 0x0000, 0x41, 0x00, 0x41, 0x40},
      {3, 65, 10, 1024, 10, 1088},
      {2, 0x3000, 0x3000, 0, 0x3000, 64},
      {9, 0x3000, 0x3000, 0, 0x3000, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtuType);
    const MemoryAddress header = SourceHeaderAddress(c.start, c.rtuType);
    const MemoryAddress data = SourceDataAddress(c.start, c.rtuType);
    EXPECT_EQ(header.segment, c.segment);
    EXPECT_EQ(header.offset, c.offset);
    EXPECT_EQ(data.segment, c.dataSegment);
    EXPECT_EQ(data.offset, c.dataOffset);
  }
}

class SourceTransfer : public ::testing::Test, public LinkToSimulator {
 protected:
  SourceTransfer() {
    sim.WithState([](RtuState& s) { s.cpuBits = 0xA0 | 0x0C; });  // OLM: RTU type 5
  }
  // Each entry is segment, offset and byte count as the RTU received them, both addresses with the
  // high byte first.
  std::vector<std::tuple<int, int, int>> Writes() const {
    std::vector<std::tuple<int, int, int>> writes;
    for (const Bytes& f : FramesReceived())
      if (f[6] == rtusim::kSendFile) writes.emplace_back(f[7] << 8 | f[8], f[9] << 8 | f[10], f[11]);
    return writes;
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

// The first data block puts 16 bytes before the page end and 80 after it, so the next starts at
// 0x8A:0050. The last block holds the 8 bytes left of 200.
TEST_F(SourceTransfer, BlocksCarryIntoTheNextPageOfType5) {
  WriteFileBytes(folder / "A.LL", std::string(200, 'a'));
  ASSERT_TRUE(link->SendLLFile((folder / "A.LL").string(), "A.LL", 0x0FFB, 5));
  // Header at 0x89:FFB0, data from 0x89:FFF0: the first block passes the page end.
  const std::vector<std::tuple<int, int, int>> expected = {
      {0x89, 0xFFB0, 64}, {0x89, 0xFFF0, 96}, {0x8A, 0x0050, 96}, {0x8A, 0x00B0, 8}};
  EXPECT_EQ(Writes(), expected);
  EXPECT_TRUE(prompter.Messages().empty());
}

// The third write is the second data block, since the header goes first. The total of five shows
// that the refused block is not sent again after Ignore, and the transfer still reports failure.
TEST_F(SourceTransfer, IgnoredBlockStillWritesTheRestAndFails) {
  WriteFileBytes(folder / "A.LL", std::string(300, 'b'));
  // The second data block is answered with a Negative Ack.
  int writes = 0;
  sim.SetHandler(rtusim::kSendFile, [&writes](const Bytes&, RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{++writes == 3 ? rtusim::kNegativeAck : rtusim::kSimpleAck, {}});
  });
  prompter.Answer(platform::IDIGNORE);
  LogCapture log;
  EXPECT_FALSE(link->SendLLFile((folder / "A.LL").string(), "A.LL", 0, 5));
  EXPECT_EQ(writes, 5);  // header and four blocks
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Logic");
  EXPECT_TRUE(log.Contains("WARN", "Cannot communicate with RTU. Ignored."));
}

// The file is opened before anything is sent, so the RTU has not even received a header.
TEST_F(SourceTransfer, UnopenableFileFailsWithoutAMessage) {
  LogCapture log;
  EXPECT_FALSE(link->SendLLFile((folder / "none.LL").string(), "X.LL", 0, 5));
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_TRUE(log.Contains("WARN", "Could not open the logic file."));
  EXPECT_TRUE(sim.Received().empty());
}

// The version text is valid, so the size alone makes this header count as no file. The local file
// must not be created in that case.
TEST_F(SourceTransfer, AnRtuSizeBeyondAnyAreaIsNoFile) {
  auto header = BuildLadderSourceHeader("X.LL", 99999999, 0, 0);
  sim.WithState([&](RtuState& s) {
    // Simulated memory is keyed by segment times 0x10000 plus offset; start 0 on type 5 is
    // 0x89:0000.
    for (int i = 0; i < 64; ++i) s.transfers.memory[0x890000 + static_cast<std::uint32_t>(i)] = header[static_cast<std::size_t>(i)];
  });
  EXPECT_FALSE(link->ReceiveLLFile((folder / "X.LL").string(), 0, 5));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No logic file exists in RTU."});
  EXPECT_FALSE(std::filesystem::exists(folder / "X.LL"));
}

}  // namespace
