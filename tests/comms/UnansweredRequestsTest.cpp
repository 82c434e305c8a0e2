// The numbers a new request gets while earlier ones are unanswered, and
// whose reply a frame is when it would answer more than one of them.
#include <gtest/gtest.h>

#include <vector>

#include "SimFrame.h"
#include "comms/UnansweredRequests.h"

using Korvane32::UnansweredRequests;

namespace {

// A status request to RTU 1 with message number `number`, frame bytes 1 onward.
std::vector<std::uint8_t> StatusRequest(int number) {
  return {1, 8, 254, 0, static_cast<std::uint8_t>(number), 34};
}

void List(UnansweredRequests& list, std::uint64_t exchange, const std::vector<int>& numbers) {
  for (const int number : numbers) {
    const auto request = StatusRequest(number);
    list.Sent(exchange, request.data(), static_cast<int>(request.size()));
  }
}

rtusim::Bytes StatusReply(int number) {
  return rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(number << 4), 35, rtusim::Bytes(24, 0));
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
    List(list, 1, c.listed);
    EXPECT_EQ(list.NumberFrom(c.preferred), c.number) << c.name;
  }
}

// The same question twice with the same number: the reply is the earlier
// exchange's, which goes with every request sent before it; the next reply
// with that number is the current exchange's.
TEST(UnansweredRequests, AReplyIsTheOldestListedRequestsItAnswers) {
  UnansweredRequests list;
  List(list, 1, {4});
  List(list, 2, {5, 6});
  List(list, 3, {5});
  EXPECT_EQ(list.Take(StatusReply(9).data(), 3), UnansweredRequests::Claim::kNone);
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(list.Take(StatusReply(5).data(), 3), UnansweredRequests::Claim::kEarlier);
  EXPECT_EQ(list.Size(), 2u);  // the one before it was dropped by the RTU
  EXPECT_EQ(list.Take(StatusReply(5).data(), 3), UnansweredRequests::Claim::kCurrent);
  EXPECT_EQ(list.Size(), 0u);  // 6 can no longer be answered
}

}  // namespace
