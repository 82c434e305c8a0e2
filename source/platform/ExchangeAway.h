#pragma once
// Where a window's own request to the RTU (an output write, a bit toggle, a
// module command, a terminal's key) waits for its reply. The window's code
// stays one straight sequence (ask, send, tell how it went), but the wait
// happens away from the window's thread: the installed runner runs the
// exchange on a worker and lets the window's thread go on serving its
// events (menus, repaints, other windows' polls) until the reply or the
// time-out is in. Without a runner (tests, programs without windows) the
// exchange runs at once on the caller's thread.
//
// The exchange touches nothing of the window, only what it was given, and
// must not need a lock its caller holds.
#include <functional>

namespace platform {

class ExchangeRunner {
 public:
  virtual ~ExchangeRunner() = default;
  // Runs `exchange` and returns once it has ended.
  virtual void RunAway(const std::function<void()>& exchange) = 0;
};

// Through the installed runner. Away() is true meanwhile.
void RunAway(const std::function<void()>& exchange);

// The same for an exchange with a result.
template <typename Fn>
auto RunAwayFor(Fn&& exchange) {
  decltype(exchange()) result{};
  RunAway([&] { result = exchange(); });
  return result;
}

// A window's exchange is waiting for its reply: windows start no command of
// their own meanwhile (one conversation at a time, and none inside another).
bool Away();

// Installs a runner for its lifetime.
class ScopedExchangeRunner {
 public:
  explicit ScopedExchangeRunner(ExchangeRunner& runner);
  ~ScopedExchangeRunner();
  ScopedExchangeRunner(const ScopedExchangeRunner&) = delete;
  ScopedExchangeRunner& operator=(const ScopedExchangeRunner&) = delete;

 private:
  ExchangeRunner* previous;
};

}  // namespace platform
