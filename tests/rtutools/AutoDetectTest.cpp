// The auto-detect against the simulated RTU: found at once, found by the
// speed scan on the serial road (the RTU's port answers only at its own
// speed) with the speed stored in "pcport.cfg", and an RTU sitting in its
// ROM monitor restarted or offered new firmware.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CommandFixture.h"
#include "ScriptedRunner.h"
#include "TempFolder.h"
#include "rtutools/FirmwareCommands.h"

using namespace Korvane32;
using commstest::Road;
using platform::IDNO;
using platform::IDYES;
using rtusim::RtuState;
using rtutoolstest::CommandFixture;
using rtutoolstest::ScriptedRunner;

namespace {

// Not a gtest fixture: the tests build it themselves, so a loop can have a new simulator, folder
// and prompter for each road or case.
class AutoDetect : public CommandFixture {
 public:
  explicit AutoDetect(Road road = Road::kSerial) : CommandFixture(road) {}
  void Run() {
    // The list of ports holds only the link's own port, so the scan cannot touch a real port of
    // the machine running the test.
    FirmwareCommands commands({Context(), runner, [] { return std::nullopt; }, folder.path().string(),
                               std::make_shared<commstest::FakePorts>(std::vector<std::string>{PortName()})});
    commands.CmAutodetect();
  }
  std::string PortName() const { return link.link->PortName(1); }
  std::string PortFile() const {
    // Opened in binary so that CR LF is compared as written. A missing file gives an empty string.
    std::ifstream file(folder / "pcport.cfg", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  testsupport::TempFolder folder;
  ScriptedRunner runner;
};

}  // namespace

TEST(AutoDetectCommand, AnRtuThatAnswersAtOnceIsReportedAndNothingChanges) {
  // No answers are scripted, since the RTU replies to the first request and nothing is asked on
  // either road.
  for (Road road : {Road::kTcp, Road::kSerial}) {
    AutoDetect t(road);
    t.Run();
    EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>{"Site 1 detected."});
    EXPECT_EQ(t.Captions(), std::vector<std::string>{"Auto Detect"});
    EXPECT_FALSE(std::filesystem::exists(t.folder / "pcport.cfg"));
  }
}

TEST(AutoDetectCommand, OverTcpNoScanAndNoProbe) {
  AutoDetect t(Road::kTcp);
  // One silence is enough: over TCP there is no speed to vary, so the command gives up after a
  // single code 34 request.
  t.link.sim.QueuePlans({rtusim::kSilence});
  t.Run();
  EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>{"No Site Detected."});
  EXPECT_EQ(t.Sent(34).size(), 1u);
}

TEST(AutoDetectCommand, AnRtuOnlyAt2400IsFoundAfterSevenRatesAndItsSpeedStored) {
  AutoDetect t;
  // The simulated RTU now understands only 2400 baud while the PC begins at 9600, so the first
  // attempt fails and the scan is offered.
  t.link.sim.WithState([](RtuState& s) { s.firmware.baudRate = 2400; });
  // The timeout and repeat values are there to show that storing the speed rewrites only the SPEED
  // line.
  testsupport::WriteFileBytes(t.folder / "pcport.cfg", "PORT    :  " + t.PortName() +
                                                           "\r\nSPEED   :  9600\r\nTIMEOUT :  4\r\nREPEAT  :  750\r\n");
  // The first Yes starts the scan, the second accepts the speed found.
  t.prompter.Answer(IDYES).Answer(IDYES);
  t.Run();
  EXPECT_EQ(t.prompter.Messages(),
            (std::vector<std::string>{"No RTU detected at current Baud rate.\nContinue search at other Baud rates?",
                                      "Site 1 detected at 2400 Baud.\nDo you want to set the PC to this Baudrate?"}));
  // Only the request at 2400 baud was understood; the earlier ones were line noise.
  EXPECT_EQ(t.Sent(34).size(), 1u);
  EXPECT_GE(t.link.sim.NoiseReads(), 8);
  EXPECT_EQ(t.link.link->Speed(), 2400);
  // The link has its own timeout of 1 s, not the 4 s in the file: storing the speed must not bring
  // the file's other values into the running link.
  EXPECT_EQ(t.link.link->TimeoutSeconds(), 1);
  EXPECT_NE(t.PortFile().find("SPEED   :  2400\r\n"), std::string::npos) << t.PortFile();
  // Everything else the file held stays.
  EXPECT_NE(t.PortFile().find("PORT    :  " + t.PortName() + "\r\n"), std::string::npos) << t.PortFile();
  EXPECT_NE(t.PortFile().find("TIMEOUT :  4\r\nREPEAT  :  750\r\n"), std::string::npos) << t.PortFile();
  // Background polling has to be allowed again once the command ends, or open windows would stay
  // without new data.
  EXPECT_FALSE(t.link.link->suspendPolling);
}

TEST(AutoDetectCommand, NoToTheFoundSpeedLeavesFileAndLinkAsTheyWere) {
  AutoDetect t;
  t.link.sim.WithState([](RtuState& s) { s.firmware.baudRate = 57600; });
  // Yes to the scan, No to the speed it finds.
  t.prompter.Answer(IDYES).Answer(IDNO);
  t.Run();
  EXPECT_EQ(t.prompter.Messages().back(),
            "Site 1 detected at 57600 Baud.\nDo you want to set the PC to this Baudrate?");
  EXPECT_FALSE(std::filesystem::exists(t.folder / "pcport.cfg"));
  EXPECT_EQ(t.link.link->Speed(), 9600);
  // Speed() tells only what the link object holds, so the terminal settings are read too: the line
  // itself must be back at 9600 after the scan used 57600.
  const termios line = t.link.sim.PtySettings();
  EXPECT_EQ(cfgetospeed(&line), B9600);
}

TEST(AutoDetectCommand, AnRtuInItsMonitorIsRestartedOrOfferedNewFirmware) {
  // When `stuck` is set, the RTU stays in its monitor after the restart, which leads to the third
  // question.
  struct Case {
    bool stuck;
    std::vector<std::string> messages;
  } cases[] = {
      {false,
       {"No RTU detected at current Baud rate.\nContinue search at other Baud rates?",
        "RTU is in Monitor Mode.\nRestart RTU now?"}},
      {true,
       {"No RTU detected at current Baud rate.\nContinue search at other Baud rates?",
        "RTU is in Monitor Mode.\nRestart RTU now?",
        "RTU is still in Monitor Mode. Firmware may be corrupted.\n\n  Download new firmware now?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stuck);
    AutoDetect t;
    t.link.sim.WithState([&c](RtuState& s) {
      // Same speed as the PC, so the first request fails because of the monitor and not because of
      // the baud rate.
      s.firmware.baudRate = 9600;
      s.firmware.monitor.active = true;
      s.firmware.monitor.stuck = c.stuck;
    });
    // Three answers serve both cases. An RTU that restarts properly uses two; the stuck one also
    // uses the No, which declines the firmware.
    t.prompter.Answer(IDYES).Answer(IDYES).Answer(IDNO);
    t.Run();
    EXPECT_EQ(t.prompter.Messages(), c.messages);
    const RtuState s = t.link.sim.State();
    // One restart in both cases: a stuck RTU is not restarted a second time.
    EXPECT_EQ(s.firmware.monitor.restarts, 1);
    EXPECT_EQ(s.firmware.monitor.active, c.stuck);
    EXPECT_EQ(t.link.link->Speed(), 9600);
    // The link must leave its monitor mode even when the RTU itself remains in the monitor, or
    // later requests would not go out as normal frames.
    EXPECT_FALSE(t.link.link->InMonitorMode());
    // With the download declined no program may have been started.
    EXPECT_TRUE(t.runner.Captions().empty());
  }
}
