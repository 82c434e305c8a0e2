// The register bit editor against the simulated RTU: its captions, the read
// of a local register and of a network one, the state boxes, a toggle
// written from the last good poll only, and ticks ignored behind another
// window.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "monitor/BinaryRegisterEditor.h"

using namespace Korvane32;
using monitortest::FakePollTimer;

namespace {

// Drives the editor against the simulated RTU and checks both ends: the frames the simulator
// received and the items the editor drew. A test seeds the RTU's state, ticks the editor by hand,
// then compares Sent() with the expected bytes or States() with the bit texts. RTU number 0
// reaches the unit's own registers with commands 10 and 20, while another number goes through 18
// and 19. A toggle is computed from the value of the last poll, so a test must tick before it can
// expect a write.
class BitEditorFixture : public testing::Test {
 protected:
  BitEditorFixture() {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
  }
  // The command code is byte 6 as received. The first byte and the last two are cut off, so in the
  // result the code sits at index 5, and the length at index 1 still counts the two bytes cut from
  // the end: 9 bytes left show a length of 11.
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes[6] == code) frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }
  // The state texts the last poll drew, bit 0 first.
  static std::vector<std::string> States(const DisplayList& list) {
    // A bit is drawn as a text of blanks and then its state, so skipping blank texts leaves one
    // entry per bit. A failure message is a text too and would be counted.
    std::vector<std::string> states;
    for (const DisplayItem& item : list)
      if (item.kind == DisplayItem::Kind::kTextOut && item.text.find_first_not_of(' ') != std::string::npos)
        states.push_back(item.text);
    return states;
  }

  // Must stay above linkPoller, whose initializer dereferences link.link; members are built in the
  // order they are declared.
  commstest::LinkToSimulator link;

  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
};

}  // namespace

TEST(BitEditorCaption, ByRtuAndAddress) {
  korvaneV2Comms comms;
  LinkPoller poller(comms);
  FakePollTimer timer;
  EXPECT_EQ(BinaryRegisterEditor(poller, timer, 0x1000, 0).Caption(), "Local Register 1 : ");
  // Registers count from 1 at 0x1000, so 0x17FF is 0x7FF + 1 = 2048. Digital modules count from
  // 0x800, which makes 0x802 the third; at RTU 0 a module keeps its RTU number instead of being
  // called local.
  EXPECT_EQ(BinaryRegisterEditor(poller, timer, 0x17FF, 5).Caption(), "RTU 5, Register 2048 : ");
  EXPECT_EQ(BinaryRegisterEditor(poller, timer, 0x802, 5).Caption(), "RTU 5, Digital module 3 : ");
  EXPECT_EQ(BinaryRegisterEditor(poller, timer, 0x802, 0).Caption(), "RTU 0, Digital module 3 : ");
  EXPECT_EQ(BinaryRegisterEditor::BitLabel(15), "Bit 16");
  // Each column holds eight bits, so bit 9 is the second button of the right one.
  EXPECT_EQ(BinaryRegisterEditor::ButtonRect(9), (Rect{170, 59, 235, 79}));
}

TEST_F(BitEditorFixture, ALocalRegisterIsReadWithGetDataFrameAndEachBitGetsItsBox) {
  link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = 0x0001; });
  BinaryRegisterEditor editor(linkPoller, timer, 0x1000, 0);
  editor.SetupWindow();
  // With a period of 1 ms the first poll comes at once; after it the link's repeat time of 500
  // takes over.
  EXPECT_EQ(timer.period, 1);
  ASSERT_EQ(editor.Tick(kModulePageTimer), PollingWindow::TickResult::kPolled);
  const auto reads = Sent(10);
  ASSERT_EQ(reads.size(), 1u);
  // Byte 4 is compared with itself, so whatever the frame carries there is accepted.
  EXPECT_EQ(reads[0], (rtusim::Bytes{1, 11, 254, 0, reads[0][4], 10, 1, 0x10, 0x00}));
  EXPECT_EQ(editor.CurrentValue(), 0x0001);
  const DisplayList& drawn = editor.LastPoll();
  // Two items per bit, 16 x 2 = 32: even indexes hold the blanks, odd ones the states, so bit 15
  // ends at index 31.
  ASSERT_EQ(drawn.size(), 32u) << Describe(drawn);
  EXPECT_EQ(drawn[0].text, std::string(11, ' '));
  EXPECT_EQ(drawn[1].rect.left, 100);
  EXPECT_EQ(drawn[1].rect.top, 50);
  EXPECT_EQ(drawn[1].background, Rgb(255, 0, 0));
  std::vector<std::string> expected(16, " OFF");
  expected[0] = " ON";
  EXPECT_EQ(States(drawn), expected);
  EXPECT_EQ(drawn[31].rect.left, 250);  // bit 15: right column, last row
  EXPECT_EQ(drawn[31].rect.top, 302);
  EXPECT_EQ(drawn[31].background, Rgb(0, 255, 0));
  EXPECT_EQ(timer.period, 500);
}

TEST_F(BitEditorFixture, ANetworkRegisterTogglesFromTheLastGoodPollOnly) {
  link.sim.WithState([](rtusim::RtuState& s) { s.registers.network[5][0x17FF] = 0x0001; });
  BinaryRegisterEditor editor(linkPoller, timer, 0x17FF, 5);
  editor.SetupWindow();
  editor.ToggleBit(15);  // before the first poll: nothing is sent
  EXPECT_TRUE(Sent(19).empty());

  editor.Tick(kModulePageTimer);
  const auto reads = Sent(18);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], (rtusim::Bytes{1, 12, 254, 0, reads[0][4], 18, 1, 5, 0x17, 0xFF}));
  ASSERT_EQ(editor.CurrentValue(), 0x0001);

  editor.ToggleBit(15);
  const auto writes = Sent(19);
  ASSERT_EQ(writes.size(), 1u);
  // 0x0001 with bit 15 inverted is 0x8001. The whole word is written, high byte first.
  EXPECT_EQ(writes[0], (rtusim::Bytes{1, 14, 254, 0, writes[0][4], 19, 1, 5, 0x17, 0xFF, 0x80, 0x01}));
  EXPECT_EQ(timer.period, 1);  // read back at once
  // Built on the old 0x0001, this toggle would write 0x0000 and lose bit 15, so it is refused
  // until a poll has read the word back.
  editor.ToggleBit(0);  // no poll since the write
  EXPECT_EQ(Sent(19).size(), 1u);

  editor.Tick(kModulePageTimer);
  EXPECT_EQ(editor.CurrentValue(), 0x8001);
  EXPECT_EQ(States(editor.LastPoll())[15], " ON");
}

TEST_F(BitEditorFixture, ALocalToggleWritesWithSetMultiData) {
  link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = 0x00F0; });
  BinaryRegisterEditor editor(linkPoller, timer, 0x1000, 0);
  editor.Tick(kModulePageTimer);
  editor.ToggleBit(4);
  const auto writes = Sent(20);
  ASSERT_EQ(writes.size(), 1u);
  // 0x00F0 with bit 4 inverted is 0x00E0. A local write carries no RTU number, hence a length of
  // 13 against 14 for the network write.
  EXPECT_EQ(writes[0], (rtusim::Bytes{1, 13, 254, 0, writes[0][4], 20, 1, 0x10, 0x00, 0x00, 0xE0}));
  EXPECT_EQ(link.sim.State().config.words.at(0x1000), 0x00E0);
}

TEST_F(BitEditorFixture, AFailedPollSaysSoKeepsTheBoxesAndRefusesToggles) {
  link.sim.WithState([](rtusim::RtuState& s) { s.registers.network[5][0x1000] = 0x0003; });
  BinaryRegisterEditor editor(linkPoller, timer, 0x1000, 5);
  editor.Tick(kModulePageTimer);
  link.sim.QueuePlans({rtusim::kSilence});
  editor.Tick(kModulePageTimer);
  ASSERT_EQ(editor.LastPoll().size(), 1u);
  EXPECT_EQ(editor.LastPoll()[0].text, " Comms failure ! ");
  EXPECT_EQ(editor.LastPoll()[0].background, Rgb(255, 0, 0));
  // LastPoll() holds the failure line alone, while Display() accumulates: 16 states and the
  // message make 17.
  EXPECT_EQ(States(editor.Display()).size(), 17u);  // the boxes of the good poll stay beside it
  EXPECT_FALSE(editor.CurrentValue());
  editor.ToggleBit(0);
  EXPECT_TRUE(Sent(19).empty());
  EXPECT_EQ(timer.period, 500);
}

TEST_F(BitEditorFixture, TicksBehindAnotherWindowAreIgnoredWithoutSpinning) {
  BinaryRegisterEditor editor(linkPoller, timer, 0x1000, 0);
  bool active = false;
  editor.SetActiveQuery([&] { return active; });
  editor.SetupWindow();
  EXPECT_EQ(editor.Tick(kModulePageTimer), PollingWindow::TickResult::kSkipped);
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_TRUE(editor.LastPoll().empty());
  EXPECT_TRUE(timer.running);
  // A skipped tick must also leave the 1 ms start period, or the timer would keep firing at that
  // rate behind the other window.
  EXPECT_EQ(timer.period, 500);
  EXPECT_EQ(editor.Tick(kPollTimer), PollingWindow::TickResult::kSkipped);  // another timer's tick
  active = true;
  EXPECT_EQ(editor.Tick(kModulePageTimer), PollingWindow::TickResult::kPolled);
}
