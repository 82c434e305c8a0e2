// Online monitoring of a ladder page: the request built from the page's
// operands, the values and power flow read from replies (hand-built, and
// from the simulated RTU's registers), and one request at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FakePollTimer.h"
#include "FakeEventLoop.h"
#include "LinkFixture.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderRecords.h"
#include "comms/TransferGuard.h"
#include "monitor/LadderPageMonitor.h"

namespace {

using namespace Korvane32;
using Tick = PollingWindow::TickResult;

PARAMETER P(std::uint8_t kind, std::int32_t value, std::uint8_t sub1 = 0, std::uint8_t sub2 = 0) {
  PARAMETER p{};
  p.kind = kind;
  p.value = value;
  p.sub1 = sub1;
  p.sub2 = sub2;
  return p;
}

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class LadderMonitor : public ::testing::Test {
 protected:
  LadderMonitor() : monitor(linkPoller, timer, doc, nullptr) {
    LadderPageMonitor::ClearPreviousValues();
    for (int row = 0; row < LadderPageStream::kPageRows; ++row)
      for (int column = 0; column < LadderPageStream::kColumns; ++column) {
        erase_func(&Grid(row, column));
        if (column == LadderPageStream::kColumns - 1) Grid(row, column).code = 48;
      }
  }
  FUNCTYPE& Grid(int row, int column) { return doc.stream.grid[row][column]; }
  FUNCTYPE& Put(int row, int column, std::uint8_t code, PARAMETER p0, PARAMETER p1 = {}) {
    FUNCTYPE& cell = Grid(row, column);
    cell.code = code;
    cell.param[0] = p0;
    cell.param[1] = p1;
    return cell;
  }
  void SetRegister(int number, std::uint16_t value) {  // #R<number + 1>
    link.sim.WithState([&](rtusim::RtuState& s) { s.config.words[static_cast<std::uint16_t>(0x1000 + number)] = value; });
  }
  // A reply frame of Send Multi Network Data claiming `claimed` items and
  // carrying `values` (item bytes: type, register, value).
  static std::vector<std::uint8_t> Reply(int claimed, const std::vector<std::uint16_t>& values) {
    std::vector<std::uint8_t> frame{0xAE, 254, 0, 1, 0, 0, 19, static_cast<std::uint8_t>(claimed)};
    for (std::uint16_t value : values)
      frame.insert(frame.end(), {0, 0x10, 0, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    frame.push_back(0);  // CRC, not looked at here
    frame.push_back(0);
    frame[2] = static_cast<std::uint8_t>(frame.size() - 1);
    frame.resize(256);
    return frame;
  }
  std::string TextAt(int x, int y) const {
    std::string found = "(none)";
    for (const MonitorText& text : monitor.Overlay())
      if (text.x == x && text.y == y) found = text.text;
    const auto first = found.find_first_not_of(' ');
    return first == std::string::npos ? found : found.substr(first, found.find_last_not_of(' ') - first + 1);
  }
  std::size_t RequestsSent() const {
    std::size_t count = 0;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes.size() > 6 && frame.bytes[6] == 18) ++count;
    return count;
  }

  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  // For a poll whose reply is read when the test runs the loop.
  commstest::FakeEventLoop loop{link.time};
  Korvane32::LinkPoller loopPoller{*link.link, &loop};
  monitortest::FakePollTimer timer;
  LadderLogicDocument doc;
  LadderPageMonitor monitor;
};

TEST_F(LadderMonitor, RequestOfAPageAndOfOneContact) {
  link.link->SetRtuAddress(7);
  monitor.BuildRequest();
  EXPECT_EQ(monitor.Request(), (std::vector<std::uint8_t>{7, 9, 254, 0, 254, 18, 0}));
  Put(0, 0, 18, P(kParamRegister, 10));
  monitor.BuildRequest();
  EXPECT_EQ(monitor.Request(), (std::vector<std::uint8_t>{7, 12, 254, 0, 254, 18, 1, 0, 0x10, 0x0A}));
}

TEST_F(LadderMonitor, RegistersAreAskedOnceLongOnesTwiceIndirectOnesNever) {
  Put(0, 0, 18, P(kParamRegister, 10));
  Put(1, 0, 19, P(kParamRegister, 10));                      // the same register again
  Put(2, 0, 22, P(kParamLongRegister, 4), P(kParamIntConst, 3));  // a 32-bit register: two words
  Put(3, 0, 18, P(kParamRegister, 10 | 0x4000));              // indirect: not monitored
  Put(4, 0, 22, P(kParamNetRegister, 2, 0, 9), P(kParamIntConst, 1));  // another RTU's register
  Put(0, 5, 49, P(kParamTimer, 3));
  monitor.BuildRequest();
  EXPECT_EQ(monitor.Request(), (std::vector<std::uint8_t>{0, 24, 254, 0, 254, 18, 5, 0, 0x10, 0x0A, 0, 0x10, 0x04, 0,
                                                          0x10, 0x05, 9, 0x10, 0x02, 0, 0x20, 0x03}));
}

TEST_F(LadderMonitor, ValuesPowerAndMissingItemsFromAReply) {
  Put(0, 0, 18, P(kParamRegister, 10));
  Put(0, 1, 18, P(kParamRegister, 11));
  monitor.BuildRequest();
  std::vector<std::uint8_t> reply = Reply(1, {5});
  monitor.ShowReply(reply.data(), static_cast<int>(reply.size()));
  EXPECT_EQ(monitor.Cell(0, 0).value0, 5u);
  EXPECT_TRUE(monitor.Power()[0][0]);
  EXPECT_FALSE(monitor.Cell(0, 1).valid0);  // not in the reply
  EXPECT_FALSE(monitor.Power()[0][1]);
  EXPECT_EQ(TextAt(1, 3), "5");
  EXPECT_EQ(TextAt(14, 3), "??????");

  // A reply that claims more items than it carries: the rest are missing.
  reply = Reply(40, {5});
  monitor.ShowReply(reply.data(), static_cast<int>(reply.size()));
  EXPECT_TRUE(monitor.Cell(0, 0).valid0);
  EXPECT_FALSE(monitor.Cell(0, 1).valid0);
  EXPECT_EQ(TextAt(14, 3), "??????");
}

TEST_F(LadderMonitor, PowerFlowThroughSeriesAndParallelContactsFollowsTheRtu) {
  // A (col 0, linked down) feeds B above and C below in parallel; B drives
  // the bars and the coil.
  Put(0, 0, 18, P(kParamRegister, 10)).links = 1;
  Put(0, 1, 18, P(kParamRegister, 11));
  Put(1, 1, 18, P(kParamRegister, 12));
  for (int column = 2; column < 5; ++column) Grid(0, column).code = 17;
  Put(0, 5, 49, P(kParamRegister, 20));
  SetRegister(10, 1);
  SetRegister(11, 0);
  SetRegister(12, 1);
  monitor.BuildRequest();
  ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
  EXPECT_TRUE(monitor.Power()[0][0]);
  EXPECT_FALSE(monitor.Power()[0][1]);
  EXPECT_TRUE(monitor.Power()[1][1]);
  EXPECT_FALSE(monitor.Power()[0][4]);
  EXPECT_FALSE(monitor.Power()[0][5]);

  SetRegister(11, 1);
  ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
  EXPECT_TRUE(monitor.Power()[0][4]);
  EXPECT_TRUE(monitor.Power()[0][5]);

  SetRegister(10, 0);
  ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
  for (int column = 0; column < 6; ++column) EXPECT_FALSE(monitor.Power()[0][column]) << column;
  EXPECT_FALSE(monitor.Power()[1][1]);
  EXPECT_EQ(RequestsSent(), 3u);
}

TEST_F(LadderMonitor, AnRtuSlowerThanThePeriodGetsOneRequestAtATime) {
  ASSERT_EQ(link.link->Open(), 0);
  LadderPageMonitor slow(loopPoller, timer, doc, nullptr);
  int polls = 0;
  slow.SetPollListener([&](Tick) { ++polls; });
  Put(0, 0, 18, P(kParamRegister, 10));
  slow.BuildRequest();
  EXPECT_EQ(slow.EvTimer(kOnlineViewTimer), Tick::kStarted);
  std::vector<Tick> ticks;
  for (int i = 0; i < 5; ++i) ticks.push_back(slow.EvTimer(kOnlineViewTimer));  // while the reply is awaited
  EXPECT_EQ(ticks, std::vector<Tick>(5, Tick::kSkipped));
  // The first request's number is cleared first: its status request goes,
  // and the request once the loop has read the status reply.
  link.sim.WaitForFrames(1, 10000);
  EXPECT_EQ(link.sim.Received().size(), 1u);
  EXPECT_EQ(RequestsSent(), 0u);
  ASSERT_TRUE(loop.RunUntil([&] { return polls == 1; }));
  // The ticks that fell due meanwhile are one waiting tick, as a window timer's are.
  link.sim.WaitForFrames(3, 10000);
  EXPECT_EQ(RequestsSent(), 2u);
  ASSERT_TRUE(loop.RunUntil([&] { return polls == 2; }));
  EXPECT_FALSE(slow.PollInFlight());
  EXPECT_EQ(RequestsSent(), 2u);
}

TEST_F(LadderMonitor, NothingShowsLiveUntilAPollOfThisRequestIsAnswered) {
  Put(0, 0, 18, P(kParamRegister, 10));
  SetRegister(10, 1);
  monitor.BuildRequest();
  EXPECT_TRUE(monitor.Overlay().empty());
  ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
  EXPECT_TRUE(monitor.Power()[0][0]);
  EXPECT_EQ(TextAt(1, 3), "1");

  // Debug off and on again (or another page): the old values are gone.
  monitor.BuildRequest();
  EXPECT_TRUE(monitor.Overlay().empty());
  EXPECT_FALSE(monitor.Power()[0][0]);

  // A poll the RTU refuses or does not answer shows nothing live either.
  ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
  EXPECT_FALSE(monitor.Overlay().empty());
  for (const rtusim::Plan& refusal : {rtusim::Plan{{rtusim::Step::kNegativeAck}}, rtusim::kSilence}) {
    link.sim.QueuePlans({refusal});
    ASSERT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
    EXPECT_TRUE(monitor.Overlay().empty());
    EXPECT_FALSE(monitor.Power()[0][0]);
    EXPECT_TRUE(monitor.Stale());
  }
}

TEST_F(LadderMonitor, AReplyToTheRequestOfAnotherPageIsNotShown) {
  ASSERT_EQ(link.link->Open(), 0);
  LadderPageMonitor paging(loopPoller, timer, doc, nullptr);
  Put(0, 0, 18, P(kParamRegister, 10));
  SetRegister(10, 1);
  paging.BuildRequest();
  ASSERT_EQ(paging.EvTimer(kOnlineViewTimer), Tick::kStarted);
  Put(0, 0, 19, P(kParamRegister, 11));  // the next page, while the reply is awaited
  paging.BuildRequest();
  ASSERT_TRUE(loop.RunUntil([&] { return !paging.PollInFlight(); }));
  EXPECT_TRUE(paging.Overlay().empty());
  EXPECT_FALSE(paging.Power()[0][0]);
}

TEST_F(LadderMonitor, ATransferSuspendsTheTicks) {
  monitor.BuildRequest();
  {
    TransferGuard transfer(*link.link);
    EXPECT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kSkipped);
  }
  EXPECT_EQ(RequestsSent(), 0u);
  EXPECT_EQ(monitor.EvTimer(kOnlineViewTimer), Tick::kPolled);
}

// A reply that leaves the values, the power flow and the texts' settings as
// they were draws nothing again; a change of any of them draws the page's
// texts again, as a monitor that draws it for the first time does.
TEST_F(LadderMonitor, AReplyThatChangesNothingIsNotDrawnAgain) {
  AppSettings settings;
  LadderPageMonitor watched(linkPoller, timer, doc, &settings);
  Put(0, 0, 18, P(kParamRegister, 10));
  Put(0, 1, 22, P(kParamRegister, 11), P(kParamIntConst, 3));
  watched.BuildRequest();
  std::vector<std::uint8_t> reply = Reply(2, {12, 3});
  watched.ShowReply(reply.data(), static_cast<int>(reply.size()));
  ASSERT_FALSE(watched.Overlay().empty());

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  LiveFormat format;
  const Change changes[] = {
      {"nothing", [] {}},
      {"a value", [&] { reply = Reply(2, {12, 4}); }},
      {"the value format", [&] { format.hex = true; }},
      {"plain symbols", [&] { settings.lineDrawChars = 1; }},
      {"IEC register names", [&] { settings.iecRegisterNames = 1; }},
      {"an operand on the page", [&] { Grid(0, 1).param[1].value = 4; }},
      {"the request built again", [&] { watched.BuildRequest(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const int before = watched.OverlayVersion();
    const std::vector<MonitorText> drawn = watched.Overlay();
    change.make();
    watched.SetFormat(format);
    watched.ShowReply(reply.data(), static_cast<int>(reply.size()));
    if (std::string(change.what) == "nothing") {
      EXPECT_EQ(watched.OverlayVersion(), before);
      EXPECT_EQ(watched.Overlay(), drawn);
      continue;
    }
    EXPECT_NE(watched.OverlayVersion(), before);
    LadderPageMonitor fresh(linkPoller, timer, doc, &settings);
    fresh.SetFormat(format);
    fresh.BuildRequest();
    fresh.ShowReply(reply.data(), static_cast<int>(reply.size()));
    EXPECT_EQ(watched.Overlay(), fresh.Overlay());
    // The same reply once more: nothing to draw.
    const int drawnVersion = watched.OverlayVersion();
    watched.ShowReply(reply.data(), static_cast<int>(reply.size()));
    EXPECT_EQ(watched.OverlayVersion(), drawnVersion);
  }
}

TEST_F(LadderMonitor, AnEdgeFiresOnceOnTheFirstRiseAtItsCell) {
  Put(0, 0, 29, P(kParamRegister, 10));
  monitor.BuildRequest();
  std::vector<std::uint8_t> reply = Reply(1, {1});
  monitor.ShowReply(reply.data(), static_cast<int>(reply.size()));
  EXPECT_TRUE(monitor.Power()[0][0]);
  monitor.ShowReply(reply.data(), static_cast<int>(reply.size()));
  EXPECT_FALSE(monitor.Power()[0][0]);
}

struct ContactCase {
  std::uint8_t code;
  PARAMETER p0;
  PARAMETER p1;
  std::uint32_t a;
  std::uint32_t b;
  bool passes;
};

TEST(LadderContacts, EvaluateTheirValues) {
  const ContactCase cases[] = {
      {18, P(kParamRegister, 1, 3), {}, 0x8, 0, true},
      {19, P(kParamRegister, 1, 3), {}, 0x8, 0, false},
      {20, P(kParamRegister, 1), P(kParamIntConst, 5), 4, 5, true},
      {20, P(kParamRegister, 1), P(kParamIntConst, 5), 0xFFFFFFFF, 5, false},  // unsigned
      {32, P(kParamTimer, 1), {}, 0xFFFFFFFF, 5, true},                          // signed
      {22, P(kParamFloatRegister, 1), P(kParamIntConst, 5), Bits(5.0f), 5, true},  // against 5.0
      {22, P(kParamFloatRegister, 1), P(kParamIntConst, 5), Bits(5.5f), 5, false},
      {26, P(kParamRegister, 1), P(kParamIntConst, 0x6), 0xE, 0, true},
      {28, P(kParamRegister, 1), P(kParamIntConst, 0x6), 0x4, 0, true},
      {30, P(kParamRegister, 1, 1), {}, 0x0, 0x2, true},
      {31, P(kParamRegister, 1), {}, 0, 0, false},
      {17, {}, {}, 0, 0, true},
  };
  for (const ContactCase& c : cases) {
    FUNCTYPE cell{};
    cell.code = c.code;
    cell.param[0] = c.p0;
    cell.param[1] = c.p1;
    EXPECT_EQ(EvalContact(c.code, c.a, c.b, cell), c.passes) << int(c.code) << " " << c.a << " " << c.b;
  }
}

}  // namespace
