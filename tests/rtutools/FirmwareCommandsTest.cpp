// The CPU and HB firmware commands against the simulated RTU: the address,
// the RTU's family and firmware, the file, and which road the download takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommandFixture.h"
#include "HexRecords.h"
#include "ScriptedRunner.h"
#include "TempFolder.h"
#include "rtutools/FirmwareCommands.h"
#include "rtutools/FirmwareImage.h"

using namespace Korvane32;
using commstest::Road;
using platform::IDNO;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using rtutoolstest::CommandFixture;
using rtutoolstest::ScriptedRunner;

namespace {

// Each test builds its own fixture, so the simulated RTU, the scripted runner and the folder start
// fresh. The road decides which download is possible: the default TCP link suits network
// downloads, and the local download test passes Road::kSerial.
class FirmwareCommand : public CommandFixture {
 public:
  explicit FirmwareCommand(Road road = Road::kTcp) : CommandFixture(road) {
    // A VK-31 CPU with firmware 1.40a, which takes network downloads.
    link.sim.WithState([](RtuState& s) {
      s.cpuBits = 0x2C;
      // The version packs to 0x140A: the low half of 0xA1 goes first, 0x40 in the middle, and the
      // high half last. That clears the 0x135C limit of family 4, while the minor 0x30 used in the
      // refusal cases gives 0x130A and falls below it.
      s.firmwareLow = 0xA1;
      s.firmwareMinor = 0x40;
    });
  }
  // The lambda keeps its own copy of the address and hands it over in place of what a user would
  // type. Tests read runner after the command has run, so the context has to work with this very
  // runner.
  FirmwareCommandContext Context(std::optional<std::string> address) {
    return {CommandFixture::Context(), runner, [address] { return address; }, {}, nullptr};
  }
  // Returns the full path as a string, ready to be queued as the prompter's answer to the
  // open-file question.
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(folder / name, bytes);
    return (folder / name).string();
  }

  testsupport::TempFolder folder;
  ScriptedRunner runner;
};

// Four data bytes at segment 0xE000, the place where this RTU's family is flashed. Conversion puts
// them at offset 0 and pads the rest.
const std::string kHex = rtutoolstest::Segment(0xE000) + rtutoolstest::Data(0, {1, 2, 3, 4}) + rtutoolstest::kEnd;

}  // namespace

// Follows one image through every stage: the HEX text, the BIN file beside it, the simulated flash
// and the flash request must all agree.
TEST(FirmwareCommands, NetworkDownloadConvertsTheHexFileAndFlashesItsImage) {
  FirmwareCommand t;
  const std::string hex = t.Write("cpu.hex", kHex);
  t.prompter.AnswerPath(hex);
  FirmwareCommands commands(t.Context("1"));
  commands.CmDownloadFirmware();

  EXPECT_EQ(t.link.link->RtuAddress(), 1);
  EXPECT_EQ(t.runner.Captions(), std::vector<std::string>{"Downloading Firmware"});
  EXPECT_EQ(t.runner.Texts().back(), "Download completed. The RTU needs to be reconfigured.");
  const auto questions = t.prompter.Questions();
  // Stops the test here if nothing was asked, because questions[0] on an empty list would be
  // undefined.
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions[0].kind, testsupport::RecordedQuestion::Kind::OpenFile);
  // The image written beside the HEX file is what the RTU flashed.
  std::ifstream file(t.folder / "cpu.BIN", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const Bytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The four data bytes are padded up to the smallest image, 0x18000 bytes.
  ASSERT_EQ(image.size(), 0x18000u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{1, 2, 3, 4}));
  const RtuState s = t.link.sim.State();
  EXPECT_EQ(s.firmware.flash.at(0xE000), image);
  ASSERT_EQ(s.firmware.flashRequests.size(), 1u);
  // Both CRCs cover the whole file as written, including the CRC tail that conversion put in its
  // last two bytes.
  EXPECT_EQ(s.firmware.flashRequests[0].crc, FirmwareCrc(image));
  EXPECT_EQ(s.firmware.flashRequests[0].imageCrc, FirmwareCrc(image));
}

TEST(FirmwareCommands, RefusalsBeforeAnyDownload) {
  // An empty setUp leaves the fixture as built. A null message marks the HEX conversion case,
  // whose text holds the temporary path and so is put together in the loop.
  struct Case {
    const char* name;
    std::optional<std::string> address;
    std::function<void(FirmwareCommand&)> setUp;
    const char* message;
  } cases[] = {
      {"local over TCP", "0", {}, "Unable to perform local firmware download through ethernet port."},
      {"address past 249", "300", {}, "RTU address must be 0 to 249.\nOut of range. Enter a number from 0 to 249."},
      {"address 250", "250", {}, "RTU address must be 0 to 249.\nOut of range. Enter a number from 0 to 249."},
      {"negative address", "-1", {}, "RTU address must be 0 to 249.\nOut of range. Enter a number from 0 to 249."},
      {"address of letters", "abc", {}, "RTU address must be 0 to 249.\nNot a number. Enter a number from 0 to 249."},
      {"address followed by text", "12abc", {}, "RTU address must be 0 to 249.\nNot a number. Enter a number from 0 to 249."},
      {"address with a decimal comma", "1,5", {}, "RTU address must be 0 to 249.\nNot a number. Enter a number from 0 to 249."},
      {"empty address: the local RTU", "", {}, "Unable to perform local firmware download through ethernet port."},
      {"old firmware", "1",
       [](FirmwareCommand& t) { t.link.sim.WithState([](RtuState& s) { s.firmwareMinor = 0x30; }); },
       "This firmware does not support remote download.\n Must perform local download to Port 1 of this RTU."},
      {"address with a blank before it reaches RTU 1", " 1",
       [](FirmwareCommand& t) { t.link.sim.WithState([](RtuState& s) { s.firmwareMinor = 0x30; }); },
       "This firmware does not support remote download.\n Must perform local download to Port 1 of this RTU."},
      {"monitor mode counts as firmware 1.00", "1",
       [](FirmwareCommand& t) {
         t.link.link->Open();  // an open link keeps the mark until it is opened again
         // The simulated RTU still reports 1.40a here, so the refusal shows that the monitor mark
         // outweighs the reported version.
         t.link.link->SetInMonitorMode(true);
       },
       "This firmware does not support remote download.\n Must perform local download to Port 1 of this RTU."},
      {"a HEX file that does not convert", "1",
       [](FirmwareCommand& t) {
         // The bare line end between the two records is a blank line, which the HEX reader
         // rejects.
         t.prompter.AnswerPath(t.Write("bad.hex", rtutoolstest::Segment(0xE000) + "\r\n" + rtutoolstest::kEnd));
         // Plays the part of an image left by an earlier conversion, so the test can see that a
         // failed one removes it.
         t.Write("bad.BIN", "stale image");
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixture per case keeps messages, sent requests and changes made by setUp from reaching the
    // next case.
    FirmwareCommand t;
    // Must come before the command runs, which reads the RTU's version and the link's monitor
    // mark.
    if (c.setUp) c.setUp(t);
    FirmwareCommands commands(t.Context(c.address));
    commands.CmDownloadFirmware();
    const auto messages = t.prompter.Messages();
    ASSERT_FALSE(messages.empty());
    if (c.message) {
      EXPECT_EQ(messages.back(), c.message);
    } else {
      EXPECT_EQ(messages.back(), "Could not convert " + (t.folder / "bad.hex").string() + " into a firmware image.");
      EXPECT_FALSE(std::filesystem::exists(t.folder / "bad.BIN")) << "no stale image is left to send";
    }
    // A refusal has to come before the runner gets a job, so there is no caption and neither kind
    // of request counted below went out.
    EXPECT_TRUE(t.runner.Captions().empty());
    EXPECT_TRUE(t.Sent(70).empty());
    EXPECT_TRUE(t.Sent(52).empty());
  }
}

TEST(FirmwareCommands, AnRtuThatDoesNotAnswerIsAskedAboutItsMonitor) {
  FirmwareCommand t;
  // The answer is queued in advance, since the command asks its question while it runs.
  t.prompter.Answer(IDNO);
  FirmwareCommands commands(t.Context("7"));
  commands.CmDownloadFirmware();
  const auto questions = t.prompter.Questions();
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.back().text, "Unable to communicate with RTU.\nIs the RTU already in Monitor Mode?");
  EXPECT_EQ(questions.back().caption, "Download Firmware");
  // After a No the link must not be marked as in monitor mode, and no job may start.
  EXPECT_FALSE(t.link.link->InMonitorMode());
  EXPECT_TRUE(t.runner.Captions().empty());
}

// Address 0 means the local RTU, which TCP refuses, hence the serial road.
TEST(FirmwareCommands, LocalDownloadGoesThroughTheMonitorAfterTheUsersYes) {
  FirmwareCommand t(Road::kSerial);
  t.link.sim.WithState([](RtuState& s) {
    s.cpuBits = 0xEC;  // VK-42: the one-character monitor
    s.firmware.baudRate = 9600;
    s.firmware.monitor.compact = true;
  });
  const std::string text = rtutoolstest::Segment(0x8000) + rtutoolstest::kEnd;
  const std::string path = t.Write("cpu.vk42", text);
  // The size is the length of the HEX text itself, because this road sends the file as it stands
  // and does not convert it to a BIN image first.
  t.link.sim.WithState([&](RtuState& s) { s.firmware.monitor.imageSize = text.size(); });
  // Answers are queued in the order they are needed: the file first, then the confirmation.
  t.prompter.AnswerPath(path).Answer(IDYES);
  FirmwareCommands commands(t.Context("0"));
  commands.CmDownloadFirmware();
  EXPECT_EQ(t.prompter.Messages().at(0),
            "Download " + path +
                " now?\nNote: Firmware will be sent to the local RTU only.\nConnection must use port 1. Download speed "
                "will be 115.2kBaud.");
  EXPECT_EQ(t.runner.Texts().back(), "Download completed. The RTU needs to be reconfigured.");
  const RtuState s = t.link.sim.State();
  // Comparing the whole list catches an extra, missing or reordered monitor command.
  EXPECT_EQ(s.firmware.monitor.commands, (std::vector<std::string>{"", "8", "RRR"}));
  EXPECT_EQ(s.firmware.monitor.image, Bytes(text.begin(), text.end()));
}
