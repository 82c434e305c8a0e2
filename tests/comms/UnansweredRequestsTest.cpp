// The numbers requests get, whose reply a frame is when it would answer more
// than one listed request, why a frame is not the reply, and a list that has
// lost track.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "SimFrame.h"
#include "comms/UnansweredRequests.h"

using Korvane32::UnansweredRequests;
using Placement = Korvane32::UnansweredRequests::Placement;

namespace {

// A status request to `rtu`, frame bytes 1 onward, and room for its CRC.
std::vector<std::uint8_t> StatusRequest(int rtu = 1) { return {static_cast<std::uint8_t>(rtu), 8, 254, 0, 0, 34, 0, 0}; }

// Begins an exchange of `request` (with room for its CRC) under the number
// the list chooses, as the link does; its number.
int Begin(UnansweredRequests& list, std::vector<std::uint8_t> request, bool repeated) {
  const int len = static_cast<int>(request.size()) - 2;
  const auto choice = list.Choose(request.data(), len, repeated);
  EXPECT_EQ(choice.kind, UnansweredRequests::Choice::Kind::kTake);
  list.Begin(request.data(), len, repeated, choice);
  return choice.number;
}

// Begins an exchange of the status request to `rtu`; its number.
int Begin(UnansweredRequests& list, int rtu = 1, bool repeated = false) {
  return Begin(list, StatusRequest(rtu), repeated);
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
    EXPECT_EQ(list.Choose(status.data(), 6, false).number, c.number) << c.name;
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

// Two polls and requests of other kinds between them: each poll keeps a
// number of its own, no other request takes it while the polls go on, and a
// poll never takes a number another request carried after it.
TEST(UnansweredRequests, ARepeatedRequestKeepsItsOwnNumber) {
  UnansweredRequests list;
  auto exchange = [&](int rtu, bool repeated, bool answered) {
    const int number = Begin(list, rtu, repeated);
    list.Sent();
    if (answered) {
      EXPECT_EQ(list.Take(StatusReply(number, rtu).data()), Placement::kCurrent);
    }
    return number;
  };
  const int first = exchange(1, true, true);
  const int second = exchange(2, true, true);
  ASSERT_NE(first, second);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(exchange(1, true, true), first) << i;
    const int other = exchange(3 + i % 5, false, true);
    EXPECT_NE(other, first) << i;
    EXPECT_NE(other, second) << i;
    EXPECT_EQ(exchange(2, true, true), second) << i;
  }
  // Its own number unanswered: the poll takes another, and keeps that one.
  exchange(1, true, false);
  const int next = exchange(1, true, true);
  EXPECT_NE(next, first);
  EXPECT_EQ(exchange(1, true, true), next);
  // Another request carried that number meanwhile: the poll goes back to the
  // other one it carried itself.
  list.SetNextNumber(next);
  ASSERT_EQ(exchange(9, false, true), next);
  EXPECT_EQ(exchange(1, true, true), first);
}

// Windows polling pages in turn (a reply tells no page from another), the
// RTU now and then silent for rounds on end, now and then answering only
// some of what it is sent. Whatever it did, no window takes a number under
// which another window's reply may still come, or was the last the RTU gave
// under it: a copy of a reply under a window's number is that window's.
// Once the RTU answers again, every window is live within `roundsToLive`
// rounds: a reply taken for an earlier attempt of the window's own clears
// what the RTU dropped under its number.
TEST(UnansweredRequests, APollsNumberIsNeverOneAnotherPollOfItsKindMayBeAnsweredUnder) {
  const struct {
    const char* name;
    int windows;
    std::vector<int> silences;  // rounds unanswered before three answered rounds
    int answeredEvery;         // in an answered round, every n-th poll answered
    int roundsToLive;
  } cases[] = {
      {"two windows, short silences", 2, {0, 1, 0, 2, 0, 1}, 1, 2},
      {"two windows, a stall over every number", 2, {0, 20, 0, 25, 0}, 1, 2},
      {"six windows, silences", 6, {0, 3, 0, 10, 0, 1, 0}, 1, 2},
      {"six windows, every other poll answered", 6, {0, 4, 0, 1}, 2, 2},
      {"fifteen windows, silences", 15, {0, 2, 0, 5, 0}, 1, 2},
  };
  for (const auto& c : cases) {
    UnansweredRequests list;
    std::map<int, std::set<int>> carriers;  // by number, the windows that carried it
    int answers = 0;
    std::set<int> live;
    const auto poll = [&](int window, bool answered) {
      const int number = Begin(list, PageRequest(window), true);
      carriers[number].insert(window);
      list.Sent();
      if (answered && list.Take(PageReply(number, window).data()) == Placement::kCurrent) ++answers, live.insert(window);
    };
    for (const int silence : c.silences) {
      for (int round = 0; round < silence; ++round)
        for (int w = 1; w <= c.windows; ++w) poll(w, false);
      live.clear();
      for (int round = 0; round < c.roundsToLive; ++round)
        for (int w = 1; w <= c.windows; ++w) poll(w, w % c.answeredEvery == 0);
      if (c.answeredEvery == 1) {
        EXPECT_EQ(live.size(), static_cast<std::size_t>(c.windows)) << c.name << ": after " << silence;
      }
    }
    for (const auto& [number, windows] : carriers) EXPECT_EQ(windows.size(), 1u) << c.name << ": number " << number;
    EXPECT_GT(answers, 0) << c.name;
  }
}

// Fifteen windows of one kind own every number; a sixteenth opens. It
// waits its turn (nothing is sent) until a window has had its turn and its
// number has rested past the copy horizon; the number is then made its own
// by a status request first. Every poll sent is answered with its own
// page, and every window keeps getting values.
TEST(UnansweredRequests, WindowsBeyondTheNumbersTakeTurns) {
  using Kind = UnansweredRequests::Choice::Kind;
  UnansweredRequests list;
  std::map<int, int> answers;
  int waits = 0;
  int clearings = 0;
  int sentPolls = 0;
  const auto poll = [&](int window) {
    auto request = PageRequest(window);
    auto choice = list.Choose(request.data(), 9, true);
    if (choice.kind == Kind::kWaitTurn) {
      list.Wait(request.data(), 9, choice);
      ++waits;
      return;
    }
    if (choice.kind == Kind::kClearFirst) {
      auto clearing = UnansweredRequests::ClearingRequest(request.data());
      list.Begin(clearing.data(), 6, false, choice);
      list.Sent();
      ASSERT_EQ(list.Take(StatusReply(choice.number).data()), Placement::kCurrent);
      ++clearings;
      choice = list.Choose(request.data(), 9, true);
      ASSERT_EQ(choice.kind, Kind::kTake) << "the number is its own now";
    }
    list.Begin(request.data(), 9, true, choice);
    list.Sent();
    ++sentPolls;
    ASSERT_EQ(list.Take(PageReply(choice.number, window).data()), Placement::kCurrent);
    ++answers[window];
  };
  for (int w = 1; w <= 15; ++w) poll(w);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(clearings, 0);
  poll(16);
  EXPECT_EQ(waits, 1) << "every number is another window's";
  for (int round = 0; round < 200; ++round)
    for (int w = 1; w <= 16; ++w) poll(w);
  // Each window near its share of the polls.
  for (int w = 1; w <= 16; ++w) EXPECT_GE(answers[w], sentPolls / 16 / 2) << "window " << w;
  EXPECT_LE(clearings, sentPolls / 4);
  // A request of another kind takes its own numbers meanwhile.
  auto status = StatusRequest();
  const auto choice = list.Choose(status.data(), 6, true);
  EXPECT_EQ(choice.kind, Kind::kTake);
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

// An RTU and a network as the request list sees them, misbehaving at
// random: the RTU drops requests, stalls (holds 16-50 requests, then
// answers them all in order), and answers some with the last reply it gave
// under the request's number, however old; the network delivers some
// replies again 1-60 requests later. A page request is answered with a
// block whose first word is the page.
class MisbehavingRtu {
 public:
  explicit MisbehavingRtu(std::uint32_t seed) : random(seed) {}

  // The frames that come while the link waits after sending `request`
  // (frame bytes 1 onward, its number stamped), in order.
  std::vector<rtusim::Bytes> Receive(const std::vector<std::uint8_t>& request) {
    ++received;
    std::vector<rtusim::Bytes> out;
    for (auto copy = copies.begin(); copy != copies.end();) {
      if (copy->first == received) {
        out.push_back(copy->second);
        copy = copies.erase(copy);
      } else {
        ++copy;
      }
    }
    if (stallLeft > 0) {
      --stallLeft;
      held.push_back(request);
      return out;
    }
    if (Chance(300)) {
      stallLeft = Between(16, 50) - 1;
      held.push_back(request);
      return out;
    }
    held.push_back(request);
    for (const auto& waiting : held) Answer(waiting, out);
    held.clear();
    return out;
  }

 private:
  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  void Answer(const std::vector<std::uint8_t>& request, std::vector<rtusim::Bytes>& out) {
    if (Chance(20)) return;  // dropped
    const int number = request[4] & 0x0F;
    rtusim::Bytes reply;
    if (Chance(20)) {
      reply = last[number];  // the last reply under the number, however old
      if (reply.empty()) return;
    } else {
      reply = request[5] == 34 ? StatusReply(number) : PageReply(number, request[8] - 63);
      last[number] = reply;
    }
    out.push_back(reply);
    if (Chance(10)) copies.emplace_back(received + static_cast<std::uint64_t>(Between(1, 60)), reply);
  }

  std::mt19937 random;
  std::uint64_t received = 0;
  int stallLeft = 0;
  std::vector<std::vector<std::uint8_t>> held;
  std::map<int, rtusim::Bytes> last;
  std::deque<std::pair<std::uint64_t, rtusim::Bytes>> copies;  // when, what
};

// Windows of one kind polling pages in turn through the request list as
// the link drives it, against the RTU above: no poll ever takes another
// page's block, and every window gets values.
struct TurnsRun {
  int polls = 0;
  int answered = 0;
  int wrong = 0;
  int waited = 0;
  std::map<int, int> byWindow;
};

TurnsRun PollInTurns(int windows, std::uint32_t seed, int polls) {
  using Kind = UnansweredRequests::Choice::Kind;
  UnansweredRequests list;
  MisbehavingRtu rtu(seed);
  TurnsRun run;
  // One attempt of `request` under `choice`; the frame it took, if any.
  const auto exchange = [&](std::vector<std::uint8_t> request, bool repeated,
                            const UnansweredRequests::Choice& choice) -> std::optional<rtusim::Bytes> {
    const int len = static_cast<int>(request.size()) - 2;
    list.Begin(request.data(), len, repeated, choice);
    if (!list.HasRoom()) list.Clear();
    list.Sent();
    for (const auto& frame : rtu.Receive(request))
      if (list.Take(frame.data()) == Placement::kCurrent) return frame;  // what follows is dropped at the next send
    return std::nullopt;
  };
  for (int window = 1; run.polls < polls; window = window % windows + 1, ++run.polls) {
    auto request = PageRequest(window);
    auto choice = list.Choose(request.data(), 9, true);
    if (choice.kind == Kind::kClearFirst) {
      if (!exchange(UnansweredRequests::ClearingRequest(request.data()), false, choice)) continue;
      choice = list.Choose(request.data(), 9, true);
    }
    if (choice.kind != Kind::kTake) {
      list.Wait(request.data(), 9, choice);
      ++run.waited;
      continue;
    }
    const auto frame = exchange(request, true, choice);
    if (!frame) continue;
    ++((*frame)[7 + 4] == window ? run.answered : run.wrong);
    if ((*frame)[7 + 4] != window) std::cerr << "WRONG poll " << run.polls << " window " << window << " number " << choice.number << " word " << int((*frame)[11]) << "\n";
    ++run.byWindow[window];
  }
  return run;
}

TEST(UnansweredRequests, WindowsOfOneKindNeverTakeAnothersValueFromAMisbehavingRtu) {
  // K32_REQUEST_LIST_POLLS: polls per run, for a long run by hand.
  const char* asked = std::getenv("K32_REQUEST_LIST_POLLS");
  const int polls = asked ? std::atoi(asked) : 3000;
  long total = 0;
  for (const int windows : {2, 3, 6, 10, 14, 15, 16, 20, 30}) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      const TurnsRun run = PollInTurns(windows, seed * 7919 + static_cast<std::uint32_t>(windows), polls);
      total += run.polls;
      EXPECT_EQ(run.wrong, 0) << windows << " windows, seed " << seed;
      EXPECT_EQ(run.byWindow.size(), static_cast<std::size_t>(windows)) << windows << " windows, seed " << seed;
      EXPECT_GT(run.answered, run.polls / 4) << windows << " windows, seed " << seed;
      if (asked)
        std::cout << windows << " windows, seed " << seed << ": " << run.polls << " polls, " << run.answered
                  << " answered, " << run.waited << " waited, " << run.wrong << " wrong\n";
    }
  }
  if (asked) std::cout << total << " polls in all\n";
}

}  // namespace
