// The numbers requests get, whose reply a frame is when it would answer more
// than one listed request, why a frame is not the reply, and a list that has
// lost track.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "SimFrame.h"
#include "comms/UnansweredRequests.h"

using Korvane32::UnansweredRequests;
using Placement = Korvane32::UnansweredRequests::Placement;

namespace {

// A status request to `rtu`, frame bytes 1 onward, and room for its CRC.
std::vector<std::uint8_t> StatusRequest(int rtu = 1) { return {static_cast<std::uint8_t>(rtu), 8, 254, 0, 0, 34, 0, 0}; }

// Begins an exchange of the status request to `rtu`; its number.
int Begin(UnansweredRequests& list, int rtu = 1, bool repeated = false) {
  auto request = StatusRequest(rtu);
  return list.Begin(request.data(), 6, repeated);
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
    EXPECT_EQ(list.NextNumber(), c.number) << c.name;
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
      auto request = PageRequest(window);
      const int number = list.Begin(request.data(), 9, true);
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

// Fifteen windows of one kind own every number; a sixteenth opens (the
// others then close): the number it takes is another's. A reply under it
// that could be a copy of the reply that window was given lately is
// refused, and the poll fails; once such a copy is no longer looked for,
// its replies are taken.
TEST(UnansweredRequests, APollWithoutANumberOfItsOwnRefusesWhatCouldBeAnothersReply) {
  UnansweredRequests list;
  const auto poll = [&](int window) {
    auto request = PageRequest(window);
    const int number = list.Begin(request.data(), 9, true);
    list.Sent();
    return list.Take(PageReply(number, window).data());
  };
  for (int w = 1; w <= 15; ++w) ASSERT_EQ(poll(w), Placement::kCurrent);
  EXPECT_EQ(poll(16), Placement::kUncertain);
  EXPECT_EQ(list.Size(), 0u) << "answered, or dropped by an RTU that answered another since";
  int refused = 1;
  while (poll(16) == Placement::kUncertain && refused < 100) ++refused;
  EXPECT_GE(refused, 2);
  EXPECT_LE(refused, static_cast<int>(UnansweredRequests::kCopyHorizon));
  EXPECT_EQ(poll(16), Placement::kCurrent);
  // A request of another kind under the same numbers is not refused.
  auto status = StatusRequest();
  const int number = list.Begin(status.data(), 6, true);
  list.Sent();
  EXPECT_EQ(list.Take(StatusReply(number).data()), Placement::kCurrent);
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

}  // namespace
