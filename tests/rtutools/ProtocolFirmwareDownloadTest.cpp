// The CPU firmware download over the RTU protocol against the simulated RTU:
// the image staged in RTU memory and programmed into flash for every
// download family, the program flash request byte for byte, the restart and
// the link reopened, and the ways the worker stops.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "ScriptedRunner.h"
#include "TempFolder.h"
#include "rtutools/FirmwareImage.h"
#include "rtutools/YRTUDownloadFirmware.h"

using namespace Korvane32;
using commstest::Road;
using platform::IDABORT;
using platform::IDIGNORE;
using platform::IDRETRY;
using rtusim::Bytes;
using rtusim::RtuState;
using rtutoolstest::CommandFixture;
using rtutoolstest::ScriptedRunner;

namespace {

Bytes Image(std::size_t size) {
  Bytes bytes(size);
  // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 1
  // and byte 512 is 2. A block stored at the wrong offset therefore shows up in the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

// A plain class, not a test fixture, so that each case of a table can start with a fresh RTU,
// folder and link.
class ProtocolDownload : public CommandFixture {
 public:
  // The default 0x2C is the CPU that the table below pairs with family 4, the family used by the
  // tests that give no bits of their own.
  explicit ProtocolDownload(Road road = Road::kTcp, std::uint8_t cpuBits = 0x2C) : CommandFixture(road) {
    link.link->SetRtuAddress(1);
    link.sim.WithState([cpuBits](RtuState& s) { s.cpuBits = cpuBits; });
  }
  std::string WriteImage(const Bytes& bytes) {
    const auto path = folder / "cpu.BIN";
    testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
  }
  // The job lives only inside this call, so the checks that follow see the link as it is after the
  // job has been destroyed.
  void Run(const std::string& path, int family) {
    YRTUDownloadFirmware job(path, family, *link.link);
    runner.Run("Downloading Firmware", [&](IDownloadListener& s, IProgressListener& p) { job.Download(&s, &p); });
  }

  testsupport::TempFolder folder;
  ScriptedRunner runner;
};

// Every status of a good run in order, for both roads; the tests compare the full list, so an
// extra report fails them too.
const std::vector<std::pair<std::string, int>> kCompleted{
    {"Downloading Firmware", 1},
    {"Waiting for RTU to restart...", 2},
    {"Download completed. The RTU needs to be reconfigured.", 3}};

}  // namespace

TEST(ProtocolFirmwareDownload, EveryFamilysImageLandsInFlashWithItsRequest) {
  // One row per family: the CPU bits that go with it, the flash segment where the image must end
  // up, and the segment where it waits in memory until then. Family 5 is the only one staged at
  // 0x0040.
  struct Case {
    int family;
    std::uint8_t cpuBits;
    std::uint16_t segment;
    std::uint16_t staging;
  } cases[] = {
      {1, 0xAC, 0x0000, 0x1000}, {2, 0xCC, 0x0000, 0x1000}, {3, 0x6C, 0x8000, 0x1000},
      {4, 0x2C, 0xE000, 0x1000}, {5, 0x4C, 0x8000, 0x0040}, {6, 0xEC, 0x8000, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ProtocolDownload t(Road::kTcp, c.cpuBits);
    // A whole number of 16-byte paragraphs that differs for each family. Family 2 gives 4128
    // bytes, or 258 paragraphs, sent as 01 02, so swapped bytes would be noticed.
    const Bytes image = Image(4096 + 16 * c.family);
    t.Run(t.WriteImage(image), c.family);

    EXPECT_EQ(t.runner.Statuses(), kCompleted);
    EXPECT_EQ(t.runner.Closes(), 1);
    const RtuState s = t.link.sim.State();
    // Guards the [0] below and shows that the image was programmed once only.
    ASSERT_EQ(s.firmware.flashRequests.size(), 1u);
    const auto& flash = s.firmware.flashRequests[0];
    const std::uint16_t crc = FirmwareCrc(image);
    EXPECT_EQ(flash.imageCrc, crc) << "the RTU's own CRC of what it flashed";
    EXPECT_EQ(s.firmware.flash.at(c.segment), image);
    const auto sent = t.Sent(52);
    ASSERT_EQ(sent.size(), 1u);
    const std::uint16_t paragraphs = static_cast<std::uint16_t>(image.size() / 16);
    // The bytes as they follow the 0xAE start byte, without the CRC. The length byte 16 is the
    // full frame of 17 bytes less one: 14 here, the start byte and two of CRC. The message number
    // is taken from the frame itself because its value is not what this test is about.
    EXPECT_EQ(sent[0], (Bytes{1, 16, 254, 0, sent[0][4], 52, static_cast<std::uint8_t>(c.segment >> 8),
                              static_cast<std::uint8_t>(c.segment), static_cast<std::uint8_t>(c.staging >> 8),
                              static_cast<std::uint8_t>(c.staging), static_cast<std::uint8_t>(paragraphs >> 8),
                              static_cast<std::uint8_t>(paragraphs), static_cast<std::uint8_t>(crc >> 8),
                              static_cast<std::uint8_t>(crc)}));
    // Program mode first, I/O scanning again after the restart; the TCP link was reopened for it.
    EXPECT_EQ(s.transfers.programControls,
              (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{2, 1}, {1, 1}}));
    EXPECT_EQ(t.link.sim.Connections(), 2);
    EXPECT_EQ(t.link.link->TimeoutSeconds(), 1);
    EXPECT_FALSE(t.link.link->suspendPolling);
  }
}

TEST(ProtocolFirmwareDownload, OverTheSerialLinkTheRestartedRtuIsHeardWithoutReopening) {
  ProtocolDownload t(Road::kSerial, 0xCC);
  // 1000 bytes are 62 paragraphs and 8 bytes over, so the count must be rounded up; 62 would lose
  // the end of the image.
  const Bytes image = Image(1000);  // 63 paragraphs, the last one part-filled
  t.Run(t.WriteImage(image), 2);
  EXPECT_EQ(t.runner.Statuses(), kCompleted);
  const RtuState s = t.link.sim.State();
  ASSERT_EQ(s.firmware.flashRequests.size(), 1u);
  EXPECT_EQ(s.firmware.flashRequests[0].paragraphs, 63);
  EXPECT_EQ(s.firmware.flashRequests[0].crc, FirmwareCrc(image));
  // 63 paragraphs cover 1008 bytes, so only the first 1000 are compared and the filling of the
  // last 8 is left open. The reference points into the copy held in s, which outlives it.
  const Bytes& flashed = s.firmware.flash.at(0x0000);
  EXPECT_EQ(Bytes(flashed.begin(), flashed.begin() + 1000), image);
}

TEST(ProtocolFirmwareDownload, ARefusedFlashRequestIsANegativeResponse) {
  ProtocolDownload t;
  // Makes the RTU answer the flash request with a refusal, so the job gets a reply and has no
  // reason to ask the user about a retry.
  t.link.sim.WithState([](RtuState& s) { s.firmware.flashReplyCode = 0x50; });
  t.Run(t.WriteImage(Image(512)), 4);
  EXPECT_EQ(t.runner.Statuses(), (std::vector<std::pair<std::string, int>>{{"Downloading Firmware", 1},
                                                                            {"Negative response from RTU.", 5}}));
  EXPECT_TRUE(t.link.sim.State().firmware.flash.empty());
  // A completed download sends two program controls; a single one means that the second, which
  // turns scanning on again, was not sent.
  EXPECT_EQ(t.link.sim.State().transfers.programControls.size(), 1u) << "I/O scanning stays off";
}

TEST(ProtocolFirmwareDownload, AnUnansweredFlashRequestAsksAndEachAnswerEndsItsOwnWay) {
  // Each answer stands for one unanswered request: Retry sends it a second time and Abort then
  // ends the job, while Ignore ends it after the first.
  struct Case {
    std::vector<int> answers;
    std::size_t requests;
  } cases[] = {{{IDRETRY, IDABORT}, 2}, {{IDIGNORE}, 1}};
  for (const Case& c : cases) {
    ProtocolDownload t;
    // An empty reply leaves the request unanswered, yet it is still recorded, so Sent(52) can
    // count the attempts.
    t.link.sim.SetHandler(52, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
    for (int answer : c.answers) t.prompter.Answer(answer);
    t.Run(t.WriteImage(Image(512)), 4);
    EXPECT_EQ(t.Sent(52).size(), c.requests);
    EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>(c.answers.size(), "Could not communicate with the RTU."));
    EXPECT_EQ(t.Captions(), std::vector<std::string>(c.answers.size(), "Download Firmware"));
    // Nothing more is reported; the user closes the window.
    EXPECT_EQ(t.runner.Texts(), std::vector<std::string>{"Downloading Firmware"});
    EXPECT_EQ(t.runner.Closes(), 1);
    EXPECT_EQ(t.link.link->TimeoutSeconds(), 1) << "the raised time-out is put back";
  }
}

TEST(ProtocolFirmwareDownload, CancelDuringTheTransferStopsBeforeAnythingIsFlashed) {
  ProtocolDownload t;
  // The cancel falls within the transfer into RTU memory, before the flash request, so the program
  // flash is still untouched.
  t.runner.cancelAtPosition = 30;
  t.Run(t.WriteImage(Image(4096)), 4);
  EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>{"Download cancelled."});
  // This caption differs from the "Download Firmware" of an unanswered flash request, so it also
  // shows at which step the job stopped.
  EXPECT_EQ(t.Captions(), std::vector<std::string>{"Download File"});
  EXPECT_TRUE(t.Sent(52).empty());
  EXPECT_EQ(t.runner.Closes(), 1);
}

TEST(ProtocolFirmwareDownload, WithoutProgramModeNothingIsSent) {
  ProtocolDownload t;
  // A single plan is queued and it meets the first request sent, so the job has to ask for program
  // mode before anything else. Neither command 70 nor the flash request may follow the refusal.
  t.link.sim.QueuePlans({{{rtusim::Step::kNegativeAck}}});
  t.Run(t.WriteImage(Image(512)), 4);
  EXPECT_EQ(t.runner.Statuses(),
            (std::vector<std::pair<std::string, int>>{{"Could not set RTU programming mode.", 5}}));
  EXPECT_TRUE(t.Sent(70).empty());
  EXPECT_TRUE(t.Sent(52).empty());
}

TEST(ProtocolFirmwareDownload, AMissingImageIsReportedByTheTransfer) {
  ProtocolDownload t;
  // The folder is new and nothing is written to it, so the file cannot exist. The message comes
  // from the prompter, and no flash request may follow for an image that was never read.
  t.Run((t.folder / "gone.BIN").string(), 4);
  EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>{"Could not open the file"});
  EXPECT_TRUE(t.Sent(52).empty());
}
