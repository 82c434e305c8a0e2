#pragma once
// Tick counts for time-outs and activity timing, from a steady clock.
#include <chrono>
#include <cstdint>

namespace platform {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
inline std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count());
}

// High-resolution counter in nanoseconds, for measuring short intervals.
inline std::int64_t PerformanceCounterNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

}  // namespace platform
