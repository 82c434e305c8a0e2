// The video module firmware download (Pico, VK-51 memory and ROM-monitor
// roads) and the redundancy code download against the simulated RTU.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "TempFolder.h"
#include "rtutools/FirmwareImage.h"
#include "rtutools/RedundancyDownload.h"
#include "rtutools/VideoDownload.h"

using namespace Korvane32;
using commstest::Road;
using platform::IDABORT;
using platform::IDYES;
using rtusim::Bytes;
using rtusim::RtuState;
using rtutoolstest::CommandFixture;

namespace {

// Drives both download commands from the prompts to the last frame against a simulated RTU, then
// checks what the user was told, which frames were sent and what the RTU ended up holding.
// FirmwareFiles sets the CPU bits and the link kind that decide the road. A test writes its image
// to a file, queues the prompter's answers in the order the command will ask for them, and runs
// the command to its end before reading any results. Redundancy builds on the same fixture and
// adds the configuration word that holds the address of its area.
Bytes Image(std::size_t size) {
  Bytes bytes(size);
  // The step is odd, so 256 bytes pass before the pattern repeats (5, 18, 31 and so on). Data
  // shifted by less than that fails the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return bytes;
}

class FirmwareFiles : public CommandFixture {
 public:
  explicit FirmwareFiles(Road road = Road::kTcp, std::uint8_t cpuBits = 0x2C) : CommandFixture(road) {
    // The bits must be in the simulator before a command runs. In the video tests 0xCC leads to
    // the flash request, 0x4C to plain memory writes, 0x2C on a serial link to the monitor, and
    // 0xEC or 0x0C to a refusal.
    link.sim.WithState([cpuBits](RtuState& s) { s.cpuBits = cpuBits; });
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    // Building the string from the iterator range keeps zero bytes. Byte 39 of Image is 39 * 13 +
    // 5 = 512, stored as 0, and a C string would end there.
    testsupport::WriteFileBytes(folder / name, std::string(bytes.begin(), bytes.end()));
    return (folder / name).string();
  }
  void RunVideo() {
    VideoDownload video(Context(), nullptr);
    video.CmDownloadVideoModule();
  }
  testsupport::TempFolder folder;
};

// Expected frames carry the CRC high byte first: 0x1234 gives Hi 0x12 and Lo 0x34.
std::uint8_t Hi(unsigned v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Lo(unsigned v) { return static_cast<std::uint8_t>(v); }

}  // namespace

TEST(VideoDownload, PicoRoadStagesAndFlashesTheImage) {
  FirmwareFiles t(Road::kTcp, 0xCC);
  const Bytes image = Image(1000);
  const std::string path = t.Write("video.bin", image);
  t.prompter.AnswerPath(path).Answer(IDYES);
  const auto start = t.link.time.Now();
  t.RunVideo();
  // The board is given its time to write the flash (on the link's simulated clock).
  EXPECT_GE(t.link.time.Now() - start, std::chrono::seconds(15));
  EXPECT_EQ(t.prompter.Messages(),
            (std::vector<std::string>{"Download " + path +
                                          " now?\n Comms connection must use port #1 of the module\n which contains "
                                          "the Video Option Board",
                                      "Download completed successfully.\nRTU needs to be reconfigured.",
                                      "Download completed."}));
  const auto sent = t.Sent(52);
  ASSERT_EQ(sent.size(), 1u);
  const std::uint16_t crc = FirmwareCrc(image);
  // Byte 4 is copied from the frame itself and so is left unchecked. The length byte is two more
  // than the bytes listed: 14 bytes give 16, and the redundancy request without a CRC has 12 and
  // gives 14.
  EXPECT_EQ(sent[0], (Bytes{0, 16, 254, 0, sent[0][4], 52, 0x80, 0x00, 0x5B, 0xFF, 0x00, 0x3F, Hi(crc), Lo(crc)}));
  // The key matches the 0x80, 0x00 in the request. at() throws if nothing was flashed there, which
  // fails the test.
  const Bytes flashed = t.link.sim.State().firmware.flash.at(0x8000);
  EXPECT_EQ(Bytes(flashed.begin(), flashed.begin() + 1000), image);
  EXPECT_EQ(t.link.sim.State().transfers.programControls,
            (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{2, 1}, {1, 1}}));
}

TEST(VideoDownload, NegativeAcknowledgeOfTheFlashRequestShowsThreeMessages) {
  FirmwareFiles t(Road::kTcp, 0xCC);
  t.link.sim.WithState([](RtuState& s) { s.firmware.flashReplyCode = 1; });
  t.prompter.AnswerPath(t.Write("video.bin", Image(64))).Answer(IDYES);
  t.RunVideo();
  const auto messages = t.prompter.Messages();
  // The first message is the download question, so the three error messages start at index 1.
  // Asserting the count keeps the indexing below in range.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "Download Error.\nNegative acknowledge received on program command.");
  EXPECT_EQ(messages[2], "Download Failed.\nI/O scanning and logic processing could be disabled.");
  EXPECT_EQ(messages[3], "Could not download.\nPerform RTU power reset and try again.");
}

TEST(VideoDownload, BoardsWithoutAVideoRoadAreRefused) {
  for (std::uint8_t cpuBits : {std::uint8_t{0xEC}, std::uint8_t{0x0C}}) {
    // Each CPU value gets a new fixture, so messages from the first pass cannot reach the second.
    // No path or answer is queued, as the refusal is the sole message expected.
    FirmwareFiles t(Road::kTcp, cpuBits);
    t.RunVideo();
    EXPECT_EQ(t.prompter.Messages(), std::vector<std::string>{"Incorrect Module Type."});
  }
}

TEST(VideoDownload, Vk51FileEndingInCapitalNGoesStraightIntoMemory) {
  FirmwareFiles t(Road::kTcp, 0x4C);
  const Bytes image = Image(300);
  t.prompter.AnswerPath(t.Write("VIDEO.BIN", image)).Answer(IDYES);
  t.RunVideo();
  EXPECT_EQ(t.prompter.Messages().back(), "Download completed.");
  // No request 52 means the image reached memory without the flash step of the Pico road.
  EXPECT_TRUE(t.Sent(52).empty());
  // Memory kind 4: segment 30, offset 0, a 64 KiB page on this CPU.
  const auto memory = t.link.sim.State().transfers.memory;
  Bytes written;
  // The segment sits in the upper 16 bits: 30 << 16 is 0x1E0000, so the 300 bytes are expected at
  // 0x1E0000 to 0x1E012B.
  for (std::uint32_t i = 0; i < image.size(); ++i) written.push_back(memory.at((30u << 16) + i));
  EXPECT_EQ(written, image);
}

TEST(VideoDownload, MonitorRoadSendsTheFileAndRestartsTheBoard) {
  FirmwareFiles t(Road::kSerial, 0x2C);
  // Two Intel HEX records. The bytes of the first add up to 0x84, and its checksum 0x7C brings
  // them to 0x100. The monitor must receive the text itself, line ends included, not the decoded
  // bytes.
  const std::string text = ":020000028000" "7C\r\n:00000001FF\r\n";
  t.link.sim.WithState([&text](RtuState& s) {
    s.firmware.baudRate = 9600;
    s.firmware.monitor.imageSize = text.size();
  });
  t.prompter.AnswerPath(t.Write("video.hex", Bytes(text.begin(), text.end()))).Answer(IDYES);
  t.RunVideo();
  EXPECT_EQ(t.prompter.Messages().back(), "Download completed.");
  const RtuState s = t.link.sim.State();
  // F000:FFF0 is physical address 0xFFFF0, where an x86 processor starts after a reset.
  EXPECT_EQ(s.firmware.monitor.commands, (std::vector<std::string>{"", "G F000:FFF0"}));
  EXPECT_EQ(s.firmware.monitor.image, Bytes(text.begin(), text.end()));
  // The command has to hand the link back at 9600 baud with polling released, or later traffic
  // would suffer.
  EXPECT_EQ(t.link.link->Speed(), 9600);
  EXPECT_FALSE(t.link.link->suspendPolling);
}

class Redundancy : public FirmwareFiles {
 public:
  static constexpr std::uint16_t kArea = 0x3000;
  Redundancy() {
    link.sim.WithState([](RtuState& s) { s.config.words[0x240B] = kArea; });
  }
};

TEST(RedundancyDownload, ImageGoesBehindTheAreaItemAndIntoFlashWithoutACrc) {
  Redundancy t;
  const Bytes image = Image(1000);
  t.prompter.AnswerPath(t.Write("redund.bin", image)).Answer(IDYES);
  const auto start = t.link.time.Now();
  CmDownloadRedundancyFirmware(*t.link.link, nullptr);
  EXPECT_EQ(t.prompter.Messages().back(), "Download completed successfully.\nRTU needs to be reconfigured.");
  // The board is given its time to program the flash (on the link's simulated clock).
  EXPECT_GE(t.link.time.Now() - start, std::chrono::milliseconds(1500));
  const auto clear = t.Sent(70).at(0);
  EXPECT_EQ(clear, (Bytes{0, 16, 254, 0, clear[4], 70, 0x30, 0x00, 0, 0, 3, 0, 0, 0}));
  const auto program = t.Sent(52);
  ASSERT_EQ(program.size(), 1u);
  // The target 0xC000 is followed by 0x3001, one past kArea, while the clear request above names
  // kArea itself.
  EXPECT_EQ(program[0], (Bytes{0, 14, 254, 0, program[0][4], 52, 0xC0, 0x00, 0x30, 0x01, 0x00, 0x3F}));
  const RtuState s = t.link.sim.State();
  const Bytes& flashed = s.firmware.flash.at(0xC000);
  EXPECT_EQ(Bytes(flashed.begin(), flashed.begin() + 1000), image);
  // Logic processing stays disabled.
  EXPECT_EQ(s.transfers.programControls, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 0}, {1, 0}, {1, 1}}));
}

TEST(RedundancyDownload, AnAddressReplyOfAnotherKindStopsBeforeAnyMemoryIsWritten) {
  Redundancy t;
  // The RTU does answer, but with kind 0x50 and no data, so the command must check the kind before
  // using an address from the reply.
  t.link.sim.SetHandler(16, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(rtusim::Reply{0x50, {}}); });
  t.prompter.AnswerPath(t.Write("redund.bin", Image(64))).Answer(IDYES);
  CmDownloadRedundancyFirmware(*t.link.link, nullptr);
  EXPECT_EQ(t.prompter.Messages(),
            (std::vector<std::string>{t.prompter.Messages()[0], "Could not upload address.",
                                      "Could not download.\nI/O scanning and logic processing could be disabled."}));
  EXPECT_TRUE(t.Sent(70).empty());
  EXPECT_TRUE(t.Sent(52).empty());
}

TEST(RedundancyDownload, AbortAtTheProgramRequestLeavesBothDisabledAndSaysNothingMore) {
  Redundancy t;
  // An empty optional means no reply at all, unlike the wrong reply in the test above.
  t.link.sim.SetHandler(52, [](const Bytes&, RtuState&) { return std::optional<rtusim::Reply>(); });
  // IDYES starts the download and IDABORT answers the communication failure, so their order
  // matters.
  t.prompter.AnswerPath(t.Write("redund.bin", Image(64))).Answer(IDYES).Answer(IDABORT);
  CmDownloadRedundancyFirmware(*t.link.link, nullptr);
  EXPECT_EQ(t.prompter.Messages().back(), "Could not communicate with RTU.");
  // The successful run ends with a further {1, 1}, which must be absent here.
  EXPECT_EQ(t.link.sim.State().transfers.programControls,
            (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 0}, {1, 0}}));
}
