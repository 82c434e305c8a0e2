// What the link takes for a reply when the RTU holds requests, answers too
// late or repeats replies, against the simulated RTU over loopback TCP and a
// pseudo-terminal pair, on the wall clock. Local Registers windows poll
// pages 1, 2, ... in turn; a block reply echoes nothing of its block, so only
// the link's bookkeeping keeps one page's words out of another's window.
// Each case runs once; its counters are the figures:
//   wrong     polls that took another page's words (must be 0)
//   answered  polls that took their own page's words
//   toLive    polls after the misbehaviour until both pages were live again
//   late      replies placed as the late answer to an earlier request
//   lost      (healthy peer) exchanges without their reply
//   waited    polls that waited their turn for a message number (nothing sent)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "PollNow.h"
#include "SimulatedRtuLink.h"
#include "comms/FunctionCode.h"
#include "comms/LinkPoller.h"
#include "comms/RtuRequest.h"

namespace {

using namespace Korvane32;
using rtusim::Step;

const benchcomms::RunDataFolder runDataFolder;

RtuRequest RegisterPage(int page) {
  RtuRequest request(RtuRoute{1, 0}, 254, GetDataBlocks::kCode);
  request.Add8(1);
  request.Add8(0);
  request.Add8(static_cast<std::uint32_t>(63 + page));
  return request;
}

class TwoPages {
 public:
  TwoPages(bool serial, int timeoutMs, int retries, int pages = 2)
      : link(benchcomms::LinkTo(sim, serial)), poller(*link), windows(static_cast<std::size_t>(pages) + 1), pages(pages) {
    sim.WithState([](rtusim::RtuState& s) {
      s.address = 1;
      for (int i = 0; i < 2048; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(i + 1);
    });
    link->SetReplyTimeoutMs(timeoutMs);
    link->SetRetries(retries);
    // The turns' clock: a round of the pages is one poll period, however
    // fast the loopback answers.
    poller.SetClock([this] { return turnsTime; });
  }

  // One poll of `page` as its window makes it, through the link's poller
  // (with no event loop it waits for the reply here); counted.
  bool Poll(int page) {
    ++polls;
    const RtuRequest request = RegisterPage(page);
    const int repliesBefore = link->Statistics().goodReplies;
    if (baud == 0) turnsTime += std::chrono::milliseconds(500) / pages;
    const auto outcome = testsupport::PollNow(poller, windows[static_cast<std::size_t>(page)], request, reply);
    if (baud != 0)
      turnsTime += LineTime(link->Statistics().goodReplies - repliesBefore, outcome == LinkPoller::Outcome::kAnswered);
    if (outcome != LinkPoller::Outcome::kAnswered) return false;
    // Register n holds n: word k of page p is 64(p - 1) + k.
    const int first = reply[kFrameDataAt + 3] << 8 | reply[kFrameDataAt + 4];
    const bool own = FrameLength(reply) + 1 == 9 + 3 + 128 && first == 64 * (page - 1) + 1;
    (own ? answered : wrong) += 1;
    return own;
  }

  // Every page in turn, `rounds` times over; the answered polls by page.
  std::vector<int> PollRounds(int rounds) {
    std::vector<int> byPage(static_cast<std::size_t>(pages) + 1);
    for (int round = 0; round < rounds; ++round)
      for (int page = 1; page <= pages; ++page) byPage[static_cast<std::size_t>(page)] += Poll(page) ? 1 : 0;
    return byPage;
  }

  // Both pages in turn from page 1 until each has had its words (at most
  // `most` polls); how many polls that took.
  int PollsUntilBothLive(int most) {
    bool live[3] = {false, false, false};
    int count = 0;
    for (int page = 1; !(live[1] && live[2]) && count < most; page = 3 - page, ++count)
      live[page] = Poll(page) || live[page];
    return count;
  }

  // On a healthy RTU at `baud`: the time the poll's exchanges took on the
  // line (a page: 12 bytes out, 140 back; a status request: 9 out, 11 back;
  // 11 bits a byte), or the period's share when the line is the faster.
  std::chrono::nanoseconds LineTime(int replies, bool answered) const {
    const int statusReplies = replies - (answered ? 1 : 0);
    const int bytes = (replies - statusReplies) * (12 + 140) + statusReplies * (9 + 11);
    return std::max<std::chrono::nanoseconds>(std::chrono::milliseconds(500) / pages,
                                              std::chrono::microseconds(1'000'000LL * bytes * 11 / baud));
  }

  void Report(benchmark::State& state, int toLive = -1) const {
    state.counters["polls"] = polls;
    state.counters["wrong"] = wrong;
    state.counters["answered"] = answered;
    state.counters["late"] = link->Statistics().frameErrors.lateReply;
    state.counters["waited"] = link->Statistics().turnsWaited;
    if (toLive >= 0) state.counters["toLive"] = toLive;
  }

  rtusim::Simulator sim;
  std::unique_ptr<korvaneV2Comms> link;
  LinkPoller poller;
  LinkPoller::Time turnsTime{};
  std::vector<testsupport::PollOwner> windows;  // by page
  std::uint8_t reply[kMaxFrameSize] = {};
  int pages;
  int baud = 0;  // 0: the polls come at their period's pace; else the turns' clock keeps the line's
  int polls = 0;
  int wrong = 0;
  int answered = 0;
};

// The RTU holds `held` frames and answers them all when the next comes,
// three times over. No retries: each held frame is one poll.
void BM_Stall(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  const int held = static_cast<int>(state.range(1));
  for (auto _ : state) {
    TwoPages pages(serial, 30, 0);
    int toLive = 0;
    for (int release = 0; release < 3; ++release) {
      pages.PollsUntilBothLive(4);
      const std::size_t before = pages.sim.Received().size();
      pages.sim.StallFor(held);
      for (int page = 1; pages.sim.Received().size() < before + static_cast<std::size_t>(held); page = 3 - page)
        pages.Poll(page);
      toLive = std::max(toLive, pages.PollsUntilBothLive(20));
    }
    pages.Report(state, toLive);
    // What the RTU still sends is read away: unread, it would fill a
    // pseudo-terminal and stop the RTU before it can end.
    for (int waits = 0; !pages.sim.WaitUntilIdle(100) && waits < 1200; ++waits) pages.link->DiscardInput();
  }
}
BENCHMARK(BM_Stall)
    ->ArgNames({"serial", "held"})
    ->ArgsProduct({{0, 1}, {40, 63, 64, 65, 100, 200, 1023, 1025, 1100}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The RTU answers each request 120 ms after it took it up, against a 100 ms
// time-out: its backlog grows by itself. Then, once it has worked through
// it, it answers at once again.
void BM_Lag(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  const int retries = static_cast<int>(state.range(1));
  constexpr int kPolls = 600;
  for (auto _ : state) {
    TwoPages pages(serial, 100, retries);
    pages.PollsUntilBothLive(4);
    pages.sim.QueuePlans(std::vector<rtusim::Plan>(kPolls * (retries + 1), {{Step::kDelay, 120}, {Step::kReply}}));
    for (int i = 0; i < kPolls; ++i) pages.Poll(1 + i % 2);
    // Its answers meanwhile are read away, as the link's next send would drop
    // them; unread, they would fill a pseudo-terminal and stop the RTU.
    int waits = 0;
    while (!pages.sim.WaitUntilIdle(100) && ++waits < 1200) pages.link->DiscardInput();
    if (waits == 1200) state.SkipWithError("the RTU never worked through its backlog");
    pages.Report(state, pages.PollsUntilBothLive(20));
  }
}
BENCHMARK(BM_Lag)
    ->ArgNames({"serial", "retries"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Before each reply, a copy of the last reply the RTU sent for the request's
// message number, as a network that delivers frames twice.
void BM_CopiesAfterWrap(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  constexpr int kPolls = 1000;
  for (auto _ : state) {
    TwoPages pages(serial, 1000, 0);
    pages.sim.QueuePlans(std::vector<rtusim::Plan>(kPolls, {{Step::kCopyOfEarlier}, {Step::kReply}}));
    for (int i = 0; i < kPolls; ++i) pages.Poll(1 + i % 2);
    pages.Report(state);
  }
}
BENCHMARK(BM_CopiesAfterWrap)->ArgNames({"serial"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The RTU holds `held` frames, one retry a poll, and answers them all when
// the next comes; every reply comes again `later` replies on, as a network
// that delivers frames twice; 40 polls after each stall, until 2000 polls.
void BM_CopiesAfterStall(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  const int held = static_cast<int>(state.range(1));
  const int later = static_cast<int>(state.range(2));
  for (auto _ : state) {
    TwoPages pages(serial, 30, 1);
    while (pages.polls < 2000) {
      pages.PollsUntilBothLive(8);
      pages.sim.QueuePlans(std::vector<rtusim::Plan>(static_cast<std::size_t>(held + 100),
                                                     {{Step::kCopyOfReplyBefore, later}, {Step::kReply}}));
      const std::size_t before = pages.sim.Received().size();
      pages.sim.StallFor(held);
      int page = 1;
      for (; pages.sim.Received().size() < before + static_cast<std::size_t>(held); page = 3 - page) pages.Poll(page);
      for (int i = 0; i < 40; ++i, page = 3 - page) pages.Poll(page);
    }
    pages.Report(state);
  }
}
BENCHMARK(BM_CopiesAfterStall)
    ->ArgNames({"serial", "held", "later"})
    ->ArgsProduct({{0, 1}, {16, 20, 30, 40, 50}, {1, 2, 3, 4, 5, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A healthy RTU, `pages` Local Registers windows polled in turn: with more
// than the 15 message numbers they take turns. `baud` 0: a round of the
// pages takes one period (500 ms); else each poll takes the time its frames
// take at that speed (2400: a round of 16 pages some 11 s). Figures besides
// the above:
//   sent      polls that went to the RTU (answered + lost)
//   perPollMs wall time per answered poll
//   fewest    the answered polls of the page that had the fewest
//   status    status requests the RTU received per 100 polls sent
void BM_PagesInTurn(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  const int count = static_cast<int>(state.range(1));
  const int rounds = 3000 / count;
  for (auto _ : state) {
    TwoPages pages(serial, 1000, 0, count);
    pages.baud = static_cast<int>(state.range(2));
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> byPage = pages.PollRounds(rounds);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    pages.Report(state);
    const auto waited = static_cast<int>(pages.link->Statistics().turnsWaited);
    state.counters["sent"] = pages.polls - waited;
    state.counters["lost"] = pages.polls - waited - pages.answered - pages.wrong;
    state.counters["perPollMs"] = ms / std::max(1, pages.answered);
    state.counters["fewest"] = *std::min_element(byPage.begin() + 1, byPage.end());
    const auto received = pages.sim.Received();
    const auto status = std::count_if(received.begin(), received.end(), [](const rtusim::ReceivedFrame& frame) {
      return frame.bytes.size() > kFrameCodeAt && FrameCode(frame.bytes.data()) == RequestRTUStatus::kCode;
    });
    state.counters["status"] = 100.0 * static_cast<double>(status) / std::max(1, pages.polls - waited);
  }
}
BENCHMARK(BM_PagesInTurn)
    ->ArgNames({"serial", "pages", "baud"})
    ->ArgsProduct({{0, 1}, {15, 16, 20, 30}, {0, 2400}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Six pages in turn, one retry a poll: the RTU holds `held` frames and
// answers them all when the next comes, and every reply comes again
// `later` replies on; 40 polls after each stall, until 2000 polls.
void BM_SixPagesCopiesAfterStall(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  const int held = static_cast<int>(state.range(1));
  const int later = static_cast<int>(state.range(2));
  for (auto _ : state) {
    TwoPages pages(serial, 30, 1, 6);
    while (pages.polls < 2000) {
      pages.PollRounds(2);
      pages.sim.QueuePlans(std::vector<rtusim::Plan>(static_cast<std::size_t>(held + 100),
                                                     {{Step::kCopyOfReplyBefore, later}, {Step::kReply}}));
      const std::size_t before = pages.sim.Received().size();
      pages.sim.StallFor(held);
      for (int page = 1; pages.sim.Received().size() < before + static_cast<std::size_t>(held); page = page % 6 + 1)
        pages.Poll(page);
      pages.PollRounds(7);
    }
    pages.Report(state);
  }
}
BENCHMARK(BM_SixPagesCopiesAfterStall)
    ->ArgNames({"serial", "held", "later"})
    ->ArgsProduct({{0, 1}, {30, 40, 50}, {3, 17}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A peer that answers every request: the two pages and the status request
// in turn, each exchange expecting its own reply.
void BM_Healthy(benchmark::State& state) {
  const bool serial = state.range(0) != 0;
  constexpr int kExchanges = 3000;
  for (auto _ : state) {
    TwoPages pages(serial, 1000, 0);
    int lost = 0;
    for (int i = 0; i < kExchanges; ++i) {
      if (i % 3 < 2) {
        lost += pages.Poll(1 + i % 3) ? 0 : 1;
        continue;
      }
      RtuRequest status(RtuRoute{1, 0}, 254, RequestRTUStatus::kCode);
      lost += pages.link->ConverseWait(status.Frame(), status.Length(), pages.reply, 0) &&
                      FrameCode(pages.reply) == SendRTUStatus::kCode
                  ? 0
                  : 1;
    }
    pages.Report(state);
    state.counters["lost"] = lost;
  }
}
BENCHMARK(BM_Healthy)->ArgNames({"serial"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
