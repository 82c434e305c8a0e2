// A whole ladder download of a 64 KiB compiled file over loopback TCP into
// the simulated RTU: status, partition, stop, 512 SendFile blocks, start.
// Reported per block: real time, and the CPU time of the downloading thread
// (the simulated RTU runs on a thread of its own and is not counted).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Simulator.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"

namespace {

constexpr std::size_t kFileSize = 64 * 1024;
constexpr double kBlocks = kFileSize / 128.0;

class TcpOnly : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return {{0, "TCP"}}; }
};

// A current 16-bit x86 compiled file for the RTU's logic start 0x2000.
std::vector<char> CompiledFile() {
  std::vector<char> bytes(kFileSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  bytes[0] = static_cast<char>(0xE9);
  bytes[3] = static_cast<char>(0xEB);
  bytes[41] = 0x10, bytes[42] = 0x00;                            // lowest firmware 0x1000
  bytes[43] = 0x1F, bytes[44] = static_cast<char>(0xFF);         // highest 0x1FFF
  for (int i = 45; i < 91; ++i) bytes[i] = 0;                     // no drivers, no texts
  bytes[91] = 0x20, bytes[92] = 0x00;                             // code base 0x2000
  bytes[104] = 0;
  bytes[106] = 0;
  return bytes;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LadderDownload64kTcp(benchmark::State& state) {
  testsupport::TempFolder folder;
  const std::string path = (folder.path() / "BENCH.LLO").string();
  const std::vector<char> bytes = CompiledFile();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  rtusim::Simulator sim;
  sim.WithState([](rtusim::RtuState& s) {
    s.cpuBits = 0x60 | 0x0C;  // VK-40: RTU type 2, real-mode addressing
    s.config.words[0x240B] = 0x2000;
    s.config.words[0x240C] = 64 * 64;  // 64 KiB of logic area
  });
  korvaneV2Comms link(std::make_shared<TcpOnly>());
  link.SetIpAddress("127.0.0.1");
  link.SetTcpPort(sim.ListenTcp());
  link.SetPcAddress(254);
  link.SetRtuAddress(1);
  link.SetTimeoutSeconds(1);

  double realSeconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    if (!link.DownloadLadder(path, 0, nullptr)) state.SkipWithError("the download failed");
    cpuSeconds += ThreadCpuSeconds() - cpuStart;
    realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double blocks = kBlocks * static_cast<double>(state.iterations());
  state.counters["blocks"] = kBlocks;
  state.counters["real_us_per_block"] = realSeconds / blocks * 1e6;
  state.counters["cpu_us_per_block"] = cpuSeconds / blocks * 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(kFileSize) * state.iterations());
}

}  // namespace

BENCHMARK(BM_LadderDownload64kTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
