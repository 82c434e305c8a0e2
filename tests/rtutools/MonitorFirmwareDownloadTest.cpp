// The firmware download through the ROM monitor against the simulated RTU
// on the serial road: the RTU's own port runs at 9600 baud and its monitor
// listens only at 115200, so every step must come at the right speed. The
// dialogue, the image the monitor received, the restart, and the link put
// back on every way out.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CommandFixture.h"
#include "ScriptedRunner.h"
#include "TempFolder.h"
#include "rtutools/CDownloadFirmware.h"

using namespace Korvane32;
using commstest::Road;
using platform::IDNO;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using rtutoolstest::CommandFixture;
using rtutoolstest::ScriptedRunner;

namespace {

// An Intel-HEX text whose extended segment record names `segment` (its 10th
// character is the segment's first digit, the identity the CPU is matched with).
std::string HexText(const std::string& segment, int lines) {
  // The text is only passed along as characters by these tests, and `lines` just sets how long the
  // transfer is: the same 16 data bytes are repeated at address 0.
  std::string text = ":02000002" + segment + "7C\r\n";
  for (int i = 0; i < lines; ++i) text += ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
  return text + ":00000001FF\r\n";
}

// Kept apart from testing::Test so that a table test can build a new RTU, folder and runner for
// each case.
class MonitorDownload : public CommandFixture {
 public:
  MonitorDownload() : CommandFixture(Road::kSerial) {
    link.sim.WithState([](RtuState& s) { s.firmware.baudRate = 9600; });
  }
  // Also gives the simulated monitor the length of the file, so it must be called before the job
  // runs. The length is that of the HEX text with its line ends, not of the bytes the text stands
  // for.
  std::string WriteFirmware(const std::string& text, const char* name = "cpu.hex") {
    testsupport::WriteFileBytes(folder / name, text);
    link.sim.WithState([&text](RtuState& s) { s.firmware.monitor.imageSize = text.size(); });
    return (folder / name).string();
  }
  // The runner supplies both listeners and records what the job reports through them, which the
  // tests read back afterwards.
  void RunJob(CDownloadFirmware& job) {
    runner.Run("Downloading Firmware", [&](IDownloadListener& s, IProgressListener& p) { job.Download(&s, &p); });
  }
  // The link as it was before the download.
  void ExpectLinkPutBack() {
    EXPECT_EQ(link.link->Speed(), 9600);
    // Asks the terminal itself as well: the link object could claim 9600 while the port was still
    // at the monitor's speed.
    const termios line = link.sim.PtySettings();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_EQ(link.link->TimeoutSeconds(), 1);
    EXPECT_FALSE(link.link->suspendPolling);
    EXPECT_FALSE(link.link->InMonitorMode());
  }
  // Returns a copy, so a test can look at several fields of one moment.
  RtuState State() const { return link.sim.State(); }

  testsupport::TempFolder folder;
  ScriptedRunner runner;
};

using Statuses = std::vector<std::pair<std::string, int>>;

// Adds the test base for TEST_F, where one fixture per test is enough.
class MonitorDownloadTest : public MonitorDownload, public testing::Test {};

}  // namespace

TEST_F(MonitorDownloadTest, ClassicDialogueInstallsTheFileAndTheRtuComesBack) {
  const std::string text = HexText("8000", 12);
  // The file is written while the job is being built, so both the file and the monitor's image
  // size are in place before the run.
  CDownloadFirmware job(*link.link, WriteFirmware(text));
  // A polling window keeps trying while the worker runs.
  std::atomic<bool> running{true};
  std::atomic<int> polls{0};
  // Polls only when the conversation is free, as a window would. If the job let go of it between
  // two steps, a framed poll would go to a monitor that expects plain commands, and sawFrameStart
  // below would show it.
  std::thread poller([&] {
    while (running) {
      auto conversation = link.link->TryConversation();
      if (conversation.owns_lock()) {
        ++polls;
        link.Status();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  RunJob(job);
  // Must be cleared before the join, or the poller would never leave its loop.
  running = false;
  poller.join();

  // The whole list is compared, so a missing, repeated or reordered status fails the test as well.
  EXPECT_EQ(runner.Statuses(), (Statuses{{"Putting RTU into monitor mode", 0},
                                         {"Verifying RTU", 0},
                                         {"Clearing the RAM...", 0},
                                         {"Downloading Firmware...", 1},
                                         {"Installing Firmware...", 2},
                                         {"Resetting RTU...", 2},
                                         {"Download completed. The RTU needs to be reconfigured.", 3}}));
  const RtuState s = State();
  // The two B commands ending in 00 clear the RAM. The last command starts the RTU again at
  // F000:FFF0, physical address FFFF0, where an x86 processor begins after a reset.
  EXPECT_EQ(s.firmware.monitor.commands,
            (std::vector<std::string>{"", "B FF00:0 2", "B 0:0 FFFF 00", "B 1000:0 F400 00", "G F000:FFF0"}));
  // The monitor receives the HEX file character for character, line ends included; nothing is
  // converted to binary on the way.
  EXPECT_EQ(s.firmware.monitor.image, Bytes(text.begin(), text.end()));
  EXPECT_EQ(s.firmware.monitor.restarts, 1);
  EXPECT_FALSE(s.firmware.monitor.active);
  EXPECT_FALSE(s.firmware.monitor.sawFrameStart) << "no framed poll reached the monitor";
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(runner.Closes(), 1);
  ExpectLinkPutBack();
}

TEST_F(MonitorDownloadTest, AMonitorThatDoesNotEchoIsSpokenToInSingleCharacters) {
  // Only the simulated RTU is told about the other kind of monitor, so the job's compactMonitor
  // flag below shows that the job found it out from the way the monitor answered.
  link.sim.WithState([](RtuState& s) { s.firmware.monitor.compact = true; });
  const std::string text = HexText("8000", 6);
  CDownloadFirmware job(*link.link, WriteFirmware(text));
  RunJob(job);
  EXPECT_TRUE(job.compactMonitor);
  EXPECT_EQ(runner.Statuses().back(),
            (std::pair<std::string, int>{"Download completed. The RTU needs to be reconfigured.", 3}));
  const RtuState s = State();
  EXPECT_EQ(s.firmware.monitor.commands, (std::vector<std::string>{"", "8", "RRR"})) << "no RAM clear";
  EXPECT_EQ(s.firmware.monitor.image, Bytes(text.begin(), text.end()));
  ExpectLinkPutBack();
}

TEST(MonitorFirmwareDownload, FirmwareAndCpuIdentitiesDecideTheCompatibilityQuestion) {
  // Only an E file on an 8 CPU, or the reverse, raises the question. The 3000 row shows that a
  // differing digit is not enough by itself.
  struct Case {
    const char* segment;
    std::uint8_t cpu;
    bool asks;
  } cases[] = {{"E000", '8', true}, {"8000", 'E', true}, {"8000", '8', false}, {"E000", 'E', false},
               {"3000", '8', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.segment) + " on " + static_cast<char>(c.cpu));
    MonitorDownload t;
    t.link.sim.WithState([&c](RtuState& s) { s.firmware.monitor.identity = c.cpu; });
    const std::string text = HexText(c.segment, 2);
    CDownloadFirmware job(*t.link.link, t.WriteFirmware(text));
    // Queued for every case, though it is used only where the question comes up; the count checked
    // below tells the two apart.
    t.prompter.Answer(IDNO);
    t.RunJob(job);
    const auto questions = t.prompter.Questions();
    // Stops the test here on a wrong count, as questions[0] must exist for the checks that follow.
    ASSERT_EQ(questions.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(questions[0].text, "Firmware incompatible with this CPU type.\nContinue download anyway?");
      EXPECT_EQ(questions[0].caption, "Firmware Download");
      EXPECT_EQ(questions[0].defaultButton, 1);
      EXPECT_TRUE(t.State().firmware.monitor.image.empty()) << "No stops before the file";
      EXPECT_EQ(t.runner.Texts().back(), "Verifying RTU");
    } else {
      // Without a question the complete file must have arrived, so silence cannot be mistaken for
      // a download that never started.
      EXPECT_EQ(t.State().firmware.monitor.image, Bytes(text.begin(), text.end()));
    }
    t.ExpectLinkPutBack();
  }
}

TEST_F(MonitorDownloadTest, CancelMidStreamPutsTheLinkBackAndClosesWithoutAStatus) {
  // The file has 930 characters (17 for the segment line, 20 times 45 for data, 13 for the end),
  // so the cancel comes while most of the text is still to be sent.
  runner.cancelAtPosition = 30;
  CDownloadFirmware job(*link.link, WriteFirmware(HexText("8000", 20)));
  RunJob(job);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Download cancelled. Please restart the RTU."});
  EXPECT_EQ(runner.Texts().back(), "Downloading Firmware...");
  EXPECT_EQ(runner.Closes(), 1);
  const RtuState s = State();
  // Only an upper bound is checked, since how much was sent by the time the cancel is noticed is
  // not fixed.
  EXPECT_LT(s.firmware.monitor.image.size(), HexText("8000", 20).size());
  // The RTU has not been started again by the job, which is why the message asks the user to do
  // it.
  EXPECT_EQ(s.firmware.monitor.restarts, 0);
  ExpectLinkPutBack();
}

TEST_F(MonitorDownloadTest, AnRtuThatWillNotEnterItsMonitorIsAskedAbout) {
  link.sim.WithState([](RtuState& s) { s.firmware.monitor.enterable = false; });
  // No ends the job at its first step: no second status appears and the link must still be
  // restored.
  prompter.Answer(IDNO);
  CDownloadFirmware job(*link.link, WriteFirmware(HexText("8000", 2)));
  RunJob(job);
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Can't put RTU into Monitor Mode.\nIs the RTU already in Monitor mode?"});
  EXPECT_EQ(runner.Texts(), std::vector<std::string>{"Putting RTU into monitor mode"});
  ExpectLinkPutBack();
}
