// Exchanges per second against the simulated RTU, over loopback TCP and over
// a pseudo-terminal pair. Real time is the cost of one exchange; CPU time is
// what the exchanging thread itself spent (Google Benchmark measures the
// calling thread), so the slow-reply case shows that waiting costs nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "SimulatedRtuLink.h"

namespace {

const benchcomms::RunDataFolder runDataFolder;

struct Bench {
  explicit Bench(bool serial) : link(benchcomms::LinkTo(sim, serial)) {}
  bool Status() {
    std::uint8_t request[8] = {0, 8, 254, 0, 0, 34};
    return link->ConverseWait(request, 6, reply, 0);
  }
  rtusim::Simulator sim;
  std::unique_ptr<korvaneV2Comms> link;
  std::uint8_t reply[256];
};

void RunStatusExchanges(benchmark::State& state, bool serial) {
  Bench bench(serial);
  if (!bench.Status()) {
    state.SkipWithError("the simulated RTU did not answer");
    return;
  }
  for (auto _ : state)
    if (!bench.Status()) state.SkipWithError("exchange failed");
  state.counters["exchanges_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StatusExchangeTcp(benchmark::State& state) { RunStatusExchanges(state, false); }
void BM_StatusExchangePty(benchmark::State& state) { RunStatusExchanges(state, true); }

// The RTU takes 20 ms to answer: real time per exchange is about 20 ms while
// the CPU time of the waiting thread stays at the cost of a fast exchange.
void BM_WaitForSlowReplyTcp(benchmark::State& state) {
  Bench bench(false);
  bench.Status();
  for (auto _ : state) {
    state.PauseTiming();
    bench.sim.QueuePlans({{{rtusim::Step::kDelay, 20}, {rtusim::Step::kReply}}});
    state.ResumeTiming();
    if (!bench.Status()) state.SkipWithError("exchange failed");
  }
}

}  // namespace

BENCHMARK(BM_StatusExchangeTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatusExchangePty)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WaitForSlowReplyTcp)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
