// Read Drivers Info against the simulated RTU: the requests it sends, the
// box of driver lines (measured at 8 pixels a character), the CPU without
// drivers, the empty list, the 255-record cap and the Abort/Retry/Ignore
// question of a failed read.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommandFixture.h"
#include "DriverHandlers.h"
#include "rtutools/DriversInfoCommand.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

// Drives CmReadDriversInfo end to end against a simulated RTU and checks both the requests on the
// link and the boxes the user sees. A test prepares the simulator's state or its reply plan,
// queues the answer the prompter may need, and only then calls Run, because the command goes
// through to its last box in that one call. Recorded frames, questions and captured log lines are
// compared afterwards. The fixture's constructor supplies a CPU with drivers and a RAM area, so a
// test changes just what differs.
constexpr std::uint8_t kVk42 = 0xE0 | 0x0C;
constexpr std::uint8_t kVk51 = 0x40 | 0x0C;

int FixedWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }

// Stored and computed CRC are both 0x1234 by default, so a driver reads CRC OK unless the test
// passes another computed value; 2048 bytes shows as 2K.
rtusim::LoadedDriver Driver(std::uint16_t address, std::string name, std::uint16_t computed = 0x1234) {
  return {address, std::move(name), true, 3, 2048, 0x1234, computed};
}

class DriversInfoCommand : public CommandFixture, public testing::Test {
 protected:
  DriversInfoCommand() {
    link.sim.WithState([](rtusim::RtuState& s) {
      s.cpuBits = kVk42;
      // With the size below, the area runs from 0x1000 up to but not including 0x3000. Address
      // 0x1040 is 0x40 paragraphs of 16 bytes into it, which is 1K.
      s.config.words[0x2415] = 0x1000;  // RAM area start
      s.config.words[0x2416] = 0x2000;  // and size, in paragraphs
    });
  }
  void Run() { CmReadDriversInfo(Context(), FixedWidth); }
  void Drivers(std::vector<rtusim::LoadedDriver> drivers) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.drivers.drivers = std::move(drivers); });
  }
  std::vector<int> DriverNumbersAsked() const {
    std::vector<int> numbers;
    // The driver number is the last byte of the recorded frame, so the result gives the order in
    // which drivers were asked for, repeats included.
    for (const auto& frame : Sent(rtusim::kRequestDriverInfo)) numbers.push_back(frame.back());
    return numbers;
  }
};

}  // namespace

TEST_F(DriversInfoCommand, ListsEachDriverOnALineWithPaddedColumns) {
  // Three address forms and three CRC results: 0xF840 is 0x40 paragraphs above 0xF800, hence FLASH
  // 1K; 0x1040 is as far into RAM; 0x0ABC lies in neither and is shown raw. AGA8_DETAIL gets N/A
  // although its two CRCs differ.
  Drivers({Driver(0xF840, "MODBUS"), Driver(0x1040, "AGA8_DETAIL", 0x9999), Driver(0x0ABC, "HB31 DRIVER", 0)});
  commstest::LogCapture log;
  Run();

  const auto ramItems = Sent(16);
  ASSERT_EQ(ramItems.size(), 1u);
  // '$' is 0x24, so the two items asked for are 0x2415 and 0x2416, the RAM words set in the
  // constructor. Byte 4 is compared with itself, which leaves its value open.
  EXPECT_EQ(ramItems[0], (rtusim::Bytes{0, 13, 254, 0, ramItems[0][4], 16, 2, '$', 0x15, '$', 0x16}));
  // Three drivers take four requests, since the reply to number 4 is what ends the list.
  EXPECT_EQ(DriverNumbersAsked(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Sent(rtusim::kRequestDriverInfo)[0][1], 9);  // length byte

  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].caption, "Driver Info");
  EXPECT_EQ(questions[0].icon, platform::Icon::Information);
  EXPECT_EQ(questions[0].text,
            "MODBUS         Offset FLASH: 1K    Version: 3   Size: 2K   CRC OK\n"
            "AGA8_DETAIL    Offset RAM: 1K      Version: 3   Size: 2K   CRC N/A\n"
            "HBx DRIVER     Address: 0x0abc     Version: 3   Size: 2K   CRC FAIL\n");
  EXPECT_TRUE(log.Contains("DEBUG", "Read driver info. RTU type: 9"));
}

TEST_F(DriversInfoCommand, AnEmptyListSaysNoDriversFound) {
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No drivers found"});
  EXPECT_EQ(prompter.Questions()[0].caption, "Driver Info");
  EXPECT_EQ(DriverNumbersAsked(), std::vector<int>{1});
}

TEST_F(DriversInfoCommand, ACpuWithoutDriversAsksNothingMore) {
  link.sim.WithState([](rtusim::RtuState& s) { s.cpuBits = kVk51; });
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No drivers."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Read Driver Info");
  EXPECT_TRUE(Sent(16).empty());
  EXPECT_TRUE(Sent(rtusim::kRequestDriverInfo).empty());
}

TEST_F(DriversInfoCommand, NoStatusReplyEndsTheCommand) {
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});  // the link check answers, the status not
  commstest::LogCapture log;
  Run();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Read Driver Info");
  EXPECT_TRUE(log.Contains("WARN", "Unable to communicate with RTU."));
  EXPECT_TRUE(Sent(16).empty());
}

TEST_F(DriversInfoCommand, StopsAskingAfterDriver255) {
  // A one-byte driver number reaches 255 at most, so 300 simulated drivers go 45 past the cap.
  Drivers(std::vector<rtusim::LoadedDriver>(300, Driver(0xF800, "X")));
  Run();
  const auto asked = DriverNumbersAsked();
  ASSERT_EQ(asked.size(), 255u);
  EXPECT_EQ(asked.back(), 255);
  const auto text = prompter.Messages().at(0);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 255);
}

struct FailedReadCase {
  const char* name;
  int answer;
  // Whether the driver box follows the question; of the three answers only Retry leads to it.
  bool listShown;
};

class DriversInfoFailedRead : public DriversInfoCommand, public testing::WithParamInterface<FailedReadCase> {};

TEST_P(DriversInfoFailedRead, AsksAbortRetryIgnore) {
  Drivers({Driver(0xF840, "MODBUS")});
  // Three status requests and the RAM items answer; the first driver record does not.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kReply}},
                       {{rtusim::Step::kReply}}, rtusim::kSilence});
  prompter.Answer(GetParam().answer);
  commstest::LogCapture log;
  Run();

  const auto questions = prompter.Questions();
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions[0].text, "Could not communicate with RTU.");
  EXPECT_EQ(questions[0].caption, "Read Driver Info");
  EXPECT_EQ(questions[0].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_EQ(questions[0].icon, platform::Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "Unable to communicate with RTU."));
  if (GetParam().listShown) {
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].caption, "Driver Info");
    // Retry asks for number 1 again, which now answers because the planned silence is used up;
    // number 2 then ends the list.
    EXPECT_EQ(DriverNumbersAsked(), (std::vector<int>{1, 1, 2}));
  } else {
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(DriverNumbersAsked(), std::vector<int>{1});
    EXPECT_EQ(link.pictures.States().back(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DriversInfoFailedRead,
                         testing::Values(FailedReadCase{"Retry", platform::IDRETRY, true},
                                         FailedReadCase{"Abort", platform::IDABORT, false},
                                         FailedReadCase{"Ignore", platform::IDIGNORE, false}),
                         [](const auto& info) { return std::string(info.param.name); });
