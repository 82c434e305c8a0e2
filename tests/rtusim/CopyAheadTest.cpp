// What a link hears from the simulated RTU that sends copies ahead: the last
// reply under a request's message number to another request comes first,
// then the request's own, alone or with the RTU's other misbehaviours.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

#include "Simulator.h"

namespace rtusim {
namespace {

// A request the RTU answers with what it was asked, so every reply tells
// which request it answers.
constexpr std::uint8_t kEchoCode = 99;
constexpr std::uint8_t kEchoReplyCode = 100;
constexpr std::uint8_t kPcAddress = 254;

struct Sent {
  std::uint8_t number;        // its own message number
  std::uint8_t ask;           // its one data byte, which the reply echoes
  std::uint8_t answered = 0;  // the RTU's message number it acknowledges
};

struct Heard {
  int answering;  // the reply to the request with this index
  int kept = 0;   // only its first bytes, as a lost reply leaves them (0: whole)
};

struct CopyAheadCase {
  const char* name;
  int copyAhead = 0;
  int repeat = 0;
  int lose = 0;
  int stall = 0;
  // The last request is the first under its number and gets only its own
  // reply, so nothing the row leaves out can come before the end.
  std::vector<Sent> sent;
  std::vector<Heard> heard;
};

void PrintTo(const CopyAheadCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint8_t A = 0xA1, B = 0xB2, C = 0xC3, D = 0xD4, E = 0xE5;

const CopyAheadCase kCases[] = {
    {.name = "AnotherRequestsReplyComesFirst", .copyAhead = 1,
     .sent = {{1, A}, {1, B}, {2, C}},
     .heard = {{0}, {0}, {1}, {2}}},
    {.name = "TheFirstUnderEachNumberGetsOnlyItsOwn", .copyAhead = 1,
     .sent = {{1, A}, {2, B}, {3, A}},
     .heard = {{0}, {1}, {2}}},
    {.name = "AnIdenticalRequestGetsNoCopy", .copyAhead = 1,
     .sent = {{1, A}, {1, A}, {2, B}},
     .heard = {{0}, {1}, {2}}},
    // Byte 5 carries message numbers alone: it makes no other request.
    {.name = "AnotherNumberAnsweredMakesNoOtherRequest", .copyAhead = 1,
     .sent = {{1, A}, {1, A, 3}, {2, B}},
     .heard = {{0}, {1}, {2}}},
    {.name = "TheMostRecentOtherRequestsReply", .copyAhead = 1,
     .sent = {{1, A}, {1, B}, {1, C}, {2, D}},
     .heard = {{0}, {0}, {1}, {1}, {2}, {3}}},
    // Repeats of one request leave the other's reply remembered.
    {.name = "AnOtherRequestOutlivesRepeatsOfThisOne", .copyAhead = 1,
     .sent = {{1, A}, {1, B}, {1, B}, {1, B}, {2, C}},
     .heard = {{0}, {0}, {1}, {0}, {2}, {0}, {3}, {4}}},
    {.name = "HoweverOld", .copyAhead = 1,
     .sent = {{1, A}, {2, B}, {3, C}, {4, D}, {1, E}, {5, A}},
     .heard = {{0}, {1}, {2}, {3}, {0}, {4}, {5}}},
    {.name = "EveryNthRequest", .copyAhead = 2,
     .sent = {{1, A}, {1, B}, {1, C}, {1, D}, {2, E}},
     .heard = {{0}, {0}, {1}, {2}, {2}, {3}, {4}}},
    {.name = "Never", .copyAhead = 0,
     .sent = {{1, A}, {1, B}, {2, C}},
     .heard = {{0}, {1}, {2}}},
    // A lost reply goes ahead of nothing later: no whole copy of it was sent.
    {.name = "WithLostReplies", .copyAhead = 1, .lose = 3,
     .sent = {{1, A}, {1, B}, {1, C}, {1, D}, {2, E}},
     .heard = {{0}, {0}, {1}, {1}, {2, 4}, {1}, {3}, {4}}},
    // Answered late, the held requests take their copies in order.
    {.name = "WithAStallAndLostReplies", .copyAhead = 1, .lose = 3, .stall = 4,
     .sent = {{1, A}, {1, B}, {1, C}, {1, D}, {2, E}},
     .heard = {{0}, {0}, {1}, {1}, {2, 4}, {1}, {3}, {4}}},
    // The repeated reply is the last under the number, after the copy of another's.
    {.name = "WithRepeatedReplies", .copyAhead = 1, .repeat = 2,
     .sent = {{1, A}, {1, B}, {1, C}, {1, D}, {2, E}},
     .heard = {{0}, {0}, {0}, {0}, {2}, {2}, {2}, {4}}},
};

Bytes EchoRequest(const Sent& sent, std::uint8_t address) {
  return BuildFrame(0xAE, address, kPcAddress, 0, static_cast<std::uint8_t>(sent.answered << 4 | sent.number), kEchoCode,
                    {sent.ask});
}

Bytes EchoReply(const Sent& sent, std::uint8_t address) {
  return BuildFrame(0xAE, kPcAddress, address, 0, static_cast<std::uint8_t>(sent.number << 4), kEchoReplyCode,
                    {sent.ask});
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Reads until `count` bytes came or `ms` passed.
Bytes ReadUpTo(int fd, std::size_t count, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  Bytes got;
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{fd, POLLIN, 0};
    if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) break;
    std::uint8_t buffer[512];
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

class CopyAhead : public ::testing::TestWithParam<CopyAheadCase> {};
INSTANTIATE_TEST_SUITE_P(Rows, CopyAhead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyAheadCase>& info) { return info.param.name; });

TEST_P(CopyAhead, TheLinkHearsTheRowsRepliesInOrder) {
  const CopyAheadCase& row = GetParam();
  Simulator sim;
  const std::uint8_t address = sim.State().address;
  sim.SetHandler(kEchoCode, [](const Bytes& request, RtuState&) {
    return std::optional<Reply>(Reply{kEchoReplyCode, Bytes(request.begin() + 7, request.end() - 2)});
  });
  sim.CopyAheadEvery(row.copyAhead);
  sim.RepeatLastReplyEvery(row.repeat);
  sim.LoseReplyEvery(row.lose);
  if (row.stall > 0) sim.StallFor(row.stall);

  const int fd = ConnectTo(sim.ListenTcp());
  ASSERT_GE(fd, 0);
  Bytes requests;
  for (const Sent& sent : row.sent) {
    const Bytes frame = EchoRequest(sent, address);
    requests.insert(requests.end(), frame.begin(), frame.end());
  }
  ASSERT_EQ(send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));

  Bytes expected;
  for (const Heard& heard : row.heard) {
    const Bytes reply = EchoReply(row.sent[static_cast<std::size_t>(heard.answering)], address);
    const auto end = heard.kept > 0 ? reply.begin() + heard.kept : reply.end();
    expected.insert(expected.end(), reply.begin(), end);
  }
  EXPECT_EQ(ReadUpTo(fd, expected.size(), 5000), expected);
  ASSERT_TRUE(sim.WaitUntilIdle(5000));
  pollfd entry{fd, POLLIN, 0};
  EXPECT_EQ(poll(&entry, 1, 0), 0) << "bytes after the last request's reply";
  close(fd);
}

}  // namespace
}  // namespace rtusim
