// The site window's ladder download commands against the simulated RTU: the
// source-size item, the copy of the last download, the source file
// question, and a link cut part-way through a download.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "CompiledLogicFixture.h"
#include "LadderProgramBuilder.h"
#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "platform/MessageBox.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/LadderDownloadCommands.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using compiledtest::CompiledLogic;
using platform::IDABORT;
using platform::IDCANCEL;
using platform::IDIGNORE;
using platform::IDNO;
using platform::IDRETRY;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using testsupport::ReadFileBytes;

namespace {

constexpr char kComplete[] = "Download complete.";
constexpr char kSourceQuestion[] = "Do you want to download the ladder source file now?";

// Test bed that joins a site document in a temporary folder to a simulated RTU over a real link
// object. Messages go to a scripted prompter and the source download hook only counts its calls,
// so a test sets up files and answers, calls Run, and then looks at the prompts, the RTU's memory
// and the files left in the folder.
class LadderCommands : public ::testing::Test, public LinkToSimulator {
 protected:
  LadderCommands() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder / "PUMP.SDB");
    site.siteAddress = 1;
    site.rtuType = 2;
    link->SetRtuAddress(1);
    sim.WithState([](RtuState& s) {
      s.cpuBits = 0x60 | 0x0C;  // VK-40: RTU type 2
      // Word 0x240B holds the same 0x2000 that Memory reads from. Word 0x240C is the logic size in
      // units of 64 to the kB, so 64 * 64 gives the RTU 64 kB of logic, enough for the largest
      // file used here.
      s.config.words[0x240B] = 0x2000;
      s.config.words[0x240C] = 64 * 64;
    });
    hooks.downloadSourceFile = [this] { ++sourceDownloads; };
  }
  std::uint16_t SourceItemSent() { return sim.State().config.words[0x240E]; }
  void Run(bool changesOnly) { RunLadderDownloadCommand(site, *link, changesOnly, hooks); }
  Bytes Memory(std::size_t count) { return rtusim::ReadMemory(sim.State(), 0x2000, 0, count); }
  // Counts by function code, which is byte 6 here because these frames still carry the lead byte
  // before the destination. Tests take the difference of two counts, since the frames of earlier
  // downloads stay in the list.
  std::size_t FileBlocksSent() const {
    std::size_t count = 0;
    for (const Bytes& f : FramesReceived()) count += f[6] == rtusim::kSendFile;
    return count;
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  testsupport::ScriptedPrompter prompter;
  // Must be declared after the prompter: members are destroyed in reverse order, so the scope ends
  // while the prompter it was given still exists.
  platform::ScopedPrompter scope{prompter};
  LadderDownloadHooks hooks;
  int sourceDownloads = 0;
};

// ResolveLLMemory treats a source size of 0 as "keep no source" and otherwise replaces it with the
// size of the .LL file, counting 960 file bytes to the kB and rounding up. So 961 bytes give 2,
// sent as 2 * 64 = 128 to RTU type 2 but as plain 2 to type 3.
TEST_F(LadderCommands, SourceSizeItemFollowsTheLadderSourceFile) {
  struct Case {
    const char* name;
    int sourceSize;
    int fileBytes;  // -1: no ".LL" file
    int rtuType;
    int wordAfter;
    std::uint16_t sent;
  } cases[] = {
      {"no source files in the RTU", 0, 960, 2, 0, 0},
      {"source kept but no .LL file", 1, -1, 2, 0, 0},
      {"960 bytes", 1, 960, 2, 1, 64},
      {"961 bytes", 1, 961, 2, 2, 128},
      {"960 bytes, RTU type 3", 1, 960, 3, 1, 1},
      {"961 bytes, RTU type 3", 1, 961, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before would otherwise still be there for the case that needs none.
    std::filesystem::remove(folder / "PUMP.LL");
    if (c.fileBytes >= 0) testsupport::WriteFileBytes(folder / "PUMP.LL", std::string(c.fileBytes, 'L'));
    site.memoryConfig.sourceSize = c.sourceSize;
    site.rtuType = c.rtuType;
    // A value that no case sends, so that an expected 0 proves the item was really written and not
    // merely left alone.
    sim.WithState([](RtuState& s) { s.config.words[0x240E] = 0xFFFF; });
    EXPECT_EQ(ResolveLLMemory(site, *link), 1);
    EXPECT_EQ(site.memoryConfig.sourceSize, c.wordAfter);
    EXPECT_EQ(SourceItemSent(), c.sent);
    // The size word is worked out again from the file, so changing it must not mark the document
    // as edited.
    EXPECT_FALSE(site.IsModified());
  }
  // The last case sent 2 to RTU type 3. The compared range leaves out the lead byte and the CRC;
  // its length 13 is the 11 bytes compared plus 2 for the CRC. The message number is compared with
  // itself because it depends on how many exchanges went before.
  const Bytes last = FramesReceived().back();
  EXPECT_EQ(Bytes(last.begin() + 1, last.begin() + 12), (Bytes{1, 13, 254, 0, last[5], 20, 1, '$', 0x0E, 0, 2}));
}

// A result of 1 lets the download go on and 0 stops it. Ignore goes on without the item having
// been accepted, while Retry sends it again.
TEST_F(LadderCommands, SourceSizeItemFailureAsksAbortRetryIgnore) {
  struct Case {
    int answer;
    int result;
  } cases[] = {{IDIGNORE, 1}, {IDABORT, 0}, {IDRETRY, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new prompter for each case, so that the count of questions starts from zero.
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    local.Answer(c.answer);
    // Only one refusal is queued, so the attempt after Retry is acknowledged and no second
    // question comes up.
    sim.QueuePlans({{{rtusim::Step::kNegativeAck}}});
    LogCapture log;
    EXPECT_EQ(ResolveLLMemory(site, *link), c.result);
    ASSERT_EQ(local.Questions().size(), 1u);
    EXPECT_EQ(local.Questions()[0].text, "Could not communicate with RTU.");
    EXPECT_EQ(local.Questions()[0].caption, "Download Logic");
    EXPECT_EQ(local.Questions()[0].buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(local.Questions()[0].icon, platform::Icon::Stop);
    EXPECT_TRUE(local.Questions()[0].type & platform::MB_TASKMODAL);
    EXPECT_EQ(log.Contains("WARN", "ResolveLLMemory: Could not communicate with RTU."), c.answer == IDABORT);
  }
}

// The two answers are used in order: OK closes the completion message, then Yes to the source
// question runs the hook once. The .LLX copy is compared with the .LLO file and the RTU's memory
// with the logic itself, so both ends of the transfer are checked.
TEST_F(LadderCommands, DownloadKeepsAnExactCopyAndOffersTheSourceFile) {
  CompiledLogic logic;
  logic.size = 5000;
  logic.Write(folder / "PUMP.LLO");
  testsupport::WriteFileBytes(folder / "PUMP.LL", std::string(100, 'L'));
  // The source question needs this as well as the .LL file: the compiled program test below has
  // such a file but leaves the size at the new site's default, and is not asked.
  site.memoryConfig.sourceSize = 1;
  prompter.Answer(platform::IDOK).Answer(IDYES);
  LogCapture log;
  Run(false);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{kComplete, kSourceQuestion}));
  EXPECT_EQ(prompter.Questions()[1].caption, "Download Ladder");
  EXPECT_EQ(prompter.Questions()[1].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(sourceDownloads, 1);
  EXPECT_EQ(ReadFileBytes(folder / "PUMP.LLX"), ReadFileBytes(folder / "PUMP.LLO"));
  EXPECT_EQ(Memory(logic.size), logic.Bytes());
  EXPECT_TRUE(log.Contains("INFO", "Downloading compiled logic: " + (folder / "PUMP.LLO").string()));
  // Polling must be allowed again once the command returns.
  EXPECT_FALSE(link->suspendPolling);
}

TEST_F(LadderCommands, FailedDownloadAsksNothingButFailedChangesStillOfferTheSource) {
  testsupport::WriteFileBytes(folder / "PUMP.LL", std::string(100, 'L'));
  site.memoryConfig.sourceSize = 1;
  // No compiled file: the transfer refuses it.
  Run(false);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to open logic file."});
  // Run(true) meets the same missing file, yet goes on to the source question. The answer No must
  // leave the hook uncalled.
  prompter.Answer(platform::IDOK).Answer(IDNO);
  Run(true);
  // The prompter keeps its messages from both runs, so the first error is listed again.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Unable to open logic file.", "Unable to open logic file.",
                                                           kSourceQuestion}));
  EXPECT_EQ(sourceDownloads, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "PUMP.LLX"));
}

TEST_F(LadderCommands, AbortOnTheSourceSizeItemSendsNoLogic) {
  CompiledLogic().Write(folder / "PUMP.LLO");
  sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(IDABORT);
  Run(false);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Could not communicate with RTU."});
  // The single frame is the unanswered source size item. It goes out before any logic, which is
  // why Abort can still leave the RTU's program untouched.
  EXPECT_EQ(FramesReceived().size(), 1u);
}

TEST_F(LadderCommands, CopyThatCannotBeWrittenIsReported) {
  CompiledLogic().Write(folder / "PUMP.LLO");
  // A folder in the copy's place, not empty, so that nothing can replace it.
  std::filesystem::create_directories(folder / "PUMP.LLX" / "kept");
  Run(false);
  ASSERT_EQ(prompter.Messages().size(), 2u);
  // The logic has already reached the RTU when the copy fails, so completion is reported first and
  // the copy's failure follows as a message of its own.
  EXPECT_EQ(prompter.Messages()[0], kComplete);
  // Finding the text at position 0 makes this a test of how the message begins; what follows is
  // left open.
  EXPECT_EQ(prompter.Messages()[1].rfind("Could not keep a copy of the downloaded logic in ", 0), 0u);
}

// The link cut after a share of the logic has gone: no copy of the last
// download is left, the user is told, and the next download of changes
// sends the whole file.
class LinkCutDuringDownload : public LadderCommands, public ::testing::WithParamInterface<int> {};

TEST_P(LinkCutDuringDownload, LeavesNoCopyAndTheNextChangesSendTheWholeFile) {
  CompiledLogic first;
  first.size = 10000;
  first.Write(folder / "PUMP.LLO");
  prompter.Answer(platform::IDOK);
  Run(false);
  ASSERT_TRUE(std::filesystem::exists(folder / "PUMP.LLX"));

  CompiledLogic second = first;
  // Another seed gives the second file other contents. With the same bytes, the memory left by the
  // first download would pass for a finished second one.
  second.bodySeed = 9;
  second.Write(folder / "PUMP.LLO");
  // Multiplied before dividing, to keep the share exact: for 10000 bytes the cuts fall after 1000,
  // 5000 and 9000.
  const long cutAt = static_cast<long>(second.size) * GetParam() / 100;
  sim.WithState([cutAt](RtuState& s) {
    // The first download moved bytes too, so the count starts again and the cut is measured from
    // this download alone.
    s.transfers.transferBytes = 0;
    s.transfers.cutAfterBytes = cutAt;
  });
  testsupport::ScriptedPrompter cut;
  {
    platform::ScopedPrompter use(cut);
    // Cancel turns down the offered retry, which ends the download with the second message.
    cut.Answer(IDCANCEL);
    Run(false);
  }
  EXPECT_EQ(sim.State().transfers.cuts, 1);
  EXPECT_EQ(cut.Messages(), (std::vector<std::string>{"Unable to communicate with RTU.", "Unable to download logic."}));
  EXPECT_EQ(cut.Questions()[0].buttons, platform::Buttons::RetryCancel);
  // The first download had left a copy here. If it stayed, the next download of changes would
  // compare against logic the RTU no longer holds whole, and could skip blocks that are missing
  // there.
  EXPECT_FALSE(std::filesystem::exists(folder / "PUMP.LLX"));
  EXPECT_NE(Memory(second.size), second.Bytes());

  testsupport::ScriptedPrompter again;
  platform::ScopedPrompter use(again);
  const std::size_t blocksBefore = FileBlocksSent();
  Run(true);
  EXPECT_EQ(again.Messages(), std::vector<std::string>{kComplete});
  // Rounded up to whole blocks of 128 bytes: 10000 bytes take 79, the last one partly filled.
  EXPECT_EQ(FileBlocksSent() - blocksBefore, (second.size + 127) / 128);
  EXPECT_EQ(Memory(second.size), second.Bytes());
  EXPECT_EQ(ReadFileBytes(folder / "PUMP.LLX"), ReadFileBytes(folder / "PUMP.LLO"));
}

INSTANTIATE_TEST_SUITE_P(AtTenFiftyAndNinetyPercent, LinkCutDuringDownload, ::testing::Values(10, 50, 90));

TEST_F(LadderCommands, ChangesAfterASuccessfulDownloadSendOnlyWhatChanged) {
  CompiledLogic logic;
  logic.size = 4000;
  logic.Write(folder / "PUMP.LLO");
  prompter.Answer(platform::IDOK).Answer(platform::IDOK);
  Run(false);
  std::vector<std::uint8_t> changed = logic.Bytes();
  // Flipping every bit is sure to change the byte. Byte 200 lies in the second block of 128, so
  // one block goes out where the whole file would need 32.
  changed[200] ^= 0xFF;
  testsupport::WriteFileBytes(folder / "PUMP.LLO", std::string(changed.begin(), changed.end()));
  const std::size_t blocksBefore = FileBlocksSent();
  Run(true);
  EXPECT_EQ(FileBlocksSent() - blocksBefore, 1u);
  EXPECT_EQ(Memory(changed.size()), Bytes(changed.begin(), changed.end()));
  EXPECT_EQ(ReadFileBytes(folder / "PUMP.LLX"), std::string(changed.begin(), changed.end()));
}

// The whole road: a ladder program compiled by the x86 compiler for the
// RTU's logic start, downloaded, and kept as the copy of the last download.
TEST_F(LadderCommands, CompiledProgramReachesTheRtuByteForByte) {
  site.rtuType = 9;
  sim.WithState([](RtuState& s) { s.cpuBits = 0xE0 | 0x0C; });  // VK-42
  // The compiler is given file paths and not the document, so the site file has to exist on disk.
  testsupport::WriteFileBytes(folder / "PUMP.SDB", "[SYSTEM PARAMETERS]\r\n");
  compilertest::WriteProgram(folder / "PUMP.LL",
                             {{compilertest::RungRow({compilertest::Contact(1)}, compilertest::Coil(2))}});
  RegisterX86Compiler();
  std::vector<std::string> lines;
  auto compiler = CreateCompiler(CompilerTarget::X86, {(folder / "PUMP.SDB").string(), (folder / "PUMP.LL").string()},
                                 [&lines](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(compiler);
  // The last argument is the logic start that the fixture put in word 0x240B; the code has to be
  // built for the place it is loaded to.
  compiler->Compile(9, 0x132F, 0x2000);
  const std::string compiled = ReadFileBytes(folder / "PUMP.LLO");
  // Without a real program the comparisons below would prove nothing. The compiler's own output is
  // printed to show why it failed.
  ASSERT_GT(compiled.size(), 110u) << ::testing::PrintToString(lines);
  Run(false);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{kComplete});
  EXPECT_EQ(Memory(compiled.size()), Bytes(compiled.begin(), compiled.end()));
  EXPECT_EQ(ReadFileBytes(folder / "PUMP.LLX"), compiled);
}

}  // namespace
