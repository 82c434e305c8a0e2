// The numbers requests get, whose reply a frame is when it would answer more
// than one listed request, why a frame is not the reply, and a list that has
// lost track.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ModelRtu.h"
#include "SimFrame.h"
#include "comms/PollTurns.h"
#include "comms/RtuFrame.h"
#include "comms/UnansweredRequests.h"

using Korvane32::UnansweredRequests;
using Placement = Korvane32::UnansweredRequests::Placement;
using Korvane32::PollTurns;
using Korvane32::kRequestCodeAt;

namespace {

// A status request to `rtu`, frame bytes 1 onward, and room for its CRC.
std::vector<std::uint8_t> StatusRequest(int rtu = 1) { return {static_cast<std::uint8_t>(rtu), 8, 254, 0, 0, 34, 0, 0}; }

// Begins an exchange of `request` (with room for its CRC) as the link does:
// under the number the list chooses, or, for a window's poll (`holder` not
// 0), under the number it holds; its number.
int Begin(UnansweredRequests& list, std::vector<std::uint8_t> request, UnansweredRequests::Holder holder = 0) {
  const int len = static_cast<int>(request.size()) - 2;
  const int number = holder == 0 ? list.Choose(request.data(), len) : list.Hold(holder, request.data(), len).number;
  EXPECT_NE(number, 0);
  list.Begin(request.data(), len, number, holder);
  return number;
}

// Begins an exchange of the status request to `rtu`; its number.
int Begin(UnansweredRequests& list, int rtu = 1, UnansweredRequests::Holder holder = 0) {
  return Begin(list, StatusRequest(rtu), holder);
}

// Exchanges that go unanswered, one with each number in turn.
void ListUnanswered(UnansweredRequests& list, const std::vector<int>& numbers) {
  for (const int number : numbers) {
    list.SetNextNumber(number);
    Begin(list);
    list.Sent();
  }
}

// A register page's block request, frame bytes 1 onward, and room for its
// CRC; its reply echoes nothing of the page.
std::vector<std::uint8_t> PageRequest(int page) {
  return {1, 11, 254, 0, 0, 12, 1, 0, static_cast<std::uint8_t>(63 + page), 0, 0};
}

// A block of three words, the first `word`, answering message number `number`.
rtusim::Bytes PageReply(int number, int word) {
  return rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 13,
                            rtusim::Bytes{0, 0, 3, 0, static_cast<std::uint8_t>(word), 0, 0, 0, 0});
}

rtusim::Bytes StatusReply(int number, int source = 1, std::uint8_t code = 35) {
  return rtusim::BuildFrame(0xAE, 254, static_cast<std::uint8_t>(source), 0, static_cast<std::uint8_t>(number << 4),
                            code, rtusim::Bytes(24, 0));
}

TEST(UnansweredRequests, ANewNumberAvoidsTheListedOnes) {
  const struct {
    const char* name;
    std::vector<int> listed;
    int preferred;
    int number;
  } cases[] = {
      {"none listed", {}, 7, 7},
      {"the preferred one listed", {7, 8}, 7, 9},
      {"wraps after 15", {15}, 15, 1},
      // Every number listed: the one first listed the latest (15, at 14).
      {"all listed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}, 3, 15},
  };
  for (const auto& c : cases) {
    UnansweredRequests list;
    ListUnanswered(list, c.listed);
    list.SetNextNumber(c.preferred);
    auto status = StatusRequest();
    EXPECT_EQ(list.Choose(status.data(), 6), c.number) << c.name;
    EXPECT_EQ(Begin(list), c.number) << c.name;
  }
}

// A number passed over because it was listed comes round after the ones
// that follow it, as a counter would, even once it is free again: the
// numbering of a transfer with an unanswered block is the same as before.
TEST(UnansweredRequests, NumbersTakenInTurnStayInTurn) {
  UnansweredRequests list;
  ListUnanswered(list, {7});
  list.SetNextNumber(7);
  ASSERT_EQ(Begin(list), 8);
  list.Sent();
  ASSERT_EQ(list.Take(StatusReply(8).data()), Placement::kCurrent);
  ASSERT_EQ(list.Size(), 0u);  // 7 will never be answered now
  std::vector<int> numbers;
  for (int i = 0; i < 16; ++i) {
    numbers.push_back(Begin(list));
    list.Sent();
    list.Take(StatusReply(numbers.back()).data());
  }
  EXPECT_EQ(numbers, (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Two windows' polls and requests between them: each poll keeps the number
// it holds, answered or not, through silences; no other request whose reply
// looks like a poll's takes a poll's number, while requests of other kinds
// may.
TEST(UnansweredRequests, AWindowsPollKeepsItsNumberAndNoRequestOfItsKindTakesIt) {
  UnansweredRequests list;
  const auto exchange = [&](const std::vector<std::uint8_t>& request, UnansweredRequests::Holder holder, bool answered) {
    const int number = Begin(list, request, holder);
    list.Sent();
    if (answered) {
      const auto reply = request[kRequestCodeAt] == 34 ? StatusReply(number) : PageReply(number, 0);
      EXPECT_EQ(list.Take(reply.data()), Placement::kCurrent);
    }
    return number;
  };
  const int first = exchange(PageRequest(1), 1, true);
  const int second = exchange(PageRequest(2), 2, true);
  ASSERT_NE(first, second);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(exchange(PageRequest(1), 1, i % 3 != 0), first) << i;
    const int block = exchange(PageRequest(3 + i % 5), 0, true);  // a single read of a block
    EXPECT_NE(block, first) << i;
    EXPECT_NE(block, second) << i;
    exchange(StatusRequest(), 0, true);  // of another kind: it may go under a page's number
    EXPECT_EQ(exchange(PageRequest(2), 2, i % 4 != 0), second) << i;
  }
  // A silence longer than every number: the polls keep theirs.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(exchange(PageRequest(1), 1, false), first);
    EXPECT_EQ(exchange(PageRequest(2), 2, false), second);
  }
  list.Clear();  // a reconnect
  EXPECT_EQ(exchange(PageRequest(1), 1, true), first);
  EXPECT_EQ(exchange(PageRequest(2), 2, true), second);
  // A window that closed leaves its number to the others.
  list.Release(1);
  EXPECT_EQ(list.HeldBy(1), 0);
  EXPECT_EQ(list.HeldByKind(PageRequest(9).data(), 9), 1);
}

// While windows are open, a transfer of a window's kind leaves numbers
// alone, which windows opened after it take clean. A number under which a reply like its own may
// still come (another request of its kind listed under it or gone within the
// copy watch) is the next window's all the same, but its poll waits until
// the watch has passed.
TEST(UnansweredRequests, APollWaitsUntilNoReplyLikeItsOwnMayComeUnderItsNumber) {
  UnansweredRequests list;
  auto status = StatusRequest();
  ASSERT_NE(list.Hold(100, status.data(), 6).number, 0);  // a live window is open
  // A transfer of blocks, the last ones unanswered.
  std::set<int> used;
  for (int i = 0; i < 30; ++i) {
    const int number = Begin(list, PageRequest(10 + i));
    used.insert(number);
    list.Sent();
    if (i < 25) {
      ASSERT_EQ(list.Take(PageReply(number, 0).data()), Placement::kCurrent);
    }
  }
  EXPECT_EQ(used.size(), static_cast<std::size_t>(UnansweredRequests::kNumbers - UnansweredRequests::kKeptForWindows));
  // Windows opened after it take the numbers kept, clean.
  UnansweredRequests::Holder window = 1;
  for (; window <= UnansweredRequests::kKeptForWindows; ++window) {
    auto page = PageRequest(static_cast<int>(window));
    const auto kept = list.Hold(window, page.data(), 9);
    ASSERT_NE(kept.number, 0);
    EXPECT_FALSE(used.count(kept.number)) << window;
    EXPECT_FALSE(list.MustWaitFor(kept.number, page.data(), 9)) << window;
    EXPECT_FALSE(list.NeedsClearing(kept.number, page.data(), 9)) << window;
  }
  // The next one takes a number the transfer went under and waits.
  auto next = PageRequest(static_cast<int>(window));
  const auto held = list.Hold(window, next.data(), 9);
  ASSERT_NE(held.number, 0);
  EXPECT_TRUE(list.MustWaitFor(held.number, next.data(), 9));
  // The copy watch passes with requests of another kind, answered.
  for (std::uint64_t i = 0; i <= UnansweredRequests::kCopyHorizon; ++i) {
    const int number = Begin(list);
    list.Sent();
    list.Take(StatusReply(number).data());
  }
  EXPECT_FALSE(list.MustWaitFor(held.number, next.data(), 9));
  EXPECT_EQ(list.HeldBy(window), held.number);
}

// When the link opens, what the RTU last answered under a number is not
// known: a poll clears its number first, once.
TEST(UnansweredRequests, AfterTheLinkOpensEveryNumberIsClearedBeforeAPollUnderIt) {
  UnansweredRequests list;
  list.LinkOpened();
  auto page = PageRequest(1);
  const int number = list.Hold(1, page.data(), 9).number;
  ASSERT_NE(number, 0);
  EXPECT_TRUE(list.NeedsClearing(number, page.data(), 9));
  EXPECT_FALSE(list.MustWaitFor(number, page.data(), 9));
  auto clearing = UnansweredRequests::ClearingRequest(page.data());
  list.Begin(clearing.data(), static_cast<int>(clearing.size()) - 2, number);
  list.Sent();
  ASSERT_EQ(list.Take(StatusReply(number).data()), Placement::kCurrent);
  EXPECT_FALSE(list.NeedsClearing(number, page.data(), 9));
  // A status poll is never held back by what is not known.
  auto status = StatusRequest();
  const int statusNumber = list.Hold(2, status.data(), 6).number;
  ASSERT_NE(statusNumber, 0);
  EXPECT_FALSE(list.NeedsClearing(statusNumber, status.data(), 6));
}

// Windows polling the identical request share one number: it counts once
// among the numbers of their kind.
TEST(UnansweredRequests, PollsOfTheIdenticalRequestShareANumber) {
  UnansweredRequests list;
  auto page = PageRequest(1);
  const int number = list.Hold(1, page.data(), 9).number;
  EXPECT_EQ(list.Hold(2, page.data(), 9).number, number);
  EXPECT_EQ(list.HeldByKind(page.data(), 9), 1);
  list.Release(1);
  EXPECT_EQ(list.HeldBy(2), number);
}

TEST(UnansweredRequests, ThePollsOfOneKindLeaveANumberForTheOthers) {
  UnansweredRequests list;
  for (int w = 1; w <= UnansweredRequests::kMostHeldByKind; ++w) {
    auto page = PageRequest(w);
    EXPECT_NE(list.Hold(static_cast<UnansweredRequests::Holder>(w), page.data(), 9).number, 0) << w;
  }
  auto last = PageRequest(20);
  const auto full = list.Hold(99, last.data(), 9);
  EXPECT_EQ(full.number, 0);
  EXPECT_EQ(full.why, UnansweredRequests::NoHold::kKindFull);
  // A single read of a block goes under the one number left, again and again.
  const int left = list.Choose(last.data(), 9);
  for (int w = 1; w <= UnansweredRequests::kMostHeldByKind; ++w) EXPECT_NE(list.HeldBy(static_cast<UnansweredRequests::Holder>(w)), left);
  // A status poll holds a number beside a page.
  auto status = StatusRequest();
  EXPECT_NE(list.Hold(100, status.data(), 6).number, 0);
}

// What a number remembers does not grow with a transfer: after 50,000
// distinct blocks the record behind each number is as small as before, and
// a poll of another kind still takes a number at once.
TEST(UnansweredRequests, ATransferOfManyBlocksLeavesABoundedRecord) {
  UnansweredRequests list;
  for (int i = 0; i < 50000; ++i) {
    std::vector<std::uint8_t> block{1, 11, 254, 0, 0, 22, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 0, 0, 0};
    const int number = Begin(list, block);
    list.Sent();
    const auto ack = rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 0, rtusim::Bytes{});
    ASSERT_EQ(list.Take(ack.data()), Placement::kCurrent) << i;
  }
  EXPECT_LE(list.RecordSize(), static_cast<std::size_t>(4 * UnansweredRequests::kNumbers));
  auto page = PageRequest(1);
  EXPECT_NE(list.Hold(1, page.data(), 9).number, 0) << "an acknowledgement is no block";
}

// The same question twice with the same number (every number was listed):
// the reply is the earlier exchange's, which goes with every request sent
// before it; the next reply with that number is the current exchange's.
TEST(UnansweredRequests, AReplyIsTheOldestListedRequestsItAnswers) {
  UnansweredRequests list;
  ListUnanswered(list, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  ASSERT_EQ(Begin(list), 15);
  list.Sent();
  EXPECT_EQ(list.Take(StatusReply(0).data()), Placement::kStaleNumber);  // answers none
  EXPECT_EQ(list.Size(), 16u);
  EXPECT_EQ(list.Take(StatusReply(15).data()), Placement::kEarlier);
  EXPECT_EQ(list.Size(), 1u);  // those before it were dropped by the RTU
  EXPECT_EQ(list.Take(StatusReply(15).data()), Placement::kCurrent);
  EXPECT_EQ(list.Size(), 0u);
}

TEST(UnansweredRequests, AFrameThatIsNotTheReplySaysWhy) {
  auto spoiled = [](rtusim::Bytes frame) {
    frame.back() ^= 1;
    return frame;
  };
  const struct {
    const char* name;
    rtusim::Bytes frame;
    Placement placement;
  } cases[] = {
      {"the reply", StatusReply(3), Placement::kCurrent},
      {"another number", StatusReply(4), Placement::kStaleNumber},
      {"another number, its CRC wrong", spoiled(StatusReply(4)), Placement::kStaleNumber},
      {"its CRC wrong", spoiled(StatusReply(3)), Placement::kBadCrc},
      {"from another RTU", StatusReply(3, 7), Placement::kForeignSource},
      {"another kind of reply", StatusReply(3, 1, 11), Placement::kNotThisReply},
  };
  for (const auto& c : cases) {
    UnansweredRequests list;
    list.SetNextNumber(3);
    Begin(list);
    list.Sent();
    EXPECT_EQ(list.Take(c.frame.data()), c.placement) << c.name;
    EXPECT_EQ(list.Size(), c.placement == Placement::kCurrent ? 0u : 1u) << c.name;
  }
}

// Full, the list asks for room; an attempt listed anyway loses track, and
// then not even the waiting request's own reply is placed until it starts
// again.
TEST(UnansweredRequests, AListThatLostTrackPlacesNothingUntilCleared) {
  UnansweredRequests list;
  for (std::size_t i = 0; i < UnansweredRequests::kMostListed; ++i) {
    ASSERT_TRUE(list.HasRoom());
    Begin(list, 1 + static_cast<int>(i % 2));
    list.Sent();
  }
  EXPECT_FALSE(list.HasRoom());
  const int number = Begin(list);
  list.Sent();
  EXPECT_EQ(list.Take(StatusReply(number).data()), Placement::kUnplaced);
  EXPECT_FALSE(list.HasRoom());
  list.Clear();
  EXPECT_TRUE(list.HasRoom());
  list.Sent();
  EXPECT_EQ(list.Take(StatusReply(number).data()), Placement::kCurrent);
}

// An RTU and a network misbehaving at random (ModelRtu): drops, stalls,
// repeats of the last reply under a number, replies delivered again 1-60
// requests later, and now and then a copy of any reply ever carried.
commstest::ModelRtu MisbehavingRtu(std::uint32_t seed, int copyOneIn = 200, int lateCopyFurthest = 60) {
  commstest::Faults faults;
  faults.lateCopyFurthest = lateCopyFurthest;
  faults.dropOneIn = 20;
  faults.repeatOneIn = 20;
  faults.copyOneIn = copyOneIn;
  faults.stallOneIn = 300;
  faults.lateCopyOneIn = 10;
  return commstest::ModelRtu(seed, faults);
}

// Windows polling register pages (replies that tell no page from another)
// through the poller's turns and the request list as the link drives them,
// against the RTU above, while single reads of other blocks, block
// uploads and block downloads go between the polls.
struct TurnsRun {
  int polls = 0;
  int answered = 0;
  int wrong = 0;
  int waited = 0;
  std::map<int, int> byWindow;
  int reads = 0;       // a transfer's block reads that took a block
  int readsWrong = 0;  // of them another block's
  long frames = 0;     // attempts sent in all
};

class LinkModel {
 public:
  LinkModel(int windows, std::uint32_t seed, int copyOneIn = 200, int lateCopyFurthest = 60)
      : rtu(MisbehavingRtu(seed, copyOneIn, lateCopyFurthest)), random(seed), owners(static_cast<std::size_t>(windows) + 1) {}

  // The windows open, then poll in turn among the other requests.
  TurnsRun Run(int polls) {
    const int windows = static_cast<int>(owners.size()) - 1;
    for (int window = 1; window <= windows; ++window) Poll(window);
    for (int window = 1; run.polls < polls; window = window % windows + 1) {
      if (Chance(40)) SingleRead();
      if (Chance(400)) Transfer();
      Poll(window);
    }
    return run;
  }

 private:
  using Kind = PollTurns::Turn::Kind;
  struct Owner {};

  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // One attempt of `request` under `number` (0: as the link takes its
  // turn for a request that is no poll's); the frame it took, if any.
  std::optional<rtusim::Bytes> Exchange(std::vector<std::uint8_t> request, int number, UnansweredRequests::Holder holder) {
    const int len = static_cast<int>(request.size()) - 2;
    if (number == 0) return Read(request);
    list.Begin(request.data(), len, number, holder, transferWatch);
    ++run.frames;
    if (!list.HasRoom()) list.Clear();
    list.Sent();
    now += std::chrono::milliseconds(30);
    for (const auto& frame : rtu.Receive(request))
      if (list.Take(frame.data()) == Placement::kCurrent) return frame;  // what follows is dropped at the next send  // what follows is dropped at the next send
    return std::nullopt;
  }

  // A request that is no poll's, as the link sends it: the status
  // requests its turn asks for first, then up to two attempts.
  std::optional<rtusim::Bytes> Read(const std::vector<std::uint8_t>& request) {
    using ReadKind = UnansweredRequests::Turn::Kind;
    const int len = static_cast<int>(request.size()) - 2;
    const auto status = UnansweredRequests::ClearingRequest(request.data());
    transferWatch = list.TransferWatch(request.data(), len);
    std::optional<rtusim::Bytes> frame;
    for (int passes = 0; passes <= UnansweredRequests::kMostPasses && !frame; ++passes) {
      const auto turn = list.NextTurn(request.data(), len);
      if (turn.kind != ReadKind::kGo) {
        // A status request left unanswered, as the retries say, fails the read.
        if (!Exchange(status, turn.number, 0) && !Exchange(status, turn.number, 0)) break;
        if (turn.kind == ReadKind::kPass || list.NeedsClearing(turn.number, request.data(), len)) continue;
      }
      for (int attempt = 0; attempt < 2 && !frame; ++attempt) frame = Exchange(request, turn.number, 0);
      break;
    }
    transferWatch.reset();
    return frame;
  }

  // Each block read that took a reply is checked for its page's word.
  void ReadPage(int page) {
    const auto frame = Exchange(PageRequest(page), 0, 0);
    if (!frame || (*frame)[6] != 13) return;
    ++run.reads;
    if ((*frame)[7 + 4] != page) ++run.readsWrong;
  }

  void SingleRead() { ReadPage(Between(20, 60)); }

  void Transfer() {
    const int blocks = Between(20, 200);
    const bool upload = Chance(2);
    for (int block = 0; block < blocks; ++block) {
      if (upload)
        ReadPage(20 + block % 40);
      else
        Exchange({1, 11, 254, 0, 0, 22, static_cast<std::uint8_t>(block), 0, 0, 0, 0}, 0, 0);
    }
  }

  void Poll(int window) {
    ++run.polls;
    auto request = PageRequest(window);
    const auto holder = turns.HolderFor(&owners[static_cast<std::size_t>(window)], 0);
    PollTurns::Turn turn = turns.Next(holder, request.data(), 9, kPeriod, now, list);
    for (int passed = 0; turn.kind == Kind::kPass && passed <= static_cast<int>(UnansweredRequests::kCopyHorizon); ++passed) {
      if (!Exchange(UnansweredRequests::ClearingRequest(request.data()), turn.number, 0)) return;
      turn = turns.Next(holder, request.data(), 9, kPeriod, now, list);
    }
    if (turn.kind != Kind::kGo) {
      ++run.waited;
      return;
    }
    if (turn.clearFirst) {
      if (!Exchange(UnansweredRequests::ClearingRequest(request.data()), turn.number, 0)) return;
      if (list.NeedsClearing(turn.number, request.data(), 9)) return;
    }
    const auto frame = Exchange(request, turn.number, holder);
    turns.Polled(holder, frame ? PollTurns::Heard::kAnswer : PollTurns::Heard::kSilence, now, list);
    if (!frame) return;
    const bool own = (*frame)[7 + 4] == window;
    ++(own ? run.answered : run.wrong);
    ++run.byWindow[window];
  }

  static constexpr PollTurns::Period kPeriod{500};
  PollTurns::Time now{};
  UnansweredRequests list;
  PollTurns turns;
  commstest::ModelRtu rtu;
  std::mt19937 random;
  std::vector<Owner> owners;
  TurnsRun run;
  std::optional<std::uint64_t> transferWatch;  // the exchanges are a transfer read's
};

// K32_REQUEST_LIST_POLLS: polls per run, for a long run by hand.
int PollsPerRun(int usual) {
  const char* asked = std::getenv("K32_REQUEST_LIST_POLLS");
  return asked ? std::atoi(asked) : usual;
}

TEST(UnansweredRequests, NoWindowTakesAnothersValueFromAMisbehavingRtuAndNetwork) {
  const int polls = PollsPerRun(3000);
  long total = 0;
  for (const int windows : {1, 2, 3, 6, 10, 14}) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      const TurnsRun run = LinkModel(windows, seed * 7919 + static_cast<std::uint32_t>(windows)).Run(polls);
      total += run.polls;
      EXPECT_EQ(run.wrong, 0) << windows << " windows, seed " << seed;
      EXPECT_EQ(run.waited, 0) << windows << " windows, seed " << seed;
      EXPECT_EQ(run.byWindow.size(), static_cast<std::size_t>(windows)) << windows << " windows, seed " << seed;
      EXPECT_GT(run.answered, run.polls / 2) << windows << " windows, seed " << seed;
      if (std::getenv("K32_REQUEST_LIST_POLLS"))
        std::cout << windows << " windows, seed " << seed << ": " << run.polls << " polls, " << run.answered
                  << " answered, " << run.waited << " waited, " << run.wrong << " wrong\n";
    }
  }
  if (std::getenv("K32_REQUEST_LIST_POLLS")) std::cout << total << " polls in all\n";
}

// The single reads and uploads of register blocks between the windows'
// polls take their turns as the link takes them: against an RTU that drops,
// repeats its last reply under a number and stalls, and a network that
// delivers replies again before the numbers a read may take come round
// again, none takes another block's reply. (A copy delivered later than that
// is beyond what the link tells apart: a read costs one status request at
// most.)
// The numbers a block read may take with `windows` windows of its kind
// open: a copy of a reply delivered again before they have gone round (so
// many requests later, less one) is refused.
int ReadRound(int windows) {
  const int free = UnansweredRequests::kNumbers - windows;
  return free - std::min(UnansweredRequests::kKeptForWindows, free - 1);
}

TEST(UnansweredRequests, NoTransferReadTakesAnotherBlocksReply) {
  const int polls = PollsPerRun(3000);
  for (const int windows : {1, 2, 6, 14}) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      const TurnsRun run =
          LinkModel(windows, seed * 104729 + static_cast<std::uint32_t>(windows), 0, ReadRound(windows) - 1).Run(polls);
      EXPECT_EQ(run.readsWrong, 0) << windows << " windows, seed " << seed;
      // A status request the RTU leaves unanswered fails a read: with one
      // number left to the reads (14 windows), so do more of them.
      EXPECT_GT(run.reads, polls / 80) << windows << " windows, seed " << seed;
      EXPECT_EQ(run.wrong, 0) << windows << " windows, seed " << seed;
      if (std::getenv("K32_REQUEST_LIST_POLLS"))
        std::cout << windows << " windows, seed " << seed << ": " << run.reads << " block reads, " << run.readsWrong
                  << " another's, " << run.frames << " frames\n";
    }
  }
}

// Beyond the numbers of one kind the windows take turns: every window gets
// values, at a share of the polls near the others'.
// A number under which the RTU keeps answering a poll with another
// request's reply (it repeats its last reply there) is let go after a small
// bound and set aside a while for the polls of its kind; a silence moves no
// number, and an answer between failures starts the count again.
TEST(UnansweredRequests, ANumberThatKeepsBringingOtherRepliesIsLetGoAndSetAside) {
  using Heard = PollTurns::Heard;
  UnansweredRequests list;
  PollTurns turns;
  PollTurns::Time now{};
  const PollTurns::Period period{500};
  int owner = 0;
  const auto page = PageRequest(1);
  const auto holder = turns.HolderFor(&owner, 0);
  const auto next = [&] { return turns.Next(holder, page.data(), 9, period, now, list); };
  const int first = next().number;
  ASSERT_NE(first, 0);
  struct Case {
    std::vector<Heard> heard;
    bool keeps;
  };
  const Case cases[] = {
      {{Heard::kSilence, Heard::kSilence, Heard::kSilence, Heard::kSilence}, true},
      {{Heard::kOtherReply, Heard::kAnswer, Heard::kOtherReply}, true},
      {{Heard::kOtherReply, Heard::kSilence}, true},
  };
  for (const Case& c : cases) {
    for (const Heard heard : c.heard) turns.Polled(holder, heard, now, list);
    EXPECT_EQ(list.HeldBy(holder), first);
    turns.Polled(holder, Heard::kAnswer, now, list);
  }
  turns.Polled(holder, Heard::kOtherReply, now, list);
  turns.Polled(holder, Heard::kOtherReply, now, list, false);  // a status request passing its copy watch
  EXPECT_EQ(list.HeldBy(holder), 0) << "let go after " << PollTurns::kMostFailures << " in a row";
  const int second = next().number;
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  // Set aside for the poll's kind: another page does not take it either, until its time is up.
  int other = 0;
  const auto otherPage = PageRequest(2);
  for (int takes = 0; takes < 2 * UnansweredRequests::kNumbers; ++takes) {
    const int number = turns.Next(turns.HolderFor(&other, 0), otherPage.data(), 9, period, now, list).number;
    EXPECT_NE(number, 0);
    EXPECT_NE(number, first);
    turns.Forget(&other, list);
  }
  now += PollTurns::kSetAside;
  turns.Forget(&owner, list);
  std::set<int> taken;
  for (int takes = 0; takes < 2 * UnansweredRequests::kNumbers; ++takes) {
    taken.insert(turns.Next(turns.HolderFor(&other, 0), otherPage.data(), 9, period, now, list).number);
    turns.Forget(&other, list);
  }
  EXPECT_TRUE(taken.contains(first)) << "back once its time is up";
}

// Beyond the numbers, a window in line takes a number that came free as
// soon as its kind has one for each window ahead of it as well, whichever
// of them asks first; else it waits for those ahead.
TEST(UnansweredRequests, AWindowInLineTakesAFreeNumberOnceThoseAheadHaveOneEach) {
  using Kind = PollTurns::Turn::Kind;
  const PollTurns::Period period{500};
  constexpr std::size_t kHolding = UnansweredRequests::kMostHeldByKind;
  for (const int freed : {1, 2}) {
    UnansweredRequests list;
    PollTurns turns;
    const PollTurns::Time now{};
    std::array<int, kHolding + 4> owners{};  // the last four wait in line, in turn
    const auto waits = [&](std::size_t window) {
      const auto page = PageRequest(static_cast<int>(window) + 1);
      return turns.Next(turns.HolderFor(&owners[window], 0), page.data(), 9, period, now, list).kind == Kind::kWait;
    };
    for (std::size_t window = 0; window < owners.size(); ++window) ASSERT_EQ(waits(window), window >= kHolding);
    for (int window = 0; window < freed; ++window) turns.Forget(&owners[static_cast<std::size_t>(window)], list);
    const std::string what = std::to_string(freed) + " freed";
    EXPECT_TRUE(waits(kHolding + 2)) << what << ": two ahead";
    EXPECT_EQ(waits(kHolding + 1), freed < 2) << what << ": one ahead";
    EXPECT_FALSE(waits(kHolding)) << what << ": first in line";
  }
}

TEST(UnansweredRequests, WindowsBeyondTheNumbersOfTheirKindTakeTurns) {
  const int polls = PollsPerRun(12000);
  for (const int windows : {15, 16, 20, 30}) {
    const TurnsRun run = LinkModel(windows, 4242 + static_cast<std::uint32_t>(windows)).Run(polls);
    EXPECT_EQ(run.byWindow.size(), static_cast<std::size_t>(windows)) << windows << " windows";
    for (const auto& [window, answers] : run.byWindow)
      EXPECT_GE(answers, run.answered / windows / 3) << windows << " windows, window " << window;
    EXPECT_GT(run.answered, run.polls * UnansweredRequests::kMostHeldByKind / windows / 2) << windows << " windows";
    if (std::getenv("K32_REQUEST_LIST_POLLS"))
      std::cout << windows << " windows: " << run.polls << " polls, " << run.answered << " answered, " << run.waited
                << " waited, " << run.wrong << " of another window\n";
  }
}

}  // namespace
