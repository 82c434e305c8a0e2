// The register grids against the simulated RTU: the block poll and its
// acknowledgement, labels and pages of each kind, paging and writing with
// their access levels, the typed value's requests and the replies' messages,
// and a value written in one grid read back in the RTU and in another grid.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "FakeEventLoop.h"
#include "LinkFixture.h"
#include "RegisterHandlers.h"
#include "ScriptedPrompter.h"
#include "monitor/RegisterGrid.h"
#include "platform/Prompter.h"

using namespace Korvane32;
using monitortest::FakePollTimer;

namespace {

struct FixedLevel : ISecurityAccess {
  int level = 0;
  int GetAccessLevel() const override { return level; }
  std::string GetUserName() const override { return "user"; }
  std::string GetUserCredential() const override { return "secret"; }
};

class RegisterGridFixture : public testing::Test {
 protected:
  RegisterGridFixture() {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
    link.sim.WithState([](rtusim::RtuState& s) {
      for (int i = 0; i < 2048; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(i + 1);
      s.config.words[0x2000] = 77;
      s.registers.network[5][0x1000] = 501;
      s.registers.network[5][0x80] = 900;  // analog slot 9 channel 1
    });
  }
  std::unique_ptr<RegisterGrid> Grid(RegisterKind kind, int rtu = 0) {
    return std::make_unique<RegisterGrid>(linkPoller, timer, &security, kind, format, rtu);
  }
  // Request frames of `code` from the destination byte to the data's end.
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes[6] == code) frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }
  std::uint16_t Word(std::uint16_t address, int rtu = 0) const {
    const rtusim::RtuState state = link.sim.State();
    const auto& words = rtu ? state.registers.network.at(rtu) : state.config.words;
    const auto found = words.find(address);
    return found == words.end() ? 0 : found->second;
  }

  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
  FixedLevel security;
  RegDisplayFormat format = {1, 0, 0, 0, 0, 0, 0, 0};  // what every grid of a test shares
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace

TEST_F(RegisterGridFixture, ATickAsksForThePagesBlockAndShowsItsWords) {
  auto grid = Grid(RegisterKind::kLocal);
  grid->StartTimer(0);
  ASSERT_EQ(grid->EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  const auto requests = Sent(12);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (rtusim::Bytes{1, 11, 254, 0, requests[0][4], 12, 1, 0, 64}));
  EXPECT_EQ(grid->ValueText(1), "1");
  EXPECT_EQ(grid->ValueText(64), "64");
  EXPECT_EQ(timer.starts, (std::vector<int>{0, 500}));

  grid->FormatSelected(kFormatHex);
  link.sim.WithState([](rtusim::RtuState& s) { s.registers.wordsPerBlock = 3; });
  grid->EvTimer(kPollTimer);
  EXPECT_EQ(grid->ValueText(3), "03");
  EXPECT_EQ(grid->ValueText(4), "0               ");  // beyond the reply
  EXPECT_EQ(Sent(0).size(), 0u);  // an unnumbered reply is not acknowledged
}

TEST_F(RegisterGridFixture, ANumberedReplyIsAcknowledgedAndAFailedPollKeepsTheValues) {
  auto grid = Grid(RegisterKind::kLocal);
  link.sim.WithState([](rtusim::RtuState& s) { s.registers.blockNumber = 3; });
  grid->EvTimer(kPollTimer);
  // The status request that clears the poll's number, the poll, its acknowledgement.
  ASSERT_TRUE(link.sim.WaitForFrames(3, 10000));
  const auto acks = Sent(0);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0][0], 1);     // to the destination
  EXPECT_EQ(acks[0][4], 0x30);  // the reply's number shifted up
  EXPECT_EQ(grid->ValueText(2), "2");

  link.sim.QueuePlans({rtusim::kSilence});
  EXPECT_EQ(grid->EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(grid->ValueText(2), "2");
  EXPECT_TRUE(grid->Stale());
  EXPECT_TRUE(timer.running);
  EXPECT_TRUE(prompter.Messages().empty());
  grid->EvTimer(kPollTimer);
  EXPECT_FALSE(grid->Stale());
}

// A block reply cut to 4 data bytes (its length byte and CRC to match)
// shows no zeros in place of the words it lacks: the values stay, not current.
TEST_F(RegisterGridFixture, AShortReplyKeepsTheValuesAndIsNotCurrent) {
  auto grid = Grid(RegisterKind::kLocal);
  grid->EvTimer(kPollTimer);
  ASSERT_EQ(grid->ValueText(64), "64");
  // Short to the request and to the one more it goes at once.
  link.sim.QueuePlans({{{rtusim::Step::kShortData, 4}}, {{rtusim::Step::kShortData, 4}}});
  grid->EvTimer(kPollTimer);
  EXPECT_EQ(grid->ValueText(2), "2");
  EXPECT_EQ(grid->ValueText(64), "64");
  EXPECT_TRUE(grid->Stale());
}

// Out of attempts (no retries here), a poll the RTU answered under its
// number with something else than its reply goes once more, within the same
// poll, and shows what that one brings; one the RTU did not answer at all
// does not.
// (A repeat of another request's reply under the number is the same case:
// LiveWindowsOnARepeatingRtu.)
TEST_F(RegisterGridFixture, APollAnsweredWithAnotherReplyGoesOnceMore) {
  auto grid = Grid(RegisterKind::kLocal);
  grid->EvTimer(kPollTimer);
  ASSERT_EQ(grid->ValueText(64), "64");
  const struct {
    const char* what;
    rtusim::Plan first;
    std::size_t requests;
    bool current;
  } cases[] = {
      {"a reply cut short", {{rtusim::Step::kShortData, 4}}, 2, true},
      {"no reply", rtusim::kSilence, 1, false},
  };
  for (const auto& c : cases) {
    const std::size_t before = Sent(12).size();
    link.sim.QueuePlans({c.first});
    grid->EvTimer(kPollTimer);
    EXPECT_EQ(Sent(12).size() - before, c.requests) << c.what;
    EXPECT_EQ(grid->Stale(), !c.current) << c.what;
    EXPECT_EQ(grid->ValueText(64), "64") << c.what;
    grid->EvTimer(kPollTimer);
    EXPECT_FALSE(grid->Stale()) << c.what;
  }
}

TEST_F(RegisterGridFixture, APollOutOverAPageChangeLeavesTheNewPageBlank) {
  commstest::FakeEventLoop loop(link.time);
  LinkPoller loopPoller(*link.link, &loop);
  ASSERT_EQ(link.link->Open(), 0);
  RegisterGrid grid(loopPoller, timer, &security, RegisterKind::kLocal, format, 0);
  ASSERT_EQ(grid.EvTimer(kPollTimer), PollingWindow::TickResult::kStarted);  // page 1's words asked for
  grid.NextPage();
  ASSERT_TRUE(loop.RunUntil([&] { return !grid.PollInFlight(); }));
  EXPECT_EQ(grid.ValueText(1), std::string(RegisterGrid::kValueBlank, ' '));
  grid.EvTimer(kPollTimer);
  ASSERT_TRUE(loop.RunUntil([&] { return !grid.PollInFlight(); }));
  EXPECT_EQ(grid.ValueText(1), "65");
}

TEST_F(RegisterGridFixture, LabelsAndPageTextsOfEachKind) {
  auto local = Grid(RegisterKind::kLocal);
  EXPECT_EQ(local->Caption(), "Local RTU Registers Overview");
  EXPECT_EQ(local->CellLabel(1), "#R   1");
  EXPECT_EQ(local->CellLabel(64), "#R  64");
  EXPECT_EQ(local->PageLabel(), "Page: 01/32");
  local->FormatSelected(kFormatFloat);
  EXPECT_EQ(local->CellLabel(1), "#F   1");
  EXPECT_EQ(local->CellLabel(2), "#F   3");
  EXPECT_EQ(local->CellLabel(33), "#F  33");
  EXPECT_EQ(local->CellLabel(48), "#F  63");
  EXPECT_FALSE(local->CellShown(17));
  EXPECT_FALSE(local->CellShown(64));
  EXPECT_TRUE(local->CellShown(40));
  local->FormatSelected(kFormatLong);
  EXPECT_EQ(local->CellLabel(33), "#L  33");
  local->FormatSelected(kFormatUnsigned);
  EXPECT_TRUE(local->CellShown(17));

  auto analogs = Grid(RegisterKind::kNetworkAnalogs, 5);
  EXPECT_EQ(analogs->Caption(), "Network Registers Overview, RTU #5");
  EXPECT_EQ(analogs->PageLabel(), "Page: 1/8");
  EXPECT_EQ(analogs->CellLabel(10), "#NA 2.2");
  EXPECT_EQ(Grid(RegisterKind::kNetworkDigitals, 5)->PageLabel(), "Page: 1/1");
  EXPECT_EQ(Grid(RegisterKind::kNetworkDigitals, 5)->CellLabel(3), "#ND   3");
  EXPECT_EQ(Grid(RegisterKind::kNetworkRegisters, 5)->CellLabel(3), "#NR   3");

  auto timers = Grid(RegisterKind::kTimers);
  EXPECT_EQ(timers->Caption(), "Timer Registers Overview");
  EXPECT_EQ(timers->CellLabel(7), "#T 7");
  EXPECT_EQ(timers->PageLabel(), "        ");
  EXPECT_FALSE(timers->HasNavigation());
}

TEST_F(RegisterGridFixture, LocalPagesBeyondEightNeedLevelThree) {
  auto grid = Grid(RegisterKind::kLocal);
  prompter.AnswerText("#R448");
  grid->GoTo();
  ASSERT_EQ(grid->Page(), 7);
  grid->NextPage();
  ASSERT_EQ(grid->Page(), 8);

  security.level = 4;
  grid->NextPage();
  EXPECT_EQ(grid->Page(), 8);
  grid->FirstPage();
  grid->LastPage();
  EXPECT_EQ(grid->Page(), 1);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Access not allowed.", "Access not allowed."}));
  EXPECT_EQ(prompter.Questions()[1].caption, "User Security");

  security.level = 3;
  grid->GoTo();  // keeps the last entry
  EXPECT_EQ(prompter.Questions().back().initial, "#R448");
  EXPECT_EQ(grid->Page(), 1);  // the cancelled prompt changed nothing
  prompter.AnswerText("512");
  grid->GoTo();
  EXPECT_EQ(grid->Page(), 8);
  grid->NextPage();
  EXPECT_EQ(grid->Page(), 9);
  EXPECT_EQ(grid->PageLabel(), "Page: 09/32");
  EXPECT_EQ(grid->CellLabel(1), "#R 513");
  grid->LastPage();
  EXPECT_EQ(grid->Page(), 32);
  grid->NextPage();
  EXPECT_EQ(grid->Page(), 32);
}

TEST_F(RegisterGridFixture, GoToReadsTheNumberAfterAnyPrefix) {
  struct Case {
    RegisterKind kind;
    const char* typed;
    int level;
    int page;
  };
  const Case cases[] = {
      {RegisterKind::kLocal, "#R513", 3, 9},          {RegisterKind::kLocal, "#R513", 4, 1},
      {RegisterKind::kLocal, "5000", 0, 1},           {RegisterKind::kLocal, "0", 0, 1},
      {RegisterKind::kLocal, "", 0, 1},               {RegisterKind::kNetworkRegisters, "#NR2048", 4, 32},
      {RegisterKind::kNetworkAnalogs, "12", 4, 2},    {RegisterKind::kNetworkAnalogs, "65", 4, 1},
  };
  for (const Case& c : cases) {
    auto grid = Grid(c.kind, 5);
    security.level = c.level;
    prompter.AnswerText(c.typed);
    grid->GoTo();
    EXPECT_EQ(grid->Page(), c.page) << c.typed;
  }
}

// After its prefix the rest of the entry is the whole number: with anything
// after it the entry names no register, and the window shows page 1 as for
// any entry without a number.
TEST_F(RegisterGridFixture, GoToTakesNoNumberFollowedByAnythingElse) {
  auto grid = Grid(RegisterKind::kLocal);
  for (const char* typed : {"#R100x", "100 1", "#R100,5", "100.0", "#R"}) {
    prompter.AnswerText("#R513");
    grid->GoTo();
    ASSERT_EQ(grid->Page(), 9);
    prompter.AnswerText(typed);
    grid->GoTo();
    EXPECT_EQ(grid->Page(), 1) << typed;
  }
  prompter.AnswerText(" #R130 ");
  grid->GoTo();
  EXPECT_EQ(grid->Page(), 3);
}

TEST(NetworkRtuNumber, TheWholeTextFromOneTo249) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1},          {"249", 249},        {" 7 ", 7},           {"+12", 12},          {"0", std::nullopt},
      {"250", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"12a", std::nullopt}, {"1,5", std::nullopt},
      {"2 4", std::nullopt}, {"1.0", std::nullopt},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(NetworkRtuNumber(text), number) << '"' << text << '"';
}

TEST_F(RegisterGridFixture, DigitalsAndTimersHaveNoPaging) {
  auto digitals = Grid(RegisterKind::kNetworkDigitals, 5);
  digitals->NextPage();
  digitals->LastPage();
  digitals->GoTo();
  EXPECT_EQ(digitals->Page(), 1);
  auto timers = Grid(RegisterKind::kTimers);
  timers->NextPage();
  timers->GoTo();
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(RegisterGridFixture, PagingKeysActOnlyInTheActiveWindow) {
  auto grid = Grid(RegisterKind::kNetworkRegisters, 5);
  bool active = false;
  grid->SetActiveQuery([&] { return active; });
  grid->NextPage();
  EXPECT_EQ(grid->Page(), 1);
  active = true;
  grid->NextPage();
  EXPECT_EQ(grid->Page(), 2);
  grid->EvTimer(kPollTimer);
  EXPECT_EQ(Sent(12).back()[8], 65);  // block 63 + 2
  EXPECT_EQ(Sent(12).back()[7], 5);   // of network RTU 5
}

TEST_F(RegisterGridFixture, LocalWritesNeedLevelTwoOnTheFirstEightPagesAndOneBeyond) {
  auto grid = Grid(RegisterKind::kLocal);
  security.level = 2;
  prompter.AnswerText("99");
  grid->SetRegister(1);
  EXPECT_EQ(Word(0x1000), 99);
  EXPECT_EQ(prompter.Questions()[0].caption, "Set Local Register");
  EXPECT_EQ(prompter.Questions()[0].text, "Enter value for register 1 (Unsigned):");

  prompter.AnswerText("#R600");
  grid->GoTo();
  ASSERT_EQ(grid->Page(), 10);
  grid->SetRegister(1);
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");
  EXPECT_EQ(Sent(20).size(), 1u);
  EXPECT_EQ(timer.starts.size(), 1u);  // the refusal left the timer alone
}

TEST_F(RegisterGridFixture, TypedValuesAreWrittenAsTheFormatReadsThem) {
  auto grid = Grid(RegisterKind::kLocal);
  grid->FormatSelected(kFormatHex);
  prompter.AnswerText("ABCD");
  grid->SetRegister(2);
  EXPECT_EQ(Word(0x1001), 0xABCD);
  EXPECT_EQ(prompter.Questions().back().text, "Enter value for register 2 (Hex):");

  prompter.AnswerText("-1");
  grid->FormatSelected(kFormatUnsigned);
  grid->SetRegister(3);
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Unsigned value only. Enter a number from 0 to 65535."}));
  EXPECT_EQ(prompter.Questions().back().caption, "Set Local Register");
  EXPECT_EQ(Sent(20).size(), 1u);

  grid->FormatSelected(kFormatFloat);
  prompter.AnswerText("1.5");
  grid->SetRegister(1);
  const auto writes = Sent(20);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1], (rtusim::Bytes{1, 17, 254, 0, writes[1][4], 20, 2, 0x10, 0x00, 0x00, 0x00, 0x10, 0x01, 0x3F,
                                      0xC0}));
  EXPECT_EQ(Word(0x1000), 0x0000);
  EXPECT_EQ(Word(0x1001), 0x3FC0);

  prompter.AnswerText("65536");
  grid->FormatSelected(kFormatLong);
  grid->SetRegister(34);  // the pair of registers 35 and 36
  EXPECT_EQ(Word(0x1022), 0);
  EXPECT_EQ(Word(0x1023), 1);

  prompter.Cancel();
  grid->SetRegister(1);
  EXPECT_EQ(Sent(20).size(), 3u);
  EXPECT_TRUE(timer.running);  // restarted after every write
}

// What the RTU receives for a typed text, format by format, at and just past
// each format's limits and with text after the number: the value typed, or
// nothing and the message with the range. Nothing is cut or wrapped.
TEST_F(RegisterGridFixture, TheRtuGetsTheValueTypedOrNothing) {
  const std::string unsignedRange = "Enter a number from 0 to 65535.";
  const std::string signedRange = "Enter a number from -32768 to 32767.";
  const std::string longRange = "Enter a number from -2147483648 to 2147483647.";
  const std::string hexRange = "Enter a hexadecimal number from 0 to FFFF.";
  const std::string floatRange = "Enter a number from -3.40282e+38 to 3.40282e+38.";
  const std::string ascii = "Enter one or two ASCII characters (codes 32 to 126).";
  const std::string nan = "Not a number. ";
  const std::string nah = "Not a hexadecimal number. ";
  const std::string out = "Out of range. ";
  struct Case {
    int format;
    std::string text;
    std::vector<std::uint16_t> words;  // registers 1 (and 2); empty: refused
    std::string message;
  };
  const Case cases[] = {
      {kFormatUnsigned, "0", {0}, {}},
      {kFormatUnsigned, "65535", {0xFFFF}, {}},
      {kFormatUnsigned, " +65535 ", {0xFFFF}, {}},
      {kFormatUnsigned, "65536", {}, out + unsignedRange},
      {kFormatUnsigned, "70000", {}, out + unsignedRange},
      {kFormatUnsigned, "4294967297", {}, out + unsignedRange},
      {kFormatUnsigned, "99999999999", {}, out + unsignedRange},
      {kFormatUnsigned, "-1", {}, "Unsigned value only. " + unsignedRange},
      {kFormatUnsigned, "12abc", {}, nan + unsignedRange},
      {kFormatUnsigned, "65535 1", {}, nan + unsignedRange},
      {kFormatUnsigned, "1,5", {}, nan + unsignedRange},
      {kFormatUnsigned, "1.5", {}, nan + unsignedRange},
      {kFormatUnsigned, "abc", {}, nan + unsignedRange},
      {kFormatUnsigned, "", {}, nan + unsignedRange},
      {kFormatSigned, "-32768", {0x8000}, {}},
      {kFormatSigned, "32767", {0x7FFF}, {}},
      {kFormatSigned, "-1", {0xFFFF}, {}},
      {kFormatSigned, "-32769", {}, out + signedRange},
      {kFormatSigned, "32768", {}, out + signedRange},
      {kFormatSigned, "-5x", {}, nan + signedRange},
      {kFormatHex, "FFFF", {0xFFFF}, {}},
      {kFormatHex, " ffff ", {0xFFFF}, {}},
      {kFormatHex, " 7", {0x0007}, {}},
      {kFormatHex, "0", {0}, {}},
      {kFormatHex, "10000", {}, out + hexRange},
      {kFormatHex, "12345", {}, out + hexRange},
      {kFormatHex, "ABCDE", {}, out + hexRange},
      {kFormatHex, "1,5", {}, nah + hexRange},
      {kFormatHex, "12zz", {}, nah + hexRange},
      {kFormatHex, "1 2", {}, nah + hexRange},
      {kFormatHex, "0x10", {}, nah + hexRange},
      {kFormatHex, "-1", {}, nah + hexRange},
      {kFormatHex, "", {}, nah + hexRange},
      {kFormatLong, "2147483647", {0xFFFF, 0x7FFF}, {}},
      {kFormatLong, "-2147483648", {0x0000, 0x8000}, {}},
      {kFormatLong, "-1", {0xFFFF, 0xFFFF}, {}},
      {kFormatLong, "2147483648", {}, out + longRange},
      {kFormatLong, "4294967296", {}, out + longRange},
      {kFormatLong, "-2147483649", {}, out + longRange},
      {kFormatLong, "7 8", {}, nan + longRange},
      {kFormatLong, "1.5", {}, nan + longRange},
      {kFormatFloat, "-2", {0x0000, 0xC000}, {}},
      {kFormatFloat, " -1e-1 ", {0xCCCD, 0xBDCC}, {}},
      {kFormatFloat, "3.4028235e38", {0xFFFF, 0x7F7F}, {}},
      {kFormatFloat, "3.5e38", {}, out + floatRange},
      {kFormatFloat, "-3.5e38", {}, out + floatRange},
      {kFormatFloat, "1e-50", {}, out + floatRange},
      {kFormatFloat, "1e999", {}, out + floatRange},
      {kFormatFloat, "-1e999", {}, out + floatRange},
      {kFormatFloat, "1.5x", {}, nan + floatRange},
      {kFormatFloat, "1,5", {}, nan + floatRange},
      {kFormatFloat, "inf", {}, nan + floatRange},
      {kFormatFloat, "nan", {}, nan + floatRange},
      {kFormatFloat, "", {}, nan + floatRange},
      {kFormatAscii, "AB", {0x4142}, {}},
      {kFormatAscii, "A", {0x0041}, {}},
      {kFormatAscii, "ABC", {}, ascii},
      {kFormatAscii, "", {}, ascii},
      {kFormatAscii, "\xC3\xA9", {}, ascii},
  };
  auto grid = Grid(RegisterKind::kLocal);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " \"" + c.text + '"');
    link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x1000] = s.config.words[0x1001] = 0x5A5A; });
    const std::size_t writes = Sent(20).size();
    const std::size_t messages = prompter.Messages().size();
    grid->FormatSelected(c.format);
    prompter.AnswerText(c.text);
    grid->SetRegister(1);
    if (c.words.empty()) {
      EXPECT_EQ(Sent(20).size(), writes);
      ASSERT_EQ(prompter.Messages().size(), messages + 1);
      EXPECT_EQ(prompter.Messages().back(), c.message);
      EXPECT_EQ(Word(0x1000), 0x5A5A);
      EXPECT_EQ(Word(0x1001), 0x5A5A);
      continue;
    }
    EXPECT_EQ(prompter.Messages().size(), messages);
    EXPECT_EQ(Sent(20).size(), writes + 1);
    EXPECT_EQ(Word(0x1000), c.words[0]);
    EXPECT_EQ(Word(0x1001), c.words.size() == 2 ? c.words[1] : 0x5A5A);
  }
}

TEST_F(RegisterGridFixture, NetworkWriteRepliesAndTheirMessages) {
  auto grid = Grid(RegisterKind::kNetworkRegisters, 5);
  prompter.AnswerText("42");
  grid->SetRegister(2);
  EXPECT_EQ(Word(0x1001, 5), 42);
  const auto writes = Sent(19);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], (rtusim::Bytes{1, 14, 254, 0, writes[0][4], 19, 1, 5, 0x10, 0x01, 0x00, 42}));
  EXPECT_TRUE(prompter.Messages().empty());

  struct Case {
    std::vector<rtusim::Plan> plans;
    const char* message;
  };
  const Case cases[] = {
      {{{{rtusim::Step::kNegativeAck}}}, "Cannot change network register of RTU itself."},
      {{{{rtusim::Step::kNoAccess}}}, "Cannot change network register of RTU itself."},
      {{rtusim::kSilence}, "Unable to communicate with RTU."},
  };
  for (const Case& c : cases) {
    link.sim.QueuePlans(c.plans);
    prompter.AnswerText("1");
    grid->SetRegister(2);
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().caption, "Set Network Register");
  }
  // Another kind of reply acknowledges no write: as no reply at all.
  link.sim.SetHandler(19, [](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{17, {1, 2, 3}}; });
  prompter.AnswerText("1");
  grid->SetRegister(2);
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");

  security.level = 2;
  grid->SetRegister(2);
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");
}

TEST_F(RegisterGridFixture, NetworkAnalogsWriteTheSlotChannelAddressAndBinaryIsTypedInHex) {
  auto grid = Grid(RegisterKind::kNetworkAnalogs, 5);
  bool editorRan = false;
  grid->SetBitEditor([&](int, int) { editorRan = true; });
  prompter.AnswerText("12");
  grid->GoTo();
  grid->FormatSelected(kFormatBinary);
  prompter.AnswerText("1F");
  grid->SetRegister(1);
  EXPECT_FALSE(editorRan);
  EXPECT_EQ(prompter.Questions().back().text, "Enter value for register 65 (Hex):");
  EXPECT_EQ(Word(0x80, 5), 0x1F);
}

TEST_F(RegisterGridFixture, BinaryClicksOpenTheBitEditorForTheRegistersAddress) {
  std::vector<std::pair<int, int>> opened;
  auto local = Grid(RegisterKind::kLocal);
  local->SetBitEditor([&](int address, int rtu) { opened.emplace_back(address, rtu); });
  local->FormatSelected(kFormatBinary);
  local->SetRegister(1);
  auto network = Grid(RegisterKind::kNetworkRegisters, 5);
  network->SetBitEditor([&](int address, int rtu) { opened.emplace_back(address, rtu); });
  prompter.AnswerText("2048");
  network->GoTo();
  network->SetRegister(64);
  auto digitals = Grid(RegisterKind::kNetworkDigitals, 5);
  digitals->SetBitEditor([&](int address, int rtu) { opened.emplace_back(address, rtu); });
  digitals->SetRegister(3);
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0x1000, 0}, {0x17FF, 5}, {0x802, 5}}));
  EXPECT_EQ(prompter.Questions().size(), 1u);  // only the Goto
}

TEST_F(RegisterGridFixture, TheTimerWindowOffersFourFormatsAndWritesOneWord) {
  SelectFormat(format, kFormatFloat);
  auto timers = Grid(RegisterKind::kTimers);
  EXPECT_EQ(timers->FormatItems(), (std::vector<std::string>{"Unsigned", "Signed", "Hex", "Binary"}));
  EXPECT_EQ(timers->FillFormats(), 0);
  EXPECT_EQ(SelectedFormat(format), kFormatUnsigned);

  timers->EvTimer(kPollTimer);
  EXPECT_EQ(Sent(12).back()[8], 128);
  EXPECT_EQ(timers->ValueText(1), "77");

  prompter.AnswerText("1234567");  // refused whole, never cut or wrapped
  timers->SetRegister(5);
  EXPECT_EQ(prompter.Questions().back().caption, "Set Timer Register");
  EXPECT_EQ(prompter.Messages().back(), "Out of range. Enter a number from 0 to 65535.");
  EXPECT_EQ(Sent(20).size(), 0u);
  prompter.AnswerText("65535");
  timers->SetRegister(5);
  EXPECT_EQ(Word(0x2004), 0xFFFF);

  // A pair format chosen in another window: the timer still writes one word.
  SelectFormat(format, kFormatFloat);
  prompter.AnswerText("9");
  timers->SetRegister(5);
  EXPECT_EQ(prompter.Questions().back().text, "Enter value for register 5 (Unsigned):");
  EXPECT_EQ(Sent(20).back()[1], 13);
}

TEST_F(RegisterGridFixture, AValueWrittenInOneGridReadsBackInAnother) {
  auto writer = Grid(RegisterKind::kNetworkRegisters, 5);
  auto reader = Grid(RegisterKind::kNetworkRegisters, 5);
  FakePollTimer otherTimer;
  RegisterGrid local(linkPoller, otherTimer, &security, RegisterKind::kLocal, format);
  writer->FormatSelected(kFormatSigned);
  prompter.AnswerText("-300");
  writer->SetRegister(7);
  reader->EvTimer(kPollTimer);
  local.EvTimer(kPollTimer);
  EXPECT_EQ(reader->ValueText(7), "-300");
  EXPECT_EQ(local.ValueText(7), "7");  // the destination's own register 7 is another one
  EXPECT_EQ(Word(0x1006, 5), static_cast<std::uint16_t>(-300));
}

TEST_F(RegisterGridFixture, AFormatChosenInAnotherWindowRelabelsThisOneAtItsNextPoll) {
  auto first = Grid(RegisterKind::kLocal);
  auto second = Grid(RegisterKind::kLocal);
  first->FormatSelected(kFormatLong);
  EXPECT_EQ(second->CellLabel(2), "#R   2");
  second->EvTimer(kPollTimer);
  EXPECT_EQ(second->CellLabel(2), "#L   3");
  EXPECT_FALSE(second->CellShown(17));
  EXPECT_EQ(second->ValueText(2), std::to_string(4 << 16 | 3));  // registers 3 and 4
}

// Two Local Registers windows, on pages 1 and 2, each drawn once.
class TwoLocalPages : public RegisterGridFixture {
 protected:
  TwoLocalPages() {
    windows[1]->NextPage();
    for (int w = 0; w < 2; ++w) {
      Poll(w);
      EXPECT_TRUE(ShowsItsPage(w));
    }
  }
  void Poll(int window) { windows[window]->EvTimer(kPollTimer); }
  // Register n holds n: page p shows 64(p - 1) + 1 onward.
  bool ShowsItsPage(int window) const {
    for (int k = 1; k <= 64; ++k)
      if (windows[window]->ValueText(k) != std::to_string(64 * window + k)) return false;
    return true;
  }

  std::unique_ptr<RegisterGrid> first = Grid(RegisterKind::kLocal);
  std::unique_ptr<RegisterGrid> second = Grid(RegisterKind::kLocal);
  RegisterGrid* const windows[2] = {first.get(), second.get()};
};

// The RTU stops while two Local Registers windows poll pages 1 and 2, then
// goes on with the requests it kept, answering them all in order before the
// poll now waiting (one of them with its number; a block reply does not echo
// its block): neither window ever shows the other's registers, both are
// stale while the RTU stops and live again once it goes on.
TEST_F(TwoLocalPages, AfterTheRtuStoppedNoWindowShowsAnothersRegisters) {
  constexpr int kHeld = 20;
  link.sim.StallFor(kHeld);
  for (int i = 0; i < kHeld; ++i) {
    Poll(i % 2);
    EXPECT_TRUE(windows[i % 2]->Stale()) << i;
    EXPECT_TRUE(ShowsItsPage(i % 2)) << i;
  }
  for (int i = 0; i < 6; ++i) {  // the first of them resumes the RTU
    Poll(i % 2);
    EXPECT_FALSE(windows[i % 2]->Stale()) << i;
    EXPECT_TRUE(ShowsItsPage(i % 2)) << i;
  }
  // The first poll after the stall takes the oldest held answer to its own
  // poll, an older value of its own; of the rest, what has come by the next
  // request is dropped as it goes, and what comes later is refused as late.
  EXPECT_LE(link.link->Statistics().frameErrors.lateReply, static_cast<std::uint32_t>(kHeld));
}

struct Misbehaviour {
  const char* name;
  void (*begin)(rtusim::Simulator& sim);
  int polls;
  enum class Shown { kStale, kLive, kEither } shown;  // the windows meanwhile
  void (*end)(rtusim::Simulator& sim);  // the RTU answers as it should again
};

void PrintTo(const Misbehaviour& m, std::ostream* out) { *out << m.name; }

const Misbehaviour kMisbehaviours[] = {
    // More requests held than the link once listed.
    {"LongStall", [](rtusim::Simulator& sim) { sim.StallFor(100); }, 100, Misbehaviour::Shown::kStale,
     [](rtusim::Simulator&) {}},
    // Slower than the link waits, and further behind all the time: now and
    // then a window takes the late answer to an earlier poll of its own
    // (under its own number, its own older value).
    {"FallingBehind", [](rtusim::Simulator& sim) { sim.FallBehind(6); }, 600, Misbehaviour::Shown::kEither,
     [](rtusim::Simulator& sim) { sim.FallBehind(0); }},
    // A copy of the last reply sent for the poll's number before each reply.
    {"CopiesOfEarlierReplies",
     [](rtusim::Simulator& sim) {
       sim.QueuePlans(std::vector<rtusim::Plan>(300, {{rtusim::Step::kCopyOfEarlier}, {rtusim::Step::kReply}}));
     },
     300, Misbehaviour::Shown::kLive, [](rtusim::Simulator&) {}},
};

class TwoLocalPagesWhileTheRtuMisbehaves : public TwoLocalPages, public testing::WithParamInterface<Misbehaviour> {};

INSTANTIATE_TEST_SUITE_P(Rtus, TwoLocalPagesWhileTheRtuMisbehaves, testing::ValuesIn(kMisbehaviours),
                         [](const testing::TestParamInfo<Misbehaviour>& info) { return info.param.name; });

// Neither window ever shows the other's registers: each shows its own page
// or greys, and both are live again at their next polls once the RTU
// answers as it should.
TEST_P(TwoLocalPagesWhileTheRtuMisbehaves, NeitherWindowEverShowsTheOthersRegisters) {
  const Misbehaviour& rtu = GetParam();
  rtu.begin(link.sim);
  for (int i = 0; i < rtu.polls && !HasFailure(); ++i) {
    Poll(i % 2);
    if (rtu.shown != Misbehaviour::Shown::kEither) {
      EXPECT_EQ(windows[i % 2]->Stale(), rtu.shown == Misbehaviour::Shown::kStale) << i;
    }
    EXPECT_TRUE(ShowsItsPage(i % 2)) << i;
  }
  rtu.end(link.sim);
  for (int i = 0; i < 4; ++i) {
    Poll(i % 2);
    EXPECT_FALSE(windows[i % 2]->Stale()) << i;
    EXPECT_TRUE(ShowsItsPage(i % 2)) << i;
  }
}
