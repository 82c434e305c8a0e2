// What online monitoring of a ladder page costs the program: one poll of a
// full page (42 cells, 45 registers in the request) against the simulated
// RTU over loopback TCP. The CPU time is the polling thread's own (the
// simulated RTU runs on a thread of its own); "core_percent" is that time
// as a share of one core at the default poll period of 500 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <memory>
#include <vector>

#include "FullLadderPage.h"
#include "Ratios.h"
#include "Simulator.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "ladder/LadderLogicDocument.h"
#include "monitor/LadderPageMonitor.h"

namespace {

constexpr double kPollPeriodMs = 500;

struct RunDataFolder {
  RunDataFolder() { setenv("XDG_DATA_HOME", folder.path().c_str(), 1); }
  testsupport::TempFolder folder;
};
const RunDataFolder runDataFolder;

class TcpOnly : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return {{0, "TCP"}}; }
};

class IdleTimer : public Korvane32::IPollTimer {
 public:
  void Start(int) override {}
  void Kill() override {}
  bool IsRunning() const override { return true; }
  int PeriodMs() const override { return static_cast<int>(kPollPeriodMs); }
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A full page monitored over loopback TCP, its first poll (which connects) done.
struct OnlinePage {
  OnlinePage() {
    link.SetIpAddress("127.0.0.1");
    link.SetTcpPort(sim.ListenTcp());
    link.SetPcAddress(254);
    link.SetTimeoutSeconds(1);
    link.SetRepeatMs(static_cast<int>(kPollPeriodMs));
    bench::FillLadderPage(document);
    monitor.BuildRequest();
    monitor.EvTimer(Korvane32::kOnlineViewTimer);
  }
  bool Connected() const { return !monitor.Overlay().empty(); }

  rtusim::Simulator sim;
  korvaneV2Comms link{std::make_shared<TcpOnly>()};
  LadderLogicDocument document;
  IdleTimer timer;
  Korvane32::LinkPoller poller{link};  // each poll waits for its reply at once
  Korvane32::LadderPageMonitor monitor{poller, timer, document, nullptr};
};

void BM_MonitorFullPagePoll(benchmark::State& state) {
  OnlinePage page;
  if (!page.Connected()) {
    state.SkipWithError("the simulated RTU did not answer");
    return;
  }
  Korvane32::LadderPageMonitor& monitor = page.monitor;
  const double cpuStart = ThreadCpuSeconds();
  for (auto _ : state) monitor.EvTimer(Korvane32::kOnlineViewTimer);
  const double cpuPerPoll = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  state.counters["items"] = monitor.Request().size() > 6 ? monitor.Request()[6] : 0;
  state.counters["cpu_us_per_poll"] = cpuPerPoll * 1e6;
  state.counters["core_percent"] = cpuPerPoll / (kPollPeriodMs / 1000.0) * 100.0;
}

// A poll that changes nothing against the bare exchange of the same request,
// sample by sample (the polling thread's CPU time; the simulated RTU runs on
// a thread of its own). "beyond_us" is what the poll costs past its exchange.
void BM_NoChangePollAgainstItsExchange(benchmark::State& state) {
  OnlinePage page;
  if (!page.Connected()) {
    state.SkipWithError("the simulated RTU did not answer");
    return;
  }
  korvaneV2Comms& link = page.link;
  Korvane32::LadderPageMonitor& monitor = page.monitor;
  std::vector<std::uint8_t> frame = monitor.Request();
  const int length = static_cast<int>(frame.size());
  frame.resize(frame.size() + 2);
  std::vector<std::uint8_t> reply(Korvane32::kMaxFrameSize);
  bench::Ratios ratios;
  std::vector<double> beyond;
  for (auto _ : state) {
    const double exchange = bench::CpuSecondsOf([&] {
      if (!link.ConverseWait(frame.data(), length, reply.data(), 0, Korvane32::kMaxFrameSize)) std::abort();
    });
    const double poll = bench::CpuSecondsOf([&] { monitor.EvTimer(Korvane32::kOnlineViewTimer); });
    ratios.Add(poll, exchange);
    beyond.push_back((poll - exchange) * 1e6);
    state.SetIterationTime(poll);
  }
  ratios.Report(state);
  std::sort(beyond.begin(), beyond.end());
  state.counters["beyond_us_min"] = beyond.front();
  state.counters["beyond_us_median"] = beyond[beyond.size() / 2];
  state.counters["beyond_us_max"] = beyond.back();
}

}  // namespace

BENCHMARK(BM_NoChangePollAgainstItsExchange)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonitorFullPagePoll)->Unit(benchmark::kMicrosecond)->UseRealTime();
