#pragma once
// A figure measured against its anchor in the same run: each sample times the
// anchor and the measured work back to back, and the benchmark reports the
// ratios' min, median and max as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

template <typename Work>
double SecondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of `work` by `clock`: the calling thread's by default, for
// work that does not wait (steadier than the wall clock on a busy machine).
template <typename Work>
double CpuSecondsOf(Work&& work, clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  const auto now = [clock] {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  work();
  return now() - start;
}

// The whole process's CPU time: the work's own thread and any it wakes
// (the log's, the window system's).
template <typename Work>
double ProcessCpuSecondsOf(Work&& work) {
  return CpuSecondsOf(std::forward<Work>(work), CLOCK_PROCESS_CPUTIME_ID);
}

// A plain read as a reader that knows the size does it: one buffer of the
// file's size, filled by fread.
inline std::string ReadSized(const std::filesystem::path& path) {
  std::string bytes;
  bytes.reserve(std::filesystem::file_size(path));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

class Ratios {
 public:
  void Add(double measured, double anchor) {
    if (anchor > 0) ratios_.push_back(measured / anchor);
    measured_ += measured;
    anchor_ += anchor;
  }
  // Counters "<name>_min", "<name>_median", "<name>_max", and the mean
  // times of the two in microseconds.
  void Report(benchmark::State& state, const std::string& name = "ratio") {
    if (ratios_.empty()) return;
    std::vector<double> sorted = ratios_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    state.counters[name + "_min"] = sorted.front();
    state.counters[name + "_median"] = median;
    state.counters[name + "_max"] = sorted.back();
    state.counters["anchor_us"] = anchor_ / static_cast<double>(ratios_.size()) * 1e6;
    state.counters["measured_us"] = measured_ / static_cast<double>(ratios_.size()) * 1e6;
  }

 private:
  std::vector<double> ratios_;
  double measured_ = 0;
  double anchor_ = 0;
};

}  // namespace bench
