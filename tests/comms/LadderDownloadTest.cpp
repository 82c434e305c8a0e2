// The ladder download against the simulated RTU with hand-made compiled
// files: each RTU kind gets the file where its partition says, the RTU is
// stopped and started in order, and every check refuses with its own words.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompiledLogicFixture.h"
#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "MonitorHandlers.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/LadderDownload.h"
#include "platform/MessageBox.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using compiledtest::CompiledLogic;
using compiledtest::Form;
using platform::IDNO;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;

namespace {

using Controls = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
// Each pair is bytes 7 and 8 of a program control request. The first number picks the target, 0
// for logic and 1 for scanning, and the second is 0 to stop and 1 to start. Logic stops before
// scanning, and scanning runs again before logic does.
const Controls kStopAndStart{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Controls kStopped{{0, 0}, {1, 0}};

// Firmware bytes of the status reply for a 12-bit version and major digit.
void SetFirmware(RtuState& s, int firmware, int major = 1) {
  // The low nibble of the version shares a byte with the major digit. Firmware 0x229 with major 1
  // gives 0x91 here and 0x22 in the next byte, and LadderTargetOf puts them together again as
  // 0x1229. A major digit above 15 would spill into the version nibble.
  s.firmwareLow = static_cast<std::uint8_t>((firmware & 0xF) << 4 | major);
  s.firmwareMinor = static_cast<std::uint8_t>(firmware >> 4);
}

// The size is counted in units of 16 bytes, so 64 * 64 means 64 KiB; the 32-bit x86 RTU is the
// exception and takes start and size in KiB. An event log start left out is written as 0, which
// also clears the value the fixture set.
void SetPartition(RtuState& s, std::uint16_t logicStart, std::uint16_t logicSize, std::uint16_t eventLogStart = 0) {
  s.config.words[0x240B] = logicStart;
  s.config.words[0x240C] = logicSize;
  s.config.words[0x2412] = eventLogStart;
}

// Starts from a real-mode x86 RTU with a 64 KiB logic area, both logic and scanning running. Tests
// change this state through sim.WithState before a download, because the download learns type,
// firmware and partition from the RTU's replies.
class LadderDownloadToSimulator : public ::testing::Test, public LinkToSimulator {
 protected:
  LadderDownloadToSimulator() {
    link->SetRtuAddress(1);
    sim.WithState([](RtuState& s) {
      // The two bits of 0x0C report logic and scanning as running, so they are kept whenever a
      // test changes the RTU kind in the upper bits.
      s.cpuBits = 0x60 | 0x0C;  // VK-40: RTU type 2, 16-bit x86, download type 0
      SetPartition(s, 0x2000, 64 * 64, 0x3000);
    });
  }
  // The name matters beyond the .LLO itself: the event definitions (.LOG) and the last downloaded
  // copy (.LLX) are looked for beside it under the same stem.
  std::string Write(const CompiledLogic& logic, const std::string& name = "PUMP.LLO") {
    logic.Write(folder / name);
    return (folder / name).string();
  }
  bool Download(const CompiledLogic& logic, int changesOnly = 0) {
    return link->DownloadLadder(Write(logic), changesOnly, nullptr);
  }
  Controls ProgramControls() { return sim.State().transfers.programControls; }
  // Counts over all frames the simulator has received so far, earlier cases included. A test that
  // runs several downloads therefore has to compare with a count taken beforehand.
  std::size_t FramesWithCode(std::uint8_t code) const {
    std::size_t count = 0;
    for (const Bytes& f : FramesReceived()) count += f[6] == code;
    return count;
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

// Reads each file back from the simulated memory at an address worked out by hand. In real mode
// the partition start is itself the segment. Paged kinds add the start to a first page: for the
// OLM, 0x1234 in units of 16 bytes is 0x12340, which gives page 0x89 + 1 and offset 0x2340. For
// the VK-51, 100 KiB is 0x19000, hence page 9 + 1 and offset 0x9000.
TEST_F(LadderDownloadToSimulator, EveryRtuKindGetsTheFileWhereItsPartitionSays) {
  struct Case {
    const char* name;
    std::uint8_t cpu;
    Form form;
    // For the 'Z' form the code base is the target address without its low byte: 0x8A:2340 becomes
    // 0x8A23. A code base of 0 in an x86 file fits wherever the logic starts.
    std::uint16_t logicStart, logicSize, codeBase;
    std::uint32_t segment, offset;
  } cases[] = {
      {"VK-40, real mode", 0x60, Form::kX86_16, 0x2000, 64 * 64, 0x2000, 0x2000, 0},
      {"VK-42, real mode, code base 0", 0xE0, Form::kX86_16, 0x2400, 64 * 64, 0, 0x2400, 0},
      {"VK-51, 32-bit, KiB of paged space 9", 0x40, Form::kX86_32, 100, 64, 0, 10, 0x9000},
      {"OLM, 'Z' form, paged space 0x89", 0xA0, Form::kHitachiZ, 0x1234, 64 * 64, 0x8A23, 0x8A, 0x2340},
      {"ZN-31, 'X' form, paged space 0x41", 0xC0, Form::kHitachiX, 0x0100, 64 * 64, 0, 0x41, 0x1000},
      {"TJ-31, 'Z' form, paged space 0x41", 0xA1, Form::kHitachiZ, 0x0FFF, 64 * 64, 0x41FF, 0x41, 0xFFF0},
  };
  // The TJ-31 case starts 16 bytes before the end of its page, so its 3000 bytes have to run on
  // past the page end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.WithState([&](RtuState& s) {
      s.cpuBits = c.cpu | 0x0C;
      // Drops the memory and the program controls of the case before; otherwise the controls would
      // pile up and old bytes could pass for new ones.
      s.transfers = {};
      SetPartition(s, c.logicStart, c.logicSize);
    });
    CompiledLogic logic;
    logic.form = c.form;
    logic.codeBase = c.codeBase;
    logic.size = 3000;
    // A prompter of its own for each case keeps the question count at exactly one. A check that
    // spoke up on the way to success would make it two.
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    LogCapture log;
    ASSERT_TRUE(Download(logic));
    const RtuState state = sim.State();
    EXPECT_EQ(rtusim::ReadMemory(state, c.segment, c.offset, logic.size), logic.Bytes());
    EXPECT_EQ(state.transfers.programControls, kStopAndStart);
    EXPECT_EQ(state.cpuBits & 0x0C, 0x0C) << "logic and I/O scanning run again";
    ASSERT_EQ(local.Questions().size(), 1u);
    EXPECT_EQ(local.Questions()[0].text, "Download complete.");
    EXPECT_EQ(local.Questions()[0].caption, "Download Logic");
    EXPECT_EQ(local.Questions()[0].icon, platform::Icon::Information);
    EXPECT_TRUE(local.Questions()[0].type & platform::MB_SYSTEMMODAL);
    EXPECT_TRUE(log.Contains("INFO", "Download ladder: " + (folder / "PUMP.LLO").string()));
  }
  EXPECT_EQ(pictures.States().back(), kGadgetIdle);
}

// Full versions up to 0x1229 use numbered program code frames instead of file frames. RTU type 9
// does not follow that limit, yet version 0x00FF puts even this type on the old road.
TEST_F(LadderDownloadToSimulator, OldFirmwareTakesNumberedProgramCodeBlocksToAddressZero) {
  struct Case {
    const char* name;
    std::uint8_t cpu;
    int firmware, major;
  } cases[] = {
      {"W 0x1229, RTU type 2", 0x60, 0x229, 1},
      {"W 0x00FF even on RTU type 9", 0xE0, 0x0FF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.WithState([&](RtuState& s) {
      s.cpuBits = c.cpu | 0x0C;
      s.transfers = {};
      SetFirmware(s, c.firmware, c.major);
      // A logic size of 0 would refuse every file if the size were compared here.
      SetPartition(s, 0x2000, 0);  // no size check on this road
    });
    CompiledLogic logic;
    logic.size = 1000;
    const std::size_t fileFramesBefore = FramesWithCode(rtusim::kSendFile);
    ASSERT_TRUE(Download(logic));
    const RtuState state = sim.State();
    Bytes sent;
    int expectedBlock = 0;
    // Block numbers must run from 0 without a gap, and the blocks joined in that order must give
    // back the whole file.
    for (const auto& [block, bytes] : state.transfers.programCode) {
      EXPECT_EQ(block, expectedBlock++);
      sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(sent, logic.Bytes());
    EXPECT_EQ(state.transfers.programCode.size(), 11u);  // 10 of 96 bytes and 40
    EXPECT_EQ(FramesWithCode(rtusim::kSendFile), fileFramesBefore);
    EXPECT_EQ(state.transfers.programControls, kStopAndStart);
  }
  // The link itself is set to address 1, so the 0 in byte 1 shows that these frames do not use the
  // link's own RTU address.
  for (const Bytes& f : FramesReceived()) {
    if (f[6] == rtusim::kSendProgramCode) {
      EXPECT_EQ(f[1], 0) << "program code goes to address 0";
    }
  }
}

// Every case breaks one condition and leaves the others met, so exactly one question may appear.
// The checks of the file's header come before the RTU is touched, which the empty control lists
// prove. The size check comes after the two stop commands.
TEST_F(LadderDownloadToSimulator, FileChecksRefuseWithTheirOwnWords) {
  struct Case {
    const char* name;
    std::function<void(RtuState&, CompiledLogic&)> arrange;
    std::vector<int> answers;
    std::string message;
    std::string caption;
    platform::Icon icon;
    // The program controls expected by the time of the refusal.
    Controls controls;
  } cases[] = {
      {"old file, No",
       [](RtuState&, CompiledLogic& l) { l.formVersion = 1; },
       {IDNO},
       "Compiled ladder file is old and should be re-compiled.\nDownload anyway?",
       "Download Logic",
       platform::Icon::Exclamation,
       {}},
      {"file without the jump, No",
       [](RtuState&, CompiledLogic& l) { l.form = Form::kOld; },
       {IDNO},
       "Compiled ladder file is old and should be re-compiled.\nDownload anyway?",
       "Download Logic",
       platform::Icon::Exclamation,
       {}},
      {"Hitachi file for an x86 RTU",
       [](RtuState&, CompiledLogic& l) { l.form = Form::kHitachiX; },
       {},
       "Logic file incompatible with this processor.\nLogic must be re-compiled.",
       "Download Logic",
       platform::Icon::Stop,
       {}},
      {"16-bit file for a 32-bit RTU",
       [](RtuState& s, CompiledLogic&) { s.cpuBits = 0x41 | 0x0C; },
       {},
       "Logic file incompatible with this processor.\nLogic must be re-compiled.",
       "Download Logic",
       platform::Icon::Stop,
       {}},
      {"firmware too old, No",
       [](RtuState&, CompiledLogic& l) {
         // The simulated RTU starts as version 0x132F, below this limit. The text stored with the
         // limit is what the message shows after "Error:".
         l.lowestFirmware = 0x1400;
         l.lowestText = "PID block";
       },
       {IDNO},
       "Compiled ladder incompatible with firmware.\nRTU Firmware 132f, Ladder requires >= 1400\nError: PID "
       "block\nRe-compile with correct target firmware version\n\nDownload anyway?",
       "Version Control",
       platform::Icon::Stop,
       {}},
      {"firmware too new, No",
       [](RtuState&, CompiledLogic& l) {
         // The mirror case: 0x132F lies above 0x1300, so the upper limit and its own text are
         // used.
         l.highestFirmware = 0x1300;
         l.highestText = "Old timers";
       },
       {IDNO},
       "Compiled ladder incompatible with firmware.\nRTU Firmware 132f, Ladder requires <= 1300\nError: Old "
       "timers\nRe-compile with correct target firmware version\n\nDownload anyway?",
       "Version Control",
       platform::Icon::Stop,
       {}},
      {"drivers missing, No",
       [](RtuState& s, CompiledLogic& l) {
         // The RTU offers no drivers, so each required bit is named, word by word from the lowest
         // bit. 0x0201 gives Form 4C (bit 0) and Modem Sw (bit 9), 0x0004 in the second word gives
         // Security, and 0x0100 in the third gives TRIO_Eseries.
         s.driverWords = {0x0000, 0x0000, 0x0000};
         l.drivers = {0x0201, 0x0004, 0x0100};
       },
       {IDNO},
       "Firmware Drivers required but not present:\n Form 4C, Modem Sw, Security, TRIO_Eseries, \nDownload anyway?",
       "Version Control",
       platform::Icon::Stop,
       {}},
      {"compiled for another code base",
       [](RtuState&, CompiledLogic& l) { l.codeBase = 0x1F00; },
       {},
       "Memory configuration has been changed.\nLogic must be re-compiled\nand RTU configuration must be "
       "re-downloaded.",
       "Version Control",
       platform::Icon::Stop,
       {}},
      {"larger than the logic area",
       [](RtuState& s, CompiledLogic& l) {
         // 20 * 64 units of 16 bytes are 20480 bytes, so the file is too large by a single byte.
         // The message rounds the need up, from 20481 bytes to 21kB.
         s.config.words[0x240C] = 20 * 64;
         l.size = 20481;
       },
       {},
       "File larger than available RTU memory. 21kB required.\nChange RTU memory configuration and try again.",
       "Download Logic",
       platform::Icon::Stop,
       kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledLogic logic;
    sim.WithState([&](RtuState& s) {
      // A full reset, not only of the transfers, because the cases also change driver words and
      // partition words. The fixture's processor and partition must then be set again before the
      // case makes its own change.
      s = RtuState{};
      s.cpuBits = 0x60 | 0x0C;
      SetPartition(s, 0x2000, 64 * 64);
      c.arrange(s, logic);
    });
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    for (const int answer : c.answers) local.Answer(answer);
    EXPECT_FALSE(Download(logic));
    ASSERT_EQ(local.Questions().size(), 1u);
    EXPECT_EQ(local.Questions()[0].text, c.message);
    EXPECT_EQ(local.Questions()[0].caption, c.caption);
    EXPECT_EQ(local.Questions()[0].icon, c.icon);
    if (!c.answers.empty()) {
      // Buttons count from 0, so 1 is the second of Yes and No.
      EXPECT_EQ(local.Questions()[0].defaultButton, 1) << "No is the default";
    }
    const RtuState state = sim.State();
    EXPECT_EQ(state.transfers.programControls, c.controls);
    // No refusal may leave a byte in RTU memory, not even the one that comes after the RTU has
    // been stopped.
    EXPECT_TRUE(state.transfers.memory.empty());
    EXPECT_EQ(pictures.States().back(), kGadgetIdle);
  }
}

// Yes at a warning lets the download run to its end, with the same stop and start order as an
// undisturbed one. The question count shows which checks kept quiet.
TEST_F(LadderDownloadToSimulator, AcceptedOverridesGoOnAndTheHostRtuIsNeverAskedAboutFirmware) {
  struct Case {
    const char* name;
    std::uint8_t cpu;
    std::function<void(CompiledLogic&)> arrange;
    std::vector<int> answers;
    std::size_t questions;  // "Download complete." included
  } cases[] = {
      {"old file, Yes: no header checks", 0x60,
       [](CompiledLogic& l) {
         l.formVersion = 1;
         l.lowestFirmware = 0x1FFF;
         l.codeBase = 0x1F00;
       },
       {IDYES}, 2},
      {"firmware too old, Yes", 0x60, [](CompiledLogic& l) { l.lowestFirmware = 0x1400; }, {IDYES}, 2},
      {"RTU type 9 outside the range", 0xE0,
       [](CompiledLogic& l) {
         l.lowestFirmware = 0x1FFF;
         l.highestFirmware = 0x1000;
       },
       {}, 1},
      {"driver bit the firmware carries itself", 0x60, [](CompiledLogic& l) { l.drivers = {0, 0x0040, 0}; }, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledLogic logic;
    c.arrange(logic);
    sim.WithState([&](RtuState& s) {
      s.cpuBits = c.cpu | 0x0C;
      s.transfers = {};
      // With no driver reported by the RTU, the required bit can pass only through the exemption
      // for its firmware version.
      s.driverWords = {0, 0, 0};
      SetFirmware(s, 0x2FF);  // V 0x12FF: below 0x130F, so word 2 bit 6 is built in
    });
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    for (const int answer : c.answers) local.Answer(answer);
    EXPECT_TRUE(Download(logic));
    EXPECT_EQ(local.Questions().size(), c.questions);
    EXPECT_EQ(local.Messages().back(), "Download complete.");
    EXPECT_EQ(sim.State().transfers.programControls, kStopAndStart);
  }
}

// Breaks one exchange at a time through the simulator's handlers. The recorded controls show how
// far each download got before it gave up.
TEST_F(LadderDownloadToSimulator, RtuFailuresAroundTheTransfer) {
  // Reply code 1 with no data is a Negative Ack.
  const auto nak = [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(rtusim::Reply{1, {}}); };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
    std::string caption;
    std::string warn;
    Controls controls;
  } cases[] = {
      {"no status reply",
       [&] { sim.SetHandler(rtusim::kRequestStatus, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); }); },
       "Unable to communicate with RTU.", "Download Logic", "Unable to communicate with RTU.", {}},
      // Another kind of reply answers no partition request: as no reply at all.
      {"partition reply of another kind",
       [&] { sim.SetHandler(rtusim::kGetMultiData, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(rtusim::Reply{35, {0}}); }); },
       "Unable to communicate with RTU.", "Download Logic", "Unable to communicate with RTU.", {}},
      {"logic cannot be stopped", [&] { sim.SetHandler(rtusim::kProgramControl, nak); },
       "Unable to communicate with RTU.", "Enable/Disable", "Unable to communicate with RTU.", {}},
      {"scanning cannot be started",
       [&] {
         // Records first and then refuses every start command. The first of these is {1, 1}, so
         // the download ends there and {0, 1} is never sent.
         sim.SetHandler(rtusim::kProgramControl, [](const Bytes& r, RtuState& s) {
           s.transfers.programControls.emplace_back(r[7], r[8]);
           return std::optional<rtusim::Reply>(rtusim::Reply{r[8] ? std::uint8_t{1} : std::uint8_t{0}, {}});
         });
       },
       "Could not enable scanning.", "Download Logic", "Could not enable scanning.", {{0, 0}, {1, 0}, {1, 1}}},
      {"logic cannot be started",
       [&] {
         // Refuses only the start of logic. Scanning has been started by then, so all four
         // controls are recorded.
         sim.SetHandler(rtusim::kProgramControl, [](const Bytes& r, RtuState& s) {
           s.transfers.programControls.emplace_back(r[7], r[8]);
           return std::optional<rtusim::Reply>(rtusim::Reply{r[7] == 0 && r[8] ? std::uint8_t{1} : std::uint8_t{0}, {}});
         });
       },
       "Could not enable the logic.", "Download Logic", "Could not enable the logic.", kStopAndStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The simulator is shared by all cases, so handlers replaced by an earlier case must be put
    // back before the next one arranges its own.
    sim.SetHandler(rtusim::kRequestStatus, rtusim::StatusHandler);
    sim.SetHandler(rtusim::kGetMultiData, rtusim::DefaultHandlers()[rtusim::kGetMultiData]);
    sim.SetHandler(rtusim::kProgramControl, rtusim::DefaultHandlers()[rtusim::kProgramControl]);
    sim.WithState([](RtuState& s) { s.transfers = {}; });
    c.arrange();
    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    LogCapture log;
    EXPECT_FALSE(Download(CompiledLogic{}));
    ASSERT_FALSE(local.Questions().empty());
    EXPECT_EQ(local.Questions().back().text, c.message);
    EXPECT_EQ(local.Questions().back().caption, c.caption);
    EXPECT_TRUE(log.Contains("WARN", c.warn));
    EXPECT_EQ(sim.State().transfers.programControls, c.controls);
  }
}

// Ignore ends the exchange without a valid answer, although the buffer holds a frame of the right
// kind. The download must go by the result of the exchange and not by what lies in the buffer, or
// it would take the partition from a stale frame.
TEST_F(LadderDownloadToSimulator, IgnoreOnThePartitionReadParsesNoStaleReply) {
  // The only reply to the partition request answers another number: it
  // lands in the reply buffer but answers nothing of ours.
  sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kStale}}});
  prompter.Answer(platform::IDIGNORE);
  EXPECT_FALSE(Download(CompiledLogic{}));
  // Guards the premise of the test: without a frame of this kind in the buffer, the refusal would
  // prove nothing.
  EXPECT_EQ(link->rxFrame[6], rtusim::kSendMultiData) << "the stale reply is in the buffer";
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Unable to communicate with RTU.",
                                                           "Could not upload RTU memory configuration parameters."}));
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_TRUE(ProgramControls().empty());
}

// Ignore carries on with the remaining blocks, but the download still counts as failed and no
// start command follows.
TEST_F(LadderDownloadToSimulator, IgnoredProgramCodeBlockLeavesTheRtuStoppedAndSaysSo) {
  sim.WithState([](RtuState& s) { SetFirmware(s, 0x229); });
  // Status (detection and request), partition, two program controls, block 0; block 1 unanswered.
  sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kReply}},
                  {{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, rtusim::kSilence});
  prompter.Answer(platform::IDIGNORE);
  CompiledLogic logic;
  logic.size = 1000;
  EXPECT_FALSE(Download(logic));
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Unable to communicate with RTU.", "Unable to download logic."}));
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Ladder");
  // 1000 bytes make 11 blocks. Block 1 is among them, so it reached the RTU and only its answer
  // was lost.
  EXPECT_EQ(sim.State().transfers.programCode.size(), 11u) << "the later blocks were still sent";
  EXPECT_EQ(ProgramControls(), kStopped);
}

// The limit lies between versions 0x309 and 0x30A. The definitions come from the .LOG beside the
// .LLO and go to the event log start, segment 0x3000 in the fixture's partition.
TEST_F(LadderDownloadToSimulator, EventLogDefinitionsGoToOlderFirmwareOnly) {
  const std::string definitions = "EVENT DEFINITIONS";
  testsupport::WriteFileBytes(folder / "PUMP.LOG", definitions);
  for (const int firmware : {0x309, 0x30A}) {
    SCOPED_TRACE(firmware);
    sim.WithState([&](RtuState& s) {
      // Without this, the definitions written in the first round would still be in memory in the
      // second, where they must be absent.
      s.transfers = {};
      SetFirmware(s, firmware);
    });
    ASSERT_TRUE(Download(CompiledLogic{}));
    const Bytes atE = rtusim::ReadMemory(sim.State(), 0x3000, 0, definitions.size());
    EXPECT_EQ(std::string(atE.begin(), atE.end()) == definitions, firmware == 0x309);
  }
  std::filesystem::remove(folder / "PUMP.LOG");
  sim.WithState([](RtuState& s) { SetFirmware(s, 0x309); });
  EXPECT_TRUE(Download(CompiledLogic{})) << "a missing .LOG is skipped";
}

// The .LLX is the copy of the last download that the new .LLO is compared with. Transfers are not
// reset between the two downloads, because the unchanged blocks have to be in RTU memory already.
TEST_F(LadderDownloadToSimulator, ChangesOnlySendsTheBlocksThatDifferFromTheLastDownload) {
  CompiledLogic before;
  before.size = 2000;
  ASSERT_TRUE(Download(before));
  before.Write(folder / "PUMP.LLX");
  CompiledLogic after = before;
  after.bodySeed = 2;
  std::vector<std::uint8_t> changed = before.Bytes();
  // XOR with a value other than 0 is sure to change the byte, and a single changed byte falls in a
  // single block.
  changed[1500] ^= 0x55;
  testsupport::WriteFileBytes(folder / "PUMP.LLO", std::string(changed.begin(), changed.end()));
  const std::size_t blocksBefore = FramesWithCode(rtusim::kSendFile);
  ASSERT_TRUE(link->DownloadLadder((folder / "PUMP.LLO").string(), 1, nullptr));
  EXPECT_EQ(FramesWithCode(rtusim::kSendFile), blocksBefore + 1);
  // The whole file must be in memory, though one block was sent: the rest is left from the first
  // download.
  EXPECT_EQ(rtusim::ReadMemory(sim.State(), 0x2000, 0, changed.size()), Bytes(changed.begin(), changed.end()));
  // The test wrote this file itself, so its absence shows that the download removed it.
  EXPECT_FALSE(std::filesystem::exists(folder / "PUMP.LLX")) << "the caller writes it after success";
}

TEST(LadderTarget, StatusReplyDecidesTypeProcessorDownloadTypeAndOptions) {
  std::uint8_t reply[256] = {};
  // Length 31 means 32 bytes with the two of the CRC, so bytes 28 and 29 are the last data. Bytes
  // 22 to 27 and bytes 28 to 29 hold different values, which shows where the options were taken
  // from.
  auto status = [&reply](std::uint8_t byte7, std::uint8_t byte8, std::uint8_t kind) {
    reply[2] = 31;
    reply[7] = byte7;
    reply[8] = byte8;
    reply[17] = kind;
    reply[22] = 0x12, reply[23] = 0x34, reply[24] = 0x56, reply[25] = 0x78, reply[26] = 0x9A, reply[27] = 0xBC;
    reply[28] = 0xDE, reply[29] = 0xF0;
    return LadderTargetOf(reply);
  };
  // Byte 8 and the high nibble of byte 7 make 0x32F; the low nibble of byte 7 adds the major digit
  // for 0x132F. The running bits 0x0C must not disturb type, processor or download type.
  const LadderTarget current = status(0xF1, 0x32, 0xA1 | 0x0C);
  EXPECT_EQ(current.firmware, 0x32F);
  EXPECT_EQ(current.versionWord, 0x132F);
  EXPECT_EQ(current.fullVersion, 0x132F);
  EXPECT_EQ(current.rtuType, 7);
  EXPECT_EQ(current.processor, LogicProcessor::kHitachi);
  EXPECT_EQ(current.downloadType, 2);
  EXPECT_EQ(current.options, (std::array<std::uint16_t, 3>{0x1234, 0x5678, 0x9ABC}));
  // This version has one option word, taken from bytes 28 and 29, and the other two read as 0.
  const LadderTarget older = status(0xA2, 0x29, 0x40);
  EXPECT_EQ(older.firmware, 0x29A);
  EXPECT_EQ(older.fullVersion, 0x229A);
  EXPECT_EQ(older.processor, LogicProcessor::kX86_32);
  EXPECT_EQ(older.downloadType, 3);
  EXPECT_EQ(older.options, (std::array<std::uint16_t, 3>{0xDEF0, 0, 0}));
  EXPECT_EQ(status(0xA2, 0x29, 0xE1).options[1], 0x5678) << "the host RTU always has three words";
  EXPECT_EQ(status(0x01, 0x00, 0x80).rtuType, 10);
}

// The pairs of neighbouring versions pin the limits, and a limit can depend on the RTU type. Bit 9
// of the second word, for instance, is exempt at 0x1329 and reported at 0x132A.
TEST(LadderTarget, DriverExemptionsAndProtocolChoice) {
  auto target = [](int rtuType, int v) {
    // The option words stay at their defaults, so no driver counts as present and an empty result
    // can only come from an exemption.
    LadderTarget t;
    t.rtuType = rtuType;
    t.versionWord = v;
    return t;
  };
  struct Case {
    LadderTarget t;
    std::array<std::uint16_t, 3> required;
    std::string missing;
  } cases[] = {
      {target(2, 0x1300), {0, 1u << 6, 0}, ""},
      {target(2, 0x1310), {0, 1u << 6, 0}, "Vela I, "},
      {target(2, 0x1329), {0, 1u << 9, 0}, ""},
      {target(2, 0x132A), {0, 1u << 9, 0}, "TxUpdate, "},
      {target(1, 0x141A), {0, 0, 1u << 9}, ""},
      {target(1, 0x141B), {0, 0, 1u << 9}, "User defined protocol, "},
      {target(6, 0x1999), {0, 0, 1u << 9}, ""},
      {target(2, 0x142B), {0, 1u << 14, 0}, ""},
      {target(2, 0x142A), {0, 1u << 14, 0}, "Image Capture, "},
      {target(3, 0x144E), {0, 1u << 14, 0}, ""},
      {target(6, 0x142B), {0, 1u << 14, 0}, "Image Capture, "},
      {target(2, 0x1500), {0xFFFF, 0, 0xF0E0}, "Form 4C, ADS, TMR, TMR_Ost, Redundancy, MAC800, Microtran, Minitran, "
                                               "Inline, Modem Sw, Paging, G&F Minitran, Omron, AGA-8 (Gross), "
                                               "ShaftEncoder, AGA-9 Steam, "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MissingDriverNames(c.required, c.t), c.missing) << c.t.rtuType << " " << std::hex << c.t.versionWord;

  // Here fullVersion decides, while the driver exemptions above go by versionWord.
  auto protocol = [](int rtuType, int w) {
    LadderTarget t;
    t.rtuType = rtuType;
    t.fullVersion = w;
    return UsesProgramCode(t);
  };
  EXPECT_TRUE(protocol(2, 0x1229));
  EXPECT_FALSE(protocol(2, 0x122A));
  EXPECT_FALSE(protocol(2, 0x1000));
  EXPECT_FALSE(protocol(9, 0x1229));
  EXPECT_TRUE(protocol(9, 0x00FF));
}

TEST(LadderTarget, CodeBaseMustMatchTheLogicStart) {
  // The header is built as file bytes and parsed again, so the test covers the parser as well as
  // the comparison.
  auto matches = [](Form form, int downloadType, std::uint16_t codeBase, std::uint32_t logicStart) {
    CompiledLogic logic;
    logic.form = form;
    logic.codeBase = codeBase;
    const auto bytes = logic.Bytes();
    LadderTarget t;
    t.downloadType = downloadType;
    return CodeBaseMatches(ReadCompiledLogicHeader(bytes.data(), bytes.size()), t, logicStart);
  };
  EXPECT_TRUE(matches(Form::kX86_16, 0, 0, 0x1234));
  EXPECT_TRUE(matches(Form::kX86_16, 0, 0x1F00, 0x1F00));
  EXPECT_FALSE(matches(Form::kX86_16, 0, 0x1F00, 0x2000));
  EXPECT_TRUE(matches(Form::kX86_32, 3, 0x1F00, 0x2000)) << "only download type 0 is checked for x86 files";
  // Download type 1 pages from 0x89 and type 2 from 0x41. The start 0x1234 without its low digit
  // is 0x123, so the bases are 0x8900 + 0x123 = 0x8A23 and 0x4100 + 0x123 = 0x4223.
  EXPECT_TRUE(matches(Form::kHitachiZ, 1, 0x8A23, 0x1234));
  EXPECT_FALSE(matches(Form::kHitachiZ, 1, 0x4223, 0x1234));
  EXPECT_TRUE(matches(Form::kHitachiZ, 2, 0x4223, 0x1234));
  EXPECT_TRUE(matches(Form::kHitachiX, 2, 0x9999, 0x1234)) << "the 'X' form is not checked";
}

// Items of four bytes start at byte 8: a kind, a number and a value with its high byte first. They
// may come in any order, and the 'X' item is passed over although it carries the number of the
// logic start.
TEST(LogicPartition, ItemsAreTakenByNumberAndBoundedByTheReply) {
  std::uint8_t reply[256] = {};
  const std::uint8_t frame[] = {0xAE, 254, 0, 1, 0, 0x10, 17, 4, '$', 0x0C, 0x05, 0x00, 'X', 0x0B, 0x11, 0x11,
                                '$', 0x0B, 0x20, 0x00, '$', 0x12, 0x30, 0x00};
  std::copy(std::begin(frame), std::end(frame), reply);
  // The length byte is one less than the whole frame with its CRC, here 24 + 2 - 1 = 25.
  reply[2] = sizeof frame + 2 - 1;  // the CRC follows
  const LogicPartition partition = LogicPartitionOf(reply, 0);
  EXPECT_EQ(partition.logicStart, 0x2000u);
  EXPECT_EQ(partition.logicKb, 0x500u / 64);
  EXPECT_EQ(partition.eventLogStart, 0x3000u);
  // Download type 3 gives the size in KiB already, so the same 0x500 is not divided by 64.
  EXPECT_EQ(LogicPartitionOf(reply, 3).logicKb, 0x500u);
  // The bytes of the later items are still in the buffer, but the length now ends before them. The
  // logic start must read as 0 and not be picked up from beyond the reply.
  reply[2] = 8 + 2 + 4 * 2 - 1;  // only the first two items arrived
  EXPECT_EQ(LogicPartitionOf(reply, 0).logicStart, 0u);
}

}  // namespace
