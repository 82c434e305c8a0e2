// The analyser's lines: format, the cut past 507 characters, the log file
// with its rotation and unique names, the window's line limit and pause,
// and the unlock credential masked in lines and file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "comms/RtuFrame.h"
#include "rtutools/AnalyserLines.h"

using namespace Korvane32;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The clock stands still, so line prefixes and file names can be compared exactly, and log files
// opened in one test compete for the same name.
LocalTime FixedTime() { return {2026, 12, 14, 9, 5, 7, 42}; }

// Gives each test an empty folder of its own, named by process and test so that parallel runs do
// not meet, and collects the formatter's lines in memory.
class AnalyserLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("k32-analyser-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process number would change the file names the
    // log picks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  static std::string Read(const std::string& path) {
    // Binary mode keeps each \r\n as written. A file that cannot be opened reads as an empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder;
  std::vector<std::string> lines;
  // Formatters made in the same test append to the same list, so a second one's lines follow the
  // first one's.
  AnalyserLineFormatter::LineSink Collect() {
    return [this](std::string line) { lines.push_back(std::move(line)); };
  }
};

TEST_F(AnalyserLinesTest, LineHasTimeDirectionHeaderAndBytes) {
  AnalyserLineFormatter formatter(true, nullptr, Collect(), FixedTime);
  // Addresses are sent low byte first: 01 00 is destination 1 and 0A 00 is source 10.
  const Bytes resetLink = {0x05, 0x64, 0x05, 0xC0, 0x01, 0x00, 0x0A, 0x00, 0xE0, 0x8C};
  formatter.FormatLine(resetLink.data(), static_cast<int>(resetLink.size()), FrameDirection::kSent);
  formatter.FormatLine(nullptr, 0, FrameDirection::kReceived);
  // A negative size adds no line, while size 0 above still gives one with time and direction;
  // hence two lines from three calls.
  formatter.FormatLine(resetLink.data(), -1, FrameDirection::kReceived);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "09:05:07.042: Tx: DNP3 Msg Frame, Dest 1, Src 10, Seq# 0: reset of remote link\r\n"
            "05 64 05 C0 01 00 0A 00 E0 8C \r\n");
  EXPECT_EQ(lines[1], "09:05:07.042: Rx: \r\n");

  AnalyserLineFormatter plain(false, nullptr, Collect(), FixedTime);
  plain.FormatLine(resetLink.data(), 2, FrameDirection::kReceived);
  // Index 2 follows the two lines above. Without the header text the bytes stay on the line of the
  // time.
  EXPECT_EQ(lines[2], "09:05:07.042: Rx: 05 64 \r\n");
}

TEST_F(AnalyserLinesTest, LongFrameContinuesOnASecondLineInWindowAndFile) {
  AnalyserLogFile log(folder.string(), FixedTime);
  ASSERT_TRUE(log.Open());
  AnalyserLineFormatter formatter(false, &log, Collect(), FixedTime);
  Bytes frame(300);
  for (int i = 0; i < 300; ++i) frame[i] = static_cast<std::uint8_t>(i);
  formatter.FormatLine(frame.data(), 300, FrameDirection::kReceived);
  ASSERT_EQ(lines.size(), 2u);
  // 18 characters of time and direction, then 164 bytes pass 507.
  EXPECT_EQ(lines[0].size(), 18u + 164 * 3 + 2);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "A3 \r\n");
  EXPECT_EQ(lines[1].substr(0, 3), "A4 ");
  // The remaining 300 - 164 = 136 bytes carry no second time or direction.
  EXPECT_EQ(lines[1].size(), 136u * 3 + 2);
  log.Close();
  // The log adds a \r\n of its own to each line it is given, beyond the one the line already ends
  // with.
  EXPECT_EQ(Read(log.Path()), lines[0] + "\r\n" + lines[1] + "\r\n");
  EXPECT_EQ(std::filesystem::path(log.Path()).filename(), "analyser261214_090507.txt");
}

TEST_F(AnalyserLinesTest, FilePastOneMebibyteRotatesToANewName) {
  AnalyserLogFile log(folder.string(), FixedTime);
  ASSERT_TRUE(log.Open());
  const std::string first = log.Path();
  const std::string big(AnalyserLogFile::kRotateAfter, 'x');
  log.Write(big);
  // The write that fills the file stays in it whole; only the next write moves to a new file.
  EXPECT_EQ(log.Path(), first);
  log.Write("next\r\n");
  EXPECT_NE(log.Path(), first);
  // The clock has not moved, so the plain name is taken and a number is appended.
  EXPECT_EQ(std::filesystem::path(log.Path()).filename(), "analyser261214_090507_1.txt");
  log.Close();
  EXPECT_EQ(std::filesystem::file_size(first), big.size() + 2);
  EXPECT_EQ(Read(log.Path()), "next\r\n\r\n");

  AnalyserLogFile second(folder.string(), FixedTime);
  ASSERT_TRUE(second.Open());
  // A new log passes over both existing names instead of reopening or emptying one, which the
  // unchanged size of the first file confirms.
  EXPECT_EQ(std::filesystem::path(second.Path()).filename(), "analyser261214_090507_2.txt");
  EXPECT_EQ(std::filesystem::file_size(first), big.size() + 2);
}

TEST_F(AnalyserLinesTest, LogInAMissingFolderLeavesTheWindowWorking) {
  AnalyserLogFile log((folder / "missing").string(), FixedTime);
  // Open does not create the folder. The formatter still receives the unopened log, and its line
  // must reach the sink all the same.
  EXPECT_FALSE(log.Open());
  AnalyserLineFormatter formatter(false, &log, Collect(), FixedTime);
  const std::uint8_t byte = 0x7F;
  formatter.FormatLine(&byte, 1, FrameDirection::kReceived);
  EXPECT_EQ(lines, std::vector<std::string>{"09:05:07.042: Rx: 7F \r\n"});
}

TEST_F(AnalyserLinesTest, UnlockCredentialIsMaskedInWindowAndFile) {
  // AE dest len src via num 49 | 0 level "ann" 0 "pw1" 0 | CRC
  Bytes frame = {0xAE, 1, 0, 254, 0, 1, 49, 0, 3, 'a', 'n', 'n', 0, 'p', 'w', '1', 0};
  // The length counts what follows the leading 0xAE: 17 bytes so far, less that one, plus 2 for
  // the CRC, gives 18. It is set before the CRC is computed because the CRC covers it.
  frame[2] = static_cast<std::uint8_t>(frame.size() + 1);
  const std::uint16_t crc = Crc16(frame.data() + 1, static_cast<int>(frame.size()) - 1);
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  frame.push_back(static_cast<std::uint8_t>(crc));
  AnalyserLogFile log(folder.string(), FixedTime);
  ASSERT_TRUE(log.Open());
  AnalyserLineFormatter formatter(false, &log, Collect(), FixedTime);
  formatter.FormatLine(frame.data(), static_cast<int>(frame.size()), FrameDirection::kSent);
  ASSERT_EQ(lines.size(), 1u);
  // Each masked byte becomes one pair of stars, so the name, both zeros and the line's length stay
  // as they were.
  EXPECT_NE(lines[0].find("61 6E 6E 00 ** ** ** 00 "), std::string::npos) << lines[0];
  log.Close();
  EXPECT_EQ(Read(log.Path()).find("70 77 31"), std::string::npos);
  // Needed beside the check above, which an empty or unread file would also pass.
  EXPECT_NE(Read(log.Path()).find("** ** **"), std::string::npos);

  // A credential cut off by the frame's end: masked up to the CRC, no further.
  const Bytes cut = {0xAE, 1, 14, 254, 0, 1, 49, 0, 3, 'a', 0, 'p', 'w', 0xC1, 0xC2};
  EXPECT_EQ(UnlockCredentialBytes(cut.data(), static_cast<int>(cut.size())).first, 11);
  // The range is half open: bytes 11 and 12 are masked, and 13 is the first CRC byte. With no
  // closing zero, the CRC is what ends it.
  EXPECT_EQ(UnlockCredentialBytes(cut.data(), static_cast<int>(cut.size())).last, 13);
  const Bytes other = {0xAE, 1, 14, 254, 0, 1, 34, 0, 3, 'a', 0, 'p', 'w', 0, 0};
  // The bytes before the CRC differ from the cut frame only in the function code, 34 for 49, and
  // that alone leaves nothing to mask.
  EXPECT_EQ(UnlockCredentialBytes(other.data(), 15).last, 0);
}

TEST(AnalyserLineList, KeepsTheNewestLinesUpToItsLimit) {
  AnalyserLineList list(200);
  for (int i = 0; i < 201; ++i) list.AddLine("line " + std::to_string(i));
  ASSERT_EQ(list.Lines().size(), 200u);
  EXPECT_EQ(list.Lines().front(), "line 1");
  EXPECT_EQ(list.Lines().back(), "line 200");
  // A limit outside 10 to 2000 is moved to the nearer end instead of being refused.
  EXPECT_EQ(AnalyserLineList(3).Limit(), 10);
  EXPECT_EQ(AnalyserLineList(5000).Limit(), 2000);
}

TEST(AnalyserLineList, PauseDropsLinesAndMarksTheCaption) {
  AnalyserLineList list(10);
  list.AddLine("a");
  list.TogglePause();
  EXPECT_FALSE(list.AddLine("b"));
  EXPECT_EQ(list.Caption("Comms Analyser : RTU 0, port 1"),
            "Comms Analyser : RTU 0, port 1   *****************PAUSED***************************");
  list.TogglePause();
  EXPECT_TRUE(list.AddLine("c"));
  // Lines that arrive during a pause are lost, not held back: "b" does not appear after resuming.
  EXPECT_EQ(list.Lines(), (std::deque<std::string>{"a", "c"}));
  EXPECT_EQ(list.Caption("x"), "x");
}

}  // namespace
