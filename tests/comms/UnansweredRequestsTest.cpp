// The numbers requests get, whose reply a frame is when it would answer more
// than one listed request, why a frame is not the reply, and a list that has
// lost track.
#include <gtest/gtest.h>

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
