// The RTU status window's decode of both reply layouts, and its poll against
// the simulated RTU.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "StatusFrames.h"
#include "comms/TransferGuard.h"
#include "monitor/RtuStatusPoller.h"

using namespace Korvane32;
using monitortest::FakePollTimer;
using monitortest::LongData;
using monitortest::StatusReply;

namespace {

// Checks the texts that a status reply puts into numbered window controls, first from hand-built
// frames and then through real poll ticks. The decode tests pass a frame to ShowReply and read the
// result back from the Texts map by control id. Version number (667 and up) or a VK-42 processor
// selects the general layout, otherwise a full-length reply gets the communication one. The map
// outlives each reply, so tests that show two replies in a row depend on their order. The poll
// tests call EvTimer by hand, so no real timer is involved, and compare Texts, Revision and Stale
// between ticks.
class StatusDecode : public testing::Test {
 protected:
  std::string Text(int id) const {
    const auto found = poller.Texts().find(id);
    return found == poller.Texts().end() ? "<none>" : found->second;
  }
  // The same four controls serve both layouts: priority, retries, timeout and quiet time in one,
  // the scan rate and up to three flag texts in the other.
  std::vector<std::string> Parameters() const {
    return {Text(40237), Text(40238), Text(40239), Text(40240)};
  }
  std::vector<std::string> Labels() const {
    return {Text(32101), Text(32102), Text(32103), Text(32104), Text(32105)};
  }
  std::vector<std::string> Drivers() const {
    std::vector<std::string> names;
    // Unwritten ids are skipped and not reported as gaps, so the result gives the order of the
    // names but not the field each one is in.
    for (int id = 40251; id <= 40264; ++id)
      if (poller.Texts().count(id)) names.push_back(Text(id));
    return names;
  }
  // Only a pointer is passed, so the decoder has to take the frame's size from its length byte.
  void Show(const monitortest::Frame& frame) { poller.ShowReply(frame.data()); }

  // The port list is empty because these tests never poll. The order of the members matters: each
  // is built from those above it and destroyed before them.
  korvaneV2Comms comms{std::make_shared<commstest::FakePorts>(std::vector<std::string>{})};
  LinkPoller linkPoller{comms};
  FakePollTimer timer;
  RtuStatusPoller poller{linkPoller, timer};
};

const std::vector<std::string> kCommunicationLabels = {" Communication Parameters ", "Priority:", "Global Retries:",
                                                       "Global Timeout (msec):", "Quiet Time Before Tx (msec):"};
const std::vector<std::string> kGeneralLabels = {" General Parameters ", "I/O Scan Rate (scans/sec):",
                                                 "System Flags:", "", ""};

// The window's poll against the simulated RTU at address 0 (the destination).
class StatusPoll : public testing::Test {
 protected:
  StatusPoll() { link.link->SetRtuAddress(0); }

  // Declared first because linkPoller refers to the link inside it, and poller in turn to
  // linkPoller.
  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
  RtuStatusPoller poller{linkPoller, timer};
};

}  // namespace

TEST_F(StatusDecode, CommonFieldsOfEveryReply) {
  Show(StatusReply(LongData(0xA1, 0x29, 0x200C), 17));
  EXPECT_EQ(Text(40200), "17");
  // The version is put together from nibbles: the low one of 0xA1 gives 1, 0x29 gives 29 and the
  // high one of 0xA1 gives the letter a.
  EXPECT_EQ(Text(40231), "1.29a");
  EXPECT_EQ(Text(40235), "15/06/2024");
  EXPECT_EQ(Text(40236), "12:30:45.07");
  EXPECT_EQ(Text(40230), "512 kB");
}

TEST_F(StatusDecode, OlderFirmwareTakesTheCommunicationParameters) {
  // 0xA1 0x29: version number 0x29A, not above 666.
  Show(StatusReply(LongData(0xA1, 0x29, 0x200C,
                            {0x01, 0x02, 0xFF, 3, 0, 5, 0x03, 0xE8, 0x00, 0x0A, 0x20, 0x05})));
  EXPECT_EQ(Labels(), kCommunicationLabels);
  EXPECT_EQ(Text(40229), "VK-31");
  EXPECT_EQ(Text(40232), "Enabled");
  EXPECT_EQ(Text(40233), "Enabled");
  // The first two tail bytes form one number, high byte first: 0x01 0x02 is 258.
  EXPECT_EQ(Text(40234), "258");
  // Priority and retries are single bytes, so the 0xFF before the 3 must not show. The other two
  // are byte pairs: 0x03E8 is 1000 and 0x000A is 10.
  EXPECT_EQ(Parameters(), (std::vector<std::string>{"3", "5", "1000", "10"}));
  // Byte 22 first, then byte 21, with the older name of the gas driver.
  EXPECT_EQ(Drivers(), (std::vector<std::string>{"Form 4C", "TMR", "AGA-8 Gas"}));
}

TEST_F(StatusDecode, NewerFirmwareTakesTheGeneralParameters) {
  // 0xB1 0x29: 1.29b, version number 667. Scan rate 50, flags Driver Error.
  Show(StatusReply(LongData(0xB1, 0x29, 0x2004, {0, 9, 0x00, 0x02, 0x20, 0x05, 0x00, 0x01, 0, 0, 0, 50})));
  EXPECT_EQ(Text(40231), "1.29b");
  EXPECT_EQ(Labels(), kGeneralLabels);
  EXPECT_EQ(Text(40232), "Enabled");
  EXPECT_EQ(Text(40233), "Disabled");
  EXPECT_EQ(Text(40234), "9");
  EXPECT_EQ(Parameters(), (std::vector<std::string>{"50", "Driver Error", "", ""}));
  // The driver bits 0x20 and 0x05 are those of the older-firmware test but sit at bytes 15 and 16
  // here, and 0x20 now reads "AGA-8 (Gross)". The 0x01 in byte 18 adds NEC DCU.
  EXPECT_EQ(Drivers(), (std::vector<std::string>{"Form 4C", "TMR", "AGA-8 (Gross)", "NEC DCU"}));
}

// 0xA1 0x29 is version number 666, which alone would select the communication layout; the
// processor in 0x00E0 overrides that.
TEST_F(StatusDecode, AVk42TakesTheGeneralLayoutWhateverItsFirmware) {
  Show(StatusReply(LongData(0xA1, 0x29, 0x00E0)));
  EXPECT_EQ(Text(40229), "VK-42");
  EXPECT_EQ(Labels(), kGeneralLabels);
  EXPECT_EQ(Text(40230), "512 kB");
}

struct ProcessingCase {
  std::uint16_t s;
  const char* io;
  const char* logic;
};

class ProcessingFields : public StatusDecode, public testing::WithParamInterface<ProcessingCase> {};

TEST_P(ProcessingFields, FollowTheStatusWord) {
  Show(StatusReply(LongData(0xB1, 0x29, GetParam().s)));
  EXPECT_EQ(Text(40232), GetParam().io);
  EXPECT_EQ(Text(40233), GetParam().logic);
}

// Bit 0x10 wins over the two enable bits, as 0x001C shows. Without it, 0x04 enables the I/O field
// and 0x08 the logic field, each independently.
INSTANTIATE_TEST_SUITE_P(StatusWord, ProcessingFields,
                         testing::Values(ProcessingCase{0x0010, "Program Mode", "Program Mode"},
                                         ProcessingCase{0x001C, "Program Mode", "Program Mode"},
                                         ProcessingCase{0x0004, "Enabled", "Disabled"},
                                         ProcessingCase{0x0008, "Disabled", "Enabled"},
                                         ProcessingCase{0x0000, "Disabled", "Disabled"}));

struct FlagCase {
  std::uint16_t s;
  std::uint16_t flags;
  std::vector<std::string> shown;
};

class SystemFlags : public StatusDecode, public testing::WithParamInterface<FlagCase> {};

TEST_P(SystemFlags, TheFirstThreeInFlagOrderWithTheRamFaultLast) {
  const FlagCase& c = GetParam();
  // The flags go in high byte first, as bytes 13 and 14 of the data, after the two bytes that feed
  // field 40234.
  Show(StatusReply(LongData(0xB1, 0x29, c.s,
                            {0, 0, static_cast<std::uint8_t>(c.flags >> 8), static_cast<std::uint8_t>(c.flags)})));
  EXPECT_EQ((std::vector<std::string>{Text(40238), Text(40239), Text(40240)}), c.shown);
}

// 0x8000 in the status word is the RAM fault. With 0x0033 the flags alone fill the three fields
// and it drops out; with 0x0C00 it gets the third. Flag 0x0200 reads "DNP3 active" for processors
// 0xA0 and 0xC0, but "Mem Alloc error" for 0x00.
INSTANTIATE_TEST_SUITE_P(
    Flags, SystemFlags,
    testing::Values(FlagCase{0x8000, 0x0033, {"Scan Overrun", "Driver Error", "Ladder Error"}},
                    FlagCase{0x8000, 0x0C00, {"Firmware Error", "Config Error", "RAM Fault"}},
                    FlagCase{0x8000, 0x0000, {"RAM Fault", "", ""}},
                    FlagCase{0x00A0, 0x0200, {"DNP3 active", "", ""}},
                    FlagCase{0x00C0, 0x0200, {"DNP3 active", "", ""}},
                    FlagCase{0x0000, 0x0200, {"Mem Alloc error", "", ""}},
                    FlagCase{0x0000, 0x0140, {"Msg Buff Full", "NetBlks Overrun", ""}}));

TEST_F(StatusDecode, MoreThanFourteenDriversShowTheFirstFourteenInTableOrder) {
  Show(StatusReply(LongData(0xB1, 0x29, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
  // Byte 16 supplies the first eight names and byte 15 the next six, which uses up fields 40251 to
  // 40264.
  EXPECT_EQ(Drivers(), (std::vector<std::string>{"Form 4C", "ADS", "TMR", "TMR_Ost", "Redundancy", "MAC800",
                                                  "Microtran", "Minitran", "Inline", "Modem Sw Unit", "Paging",
                                                  "G&F Minitran", "Omron", "AGA-8 (Gross)"}));
}

TEST_F(StatusDecode, Gprs2ComesAfterTheLastBitOfItsByte) {
  // Byte 20: bits 4 and 5 (ASCII, and a bit without a name); byte 19: GPRS2, Conitel, Gen_Master.
  Show(StatusReply(LongData(0xB1, 0x29, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x30})));
  EXPECT_EQ(Drivers(), (std::vector<std::string>{"ASCII", "Conitel", "Gen_Master", "GPRS2"}));
}

TEST_F(StatusDecode, DriverFieldsAfterTheLastNameKeepTheirText) {
  Show(StatusReply(LongData(0xB1, 0x29, 0, {0, 0, 0, 0, 0, 0x07})));
  Show(StatusReply(LongData(0xB1, 0x29, 0, {0, 0, 0, 0, 0, 0x02})));
  // The second reply names only ADS and writes just the first field, so the second and third still
  // hold ADS and TMR from the first reply.
  EXPECT_EQ(Drivers(), (std::vector<std::string>{"ADS", "ADS", "TMR"}));
}

TEST_F(StatusDecode, TheShortReplyOfOldFirmware) {
  // 18 data bytes: length byte 26.
  Show(StatusReply({0x91, 0x25, 99, 12, 31, 23, 59, 58, 99, 0x09, 0x00, 0x07, 4, 2, 0x01, 0xF4, 0x00, 0x14}));
  EXPECT_EQ(Text(40231), "1.259");
  // Years count from 1900: 99 gives 1999 here, and 124 gives 2024 in the poll tests.
  EXPECT_EQ(Text(40235), "31/12/1999");
  EXPECT_EQ(Labels(), kCommunicationLabels);
  EXPECT_EQ(Text(40229), "TJX");
  EXPECT_EQ(Text(40232), "Enabled");
  EXPECT_EQ(Text(40233), "Disabled");
  EXPECT_EQ(Text(40234), "7");
  // This layout has no padding: 4 and 2 are adjacent bytes, followed by the pairs 0x01F4 for 500
  // and 0x0014 for 20.
  EXPECT_EQ(Parameters(), (std::vector<std::string>{"4", "2", "500", "20"}));
  EXPECT_TRUE(Drivers().empty());
}

TEST_F(StatusDecode, RepliesOfOtherLengthsFillOnlyTheCommonFields) {
  Show(StatusReply(LongData(0xB1, 0x29, 0x00E0 | 0x04), 5));
  // 20 data bytes: length byte 28.
  std::vector<std::uint8_t> partial = LongData(0xB1, 0x30, 0x0010);
  // Twenty bytes is neither the short reply's 18 nor the full length. The status word 0x0010 is
  // still in them and would show "Program Mode" if it were decoded, so "Enabled" below proves that
  // it was not.
  partial.resize(20);
  Show(StatusReply(partial, 6));
  EXPECT_EQ(Text(40200), "6");
  EXPECT_EQ(Text(40231), "1.30b");
  EXPECT_EQ(Text(40229), "VK-42");
  EXPECT_EQ(Text(40232), "Enabled");
  EXPECT_EQ(Labels(), kGeneralLabels);
}

TEST_F(StatusDecode, AProcessorWithoutANameLeavesTheFieldAsItWas) {
  Show(StatusReply(LongData(0xB1, 0x29, 0x0040)));
  EXPECT_EQ(Text(40229), "VK-51");
  Show(StatusReply(LongData(0xB1, 0x29, 0x0041)));
  EXPECT_EQ(Text(40229), "VK-51");
  Show(StatusReply(LongData(0xB1, 0x29, 0x0022)));
  EXPECT_EQ(Text(40229), "RW-31-PS");
  Show(StatusReply(LongData(0xB1, 0x29, 0x0042)));
  EXPECT_EQ(Text(40229), "CPU SLAVE");
}

TEST_F(StatusPoll, ShowsTheSimulatedRtuAndKeepsEverythingWhenItFallsSilent) {
  link.link->SetRepeatMs(500);
  poller.StartTimer(0);
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  // A copy, because it must keep the texts of this poll for the later comparisons, and operator[]
  // needs a map that is not const.
  ControlTexts shown = poller.Texts();
  EXPECT_EQ(shown[40200], "1");
  EXPECT_EQ(shown[40231], "1.32f");
  EXPECT_EQ(shown[40229], "VK-42");
  EXPECT_EQ(shown[40232], "Enabled");
  EXPECT_EQ(shown[40251], "Paging");
  EXPECT_EQ(shown[40252], "Modbus");
  EXPECT_EQ(timer.period, 500);

  // Two silences are needed because a poll repeats its request once; with a single one the repeat
  // would be answered.
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence});
  link.sim.WithState([](rtusim::RtuState& s) { s.address = 9; });
  EXPECT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.Texts(), shown);
  EXPECT_TRUE(timer.running);  // no message, no end: the next tick tries again

  // While the guard lives, a tick must send nothing, which the unchanged count of received frames
  // shows. It stays in scope to the end of the test.
  TransferGuard transfer(*link.link);
  const std::size_t frames = link.sim.Received().size();
  poller.EvTimer(kPollTimer);
  EXPECT_EQ(link.sim.Received().size(), frames);
  EXPECT_EQ(poller.Texts(), shown);
}

// A reply that repeats the last one (its message number aside) is not shown
// again; a changed one is, and a failed poll between shows nothing either.
TEST_F(StatusPoll, ARepeatedReplyIsNotShownAgain) {
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  const unsigned shown = poller.Revision();
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.Revision(), shown);
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence});
  poller.EvTimer(kPollTimer);
  EXPECT_EQ(poller.Revision(), shown);
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.Revision(), shown) << "the same reply after a silence";
  // Only the hundredths of the clock change, the smallest difference that must still count as a
  // new reply.
  link.sim.WithState([](rtusim::RtuState& s) { s.clock[6] = 17; });
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_NE(poller.Revision(), shown);
  EXPECT_EQ(poller.Texts().at(kStatusTime), "12:30:45.17");
}

// A status reply cut to 4 data bytes, its length byte and CRC made to match,
// shows no date, time or RAM size that it does not carry: the fields keep
// the last good poll's texts and the window is not current.
TEST_F(StatusPoll, AShortReplyShowsNothing) {
  ASSERT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  const ControlTexts shown = poller.Texts();
  // The new date makes a wrongly accepted reply visible. Four data bytes hold the version, year
  // and month, but no day or time.
  link.sim.WithState([](rtusim::RtuState& s) { s.clock = {124, 6, 30, 12, 0, 0, 0}; });
  // Short to the request and to the one more it goes at once.
  link.sim.QueuePlans({{{rtusim::Step::kShortData, 4}}, {{rtusim::Step::kShortData, 4}}});
  poller.EvTimer(kPollTimer);
  EXPECT_EQ(poller.Texts(), shown);
  EXPECT_TRUE(poller.Stale());
  // Both short plans are used up, so this tick gets a full reply, which brings in the new date and
  // clears the stale state.
  poller.EvTimer(kPollTimer);
  EXPECT_EQ(poller.Texts().at(40235), "30/06/2024");
  EXPECT_FALSE(poller.Stale());
}
