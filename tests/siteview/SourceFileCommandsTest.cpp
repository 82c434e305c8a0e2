// The ladder source file and compiled-logic commands of the site window
// against the simulated RTU: a source file down and back up byte for byte in
// each memory space, the room check, the compare text, and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "FullDisk.h"
#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "MonitorHandlers.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/LadderSourceArea.h"
#include "platform/MessageBox.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/SourceFileCommands.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using platform::IDABORT;
using platform::IDIGNORE;
using platform::IDNO;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Multiplying by 7 alone would repeat the bytes every 256 positions. Adding i / 251 shifts the
// sequence as it goes on: with seed 0, byte 0 is 0 but byte 256 is (1792 + 0 + 1) & 0xFF = 1. A
// block that lands in the wrong place therefore shows up in a comparison.
std::string Pattern(std::size_t count, int seed) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
  return bytes;
}

// One row describes both ends of the link: Use puts rtuType into the site document, and the CPU
// bits and the two area words into the simulated RTU.
struct RtuKind {
  const char* name;
  std::uint8_t cpuBits;
  int rtuType;
  std::uint16_t areaStart;
  std::uint16_t areaSizeWord;  // 16-byte units, KB for type 3
};

// At 16 bytes a unit, 16 * 64 units are 16384 bytes, or 16 KB. The default area therefore has room
// for the 10 KB source and its 64-byte header.
const RtuKind kVk40{"VK-40, type 2", 0x60 | 0x0C, 2, 0x3000, 16 * 64};

// Joins a site document in a temporary folder to a simulated RTU and scripts the dialogs. Answers
// are queued before a command runs, and its messages and captions are read from the prompter
// afterwards.
class SourceFileCommands : public ::testing::Test, public LinkToSimulator {
 protected:
  SourceFileCommands() {
    site.SetNewSiteDefaults();
    // The ladder files take their name from this path, which is why the tests look for PUMP.LL and
    // PUMP.LLO in the same folder.
    site.SetDocPath(folder / "PUMP.SDB");
    site.siteAddress = 1;
    // The link and the site document are both given RTU address 1.
    link->SetRtuAddress(1);
    Use(kVk40);
  }
  void Use(const RtuKind& kind) {
    site.rtuType = kind.rtuType;
    sim.WithState([&](RtuState& s) {
      s.cpuBits = kind.cpuBits;
      // Forgets what an earlier kind was sent, so an upload cannot pass by finding the previous
      // round's file.
      s.transfers.memory.clear();
      // Word 0x240D holds where the source area starts and the next word its size, in the units of
      // the RTU type.
      s.config.words[0x240D] = kind.areaStart;
      s.config.words[0x240E] = kind.areaSizeWord;
    });
  }
  std::filesystem::path LadderFile() const { return folder / "PUMP.LL"; }
  std::string Message(std::size_t index) const { return prompter.Messages().at(index); }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  testsupport::ScriptedPrompter prompter;
  // Built from prompter, so it must stay declared after it: members are constructed in the order
  // of declaration and destroyed in reverse.
  platform::ScopedPrompter scope{prompter};
};

TEST_F(SourceFileCommands, TenKilobyteSourceGoesDownAndComesBackIdenticalInEveryMemorySpace) {
  const RtuKind kinds[] = {
      kVk40,
      {"VK-51, type 3 (KB units)", 0x40 | 0x0C, 3, 5, 16},
      {"OLM, type 5", 0xA0 | 0x0C, 5, 0x0FFC, 16 * 64},  // crosses a 64 KiB page
      {"ZN-31, type 6", 0xC0 | 0x0C, 6, 0x0200, 16 * 64},
      {"VK-42, type 9", 0xE0 | 0x0C, 9, 0x4000, 16 * 64},
  };
  // 10240 bytes do not divide evenly into 96-byte blocks: 106 full ones leave 64 bytes over, so a
  // short last block is covered as well.
  const std::string source = Pattern(10 * 1024, 3);
  for (const RtuKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Use(kind);
    WriteFileBytes(LadderFile(), source);
    RunDownloadLLFile(site, *link);
    // Stops the test here on failure, since an upload proves nothing if the download did not
    // finish.
    ASSERT_EQ(prompter.Messages().back(), "Download complete");
    // Replaces the source on the PC, so the bytes compared at the end can only have come back from
    // the RTU. It also makes the upload ask before overwriting.
    WriteFileBytes(LadderFile(), "an older copy");
    prompter.Answer(IDYES);  // overwrite
    RunUploadLLFile(site, *link, nullptr);
    EXPECT_EQ(prompter.Messages().back(), "Successfully uploaded file.");
    EXPECT_EQ(ReadFileBytes(LadderFile()), source);
  }
}

TEST_F(SourceFileCommands, HeaderNamesTheSiteAndTheFileAndBlocksAreNinetySixBytes) {
  WriteFileBytes(LadderFile(), Pattern(97, 1));
  // Taken before the download, whose own time stamp can then be checked without knowing the exact
  // second it was made.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  RunDownloadLLFile(site, *link);
  const Bytes header = rtusim::ReadMemory(sim.State(), 0x3000, 0, 64);
  const LadderSourceHeader parsed = ParseLadderSourceHeader(header.data());
  EXPECT_EQ(parsed.name, "PUMP.LL");
  EXPECT_EQ(parsed.version, "2.5");
  EXPECT_EQ(parsed.size, 97u);
  EXPECT_GE(parsed.downloadTime, before);
  struct stat facts {};
  ASSERT_EQ(::stat(LadderFile().c_str(), &facts), 0);
  EXPECT_EQ(parsed.fileTime, static_cast<std::uint32_t>(facts.st_mtime));
  std::vector<std::tuple<int, int, int>> writes;  // segment, offset, count
  // Byte 6 of a frame is the command. Segment and offset follow with the high byte first, then one
  // byte for the count.
  for (const Bytes& f : FramesReceived())
    if (f[6] == rtusim::kSendFile) writes.emplace_back(f[7] << 8 | f[8], f[9] << 8 | f[10], f[11]);
  // Real-mode paragraphs: the data starts at offset 64 of the area's segment
  // and each block moves the segment on by its length / 16.
  const std::vector<std::tuple<int, int, int>> expected = {{0x3000, 0, 64}, {0x3000, 64, 96}, {0x3006, 64, 1}};
  // The 97 bytes go as 96 and 1. The second block's segment is 0x3000 + 96 / 16 = 0x3006 with the
  // offset still 64, which is address 0x300A0, just 96 bytes after the first block's 0x30040.
  EXPECT_EQ(writes, expected);
}

TEST_F(SourceFileCommands, EmptySourceWritesTheHeaderOnlyAndComesBackEmpty) {
  WriteFileBytes(LadderFile(), "");
  RunDownloadLLFile(site, *link);
  EXPECT_EQ(prompter.Messages().back(), "Download complete");
  // With the file gone there is no overwrite question, so no answer is queued. An empty upload
  // must still create the file.
  std::filesystem::remove(LadderFile());
  RunUploadLLFile(site, *link, nullptr);
  EXPECT_TRUE(std::filesystem::exists(LadderFile()));
  EXPECT_EQ(ReadFileBytes(LadderFile()), "");
}

TEST_F(SourceFileCommands, AreaTooSmallSendsNothingAndSaysHowMuchIsNeeded) {
  // The 64-byte header counts towards the room. 960 + 64 = 1024 bytes just fill 64 units of 16,
  // while 961 makes 1025, which is rounded up to 2 kBytes. 2048 + 64 = 2112 needs 3. The last row
  // passes because the size word counts whole kilobytes for type 3.
  struct Case {
    std::size_t bytes;
    int rtuType;
    std::uint16_t sizeWord;
    const char* refusal;  // null: it fits
  } cases[] = {
      {960, 2, 64, nullptr},
      {961, 2, 64, "Not enough memory allocated in RTU: 2 kBytes required."},
      {2048, 2, 64, "Not enough memory allocated in RTU: 3 kBytes required."},
      {2048, 2, 63, "Not enough memory allocated in RTU: 3 kBytes required."},
      {2048, 3, 64, nullptr},  // 64 means 64 KB for type 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    site.rtuType = c.rtuType;
    sim.WithState([&](RtuState& s) { s.config.words[0x240E] = c.sizeWord; });
    WriteFileBytes(LadderFile(), Pattern(c.bytes, 0));
    // The simulator keeps the frames of earlier rows, so the search for a write starts at those
    // this row adds.
    const std::size_t framesBefore = sim.Received().size();
    LogCapture log;
    RunDownloadLLFile(site, *link);
    bool wrote = false;
    // Only kSendFile frames count as writing; a refused download may still have asked the RTU for
    // its area.
    for (std::size_t i = framesBefore; i < sim.Received().size(); ++i) wrote |= sim.Received()[i].bytes[6] == rtusim::kSendFile;
    if (c.refusal) {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(prompter.Messages().back(), c.refusal);
      EXPECT_EQ(prompter.Questions().back().caption, "Download Ladder File");
      EXPECT_TRUE(log.Contains("WARN", c.refusal));
    } else {
      EXPECT_TRUE(wrote);
      EXPECT_EQ(prompter.Messages().back(), "Download complete");
    }
  }
}

TEST_F(SourceFileCommands, UnnamedSitesAreRefusedBeforeAnyRequest) {
  // A plain function pointer lets the three commands share one loop. The upload takes a third
  // argument, so a lambda supplies the null callback.
  struct Case {
    const char* title;
    void (*run)(korvaneSiteDocument&, korvaneV2Comms&);
    const char* message;
    const char* caption;
  } cases[] = {
      {"Untitled3", RunGetLLFileDetails, "Cannot upload ladder file details.\nSite has no valid site name.",
       "Get Ladder File Details"},
      {"Uploaded",
       [](korvaneSiteDocument& s, korvaneV2Comms& l) { RunUploadLLFile(s, l, nullptr); },
       "Cannot upload ladder file.\nSite has no valid site name.", "Upload Ladder File"},
      {"Untitled", RunGetLLOFileDetails, "Cannot upload ladder file details.\nSite has no valid site name.",
       "Upload Ladder Details"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The document path is still PUMP.SDB, so the title alone causes the refusal. A number after
    // Untitled does not turn it into a valid name.
    site.SetTitle(c.title);
    c.run(site, *link);
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().caption, c.caption);
  }
  // Has to stand before the download below, which does send frames.
  EXPECT_TRUE(sim.Received().empty());
  // The download has no such check.
  site.SetTitle("Untitled");
  WriteFileBytes(LadderFile(), "x");
  RunDownloadLLFile(site, *link);
  EXPECT_EQ(prompter.Messages().back(), "Download complete");
}

TEST_F(SourceFileCommands, MissingSourceFileIsReportedAndNothingIsAsked) {
  LogCapture log;
  RunDownloadLLFile(site, *link);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot Open File."});
  // The source is opened before the RTU is asked anything, so a missing file costs no traffic.
  EXPECT_TRUE(sim.Received().empty());
  EXPECT_TRUE(log.Contains("WARN", "Download LL file: Cannot Open File."));
}

TEST_F(SourceFileCommands, IgnoreInTheItemRetryBoxEndsTheCommandLikeAbort) {
  for (const int answer : {IDIGNORE, IDABORT}) {
    WriteFileBytes(LadderFile(), "x");
    // An empty optional means the simulator stays silent. The download's first questions to the
    // RTU then fail and bring up the retry box, which takes the answer queued below.
    sim.SetHandler(rtusim::kGetMultiData, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
    prompter.Answer(answer);
    LogCapture log;
    RunDownloadLLFile(site, *link);
    ASSERT_EQ(prompter.Messages().back(), "Comms failure");
    EXPECT_EQ(prompter.Questions().back().caption, "Download Ladder File");
    EXPECT_TRUE(log.Contains("WARN", "Could not communicate with RTU. Aborted by user."));
    for (const auto& f : sim.Received()) EXPECT_NE(f.bytes[6], rtusim::kSendFile);
    // The gadget must also return to idle when a command ends early.
    EXPECT_EQ(pictures.States().back(), kGadgetIdle);
  }
}

TEST_F(SourceFileCommands, NoToOverwriteAndAnAbortedUploadLeaveThePcFileAlone) {
  WriteFileBytes(LadderFile(), Pattern(500, 9));
  RunDownloadLLFile(site, *link);
  WriteFileBytes(LadderFile(), "mine");
  prompter.Answer(IDNO);
  // Counted after the download, whose closing message is in the list too; the upload may add just
  // the overwrite question.
  const std::size_t asked = prompter.Messages().size();
  RunUploadLLFile(site, *link, [](const std::string&) { FAIL() << "no ladder window after No"; });
  EXPECT_EQ(prompter.Messages().size(), asked + 1);  // the question only
  EXPECT_EQ(ReadFileBytes(LadderFile()), "mine");

  // The third block goes unanswered: Abort keeps the old file whole.
  int reads = 0;
  sim.SetHandler(rtusim::kRequestFile, [&reads](const Bytes& request, RtuState& state) -> std::optional<rtusim::Reply> {
    // The header is the first read, so the fourth is the third data block. By then 192 of the 500
    // bytes have arrived, and none of them may reach the PC's file.
    if (++reads == 4) return std::nullopt;
    // The reply repeats the five request bytes that hold segment, offset and count, and the data
    // follows them.
    rtusim::Reply reply{rtusim::kSendFile, Bytes(request.begin() + 7, request.begin() + 12)};
    const Bytes bytes = rtusim::ReadMemory(state, request[7] << 8 | request[8], request[9] << 8 | request[10], request[11]);
    reply.data.insert(reply.data.end(), bytes.begin(), bytes.end());
    return reply;
  });
  // Answers are used in the order queued: Yes to the overwrite question, then Abort in the retry
  // box.
  prompter.Answer(IDYES).Answer(IDABORT);
  RunUploadLLFile(site, *link, [](const std::string&) { FAIL() << "no ladder window after Abort"; });
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Upload Logic File");
  EXPECT_EQ(ReadFileBytes(LadderFile()), "mine");
}

// A ladder file the disk has no room for keeps the PC's file and names it
// with the reason.
TEST_F(SourceFileCommands, AnUploadThatCannotBeWrittenNamesTheFileAndTheReason) {
  WriteFileBytes(LadderFile(), Pattern(500, 9));
  RunDownloadLLFile(site, *link);
  WriteFileBytes(LadderFile(), "mine");
  prompter.Answer(IDYES);
  {
    // The 500-byte upload meets the limit and fails with EFBIG. The inner block ends the limit
    // before the results are checked.
    const testsupport::FullDisk disk(100);
    RunUploadLLFile(site, *link, [](const std::string&) { FAIL() << "no ladder window after a failed write"; });
  }
  EXPECT_EQ(prompter.Messages().back(),
            "Could not write file to disk.\n" + LadderFile().string() + "\n" + std::strerror(EFBIG));
  EXPECT_EQ(prompter.Questions().back().caption, "Upload Logic File");
  EXPECT_EQ(ReadFileBytes(LadderFile()), "mine");
}

TEST_F(SourceFileCommands, SuccessfulUploadOpensTheLadderFile) {
  WriteFileBytes(LadderFile(), Pattern(300, 2));
  RunDownloadLLFile(site, *link);
  // Removing the file avoids the overwrite question, and the path handed to the callback is then
  // that of a newly written file.
  std::filesystem::remove(LadderFile());
  std::string opened;
  RunUploadLLFile(site, *link, [&](const std::string& path) { opened = path; });
  EXPECT_EQ(opened, LadderFile().string());
}

TEST_F(SourceFileCommands, DetailsShowTheRtuFileBesideThePcFile) {
  WriteFileBytes(LadderFile(), Pattern(1234, 5));
  RunDownloadLLFile(site, *link);
  // The download time is set inside the command, so the expected text takes it from the header
  // stored in the simulated RTU.
  const LadderSourceHeader header = ParseLadderSourceHeader(rtusim::ReadMemory(sim.State(), 0x3000, 0, 64).data());
  struct stat facts {};
  ASSERT_EQ(::stat(LadderFile().c_str(), &facts), 0);
  RunGetLLFileDetails(site, *link);
  EXPECT_EQ(prompter.Messages().back(),
            "File in RTU: PUMP.LL\n Date: " + LocalTimeText(header.fileTime) + " Size: 1234 bytes\n Downloaded on " +
                LocalTimeText(header.downloadTime) + "\nFile in PC: " + LadderFile().string() +
                "\n Date: " + LocalTimeText(facts.st_mtime) + " Size: 1234 bytes");
  EXPECT_EQ(prompter.Questions().back().caption, "Get Logic File Details");

  // Clearing the simulated memory removes the header, which the command reports as no file.
  sim.WithState([](RtuState& s) { s.transfers.memory.clear(); });
  RunGetLLFileDetails(site, *link);
  EXPECT_EQ(prompter.Messages().back(), "No file exists in RTU.");
}

// A compiled logic header as the compare command reads it.
std::string CompiledHeader(const char* name, const char* version, const char* size, std::uint32_t time,
                           std::uint16_t crc) {
  // The zero fill ends the three texts, which are copied without a terminator. The name has the 16
  // bytes up to offset 21, the version 8 and the size 8; a longer text would run into the next
  // field.
  std::string bytes(160, '\0');
  std::memcpy(&bytes[5], name, std::strlen(name));
  std::memcpy(&bytes[21], version, std::strlen(version));
  std::memcpy(&bytes[29], size, std::strlen(size));
  // The time is stored high byte first: 1700000000 is 0x6553F100 and becomes 65 53 F1 00. The CRC
  // follows the same order, so 0xBEEF puts BE at 93 and EF at 94.
  for (int i = 0; i < 4; ++i) bytes[37 + i] = static_cast<char>(time >> (24 - 8 * i));
  bytes[93] = static_cast<char>(crc >> 8);
  bytes[94] = static_cast<char>(crc);
  return bytes;
}

TEST_F(SourceFileCommands, CompareShowsTheRtuLogicHeaderAndThePcFile) {
  // The word holds a segment, so 0x2000 stands for address 0x2000 * 16 = 0x20000, where the header
  // is placed below.
  sim.WithState([](RtuState& s) { s.config.words[0x240B] = 0x2000; });
  const std::uint32_t compiled = 1700000000;
  const std::string inRtu = CompiledHeader("PUMP.LLO", "2.5a", "4096", compiled, 0xBEEF);
  sim.WithState([&](RtuState& s) {
    for (std::size_t i = 0; i < inRtu.size(); ++i) s.transfers.memory[0x20000 + i] = static_cast<std::uint8_t>(inRtu[i]);
  });
  const std::string rtuPart = "File in RTU: PUMP.LLO\n  Date: " + LocalTimeText(compiled) +
                              "  Size:  4096 bytes\n  Crc:   0xbeef\n  Korvane32 version 2.5a";
  RunGetLLOFileDetails(site, *link);  // no .LLO on the PC
  EXPECT_EQ(prompter.Messages().back(), rtuPart);
  EXPECT_EQ(prompter.Questions().back().caption, "LLO File Details");

  struct Case {
    const char* name;
    std::uint16_t crc;
  } cases[] = {{"the same logic", 0xBEEF}, {"other logic", 0x0102}};
  // Both rows expect the same layout. The command shows the two CRCs one below the other and
  // leaves it to the user to see whether they differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(folder / "PUMP.LLO", CompiledHeader("PUMP.LLO", "2.5a", "4096", compiled, c.crc));
    struct stat facts {};
    // Read after the file is written, because the text shows its modification time. The 160 bytes
    // expected are the PC file's real length, not the 4096 in its header.
    ASSERT_EQ(::stat((folder / "PUMP.LLO").c_str(), &facts), 0);
    char crc[8];
    // Four digits with leading zeros, so 0x0102 keeps its first 0. With the prefix and the
    // terminator that takes 7 of the 8 bytes.
    std::snprintf(crc, sizeof crc, "0x%04x", c.crc);
    RunGetLLOFileDetails(site, *link);
    EXPECT_EQ(prompter.Messages().back(), rtuPart + "\n\nFile in PC: " + (folder / "PUMP.LLO").string() +
                                              "\n  Date: " + LocalTimeText(facts.st_mtime) +
                                              "  Size:  160 bytes\n  Crc:   " + crc + "\n  Korvane32 version 2.5a\n");
  }
}

TEST_F(SourceFileCommands, CompareWithNoLogicInTheRtuSaysSo) {
  // The name and the size are filled in, so the version decides: it is empty, starts with a
  // letter, or has a comma where "2.5a" has a point.
  for (const char* version : {"", "A.5", "2,5"}) {
    SCOPED_TRACE(version);
    const std::string header = CompiledHeader("X", version, "1", 0, 0);
    sim.WithState([&](RtuState& s) {
      s.config.words[0x240B] = 0x2000;
      // All 160 bytes are written again, so nothing of the previous version text remains in the
      // simulated memory.
      for (std::size_t i = 0; i < header.size(); ++i) s.transfers.memory[0x20000 + i] = static_cast<std::uint8_t>(header[i]);
    });
    LogCapture log;
    RunGetLLOFileDetails(site, *link);
    EXPECT_EQ(prompter.Messages().back(), "No file exists in RTU.");
    EXPECT_EQ(prompter.Questions().back().caption, "LL File");
    EXPECT_TRUE(log.Contains("WARN", "GetLLOFileDetails: No file exists in RTU."));
  }
}

}  // namespace
