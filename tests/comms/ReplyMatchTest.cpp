// Which frame the link takes for a request's reply, against the simulated
// RTU: queued answers to earlier requests (one of them carrying the waiting
// request's message number), replies cut short with a length byte and CRC to
// match, and replies from another RTU are no answer; the wait goes on to the
// request's own reply.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "LinkFixture.h"
#include "MonitorHandlers.h"
#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::Road;
using rtusim::Step;

namespace {

constexpr int kSimAddress = 1;

// The polls of the live windows, each with a second form that asks for
// something else of the same kind.
enum class Poll { kStatus, kSlotWords, kRegisterPage, kNetworkItems, kSystemItems, kDiagnostics };

struct PollCase {
  const char* name;
  Poll poll;
  std::uint8_t replyCode;
  // The reply echoes what the request asked for, so an answer to the second
  // form can be told from this one's (a register page's reply does not: an
  // answer to another block with as many words is indistinguishable).
  bool echoes;
};

const PollCase kPolls[] = {
    {"Status", Poll::kStatus, 35, false},
    {"SlotWords", Poll::kSlotWords, 11, true},
    {"RegisterPage", Poll::kRegisterPage, 13, false},
    {"NetworkItems", Poll::kNetworkItems, 19, true},
    {"SystemItems", Poll::kSystemItems, 17, true},
    {"Diagnostics", Poll::kDiagnostics, 41, false},
};

std::string PollName(const ::testing::TestParamInfo<PollCase>& info) { return info.param.name; }
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

RtuRequest Request(Poll poll, bool other, int destination = kSimAddress, int via = 0) {
  const RtuRoute route{destination, via};
  switch (poll) {
    case Poll::kStatus:
      return RtuRequest(route, 254, RequestRTUStatus::kCode);
    case Poll::kSlotWords: {
      RtuRequest request(route, 254, GetDataFrame::kCode);
      request.Add8(16);
      request.Add16(other ? 0x20 : 0x10);  // slot 3 or slot 2
      return request;
    }
    case Poll::kRegisterPage: {
      RtuRequest request(route, 254, GetDataBlocks::kCode);
      request.Add8(1);
      request.Add8(0);
      request.Add8(other ? 0x84 : 65);  // the module list, or local registers page 2
      return request;
    }
    case Poll::kNetworkItems: {
      RtuRequest request(route, 254, GetMultiNetworkData::kCode);
      request.Add8(2);
      for (const int reg : {other ? 0x1010 : 0x1001, other ? 0x1011 : 0x1002}) {
        request.Add8(0);
        request.Add16(static_cast<std::uint32_t>(reg));
      }
      return request;
    }
    case Poll::kSystemItems: {
      RtuRequest request(route, 254, GetMultiData::kCode);
      request.Add8(1);
      request.Add16(other ? 0x2418 : 0x2417);
      return request;
    }
    case Poll::kDiagnostics:
      break;
  }
  return RtuRequest(route, 254, GetDiagnosticInfo::kCode);
}

// Values that differ from block to block, slot to slot and item to item.
rtusim::RtuState SimState() {
  rtusim::RtuState state;
  state.address = kSimAddress;
  for (int i = 0; i < 0x1400; ++i) state.config.words[static_cast<std::uint16_t>(i)] = static_cast<std::uint16_t>(i * 7 + 3);
  state.config.words[0x2417] = 0x1717;
  state.config.words[0x2418] = 0x1818;
  return state;
}

class ReplyLink : public LinkToSimulator {
 public:
  explicit ReplyLink(Road road = Road::kTcp) : LinkToSimulator(road) {
    sim.WithState([](rtusim::RtuState& state) {
      state = SimState();
      rtusim::PutModules(state, {{46, 0}, {5, 0}, {10, 0}}, false);
      for (auto& [slot, module] : state.monitor.moduleSlots)
        for (std::size_t i = 0; i < module.words.size(); ++i)
          module.words[i] = static_cast<std::uint16_t>(slot * 0x100 + i);
    });
    link->SetRetries(0);
  }

  // The request exchanged into rxFrame; `number` gets the message number it carried.
  bool Exchange(RtuRequest request, int* number = nullptr, unsigned flags = 0) {
    if (number) *number = link->NextMessageNumber();
    return link->ConverseWait(request.Frame(), request.Length(), link->rxFrame, flags);
  }

  // The reply in rxFrame, from its source byte to its last data byte.
  rtusim::Bytes Reply() const {
    return rtusim::Bytes(link->rxFrame + kFrameSourceAt, link->rxFrame + FrameLength(link->rxFrame) - 1);
  }

  // The reply in rxFrame without its message number, which differs from
  // exchange to exchange; `number` is the one it must answer.
  rtusim::Bytes Answer(int number) const {
    EXPECT_EQ(AnsweredNumber(link->rxFrame), number);
    rtusim::Bytes reply = Reply();
    reply[kFrameNumberAt - kFrameSourceAt] = 0;
    return reply;
  }

  // The reply the RTU gives `poll` when all goes well.
  rtusim::Bytes CleanReply(Poll poll) {
    int number = 0;
    EXPECT_TRUE(Exchange(Request(poll, false), &number));
    return Answer(number);
  }
};

class QueuedReplies : public ::testing::TestWithParam<PollCase>, public ReplyLink {};
INSTANTIATE_TEST_SUITE_P(LivePolls, QueuedReplies, ::testing::ValuesIn(kPolls), PollName);

// The RTU stopped while requests of every live window kept coming; resumed,
// it answers them all at once, with every message number, before the
// request now waiting.
TEST_P(QueuedReplies, AnAnswerToAnEarlierRequestWithTheSameNumberIsNotTaken) {
  const PollCase& c = GetParam();
  // Earlier answers of every other kind, and of this kind where the echo
  // tells them apart.
  for (const PollCase& earlier : kPolls) {
    if (earlier.poll == c.poll && !c.echoes) continue;
    ASSERT_TRUE(Exchange(Request(earlier.poll, true))) << earlier.name;
  }
  const auto before = link->Statistics();
  const std::size_t sent = sim.Received().size();
  sim.QueuePlans({{{Step::kQueuedReplies, 16}, {Step::kReply}}});
  int number = 0;
  ASSERT_TRUE(Exchange(Request(c.poll, false), &number));
  const rtusim::Bytes got = Answer(number);
  EXPECT_EQ(link->rxFrame[kFrameCodeAt], c.replyCode);
  EXPECT_EQ(sim.Received().size(), sent + 1);  // waited on, not asked again
  const auto after = link->Statistics();
  // The queued answers that carried this request's number were refused as
  // another request's; the rest by their number.
  EXPECT_GE(after.frameErrors.notThisReply - before.frameErrors.notThisReply, 1u);
  EXPECT_EQ(after.frameErrors.notThisReply - before.frameErrors.notThisReply +
                after.frameErrors.staleNumber - before.frameErrors.staleNumber,
            16u);
  EXPECT_EQ(after.goodReplies - before.goodReplies, 1);
  EXPECT_EQ(link->LastResult(), kResultGood);
  // Asked after the burst, so that no queued answer was a copy of it.
  EXPECT_EQ(got, CleanReply(c.poll));
}

class ShortReplies : public ::testing::TestWithParam<PollCase>, public ReplyLink {};
INSTANTIATE_TEST_SUITE_P(LivePolls, ShortReplies, ::testing::ValuesIn(kPolls), PollName);

// A reply cut to 4 data bytes, its length byte and CRC made to match.
TEST_P(ShortReplies, AReplyShorterThanAskedIsNoAnswer) {
  const PollCase& c = GetParam();
  const rtusim::Bytes clean = CleanReply(c.poll);

  sim.QueuePlans({{{Step::kShortData, 4}, {Step::kReply}}});
  int number = 0;
  ASSERT_TRUE(Exchange(Request(c.poll, false), &number));
  EXPECT_EQ(Answer(number), clean);
  EXPECT_EQ(link->Statistics().frameErrors.notThisReply, 1u);

  sim.QueuePlans({{{Step::kShortData, 4}}});
  EXPECT_FALSE(Exchange(Request(c.poll, false)));
  EXPECT_EQ(link->LastResult(), kResultNoReply);
  EXPECT_EQ(link->Statistics().frameErrors.notThisReply, 2u);
}

// The forms each reply may take beside the whole one: a block of fewer words
// than 64, a slot without a module, a status reply of the short layout.
TEST(ReplyForms, ShorterFormsThatTheReplyAllowsAreAnswers) {
  ReplyLink fixture;
  fixture.sim.WithState([](rtusim::RtuState& state) { state.registers.wordsPerBlock = 3; });
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kRegisterPage, false)));
  EXPECT_EQ(fixture.link->rxFrame[2], 8 + 3 + 6);

  RtuRequest empty(RtuRoute{kSimAddress, 0}, 254, GetDataFrame::kCode);
  empty.Add8(16);
  empty.Add16(0x0100);  // slot 17: no module
  fixture.sim.SetHandler(10, [](const rtusim::Bytes& request, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{11, {0, request[8], request[9]}});
  });
  ASSERT_TRUE(fixture.Exchange(empty));
  EXPECT_EQ(fixture.link->rxFrame[7], 0);

  fixture.sim.WithState([](rtusim::RtuState& state) { state.shortStatus = true; });
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kStatus, false)));
  EXPECT_EQ(fixture.link->rxFrame[2], 26);
  EXPECT_EQ(fixture.link->Statistics().frameErrors.notThisReply, 0u);
}

struct SourceCase {
  const char* name;
  int destination;
  int via;
  bool taken;  // a reply naming RTU 7 answers the request
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class ReplySource : public ::testing::TestWithParam<SourceCase>, public ReplyLink {};

const SourceCase kSources[] = {
    {"AskedRtu", kSimAddress, 0, false},
    {"LocalRtu", 0, 0, true},         // whichever RTU is on the PC's own link answers
    {"RoutedThroughAnother", kSimAddress, 5, true},  // the routed answer may name either station
};

INSTANTIATE_TEST_SUITE_P(Destinations, ReplySource, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

TEST_P(ReplySource, AReplyFromAnotherRtuAnswersOnlyWhereAnyRtuMay) {
  const SourceCase& c = GetParam();
  sim.QueuePlans({{{Step::kFromRtu, 7}, {Step::kReply}}});
  ASSERT_TRUE(Exchange(Request(Poll::kSlotWords, false, c.destination, c.via)));
  EXPECT_EQ(FrameSource(link->rxFrame), c.taken ? 7 : kSimAddress);
  EXPECT_EQ(link->Statistics().frameErrors.foreignSource, c.taken ? 0u : 1u);
  if (c.taken) return;
  // Every second reply from RTU 7: the status of RTU 1 alone is shown.
  for (int i = 0; i < 4; ++i) {
    if (i % 2) sim.QueuePlans({{{Step::kFromRtu, 7}}});
    const bool answered = Exchange(Request(Poll::kStatus, false, c.destination, c.via));
    EXPECT_EQ(answered, i % 2 == 0) << i;
    if (answered) {
      EXPECT_EQ(FrameSource(link->rxFrame), kSimAddress);
    }
  }
  // A Negative Ack from another RTU is no answer either.
  sim.QueuePlans({{{Step::kFromRtu, 7}}});
  sim.SetHandler(34, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{1, {}});
  });
  EXPECT_FALSE(link->ConverseWait(Request(Poll::kStatus, false).Frame(), 6, link->rxFrame, kAcceptNak));
}

class HealthyLink : public ::testing::TestWithParam<Road>, public ReplyLink {
 protected:
  HealthyLink() : ReplyLink(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, HealthyLink, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

TEST_P(HealthyLink, NoGoodReplyIsRefused) {
  constexpr int kExchanges = 1000;
  int failed = 0;
  for (int i = 0; i < kExchanges; ++i) {
    const PollCase& c = kPolls[i % std::size(kPolls)];
    if (!Exchange(Request(c.poll, i % 2 == 1)) || link->rxFrame[kFrameCodeAt] != c.replyCode) ++failed;
  }
  EXPECT_EQ(failed, 0);
  const auto stats = link->Statistics();
  EXPECT_EQ(stats.goodReplies, kExchanges);
  EXPECT_EQ(stats.failedAttempts, 0);
  const FrameErrorCounts none;
  EXPECT_EQ(stats.frameErrors.notThisReply, none.notThisReply);
  EXPECT_EQ(stats.frameErrors.foreignSource, none.foreignSource);
  EXPECT_EQ(stats.frameErrors.staleNumber, none.staleNumber);
  EXPECT_EQ(stats.frameErrors.droppedBytes, none.droppedBytes);
}

// ---- an RTU that stopped for a while and went on ----

// Local registers page `page` (1 to 32), as its window polls it: a block
// reply echoes none of the block number, so two pages' replies differ only
// in their words.
RtuRequest RegisterPage(int page) {
  RtuRequest request(RtuRoute{kSimAddress, 0}, 254, GetDataBlocks::kCode);
  request.Add8(1);
  request.Add8(0);
  request.Add8(static_cast<std::uint32_t>(63 + page));
  return request;
}

// Local Registers windows on pages 1 and 2 (or 1 to `pages`) polling in
// turn, one retry each, while the RTU holds what it is sent, falls behind or
// repeats replies.
class TwoPagePolls : public ReplyLink {
 public:
  static constexpr int kHeldFrames = 40;  // 20 polls: every message number is used, some twice

  explicit TwoPagePolls(Road road, int pages = 2) : ReplyLink(road), words(static_cast<std::size_t>(pages) + 1) {
    link->SetRetries(1);
    // Register n holds n: every page's words are its own.
    sim.WithState([](rtusim::RtuState& state) {
      for (int n = 1; n <= 2048; ++n) state.config.words[static_cast<std::uint16_t>(0x1000 + n - 1)] = static_cast<std::uint16_t>(n);
    });
    for (int page = 1; page <= pages; ++page) {
      EXPECT_TRUE(Exchange(RegisterPage(page)));
      words[static_cast<std::size_t>(page)] = Words();
      EXPECT_NE(words[static_cast<std::size_t>(page)], words[static_cast<std::size_t>(page) - 1]);
    }
  }

  // Polls `page` as its window does; true when its words came. Another
  // page's words fail the test.
  bool Poll(int page) {
    if (!Exchange(RegisterPage(page), nullptr, kRepeated)) return false;
    const bool own = Words() == words[static_cast<std::size_t>(page)];
    EXPECT_TRUE(own) << "page " << page << " got another page's words";
    wrong += own ? 0 : 1;
    return true;
  }

  // The RTU stops; the pages are polled in turn until it holds `held`
  // frames, none answered. The next poll is the one that resumes it; its page.
  int PollThroughTheStall(int held = kHeldFrames) {
    const std::size_t before = sim.Received().size();
    sim.StallFor(held);
    int page = 1;
    while (sim.Received().size() < before + static_cast<std::size_t>(held)) {
      EXPECT_FALSE(Poll(page));
      page = 3 - page;
    }
    return page;
  }

  // Polls both pages in turn from `page` until each has had its words;
  // the number of polls that took.
  int PollsUntilBothAreLive(int page, int most) {
    bool live[3] = {false, false, false};
    int polls = 0;
    while (!(live[1] && live[2]) && polls < most) {
      live[page] = Poll(page) || live[page];
      page = 3 - page;
      ++polls;
    }
    return polls;
  }

  int wrong = 0;  // polls that took another page's words

 private:
  rtusim::Bytes Words() const {
    return rtusim::Bytes(link->rxFrame + kFrameDataAt, link->rxFrame + FrameLength(link->rxFrame) - 1);
  }
  std::vector<rtusim::Bytes> words;  // by page
};

using RoadAndCount = std::tuple<Road, int>;

std::string RoadAndCountName(const ::testing::TestParamInfo<RoadAndCount>& info) {
  return std::string(commstest::Name(std::get<0>(info.param))) + std::to_string(std::get<1>(info.param));
}

class StalledRtuRoads : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  StalledRtuRoads() : TwoPagePolls(std::get<0>(GetParam())) {}
};
// Held frames: a stall that uses every number, and ones longer than the link
// once followed.
INSTANTIATE_TEST_SUITE_P(Roads, StalledRtuRoads,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(40, 66, 200)),
                         RoadAndCountName);

TEST_P(StalledRtuRoads, EveryQueuedAnswerIsRefusedAndThePollWaitingTakesItsOwn) {
  const int held = std::get<1>(GetParam());
  const int page = PollThroughTheStall(held);
  const auto before = link->Statistics();
  EXPECT_TRUE(Poll(page));  // resumes the RTU, which answers those it held first
  const auto after = link->Statistics();
  EXPECT_EQ(after.frameErrors.lateReply - before.frameErrors.lateReply, static_cast<std::uint32_t>(held));
  EXPECT_EQ(after.goodReplies - before.goodReplies, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
}

// More Local Registers windows than message numbers, polled in turn: a
// poll either goes and is answered at once with its own page's words, or
// waits its turn without sending anything; every page gets its words at
// its share of the polls. An RTU that answers some requests with the last
// reply it gave under their number, however old, gives no page another's.
class ManyPagePolls : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  ManyPagePolls() : TwoPagePolls(std::get<0>(GetParam()), std::get<1>(GetParam())) {}

  // `rounds` polls of every page in turn; by page, the polls that took its words.
  std::vector<int> PollRounds(int rounds) {
    const int pages = std::get<1>(GetParam());
    std::vector<int> got(static_cast<std::size_t>(pages) + 1);
    for (int round = 0; round < rounds; ++round)
      for (int page = 1; page <= pages; ++page) got[static_cast<std::size_t>(page)] += Poll(page) ? 1 : 0;
    return got;
  }
};
INSTANTIATE_TEST_SUITE_P(Roads, ManyPagePolls,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(16, 30)),
                         RoadAndCountName);

TEST_P(ManyPagePolls, TakeTurnsEveryPollSentAnsweredAtOnce) {
  const int pages = std::get<1>(GetParam());
  constexpr int kRounds = 40;
  const auto before = link->Statistics();
  const std::vector<int> got = PollRounds(kRounds);
  const auto after = link->Statistics();
  EXPECT_EQ(after.failedAttempts, before.failedAttempts) << "no poll waited out a time-out";
  int answered = 0;
  for (const int count : got) answered += count;
  EXPECT_EQ(answered + static_cast<int>(after.turnsWaited - before.turnsWaited), kRounds * pages);
  for (int page = 1; page <= pages; ++page)
    EXPECT_GE(got[static_cast<std::size_t>(page)], answered / pages / 2) << "page " << page;
  EXPECT_EQ(wrong, 0);
}

TEST_P(ManyPagePolls, AnRtuRepeatingItsLastReplyUnderANumberGivesNoPageAnothersWords) {
  link->SetReplyTimeoutMs(20);
  sim.RepeatLastReplyEvery(3);
  const std::vector<int> got = PollRounds(8);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(std::count_if(got.begin() + 1, got.end(), [](int count) { return count > 0; }), 0);
}

struct LostCase {
  const char* name;
  bool (*dropped)(int held);  // the RTU never answers the held frame with this index
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

const LostCase kLost[] = {
    {"FirstHeld", [](int i) { return i == 0; }},
    {"OneRetry", [](int i) { return i == 29; }},
    {"EveryOther", [](int i) { return i % 2 == 0; }},
    {"All", [](int) { return true; }},  // as an RTU that restarted
};

class LostRequests : public ::testing::TestWithParam<LostCase>, public TwoPagePolls {
 protected:
  LostRequests() : TwoPagePolls(Road::kSerial) {}  // over TCP a restart would end the connection
};
INSTANTIATE_TEST_SUITE_P(Held, LostRequests, ::testing::ValuesIn(kLost),
                         [](const ::testing::TestParamInfo<LostCase>& info) { return info.param.name; });

// Requests the RTU dropped are listed as unanswered until a later one is
// answered: a reply refused for them costs a poll or two, never a value.
TEST_P(LostRequests, PollsComeBackLiveWithinAFewPolls) {
  std::vector<rtusim::Plan> plans;
  for (int i = 0; i < kHeldFrames; ++i) plans.push_back(GetParam().dropped(i) ? rtusim::kSilence : rtusim::Plan{{Step::kReply}});
  sim.QueuePlans(plans);
  const int page = PollThroughTheStall();
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
}

class ListOutgrown : public ::testing::TestWithParam<Road>, public TwoPagePolls {
 protected:
  ListOutgrown() : TwoPagePolls(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, ListOutgrown, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

// More unanswered attempts than the link lists: it resynchronises before the
// next one goes out. Over TCP on a new connection, where the RTU's answers
// to the old one never come; on the serial line once the line has been
// quiet for a time-out, from an RTU that restarted and dropped what it held.
TEST_P(ListOutgrown, ThePollsComeBackLiveAfterTheLinkResynchronises) {
  LogCapture log;
  constexpr int kHeld = static_cast<int>(UnansweredRequests::kMostListed) + kHeldFrames;
  if (road == Road::kSerial) sim.QueuePlans(std::vector<rtusim::Plan>(kHeld, rtusim::kSilence));
  const int page = PollThroughTheStall(kHeld);
  EXPECT_TRUE(log.Contains("DEBUG", "More requests unanswered than the link can follow: resynchronising."));
  if (road == Road::kTcp) {
    EXPECT_EQ(sim.Connections(), 2);
  }
  // Over the serial line the requests sent since, which the RTU dropped too,
  // cost a poll or two.
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
  EXPECT_EQ(link->Statistics().frameErrors.unplaced, 0u);
}

class LaggingRtu : public ::testing::TestWithParam<RoadAndCount>, public TwoPagePolls {
 protected:
  LaggingRtu() : TwoPagePolls(std::get<0>(GetParam())) { link->SetRetries(std::get<1>(GetParam())); }
};
INSTANTIATE_TEST_SUITE_P(RoadsAndRetries, LaggingRtu,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(0, 1)),
                         RoadAndCountName);

// An RTU slower than the link waits answers each request while a later one
// waits, and falls further behind (5 answers for 6 requests): a backlog of
// a hundred and more unanswered requests builds by itself. No poll takes
// another page's words; once the RTU keeps up again both pages are live.
TEST_P(LaggingRtu, NoPollTakesAnotherPagesWordsAndAllAreLiveOnceItKeepsUp) {
  constexpr int kPolls = 600;
  sim.FallBehind(6);
  for (int i = 0; i < kPolls; ++i) Poll(1 + i % 2);
  EXPECT_GT(link->Statistics().frameErrors.lateReply, static_cast<std::uint32_t>(kPolls * 4 / 5));
  sim.FallBehind(0);
  EXPECT_LE(PollsUntilBothAreLive(1, 6), 2);
}

class RepeatedReplies : public ::testing::TestWithParam<Road>, public TwoPagePolls {
 protected:
  RepeatedReplies() : TwoPagePolls(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, RepeatedReplies, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

// Each reply comes after a copy of the last one the RTU sent for the
// request's message number, long after the number came round: a block reply
// echoes nothing of its block, so the copy is taken, and it must be a copy
// of the page's own earlier words.
TEST_P(RepeatedReplies, ACopyAfterTheNumberCameRoundIsThePagesOwnOlderAnswer) {
  constexpr int kPolls = 300;
  sim.QueuePlans(std::vector<rtusim::Plan>(kPolls, rtusim::Plan{{Step::kCopyOfEarlier}, {Step::kReply}}));
  for (int i = 0; i < kPolls; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
}

// The RTU holds `held` frames (more than the message numbers, so every
// number is listed), answers them all, and each reply comes again `later`
// replies on, as a network that delivers frames twice: through the stall,
// while it answers and for a while after, no poll takes the other page's
// words, and once the copies stop both pages are live.
using Copies = std::tuple<Road, int, int>;  // road, held, later

class CopiesAfterAStall : public ::testing::TestWithParam<Copies>, public TwoPagePolls {
 protected:
  CopiesAfterAStall() : TwoPagePolls(std::get<0>(GetParam())) {}
};
INSTANTIATE_TEST_SUITE_P(Roads, CopiesAfterAStall,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial),
                                            ::testing::Values(16, 20, 30, 40, 50), ::testing::Range(1, 9)),
                         [](const ::testing::TestParamInfo<Copies>& info) {
                           return std::string(commstest::Name(std::get<0>(info.param))) + "Held" +
                                  std::to_string(std::get<1>(info.param)) + "Later" +
                                  std::to_string(std::get<2>(info.param));
                         });

TEST_P(CopiesAfterAStall, NoPollTakesTheOtherPagesWords) {
  const int held = std::get<1>(GetParam());
  const int later = std::get<2>(GetParam());
  constexpr int kPollsAfter = 40;
  sim.QueuePlans(std::vector<rtusim::Plan>(static_cast<std::size_t>(held + kPollsAfter),
                                           rtusim::Plan{{Step::kCopyOfReplyBefore, later}, {Step::kReply}}));
  int page = PollThroughTheStall(held);
  for (int i = 0; i < kPollsAfter; ++i, page = 3 - page) Poll(page);
  while (!sim.Idle()) Poll(page), page = 3 - page;
  EXPECT_LE(PollsUntilBothAreLive(page, 6), 4);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Poll(1 + i % 2)) << i;
  EXPECT_EQ(wrong, 0);
}

// Six windows of one kind polling in turn; the RTU is silent for a while
// (it drops every request), then, before each reply, sends again the last
// reply it gave under the message number of the request, which another
// window may have carried before the silence: a window's poll shows only its
// own values, and every window is live again within two rounds.
class CopiesAfterASilence : public ::testing::TestWithParam<std::tuple<Road, int>>, public TwoPagePolls {
 protected:
  static constexpr int kWindows = 6;
  CopiesAfterASilence() : TwoPagePolls(std::get<0>(GetParam()), kWindows) { link->SetRetries(0); }
};
INSTANTIATE_TEST_SUITE_P(Roads, CopiesAfterASilence,
                         ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial), ::testing::Values(6, 20, 60)),
                         RoadAndCountName);

TEST_P(CopiesAfterASilence, EachWindowShowsOnlyItsOwnValues) {
  const int silent = std::get<1>(GetParam());
  int page = 1;
  const auto round = [&] {
    int answered = 0;
    for (int i = 0; i < kWindows; ++i, page = page % kWindows + 1) answered += Poll(page) ? 1 : 0;
    return answered;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(round(), kWindows);
  for (int silence = 0; silence < 3; ++silence) {
    std::vector<rtusim::Plan> plans(static_cast<std::size_t>(silent), rtusim::kSilence);
    plans.resize(static_cast<std::size_t>(silent + 10 * kWindows), rtusim::Plan{{Step::kCopyOfEarlier}, {Step::kReply}});
    sim.QueuePlans(plans);
    for (int polls = 0; polls < silent; ++polls, page = page % kWindows + 1) EXPECT_FALSE(Poll(page));
    round();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(round(), kWindows) << "silence " << silence << ", round " << i;
  }
  EXPECT_EQ(wrong, 0);
}

// The PC went away while the RTU still had replies to send: the RTU's writes
// fail, it stays up and serves the next connection.
TEST(SimulatedRtu, OutlivesALinkThatLeftWithRepliesQueued) {
  ReplyLink fixture;
  ASSERT_TRUE(fixture.Exchange(Request(Poll::kSlotWords, true)));  // something to queue
  fixture.sim.QueuePlans({{{Step::kHold}, {Step::kQueuedReplies, 16}, {Step::kReply}, {Step::kQueuedReplies, 16}}});
  bool answered = true;
  std::thread status([&] { answered = fixture.Exchange(Request(Poll::kStatus, false)); });
  ASSERT_TRUE(fixture.sim.WaitForFrames(2, 10000));
  fixture.time.Pass(std::chrono::milliseconds(LinkToSimulator::kReplyTimeoutMs + 100));
  status.join();
  ASSERT_FALSE(answered);
  fixture.link->Close();
  fixture.sim.Release();
  ASSERT_TRUE(fixture.sim.WaitUntilIdle(10000));
  EXPECT_TRUE(fixture.Exchange(Request(Poll::kStatus, false)));
  EXPECT_EQ(fixture.sim.Connections(), 2);
}

}  // namespace
