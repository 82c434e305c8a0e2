// Polls that never block their thread: the link's poller writes a request
// and an event loop steps the exchange when the line is readable and when
// its attempt's time is up. The reply is judged as every exchange's is; the
// comms picture and the statistics follow; another conversation, on any
// thread, waits for the poll's exchange by stepping it to its end itself,
// and the poller hears how it ended; a cancel ends the poll as a cancel.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "FakeEventLoop.h"
#include "LinkFixture.h"
#include "comms/FunctionCode.h"
#include "comms/LinkPoller.h"
#include "comms/RtuRequest.h"
#include "comms/RtuStatus.h"
#include "comms/TransferGuard.h"
#include "comms/UnansweredRequests.h"

using namespace Korvane32;
using commstest::FakeEventLoop;
using commstest::LinkToSimulator;
using commstest::Road;
using rtusim::Action;
using rtusim::Bytes;
using rtusim::Step;
using Outcome = LinkPoller::Outcome;

namespace {

// One request as a poll's only step, and what the poll came to.
struct OnePoll : LinkPoller::Waiter {
  explicit OnePoll(RtuRequest request) : request(std::move(request)) {}
  void TakeTurn() override {}

  LinkPoller::Steps Steps() {
    return [this](int done, bool) -> std::optional<PollStep> {
      if (done > 0) return std::nullopt;
      return PollStep::Request(request.Frame(), request.Length(), reply.data());
    };
  }
  std::function<void(Outcome)> Done() {
    return [this](Outcome result) { outcome = result; };
  }

  RtuRequest request;
  std::array<std::uint8_t, kMaxFrameSize> reply{};
  std::optional<Outcome> outcome;
};

// The simulated RTU's address: its replies must come from it.
constexpr int kRtu = 1;

// Local registers page `page`, as its window polls it (a block reply
// echoes none of the block number: two pages' replies differ in their words only).
RtuRequest RegisterPage(int page) {
  RtuRequest request({kRtu, 0}, 254, GetDataBlocks::kCode);
  request.Add8(1);
  request.Add8(0);
  request.Add8(static_cast<std::uint32_t>(63 + page));
  return request;
}

class PollOverTheLoop : public testing::TestWithParam<Road>, public LinkToSimulator {
 protected:
  PollOverTheLoop() : LinkToSimulator(GetParam()) {
    EXPECT_EQ(link->Open(), 0);
    sim.WithState([](rtusim::RtuState& s) {
      for (int i = 0; i < 128; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(i * 7 + 3);
    });
  }

  std::size_t Frames() const { return sim.Received().size(); }
  // The poll's end, running the loop to it.
  std::optional<Outcome> Finish(OnePoll& poll) {
    loop.RunUntil([&] { return poll.outcome.has_value(); });
    return poll.outcome;
  }

  FakeEventLoop loop{time};
  LinkPoller poller{*link, &loop};
  // The window whose polls a test sends by hand.
  struct : LinkPoller::Waiter {
    void TakeTurn() override {}
  } owner;
};

INSTANTIATE_TEST_SUITE_P(Roads, PollOverTheLoop, testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

}  // namespace

TEST_P(PollOverTheLoop, TheRequestGoesOutAtOnceAndTheReplyIsReadWhenTheLineIsReadable) {
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  EXPECT_TRUE(poller.PollOut());
  EXPECT_FALSE(poll.outcome) << "Send does not wait for the reply";
  ASSERT_TRUE(sim.WaitForFrames(1, 10000));
  EXPECT_TRUE(loop.Watching());
  EXPECT_TRUE(loop.TimerSet());

  EXPECT_EQ(Finish(poll), Outcome::kAnswered);
  EXPECT_FALSE(poller.PollOut());
  EXPECT_EQ(FrameCode(poll.reply.data()), kStatusReplyCode);
  EXPECT_EQ(poll.reply[kFrameSourceAt], 1);
  EXPECT_FALSE(loop.Watching()) << "nothing is waited for between polls";
  EXPECT_FALSE(loop.TimerSet());
  // The picture and the counts follow a poll as any exchange.
  EXPECT_EQ(pictures.States(), (std::vector<int>{kGadgetBusyAfterGood, kGadgetGood}));
  EXPECT_EQ(link->Statistics().goodReplies, 1);
  EXPECT_EQ(link->LastResult(), kResultGood);
}

TEST_P(PollOverTheLoop, ASilentRtuGetsEveryAttemptOnTheLoopsTimerAndThePollEndsUnanswered) {
  link->SetRetries(2);
  sim.QueuePlans({rtusim::kSilence, rtusim::kSilence, rtusim::kSilence});
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  EXPECT_EQ(Finish(poll), Outcome::kNotAnswered);
  EXPECT_EQ(Frames(), 3u);
  EXPECT_EQ(link->Statistics().failedAttempts, 3);
  EXPECT_EQ(pictures.States().back(), kGadgetNoReply);
  EXPECT_EQ(pictures.States()[2], kGadgetRetrying);
}

TEST_P(PollOverTheLoop, AReplyStaleCorruptOrFromElsewhereIsDroppedAndTheRightOneTaken) {
  sim.QueuePlans({{{Step::kStale}, {Step::kBadCrc}, {Step::kFromRtu, 7}, {Step::kReply}}});
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  EXPECT_EQ(Finish(poll), Outcome::kAnswered);
  const FrameErrorCounts errors = link->Statistics().frameErrors;
  EXPECT_EQ(errors.staleNumber, 1u);
  EXPECT_EQ(errors.badCrc, 1u);
  EXPECT_EQ(errors.foreignSource, 1u);
  EXPECT_EQ(Frames(), 1u) << "one attempt: the refused frames did not end it";
}

// Polls of two register pages in turn through an RTU that stops and then
// answers everything it kept: no page ever shows the other's words.
TEST_P(PollOverTheLoop, RepliesKeptByAStalledRtuAreJudgedAsEveryExchangesAre) {
  link->SetRetries(1);
  std::array<Bytes, 3> words;
  const auto wordsOf = [](const OnePoll& poll) {
    return Bytes(poll.reply.begin() + kFrameDataAt, poll.reply.begin() + FrameLength(poll.reply.data()) - 1);
  };
  for (const int page : {1, 2}) {
    OnePoll poll(RegisterPage(page));
    ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
    ASSERT_EQ(Finish(poll), Outcome::kAnswered);
    words[page] = wordsOf(poll);
  }
  ASSERT_NE(words[1], words[2]);

  sim.StallFor(20);
  int page = 1;
  int answered = 0;
  for (int polls = 0; polls < 24; ++polls, page = 3 - page) {
    OnePoll poll(RegisterPage(page));
    ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
    if (Finish(poll) != Outcome::kAnswered) continue;
    ++answered;
    EXPECT_EQ(wordsOf(poll), words[page]) << "page " << page << " got another page's words";
  }
  EXPECT_GT(answered, 0) << "polls answered again once the RTU went on";
  // The kept replies no poll took were refused as late, or dropped before
  // a send, as the line's pace had them arrive.
  const FrameErrorCounts errors = link->Statistics().frameErrors;
  EXPECT_GT(errors.lateReply + errors.droppedBytes, 0u);
}

TEST_P(PollOverTheLoop, NoPollStartsWhileTheLinkHoldsAnotherConversation) {
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  {
    TransferGuard transfer(*link);  // a transfer on this thread: polling suspended
    EXPECT_FALSE(poller.Send(poll, poll.Steps(), poll.Done()));
  }
  std::promise<void> held;
  std::promise<void> release;
  std::thread other([&] {
    auto conversation = link->Conversation();
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  EXPECT_FALSE(poller.Send(poll, poll.Steps(), poll.Done()));
  release.set_value();
  other.join();
  EXPECT_EQ(Frames(), 0u);
  EXPECT_FALSE(poll.outcome);

  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  EXPECT_FALSE(link->TryConversation().owns_lock()) << "the poll's exchange holds the link";
  EXPECT_EQ(Finish(poll), Outcome::kAnswered);
  EXPECT_TRUE(link->TryConversation().owns_lock());
}

// A conversation that wants the link while a poll's exchange waits for its
// reply does not go out over it: it steps the poll's exchange to its end
// (on its own thread, waiting on the line), then goes; the poller hears
// how the poll ended from the loop.
TEST_P(PollOverTheLoop, AnotherThreadsConversationWaitsForThePollsExchangeByEndingIt) {
  sim.QueuePlans({{{Step::kDelay, 50}, {Step::kReply}}});
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  ASSERT_TRUE(sim.WaitForFrames(1, 10000));

  bool otherAnswered = false;
  std::thread other([&] {
    std::uint8_t request[8] = {kRtu, 8, 254, 0, 0, RequestRTUStatus::kCode};
    std::uint8_t reply[kMaxFrameSize];
    otherAnswered = link->ConverseWait(request, 6, reply, 0);
  });
  other.join();
  EXPECT_TRUE(otherAnswered);
  EXPECT_FALSE(poll.outcome) << "told on the loop's thread only";
  ASSERT_TRUE(loop.RunPosted());
  EXPECT_EQ(poll.outcome, Outcome::kAnswered) << "the poll's own reply, read by the other conversation";
  EXPECT_FALSE(poller.PollOut());
  EXPECT_EQ(Frames(), 2u);
  EXPECT_EQ(link->Statistics().goodReplies, 2);
  EXPECT_EQ(link->Statistics().frameErrors.lateReply, 0u);
}

// The poller stops (the program ends) or goes while another thread's
// conversation steps its poll's exchange to its end and the RTU has not
// answered yet: that conversation still reads the poll's reply into the
// exchange, whose buffers live until it is done with them; the poll's own
// buffer is never written afterwards and its window hears nothing more.
TEST_P(PollOverTheLoop, AnotherThreadEndsThePollsExchangeAfterThePollerStoppedOrWent) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "poller destroyed" : "poller stopped");
    const LinkStatistics before = link->Statistics();
    const std::size_t framesBefore = Frames();
    auto doomed = std::make_unique<LinkPoller>(*link, &loop);
    sim.QueuePlans({{{Step::kHold}, {Step::kReply}}});
    OnePoll poll(RegisterPage(1));
    int told = 0;
    ASSERT_TRUE(doomed->Send(poll, poll.Steps(), [&](Outcome result) {
      ++told;
      poll.outcome = result;
    }));

    bool otherAnswered = false;
    std::thread other([&] {
      std::uint8_t request[8] = {kRtu, 8, 254, 0, 0, RequestRTUStatus::kCode};
      std::uint8_t reply[kMaxFrameSize];
      otherAnswered = link->ConverseWait(request, 6, reply, 0);
    });
    // Its only wait on the line before its own request goes is for the poll's reply.
    EXPECT_TRUE(time.WaitUntilWaitedOn()) << "the other conversation steps the poll's exchange";
    if (destroyed) {
      doomed.reset();
    } else {
      doomed->Stop();
      EXPECT_EQ(poll.outcome, Outcome::kCancelled);
    }
    sim.Release();
    other.join();
    EXPECT_TRUE(otherAnswered);
    if (!destroyed) {
      ASSERT_TRUE(loop.RunPosted()) << "word that the exchange ended, for a poller that no longer listens";
      doomed.reset();
    }
    EXPECT_EQ(told, destroyed ? 0 : 1);
    EXPECT_EQ(poll.reply, decltype(poll.reply){}) << "the poll's buffer is left alone once the poller let go";
    const LinkStatistics after = link->Statistics();
    // The poll's requests (a status request clears its number first where
    // needed) and the other's: each answered, each with its own reply.
    EXPECT_EQ(after.goodReplies - before.goodReplies, Frames() - framesBefore)
        << "the poll's reply and the other's, each its own";
    EXPECT_EQ(after.frameErrors.lateReply, before.frameErrors.lateReply);
  }
}

// The same on the loop's own thread: a blocking exchange there (a command
// of the GUI thread) lets the poll's exchange end first.
TEST_P(PollOverTheLoop, AConversationOnTheLoopsThreadLetsThePollsExchangeEndFirst) {
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  std::uint8_t request[8] = {kRtu, 8, 254, 0, 0, RequestRTUStatus::kCode};
  std::uint8_t reply[kMaxFrameSize];
  EXPECT_TRUE(link->ConverseWait(request, 6, reply, 0));
  const auto frames = sim.Received();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NE(frames[0].bytes[5], frames[1].bytes[5]) << "two requests, one after the other";
  EXPECT_EQ(Finish(poll), Outcome::kAnswered);
  EXPECT_EQ(link->Statistics().goodReplies, 2);
}

TEST_P(PollOverTheLoop, APollOutWhenTheLinkIsCancelledEndsAsACancelAndSendsNothingMore) {
  link->SetRetries(3);
  sim.QueuePlans({rtusim::kSilence});
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  link->CancelExchanges();
  EXPECT_EQ(Finish(poll), Outcome::kCancelled);
  EXPECT_EQ(Frames(), 1u);
  link->ResumeExchanges();
}

// A poll of several requests sends each once the one before is answered;
// the steps see the link held by the poll and may send what wants no reply.
TEST_P(PollOverTheLoop, APollsStepsGoOneAfterAnotherWithTheLinkHeldBetween) {
  std::array<RtuRequest, 2> requests{RegisterPage(1), RegisterPage(2)};
  std::array<std::array<std::uint8_t, kMaxFrameSize>, 2> replies{};
  std::vector<bool> heard;
  bool heldBetween = false;
  std::optional<Outcome> outcome;
  const auto steps = [&](int done, bool answered) -> std::optional<PollStep> {
    if (done > 0) heard.push_back(answered);
    if (done == 1)
      heldBetween = !std::async(std::launch::async, [&] { return link->TryConversation().owns_lock(); }).get();
    if (done == 2) return std::nullopt;
    return PollStep::Request(requests[done].Frame(), requests[done].Length(), replies[done].data());
  };
  ASSERT_TRUE(poller.Send(owner, steps, [&](Outcome result) { outcome = result; }));
  loop.RunUntil([&] { return outcome.has_value(); });
  EXPECT_EQ(outcome, Outcome::kAnswered);
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  // Each step's first request under its number is preceded by the status
  // request that clears it: what the RTU last answered under a number before
  // the link opened is not known.
  EXPECT_EQ(Frames(), 4u);
  EXPECT_NE(Bytes(replies[0].begin(), replies[0].begin() + 40), Bytes(replies[1].begin(), replies[1].begin() + 40));
  EXPECT_TRUE(heldBetween);
}

TEST_P(PollOverTheLoop, AListenTakesWhatTheRtuSendsOfItsOwnAccordWithinItsTime) {
  std::array<std::uint8_t, kMaxFrameSize> heard{};
  std::optional<Outcome> outcome;
  const auto listen = [&](int done, bool) -> std::optional<PollStep> {
    if (done > 0) return std::nullopt;
    return PollStep::Listen(heard.data(), 4, std::chrono::milliseconds(1000));
  };
  if (GetParam() == Road::kTcp) {
    ASSERT_TRUE(sim.WaitForConnections(1, 10000));
  }
  sim.SendRaw({1, 2, 3, 4, 5}, GetParam() == Road::kSerial);
  ASSERT_GT(WaitForFd(link->InputFd(), POLLIN, LinkClock::now() + std::chrono::seconds(10)), 0);
  ASSERT_TRUE(poller.Send(owner, listen, [&](Outcome result) { outcome = result; }));
  loop.RunUntil([&] { return outcome.has_value(); });
  EXPECT_EQ(outcome, Outcome::kAnswered);
  EXPECT_EQ(Bytes(heard.begin(), heard.begin() + 5), (Bytes{1, 2, 3, 4, 0}));
  EXPECT_EQ(Frames(), 0u);

  outcome.reset();
  ASSERT_TRUE(poller.Send(owner, listen, [&](Outcome result) { outcome = result; }));
  loop.RunUntil([&] { return outcome.has_value(); });
  EXPECT_EQ(outcome, Outcome::kNotAnswered) << "one byte came (the fifth), not four";
}

// A link that is not open is opened on a thread of its own, never on the
// loop's (a connection can take its whole time-out to fail); the polls go
// once it is open. A connection that breaks under a poll is not made again
// within it.
TEST(PollOverTcp, AClosedLinkIsOpenedAwayFromTheLoopAndABrokenOneIsNotMadeAgainWithinAPoll) {
  LinkToSimulator sim(Road::kTcp);
  FakeEventLoop loop(sim.time);
  LinkPoller poller(*sim.link, &loop);
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  EXPECT_FALSE(poller.Send(poll, poll.Steps(), poll.Done())) << "nothing is sent while the link opens";
  ASSERT_TRUE(sim.sim.WaitForConnections(1, 10000));
  sim.link->Conversation();  // the opener's hold on the link ends once it is open
  OnePoll later(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(later, later.Steps(), later.Done()));
  loop.RunUntil([&] { return later.outcome.has_value(); });
  EXPECT_EQ(later.outcome, Outcome::kAnswered);

  sim.link->SetRetries(2);
  sim.sim.QueuePlans({{{Step::kClose, 0}}});
  OnePoll broken(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(broken, broken.Steps(), broken.Done()));
  loop.RunUntil([&] { return broken.outcome.has_value(); });
  EXPECT_EQ(broken.outcome, Outcome::kNotAnswered);
  EXPECT_FALSE(sim.link->IsOpen()) << "left closed for the next poll to open away";
  EXPECT_EQ(sim.sim.Connections(), 1);
}

// A link with more attempts unanswered than it can follow is
// resynchronised before the next poll, on a thread of its own (over TCP a
// new connection), never on the loop's.
TEST(PollOverTcp, ALinkThatCanFollowNoMoreUnansweredRequestsIsResynchronisedAwayFromTheLoop) {
  LinkToSimulator sim(Road::kTcp);
  ASSERT_EQ(sim.link->Open(), 0);
  FakeEventLoop loop(sim.time);
  LinkPoller poller(*sim.link, &loop);
  sim.sim.SetHandler(RequestRTUStatus::kCode,
                     [](const Bytes&, rtusim::RtuState&) -> std::optional<rtusim::Reply> { return {}; });
  std::size_t polls = 0;
  for (; polls <= UnansweredRequests::kMostListed; ++polls) {
    OnePoll poll(RtuStatusRequest(kRtu, 254));
    if (!poller.Send(poll, poll.Steps(), poll.Done())) break;
    loop.RunUntil([&] { return poll.outcome.has_value(); });
    ASSERT_EQ(poll.outcome, Outcome::kNotAnswered);
  }
  EXPECT_EQ(polls, UnansweredRequests::kMostListed) << "every attempt listed, then none sent before the link is ready";
  ASSERT_TRUE(sim.sim.WaitForConnections(2, 10000)) << "a new connection: no reply to the old one's requests can come";
  sim.link->Conversation();  // the resynchronisation's hold on the link ends once it is done
  sim.sim.SetHandler(RequestRTUStatus::kCode, rtusim::DefaultHandlers().at(RequestRTUStatus::kCode));
  OnePoll answered(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(answered, answered.Steps(), answered.Done()));
  loop.RunUntil([&] { return answered.outcome.has_value(); });
  EXPECT_EQ(answered.outcome, Outcome::kAnswered);
}

// A connection the RTU closes reads as readable for ever: the loop stops
// listening to it until the next attempt instead of spinning.
TEST(PollOverTcp, APeerThatClosedTheConnectionIsNotHeardAgainUntilTheNextAttempt) {
  LinkToSimulator sim(Road::kTcp);
  ASSERT_EQ(sim.link->Open(), 0);
  FakeEventLoop loop(sim.time);
  LinkPoller poller(*sim.link, &loop);
  sim.sim.QueuePlans({{{Step::kClose, 5}}});
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  int events = 0;
  loop.RunUntil([&] {
    ++events;
    return poll.outcome.has_value();
  });
  EXPECT_EQ(poll.outcome, Outcome::kNotAnswered);
  EXPECT_LT(events, 20);
}

// ---- the windows' due times, kept by the poller ----

namespace {

using Ms = std::chrono::milliseconds;

// Timers in the poller's schedule, on the link's simulated time.
class PollerSchedule : public testing::Test, public LinkToSimulator {
 protected:
  PollerSchedule() { poller.SetClock([this] { return time.Now(); }); }

  Ms Since() { return std::chrono::duration_cast<Ms>(time.Now() - start); }
  // A timer that notes the time of each of its ticks under `name`.
  std::unique_ptr<LinkPoller::Timer> Noting(char name) {
    return std::make_unique<LinkPoller::Timer>(poller, [this, name] { ticks.emplace_back(name, Since().count()); });
  }

  FakeEventLoop loop{time};
  LinkPoller poller{*link, &loop};
  const Deadline start = time.Now();
  std::vector<std::pair<char, long>> ticks;
};

}  // namespace

// Timers of different periods tick at their own due times, earliest first,
// from the loop's one timer, which is armed for the earliest due each time.
TEST_F(PollerSchedule, TimersOfDifferentPeriodsTickAtTheirDueTimesFromOneLoopTimer) {
  auto slow = Noting('b');
  auto fast = Noting('a');
  slow->Start(Ms(700));  // in the schedule first, due later
  fast->Start(Ms(300));
  EXPECT_EQ(loop.TimerAt(), start + Ms(300));
  ASSERT_TRUE(loop.RunUntil([&] { return ticks.size() == 7; }));
  EXPECT_EQ(ticks, (std::vector<std::pair<char, long>>{
                       {'a', 300}, {'a', 600}, {'b', 700}, {'a', 900}, {'a', 1200}, {'b', 1400}, {'a', 1500}}));
  EXPECT_EQ(loop.TimerAt(), start + Ms(1800));
}

// A timer killed, or gone with its window, ticks no more; with no timer
// running and no poll out the loop waits for nothing.
TEST_F(PollerSchedule, ATimerKilledOrGoneTicksNoMoreAndLeavesTheLoopIdle) {
  auto killed = Noting('k');
  auto gone = Noting('g');
  auto kept = Noting('a');
  killed->Start(Ms(100));
  gone->Start(Ms(150));
  kept->Start(Ms(200));
  ASSERT_TRUE(loop.RunUntil([&] { return ticks.size() == 2; }));
  killed->Kill();
  gone.reset();
  ASSERT_TRUE(loop.RunUntil([&] { return ticks.size() == 4; }));
  EXPECT_EQ(ticks, (std::vector<std::pair<char, long>>{{'k', 100}, {'g', 150}, {'a', 200}, {'a', 400}}));
  EXPECT_FALSE(killed->Running());
  kept->Kill();
  EXPECT_FALSE(loop.TimerSet()) << "nothing runs at idle";
}

// A timer started again starts its period afresh; one of period 0 ticks
// once each time the loop comes round, never spinning within a round.
TEST_F(PollerSchedule, ATimerStartedAgainCountsFromThenAndOneOfPeriodZeroTicksOncePerRound) {
  auto other = Noting('a');
  other->Start(Ms(100));
  int zeroTicks = 0;
  LinkPoller::Timer zero(poller, [&] {
    if (++zeroTicks == 3) zero.Start(Ms(250));
  });
  zero.Start(Ms(0));
  ASSERT_TRUE(loop.RunUntil([&] { return zeroTicks == 4; }));
  EXPECT_EQ(Since(), Ms(250)) << "a period after it was started again";
  EXPECT_EQ(ticks, (std::vector<std::pair<char, long>>{{'a', 100}, {'a', 200}}));
}

// The loop's one timer serves a poll's exchange and the windows' due
// times alike: windows tick while a poll waits for a silent RTU, and the
// poll still ends at its attempt's deadline.
TEST_F(PollerSchedule, WindowsTickWhileAPollWaitsAndThePollEndsAtItsDeadline) {
  EXPECT_EQ(link->Open(), 0);
  link->SetRetries(0);
  sim.QueuePlans({rtusim::kSilence});
  std::vector<bool> pollOutAtTick;
  LinkPoller::Timer window(poller, [&] { pollOutAtTick.push_back(poller.PollOut()); });
  window.Start(Ms(40));
  OnePoll poll(RtuStatusRequest(kRtu, 254));
  ASSERT_TRUE(poller.Send(poll, poll.Steps(), poll.Done()));
  ASSERT_TRUE(loop.RunUntil([&] { return poll.outcome.has_value(); }));
  EXPECT_EQ(poll.outcome, Outcome::kNotAnswered);
  EXPECT_GE(Since(), Ms(kReplyTimeoutMs));
  EXPECT_LT(Since(), Ms(kReplyTimeoutMs + 40)) << "ended at its deadline, not at a window's tick after it";
  EXPECT_EQ(pollOutAtTick, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(loop.TimerAt(), start + Ms(160)) << "armed for the window's next tick";
}

// Windows due within a twentieth of a period of each other tick on one wake
// of the loop, at the later due; one alone ticks at its own.
TEST_F(PollerSchedule, WindowsDueCloseTogetherTickOnOneWake) {
  auto first = Noting('a');
  auto close = Noting('b');
  auto apart = Noting('c');
  first->Start(Ms(500));
  close->Start(Ms(520));  // within 25 ms of the first
  apart->Start(Ms(560));
  EXPECT_EQ(loop.TimerAt(), start + Ms(520));
  ASSERT_TRUE(loop.RunUntil([&] { return ticks.size() == 3; }));
  EXPECT_EQ(ticks, (std::vector<std::pair<char, long>>{{'a', 520}, {'b', 520}, {'c', 560}}));
}
