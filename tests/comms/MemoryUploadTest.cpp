// RTU memory read into an image file and a listing, against the simulated
// RTU: addressing by RTU type, the listing's lines, and failed blocks.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <iterator>

#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "FullDisk.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "TwoProcesses.h"
#include "platform/MessageBox.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using rtusim::Bytes;
using rtusim::RtuState;
using testsupport::ReadFileBytes;

namespace {

// The simulator, the link and the gadget pictures come from LinkToSimulator. This class adds a
// temporary folder for the dump and a prompter that answers the upload's questions from a script.
class MemoryUpload : public ::testing::Test, public LinkToSimulator {
 protected:
  // Fills `count` bytes of the simulated RTU's memory from linear `start`.
  void FillMemory(std::uint8_t cpuBits, std::uint32_t start, std::size_t count) {
    sim.WithState([&](RtuState& s) {
      s.cpuBits = cpuBits;
      // i * 3 alone repeats after 256 bytes, so i / 256 is added to make blocks 256 bytes apart
      // differ: byte 0 is 1 and byte 256 is 768 + 1 + 1 = 770, stored as 2. A block read from the
      // wrong place then fails the comparison.
      for (std::size_t i = 0; i < count; ++i)
        s.transfers.memory[start + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(i * 3 + 1 + i / 256);
    });
  }
  std::string Expected(std::size_t count) {
    std::string bytes;
    // The formula has to stay the same as in FillMemory, since the tests compare its result with
    // the image byte for byte.
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 3 + 1 + i / 256);
    return bytes;
  }
  std::vector<std::string> ListingLines() {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(folder / "dump.TXT");
    // Each turn takes the text up to the next CR and erases it together with that CR. Whatever
    // remains after the last CR is an unfinished line, which the check below reports.
    for (std::size_t at; (at = text.find('\r')) != std::string::npos; text.erase(0, at + 1))
      lines.push_back(text.substr(0, at));
    EXPECT_EQ(text, "") << "every line ends with a CR";
    return lines;
  }
  // (segment, offset, count) of each RequestFile the RTU received.
  std::vector<std::tuple<int, int, int>> Requests() const {
    // Frames are recorded with one byte ahead of the request, so each field is one place later
    // than in the buffer SetMemoryBlock fills: segment at 7 and 8, offset at 9 and 10, length at
    // 11. Repeated requests are listed too, and the list grows over the whole test.
    std::vector<std::tuple<int, int, int>> requests;
    for (const Bytes& f : FramesReceived())
      if (f[6] == rtusim::kRequestFile) requests.emplace_back(f[7] << 8 | f[8], f[9] << 8 | f[10], f[11]);
    return requests;
  }
  bool Upload(std::uint32_t address, int sizeKb) {
    // The name goes in without an extension; the upload makes a .BIN and a .TXT from it. It is
    // read at call time, so a test can point it elsewhere first.
    return link->UploadMemoryFile(dumpName, address, sizeKb);
  }

  testsupport::TempFolder folder;
  std::string dumpName = (folder / "dump").string();
  // Declared before `scope`, which is built from it, so the prompter exists first and is destroyed
  // last.
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

TEST_F(MemoryUpload, RealModeRtuGivesTheImageAndSixtyFourListingLines) {
  FillMemory(0x60 | 0x0C, 0x10000, 1024);  // VK-40: RTU type 2
  ASSERT_TRUE(Upload(0x10000, 1));
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), Expected(1024));
  const auto lines = ListingLines();
  // 1024 bytes at 16 to a line make 64 lines, the last starting at 63 * 16 = 0x3F0. At 128 to a
  // block they take 8 requests, the last at 7 * 128 = 0x380.
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[0], "addr 1000:0000  01 04 07 0a 0d 10 13 16 19 1c 1f 22 25 28 2b 2e");
  EXPECT_EQ(lines[63].substr(0, 15), "addr 1000:03f0 ");
  EXPECT_EQ(Requests().size(), 8u);
  EXPECT_EQ(std::get<1>(Requests()[7]), 0x380);
  // The folder starts empty, so no overwrite question comes before the closing message.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "Successfully uploaded memory.\nData stored in File " + (folder / "dump.TXT").string());
  EXPECT_EQ(prompter.Questions()[0].caption, "Upload Memory");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Information);
  EXPECT_TRUE(prompter.Questions()[0].type & platform::MB_SYSTEMMODAL);
}

TEST_F(MemoryUpload, PagedRtusReadFromTheirOwnSpace) {
  // `segment` and `offset` serve twice: they say where the simulated memory is filled and what the
  // first request has to ask for.
  struct Case {
    std::uint8_t cpu;
    std::uint32_t address;
    int segment, offset;
  } cases[] = {
      {0xC0 | 0x0C, 0x20000, 0x43, 0},       // ZN-31: paged space 0x41
      {0xA0 | 0x0C, 0x12345, 0x8A, 0x2345},  // OLM: paged space 0x89
      {0x40 | 0x0C, 0x3FF80, 3, 0xFF80},     // VK-51: pages from 0, the second block on the next page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    // Without this the second case would find the first one's files and ask about overwriting
    // them, and no answer is scripted here.
    std::filesystem::remove(folder / "dump.TXT");
    std::filesystem::remove(folder / "dump.BIN");
    // Paged memory is held in the simulator at segment * 65536 + offset, so 43:0000 is filled from
    // 0x430000, although the upload is asked for 0x20000.
    FillMemory(c.cpu, (static_cast<std::uint32_t>(c.segment) << 16) + c.offset, 1024);
    // Requests() still holds those of the earlier cases, so the count before the upload is the
    // index of this one's first request.
    const std::size_t before = Requests().size();
    ASSERT_TRUE(Upload(c.address, 1));
    EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), Expected(1024));
    EXPECT_EQ(Requests()[before], std::make_tuple(c.segment, c.offset, 128));
  }
  // The last case sent 8 requests, so the seventh from the end is its second block: 3:FF80 + 0x80
  // gives 4:0000.
  EXPECT_EQ(Requests()[Requests().size() - 7], std::make_tuple(4, 0, 128)) << "offset 0xFF80 + 128 moves to the next page";
}

TEST_F(MemoryUpload, IgnoredBlockKeepsTheOldDumpAndIsNamed) {
  testsupport::WriteFileBytes(folder / "dump.BIN", "old image");
  testsupport::WriteFileBytes(folder / "dump.TXT", "old listing");
  FillMemory(0x60 | 0x0C, 0x10000, 1024);
  // Block 2 (offset 0x100) is never answered.
  sim.SetHandler(rtusim::kRequestFile, [](const Bytes& request, RtuState& state) -> std::optional<rtusim::Reply> {
    if ((request[9] << 8 | request[10]) == 0x100) return std::nullopt;
    // Other offsets go to the default handler, which reads the filled memory, so one block alone
    // is missing.
    return rtusim::DefaultHandlers().at(rtusim::kRequestFile)(request, state);
  });
  // Answers are used up in the order the questions come: the listing, the image, then the failed
  // block.
  prompter.Answer(platform::IDYES);  // overwrite dump.TXT
  prompter.Answer(platform::IDYES);  // overwrite dump.BIN
  prompter.Answer(platform::IDIGNORE);
  EXPECT_FALSE(Upload(0x10000, 1));
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), "old image");
  EXPECT_EQ(ReadFileBytes(folder / "dump.TXT"), "old listing");
  const auto& questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[2].text, "Unable to communicate with RTU.");
  EXPECT_EQ(questions[2].buttons, platform::Buttons::AbortRetryIgnore);
  // Ignore lets the upload go on, but a dump with a gap is not kept: the closing message names the
  // block by its address, 2 * 128 = 0x100, and the call returns false.
  EXPECT_EQ(questions[3].text, "Could not upload memory.\nNot read:\n1000:0100, 128 bytes\n" +
                                   (folder / "dump.BIN").string() + " and " + (folder / "dump.TXT").string() +
                                   " were not written.");
  EXPECT_EQ(questions[3].icon, platform::Icon::Stop);
}

TEST_F(MemoryUpload, ReplyCutShortIsAFailedBlockAndRetryReadsItAgain) {
  FillMemory(0x60 | 0x0C, 0x10000, 256);
  bool cut = true;
  sim.SetHandler(rtusim::kRequestFile, [&cut](const Bytes& request, RtuState& state) {
    // A reply repeats the request's segment, offset and length, bytes 7 to 11, ahead of the data.
    // The first one therefore announces 128 bytes and carries 10.
    rtusim::Reply reply{rtusim::kSendFile, Bytes(request.begin() + 7, request.begin() + 12)};
    const Bytes bytes = rtusim::ReadMemory(state, request[7] << 8 | request[8], request[9] << 8 | request[10],
                                           cut ? 10 : request[11]);
    // Cleared after the first reply, so the retry and all later blocks arrive whole.
    cut = false;
    reply.data.insert(reply.data.end(), bytes.begin(), bytes.end());
    return std::optional<rtusim::Reply>(reply);
  });
  prompter.Answer(platform::IDRETRY);
  ASSERT_TRUE(Upload(0x10000, 1));
  // Just 256 bytes were filled, so the comparison stops there although the upload reads 1024.
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN").substr(0, 256), Expected(256));
  EXPECT_EQ(prompter.Messages().front(), "Unable to communicate with RTU.");
  // 8 blocks and one of them asked for twice.
  EXPECT_EQ(Requests().size(), 9u);
}

// An aborted upload is a failed transfer: the earlier dump stays whole.
TEST_F(MemoryUpload, AbortLeavesTheOldFilesAndSaysNothingMore) {
  FillMemory(0x60 | 0x0C, 0x10000, 1024);
  testsupport::WriteFileBytes(folder / "dump.BIN", "old image");
  testsupport::WriteFileBytes(folder / "dump.TXT", "old listing");
  // Plans are used in order: two exchanges are answered and the next meets silence, so the abort
  // comes with the upload already under way.
  sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, rtusim::kSilence});
  prompter.Answer(platform::IDYES).Answer(platform::IDYES).Answer(platform::IDABORT);
  EXPECT_FALSE(Upload(0x10000, 1));
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), "old image");
  EXPECT_EQ(ReadFileBytes(folder / "dump.TXT"), "old listing");
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Messages().size(), 3u) << "the two questions and the failed block only";
  EXPECT_EQ(pictures.States().back(), kGadgetIdle);
  // The two entries are the old dump.BIN and dump.TXT, so the files written on the way are gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no temporary file left";
}

// The disk fills up while the dump is written: the upload stops with its
// message at once and the earlier files stay whole.
TEST_F(MemoryUpload, AFullDiskStopsTheUploadAndKeepsTheOldFiles) {
  FillMemory(0x60 | 0x0C, 0x10000, 4096);
  testsupport::WriteFileBytes(folder / "dump.BIN", "old image");
  testsupport::WriteFileBytes(folder / "dump.TXT", "old listing");
  prompter.Answer(platform::IDYES).Answer(platform::IDYES);
  {
    // The limit holds just inside this block, so it is lifted before the files are read back.
    const testsupport::FullDisk disk(1000);
    EXPECT_FALSE(Upload(0x10000, 4));
  }
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), "old image");
  EXPECT_EQ(ReadFileBytes(folder / "dump.TXT"), "old listing");
  // A full listing line is 64 bytes with its CR, so a block of 128 bytes adds 128 to the image but
  // 8 * 64 = 512 to the listing. The listing grows four times as fast and is the file named in the
  // message.
  EXPECT_EQ(prompter.Messages().back(),
            "Could not write file to disk.\n" + (folder / "dump.TXT").string() + "\n" + std::strerror(EFBIG));
  // All 4096 bytes would take 4096 / 128 = 32 requests.
  EXPECT_LT(Requests().size(), 32u) << "no block asked for after the disk was full";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no temporary file left";
}

TEST_F(MemoryUpload, RefusalsBeforeAnyBlock) {
  // `arrange` spoils one thing after the loop has put everything else in order. `messages` is the
  // complete list expected, so a further question after a refusal fails the case.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<int> answers;
    std::vector<std::string> messages;
    std::string caption;
  } cases[] = {
      {"no RTU",
       [this] { sim.QueuePlans({rtusim::kSilence}); },
       {},
       {"Unable to communicate with RTU."},
       "Download Configuration"},
      {"CPU kind without a type",
       [this] { sim.WithState([](RtuState& s) { s.cpuBits = 0x80 | 0x0C; }); },
       {},
       {"Unknown RTU type detected."},
       "Upload Memory"},
      {"listing exists, No",
       [this] { testsupport::WriteFileBytes(folder / "dump.TXT", "old"); },
       {platform::IDNO},
       {"File " + (folder / "dump.TXT").string() + " already exists. Overwrite?"},
       "Upload Memory"},
      {"image exists, No",
       [this] { testsupport::WriteFileBytes(folder / "dump.BIN", "old"); },
       {platform::IDNO},
       {"File " + (folder / "dump.BIN").string() + " already exists. Overwrite?"},
       "Upload Memory"},
      {"image cannot be made",
       [this] { std::filesystem::create_directory(folder / "dump.BIN"); },
       {},
       {"Could not write file to disk.\n" + (folder / "dump.BIN").string() + "\n" + std::strerror(EISDIR)},
       "Upload Memory"},
      {"listing cannot be made",
       [this] { std::filesystem::create_directory(folder / "dump.TXT"); },
       {},
       {"Could not write file to disk.\n" + (folder / "dump.TXT").string() + "\n" + std::strerror(EISDIR)},
       "Upload Memory"},
      {"the dump's folder is gone",
       [this] { dumpName = (folder / "gone" / "dump").string(); },
       {},
       {"Could not write file to disk.\n" + (folder / "gone" / "dump.TXT").string() + "\n" + std::strerror(ENOENT)},
       "Upload Memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A prompter for each case keeps its messages apart from those of the cases before; it stands
    // in for the fixture's own until the end of the turn.
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    for (const int answer : c.answers) local.Answer(answer);
    // The reset has to come before arrange(), which would otherwise be undone. remove_all also
    // clears the folders that two of the cases put in place of the files.
    sim.WithState([](RtuState& s) { s.cpuBits = 0x60 | 0x0C; });
    std::filesystem::remove_all(folder / "dump.TXT");
    std::filesystem::remove_all(folder / "dump.BIN");
    dumpName = (folder / "dump").string();
    c.arrange();
    const std::size_t before = Requests().size();
    EXPECT_FALSE(Upload(0x10000, 1));
    EXPECT_EQ(local.Messages(), c.messages);
    EXPECT_EQ(local.Questions().back().caption, c.caption);
    // No memory block may be asked for before the RTU type, the questions and both files are
    // settled.
    EXPECT_EQ(Requests().size(), before);
  }
}

TEST_F(MemoryUpload, SizeZeroMakesBothFilesEmpty) {
  testsupport::WriteFileBytes(folder / "dump.BIN", "old");
  // One answer is enough, as dump.TXT does not exist yet and raises no question.
  prompter.Answer(platform::IDYES);
  ASSERT_TRUE(Upload(0x10000, 0));
  EXPECT_EQ(ReadFileBytes(folder / "dump.BIN"), "");
  // Shows that the empty listing was really created.
  EXPECT_TRUE(std::filesystem::exists(folder / "dump.TXT"));
  EXPECT_EQ(ReadFileBytes(folder / "dump.TXT"), "");
  EXPECT_TRUE(Requests().empty());
}

// One program uploading memory from its own simulated RTU into a dump that
// another program uploads into at the same moment. Made inside the child
// process: the simulated RTU runs threads of its own.
struct RacingUploader : LinkToSimulator {
  RacingUploader() : scope(prompter) {}
  // The upload of round `round`: its image starts with the process and the
  // round. 0 uploaded, 1 refused and told so, 2 anything else.
  int Upload(const std::filesystem::path& dump, int process, int round) {
    sim.WithState([&](RtuState& s) {
      s.cpuBits = 0x60 | 0x0C;
      for (std::uint32_t i = 0; i < 1024; ++i) s.transfers.memory[0x10000 + i] = static_cast<std::uint8_t>(i * 7);
      // Written after the pattern, so these two bytes replace its start and mark the upload in the
      // image and in the first line of the listing.
      s.transfers.memory[0x10000] = static_cast<std::uint8_t>(process);
      s.transfers.memory[0x10001] = static_cast<std::uint8_t>(round);
    });
    // The prompter keeps its messages from round to round. Without this count a refusal told in an
    // earlier round could pass for one told now.
    const std::size_t before = prompter.Messages().size();
    if (link->UploadMemoryFile(dump.string(), 0x10000, 1)) return 0;
    const std::vector<std::string> messages = prompter.Messages();
    const bool told = messages.size() > before &&
                      messages.back() == "Could not write file to disk.\n" + dump.string() +
                                             ".BIN\nThe files are being written by another upload.";
    return told ? 1 : 2;
  }
  // Has to stay ahead of `scope`: members are built in the order they are declared, and the
  // constructor hands this one over.
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope;
};

// Two programs uploading into the same dump at once, 50 times: the image
// and the listing on disk after each round come from one upload, one that
// succeeded; the other either came first whole or was told it lost.
TEST(MemoryUploadRace, TwoProcessesUploadingIntoOneDumpLeaveOneUploadsPair) {
  testsupport::TempFolder folder;
  std::unique_ptr<RacingUploader> uploader;  // the child's own
  const auto work = [&](int process, int round) {
    // Made on the first call and kept for later ones, so the simulator and the link are not set up
    // again each round.
    if (!uploader) uploader = std::make_unique<RacingUploader>();
    return uploader->Upload(folder / "dump", process, round);
  };
  const auto check = [&](int round, const std::array<int, 2>& outcomes) {
    SCOPED_TRACE(round);
    // Two successes are allowed, since one upload may finish before the other starts. Just an
    // unexplained failure, 2, is ruled out.
    EXPECT_NE(outcomes[0], 2);
    EXPECT_NE(outcomes[1], 2);
    const std::string image = ReadFileBytes(folder / "dump.BIN");
    const std::string listing = ReadFileBytes(folder / "dump.TXT");
    ASSERT_EQ(image.size(), 1024u);
    const int process = image[0];
    // Checked with ASSERT because the value is used as an index into `outcomes` below.
    ASSERT_TRUE(process == 0 || process == 1);
    EXPECT_EQ(image[1], static_cast<char>(round)) << "an upload of this round is on disk";
    EXPECT_EQ(outcomes[static_cast<std::size_t>(process)], 0) << "the upload on disk said it succeeded";
    char head[64];
    // For process 1 in round 10 this is "addr 1000:0000  01 0a ", the same two marks as in the
    // image, so a listing left by the other upload or an earlier round doesn't match.
    std::snprintf(head, sizeof head, "addr 1000:0000  %02x %02x ", process, round);
    EXPECT_TRUE(listing.starts_with(head)) << "the listing of the same upload: " << listing.substr(0, 40);
  };
  EXPECT_TRUE(testsupport::RunInTwoProcesses(50, work, check));
}

}  // namespace
