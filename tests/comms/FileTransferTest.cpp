// Files written into the simulated RTU's memory block by block: every
// download type lands where it belongs, failures ask Retry or Cancel, the
// progress is reported as the transfer goes, and a download of changes sends
// only the blocks that differ from the copy of the last one.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "ProgressRecorder.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/MessageBox.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::ProgressRecorder;
using rtusim::Bytes;
using rtusim::RtuState;

namespace {

// The four CPU values share the low bits 0x0C and differ in the top three, so a case that changes
// the CPU changes only how an address is turned into a place in memory.
constexpr std::uint8_t kVk42 = 0xE0 | 0x0C;  // real-mode addressing
constexpr std::uint8_t kOlm = 0xA0 | 0x0C;   // paged space 0x89
constexpr std::uint8_t kZn31 = 0xC0 | 0x0C;  // paged space 0x41
constexpr std::uint8_t kVk51 = 0x40 | 0x0C;  // paged space 9

// Since 13 is odd, the values repeat only after 256 bytes, and neighbouring 128-byte blocks
// differ, so a block stored in its neighbour's place shows. A shorter pattern with the same seed
// is a prefix of a longer one; the tests of changes rely on that to lengthen or shorten a file
// without altering its earlier bytes.
Bytes Pattern(std::size_t size, int seed = 3) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return bytes;
}

// The prompter answers the questions that a failed transfer asks. It must stay declared before the
// scope that refers to it, so that it is built first and destroyed last.
class FileTransfer : public ::testing::Test, public LinkToSimulator {
 protected:
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    testsupport::WriteFileBytes(folder / name, std::string(bytes.begin(), bytes.end()));
    return (folder / name).string();
  }
  void UseCpu(std::uint8_t cpuBits) {
    sim.WithState([cpuBits](RtuState& s) { s.cpuBits = cpuBits; });
  }
  Bytes Memory(std::uint32_t segment, std::uint32_t offset, std::size_t count) {
    return rtusim::ReadMemory(sim.State(), segment, offset, count);
  }
  // SendFile frames the RTU received: (segment, offset, count).
  std::vector<std::tuple<int, int, int>> Blocks() const {
    // Holds every block since the test began, including those sent again and those the simulator
    // left unanswered. Segment and offset arrive high byte first: 0x20, 0x08 reads as 0x2008.
    std::vector<std::tuple<int, int, int>> blocks;
    for (const Bytes& f : FramesReceived())
      if (f[6] == rtusim::kSendFile) blocks.emplace_back(f[7] << 8 | f[8], f[9] << 8 | f[10], f[11]);
    return blocks;
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

// In the paged cases of types 1 and 2 the address counts 16-byte units: 0x1234 is byte 0x12340,
// which is one 64 KiB page past 0x89 at offset 0x2340. Type 3 counts KiB: 100 is byte 0x19000, so
// page 9 + 1 at 0x9000. Type 4 ignores the address, which is why its 0x7777 appears nowhere in the
// expected place.
TEST_F(FileTransfer, EveryDownloadTypeLeavesTheFileByteForByteWhereItBelongs) {
  struct Case {
    const char* name;
    std::uint8_t cpu;
    std::int32_t type;
    std::uint32_t address;
    std::uint32_t segment, offset;  // where the file starts in the RTU
  } cases[] = {
      {"real mode", kVk42, 0, 0x2000, 0x2000, 0},
      {"paged 0x89", kOlm, 1, 0x1234, 0x8A, 0x2340},
      {"paged 0x41 across a page", kZn31, 2, 0x0FFF, 0x41, 0xFFF0},
      {"paged 9 by KiB", kVk51, 3, 100, 10, 0x9000},
      {"fixed area", kVk42, 4, 0x7777, 0x1E, 0},
      {"other type as a segment", kVk42, 7, 0x3000, 0x3000, 0},
  };
  const Bytes file = Pattern(1000);
  const std::string path = WriteFile("logic.LLO", file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory is emptied for each case, because the same file is sent every time and bytes left by
    // an earlier case could otherwise satisfy a later one.
    sim.WithState([&](RtuState& s) {
      s.cpuBits = c.cpu;
      s.transfers.memory.clear();
    });
    ASSERT_TRUE(link->SendFile(path, c.address, c.type));
    EXPECT_EQ(Memory(c.segment, c.offset, file.size()), file);
  }
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(FileTransfer, BlocksAreOfAHundredAndTwentyEightBytesAndTheLastHoldsTheRest) {
  const std::string path = WriteFile("logic.LLO", Pattern(129));
  LogCapture log;
  ASSERT_TRUE(link->SendFile(path, 0x2000, 0));
  std::vector<int> lengthBytes;
  for (const Bytes& f : FramesReceived()) lengthBytes.push_back(f[2]);
  // The length byte is 13 more than the data it carries: 128 gives 141, and the single byte left
  // over gives 14.
  EXPECT_EQ(lengthBytes, (std::vector<int>{141, 14}));
  // In real mode the segment moves on and the offset stays 0: 128 bytes are 8 units of 16, so the
  // second block goes to 0x2008.
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, int>>{{0x2000, 0, 128}, {0x2008, 0, 1}}));
  EXPECT_EQ(pictures.States().back(), 23);
  EXPECT_TRUE(log.Contains("DEBUG", "Sending 129 bytes"));
  const auto info = log.Messages("INFO");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.back().rfind("Transfer time = ", 0), 0u);
  // Equal length means one digit before the decimal point and six after it, whatever the measured
  // time was.
  EXPECT_EQ(info.back().size(), std::string("Transfer time = 0.000000").size());
}

// With no block to send there is no exchange at all, so neither the comms picture nor the progress
// listener hears of the transfer, yet both ways of sending report success.
TEST_F(FileTransfer, EmptyFileSendsNothingAndSucceeds) {
  const std::string path = WriteFile("empty.LLO", {});
  EXPECT_TRUE(link->SendFile(path, 0x2000, 0));
  ProgressRecorder progress;
  EXPECT_EQ(link->SendFileWithProgress(path, 0x2000, 0, &progress), 0);
  EXPECT_TRUE(FramesReceived().empty());
  EXPECT_TRUE(pictures.States().empty());
  EXPECT_TRUE(progress.reports.empty());
}

TEST_F(FileTransfer, RetrySendsTheSameBlockAgainAndCancelGivesUp) {
  const std::string path = WriteFile("logic.LLO", Pattern(300));
  // Plans are used up one per request, in order. Once they run out the simulator answers normally
  // again, which lets the retry succeed.
  sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});  // the second block goes unanswered once
  prompter.Answer(platform::IDRETRY);
  ASSERT_TRUE(link->SendFile(path, 0x2000, 0));
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, int>>{
                          {0x2000, 0, 128}, {0x2008, 0, 128}, {0x2008, 0, 128}, {0x2010, 0, 44}}));
  const auto frames = FramesReceived();
  // Compares segment, offset, count and data. The first seven bytes and the last two are left out,
  // so the framing around a block may differ between the two attempts.
  EXPECT_TRUE(std::equal(frames[1].begin() + 7, frames[1].end() - 2, frames[2].begin() + 7));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Download File");
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::RetryCancel);
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);

  sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDCANCEL);
  // Capture starts only now, so the warning has to come from the cancelled transfer and not from
  // the retried one above.
  LogCapture log;
  EXPECT_FALSE(link->SendFile(path, 0x2000, 0));
  EXPECT_EQ(pictures.States().back(), kGadgetIdle);
  EXPECT_TRUE(log.Contains("WARN", "Unable to communicate with RTU."));
}

TEST_F(FileTransfer, ReplyOtherThanASimpleAckIsAFailedBlock) {
  const std::string path = WriteFile("logic.LLO", Pattern(10));
  // The RTU does answer here, but with code 35 and data instead of the simple ack, code 0. An
  // answer alone must not count as a stored block, and the user gets the same question as for
  // silence.
  sim.SetHandler(rtusim::kSendFile, [](const Bytes&, RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{35, {1, 2}});
  });
  prompter.Answer(platform::IDCANCEL);
  EXPECT_FALSE(link->SendFile(path, 0x2000, 0));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
}

TEST_F(FileTransfer, MissingFileIsReportedByTheSenderOrLeftToTheCaller) {
  LogCapture log;
  EXPECT_FALSE(link->SendFile((folder / "none.LLO").string(), 0x2000, 0));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Could not open the file.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Download File");
  EXPECT_TRUE(log.Contains("WARN", "Could not open the file."));
  ProgressRecorder progress;
  // This variant shows no message of its own: it returns 1 and the caller has to tell the user.
  // The question count below therefore stays at the one asked by the plain sender.
  EXPECT_EQ(link->SendFileWithProgress((folder / "none.LLO").string(), 0x2000, 0, &progress), 1);
  EXPECT_EQ(link->SendFileWithProgress(folder.path().string(), 0x2000, 0, &progress), 1);  // a folder
  EXPECT_EQ(prompter.Questions().size(), 1u);
  EXPECT_TRUE(FramesReceived().empty());
}

TEST_F(FileTransfer, ProgressCountsTheListenersStepsUpBlockByBlock) {
  const std::string path = WriteFile("logic.LLO", Pattern(1000));
  ProgressRecorder progress(100);
  EXPECT_EQ(link->SendFileWithProgress(path, 0x1000, 0, &progress), 0);
  // The last position reached for each amount done is that share of 100 steps, rounded to nearest:
  // 128 of 1000 is 12.8, giving 13, and 384 is 38.4, giving 38.
  EXPECT_EQ(progress.PositionsPerAmount(), (std::vector<int>{13, 26, 38, 51, 64, 77, 90, 100}));
  std::vector<int> every(100);
  std::iota(every.begin(), every.end(), 1);
  // Although a block moves the position by about 13 steps, each step in between is reported on its
  // own, with none skipped or repeated.
  EXPECT_EQ(progress.Positions(), every);
  // The listener is asked about cancelling once per block, and 1000 bytes make 8 blocks.
  EXPECT_EQ(progress.cancelQueries, 8);
  // Without the quiet flag each exchange shows on the comms picture.
  const std::vector<int> states = pictures.States();
  EXPECT_EQ(std::count(states.begin(), states.end(), kGadgetGood), 8);
}

TEST_F(FileTransfer, ProgressEndsWithTheWholeFileWhenTheLastBlockReachesNoNewStep) {
  // 4992 bytes already round to the last step; the last 8 bytes add none.
  const std::string path = WriteFile("driver.drv", Pattern(5000));
  ProgressRecorder progress(100);
  EXPECT_EQ(link->SendFileWithProgress(path, 0x1000, 0, &progress), 0);
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.back().position, 100);
  // Position 100 was already reached at 4992 bytes, so a sender that reported only new steps would
  // leave the listener at 4992 of 5000.
  EXPECT_EQ(progress.reports.back().done, 5000);
  EXPECT_EQ(progress.reports.back().total, 5000);
}

TEST_F(FileTransfer, ProgressTransferStopsOnCancellationAndOnCancelAfterAFailure) {
  const std::string path = WriteFile("logic.LLO", Pattern(1000));
  ProgressRecorder stopper(100);
  // Becomes true once two blocks of 128 are through, so the third is never sent. Result 3 means
  // the listener stopped the transfer; 2, further down, means the user chose Cancel after a failed
  // block.
  stopper.cancelWhen = [](const std::vector<ProgressInfo>& r) { return !r.empty() && r.back().done >= 256; };
  EXPECT_EQ(link->SendFileWithProgress(path, 0x1000, 0, &stopper), 3);
  EXPECT_EQ(Blocks().size(), 2u);

  sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  prompter.Answer(platform::IDCANCEL);
  ProgressRecorder progress(100);
  EXPECT_EQ(link->SendFileWithProgress(path, 0x1000, 0, &progress), 2);
  ASSERT_FALSE(progress.reports.empty());
  // After the failure the position drops back to 0 from the 13 that the first block had reached,
  // while the amount done still tells how much got through.
  EXPECT_EQ(progress.reports.back().position, 0);
  EXPECT_EQ(progress.reports.back().done, 128);
  EXPECT_EQ(progress.reports.back().total, 1000);
}

// Puts a copy of the last download next to the file to be sent, under the same name with the
// extension LLX. That copy is what a transfer of changes compares against.
class ChangesTransfer : public FileTransfer {
 protected:
  ChangesTransfer() {
    copy = Pattern(1000);
    WriteFile("logic.LLX", copy);
  }
  Bytes copy;
};

// Changes are compared in blocks of 96 bytes, not 128. Byte 200 lies in the block starting at 192,
// which is 12 units of 16, hence segment 0x200C, or offset 0x1000 + 0xC0 when paged. A file of
// 1010 bytes differs only from 960 on, at 0x203C, with 50 bytes left. Type 4 uses the given
// address here, unlike a whole download, which puts it in the fixed area.
TEST_F(ChangesTransfer, OnlyTheBlocksThatDifferAreSentAtTheirAddress) {
  struct Case {
    const char* name;
    std::size_t size;
    std::vector<std::size_t> changedBytes;
    std::uint8_t cpu;
    std::int32_t type;
    std::vector<std::tuple<int, int, int>> blocks;
  } cases[] = {
      {"identical", 1000, {}, kVk42, 0, {}},
      {"byte 200, real mode", 1000, {200}, kVk42, 0, {{0x200C, 0, 96}}},
      {"byte 200, paged", 1000, {200}, kZn31, 2, {{0x41, 0x10C0, 96}}},
      {"ten bytes longer", 1010, {}, kVk42, 0, {{0x203C, 0, 50}}},
      {"longer across a block", 1060, {}, kVk42, 0, {{0x203C, 0, 96}, {0x2042, 0, 4}}},
      {"shorter, last byte changed", 500, {499}, kVk42, 0, {{0x201E, 0, 20}}},
      {"type 4 starts at the address", 1000, {0}, kVk42, 4, {{0x2000, 0, 96}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to be written anew for each case, since a transfer deletes the copy after reading it and
    // the next one would then send the whole file.
    WriteFile("logic.LLX", copy);
    Bytes file = Pattern(c.size);
    for (std::size_t at : c.changedBytes) file[at] ^= 0xFF;
    const std::string path = WriteFile("logic.LLO", file);
    UseCpu(c.cpu);
    const std::size_t before = FramesReceived().size();
    const std::uint32_t address = c.type == 2 ? 0x100 : 0x2000;
    ASSERT_TRUE(link->SendFileChanges(path, address, c.type, nullptr));
    auto blocks = Blocks();
    // Drops the blocks of earlier cases. The count was taken in frames, which matches the blocks
    // as long as the RTU receives nothing but SendFile frames; the minimum keeps the erase inside
    // the vector.
    blocks.erase(blocks.begin(), blocks.begin() + static_cast<long>(std::min(before, blocks.size())));
    EXPECT_EQ(blocks, c.blocks);
  }
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(ChangesTransfer, CopyIsDeletedOnceReadAndWithoutOneTheWholeFileGoes) {
  Bytes file = copy;
  file[5] ^= 1;
  const std::string path = WriteFile("logic.LLO", file);
  ASSERT_TRUE(link->SendFileChanges(path, 0x2000, 0, nullptr));
  EXPECT_FALSE(std::filesystem::exists(folder / "logic.LLX"));
  EXPECT_EQ(Blocks().size(), 1u);
  ASSERT_TRUE(link->SendFileChanges(path, 0x2000, 0, nullptr));
  EXPECT_EQ(Blocks().size(), 1u + 8u);  // 128-byte blocks of the whole file
  // The whole file is in memory only after the second transfer, as the first sent just the block
  // holding byte 5.
  EXPECT_EQ(Memory(0x2000, 0, file.size()), file);
}

TEST_F(ChangesTransfer, CancelAfterAFailedBlockStopsWithTheLaterBlocksUnsent) {
  Bytes file = copy;
  // Bytes 100 and 900 fall into different 96-byte blocks, starting at 96 and 864. The first goes
  // unanswered, so a count of one block shows that Cancel also gave up the second.
  file[100] ^= 1;
  file[900] ^= 1;
  const std::string path = WriteFile("logic.LLO", file);
  sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDCANCEL);
  EXPECT_FALSE(link->SendFileChanges(path, 0x2000, 0, nullptr));
  EXPECT_EQ(Blocks().size(), 1u);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].caption, "Send File Changes");
  EXPECT_EQ(pictures.States().back(), kGadgetIdle);
  EXPECT_FALSE(link->SendFileChanges((folder / "none.LLO").string(), 0x2000, 0, nullptr));
  EXPECT_EQ(prompter.Questions().size(), 1u) << "a missing file fails silently";
}

}  // namespace
