// The free-form display against the simulated RTU: a two-page template's
// screen text, paging by keys and wheel, the request frames of 25 items,
// the 100-item limit, and a failed exchange that leaves the values.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "RegisterHandlers.h"
#include "TempFolder.h"
#include "monitor/FreeFormDisplay.h"

using namespace Korvane32;
using monitortest::FakePollTimer;

namespace {

// Feeds small template files to the free-form display and checks its screen text together with the
// requests the simulated RTU received. In a template, %N ends a page, %V starts the item table,
// and a numbered table line ties the marker of that number to a register and a format. A poll asks
// for the current page's items and writes each value over the text from its marker on, so the text
// keeps its length and a value can overwrite what follows a short marker.
const std::string kTwoPages =
    "Pump speed: %1      rpm\r\n"
    "%N end of page one\r\n"
    "Tank level: %2      m\r\n"
    "%V\r\n"
    "1 #R1 %d\r\n"
    "2 #R2 %6.1s 0 10\r\n";

class FreeFormFixture : public testing::Test {
 protected:
  FreeFormFixture() {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
    SetRegister(1, 1500);
    SetRegister(2, 16384);
  }
  std::unique_ptr<FreeFormDisplay> Display(const std::string& bytes) {
    // The file has to be there before SetupWindow returns, because tests read the first page's
    // text before any tick.
    testsupport::WriteFileBytes(folder / "display.txt", bytes);
    auto display = std::make_unique<FreeFormDisplay>(linkPoller, timer, folder / "display.txt", nullptr);
    display->SetupWindow();
    return display;
  }
  void SetRegister(int n, std::uint16_t value) {
    // Register n lives at 0x1000 + n - 1, so register 1 is 0x1000.
    link.sim.WithState([&](rtusim::RtuState& s) { s.config.words[static_cast<std::uint16_t>(0x1000 + n - 1)] = value; });
  }
  std::vector<rtusim::Bytes> Requests() const {
    std::vector<rtusim::Bytes> frames;
    // Byte 6 is the command as received. After the cut, index 1 holds the length, index 6 the item
    // count, and from 7 on each item takes three bytes: the RTU number, then the address with its
    // high byte first.
    for (const auto& frame : link.sim.Received())
      if (frame.bytes[6] == rtusim::kGetMultiNetworkData) frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }

  testsupport::TempFolder folder;
  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
};

}  // namespace

TEST_F(FreeFormFixture, EachPageShowsItsFieldsOverTheirMarkers) {
  auto display = Display(kTwoPages);
  EXPECT_EQ(display->Text(), "Pump speed: %1      rpm\r\n");
  ASSERT_EQ(display->EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(display->Text(), "Pump speed: 1500    rpm\r\n");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // One item gives a length of 9 + 3 = 12.
  EXPECT_EQ(requests[0], (rtusim::Bytes{1, 12, 254, 0, requests[0][4], 18, 1, 0, 0x10, 0x00}));
  EXPECT_EQ(timer.starts.back(), 500);

  SetRegister(1, 7);  // a shorter value leaves the end of the earlier one
  display->EvTimer(kPollTimer);
  EXPECT_EQ(display->Text(), "Pump speed: 7500    rpm\r\n");

  display->PageDown();
  EXPECT_EQ(display->CurrentPage(), 1);
  EXPECT_EQ(display->Text(), "Tank level: %2      m\r\n");
  display->EvTimer(kPollTimer);
  // The field is six characters wide, so 5.0 is padded on the left and starts where %2 stood.
  EXPECT_EQ(display->Text(), "Tank level:    5.0  m\r\n");  // 16384 of 32767 between 0 and 10

  display->EvMouseWheel(-120);  // toward the user on the last page: nothing
  EXPECT_EQ(display->CurrentPage(), 1);
  display->EvMouseWheel(120);
  EXPECT_EQ(display->CurrentPage(), 0);
  display->PageUp();
  EXPECT_EQ(display->CurrentPage(), 0);
  // Turning to a page brings back its template text, so %1 stands there again until the next poll.
  EXPECT_EQ(display->Text(), "Pump speed: %1      rpm\r\n");
}

TEST_F(FreeFormFixture, ThirtyFieldsAreAskedForInFramesOfTwentyFiveAndFive) {
  std::string bytes;
  // Four blanks after the marker leave room for a four-digit value: "%1" and its blanks become
  // "1001  ", "%30" and its blanks "1030   ".
  for (int n = 1; n <= 30; ++n) bytes += "%" + std::to_string(n) + "    ";
  bytes += "%V\r\n";
  for (int n = 1; n <= 30; ++n) {
    bytes += std::to_string(n) + " #R" + std::to_string(n) + " %d\r\n";
    SetRegister(n, static_cast<std::uint16_t>(1000 + n));
  }
  auto display = Display(bytes);
  display->EvTimer(kPollTimer);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0][1], 84);  // 9 + 3 x 25
  EXPECT_EQ(requests[0][6], 25);
  EXPECT_EQ(requests[1][1], 24);
  EXPECT_EQ(requests[1][6], 5);
  EXPECT_EQ(requests[1][8], 0x10);  // item 26: register 26
  EXPECT_EQ(requests[1][9], 25);
  EXPECT_TRUE(display->Text().starts_with("1001  1002  1003  ")) << display->Text();
  EXPECT_TRUE(display->Text().ends_with("1029   1030   ")) << display->Text();
}

TEST_F(FreeFormFixture, OnlyTheFirstHundredItemsOfAPageAreFilled) {
  std::string bytes;
  for (int n = 1; n <= 120; ++n) bytes += "%" + std::to_string(n) + "\r\n";
  bytes += "%V\r\n";
  for (int n = 1; n <= 120; ++n) {
    bytes += std::to_string(n) + " #R" + std::to_string(n) + " %d\r\n";
    SetRegister(n, static_cast<std::uint16_t>(5000 + n));
  }
  auto display = Display(bytes);
  display->EvTimer(kPollTimer);
  // 100 items in frames of 25 make 4 requests; the 20 fields beyond them are not asked for and
  // keep their markers.
  EXPECT_EQ(Requests().size(), 4u);
  const std::string& text = display->Text();
  // "%100" is exactly as wide as 5100, so the line end behind it is untouched and can be part of
  // the search.
  EXPECT_NE(text.find("5100\r\n"), std::string::npos);
  EXPECT_EQ(text.find("5101"), std::string::npos);
  EXPECT_NE(text.find("%101\r\n"), std::string::npos);
  EXPECT_NE(text.find("%120\r\n"), std::string::npos);
}

TEST_F(FreeFormFixture, AFailedExchangeLeavesTheValuesOfTheLastGoodPoll) {
  auto display = Display(kTwoPages);
  display->EvTimer(kPollTimer);
  SetRegister(1, 2222);
  link.sim.QueuePlans({rtusim::kSilence});
  // kPolled says that the tick ran a poll, not that the RTU answered.
  EXPECT_EQ(display->EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(display->Text(), "Pump speed: 1500    rpm\r\n");
  EXPECT_TRUE(timer.running);
}

TEST_F(FreeFormFixture, ConstantsTakeNoItemAndTheFieldsAfterThemStillShow) {
  auto display = Display("A %1 B %2 C %3      \r\n%V\r\n1 #R1 %d\r\n2 42 %d\r\n3 #R2 %d\r\n");
  display->EvTimer(kPollTimer);
  // 1500 takes the four characters "%1 B", so the B disappears. The constant's marker %2 stays as
  // it is, and 16384 still lands on %3 although it is only the second item requested.
  EXPECT_EQ(display->Text(), "A 1500 %2 C 16384   \r\n");
  EXPECT_EQ(Requests()[0][6], 2);
}

TEST_F(FreeFormFixture, AMissingTemplateShowsNothingAndStillPolls) {
  FreeFormDisplay display(linkPoller, timer, folder / "missing.txt", nullptr);
  display.SetupWindow();
  EXPECT_EQ(display.Text(), "");
  EXPECT_EQ(display.PageBreaks(), 0);
  display.EvTimer(kPollTimer);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The length is 9 + 3 x 0, so the poll goes out even with nothing to ask for.
  EXPECT_EQ(requests[0][1], 9);  // the empty request: no items
  EXPECT_EQ(requests[0][6], 0);
}
