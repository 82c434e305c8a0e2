#pragma once
// Where the exchange half of a live window's poll runs. The default runs
// both halves at once on the caller's thread; the program installs one with
// poll threads.
#include <functional>
#include <vector>

namespace Korvane32 {

// One poll as the runner sees it: the exchange for a poll thread, and what
// the window draws of it afterwards on its own thread.
struct PollHalves {
  std::function<void()> exchange;
  std::function<void()> done;
};

class IPollRunner {
 public:
  virtual ~IPollRunner() = default;
  // Runs `exchange` on a poll thread, then `done` on the calling (window's)
  // thread.
  virtual void Run(std::function<void()> exchange, std::function<void()> done) = 0;
  // Runs the exchanges one after another, each `done` afterwards on the
  // calling thread, in order. By default each poll goes through Run() once
  // the one before has drawn.
  virtual void RunInTurn(std::vector<PollHalves> polls);
  // Runs `work` on the calling thread once the events being handled now
  // are done, or (by default) at once.
  virtual void Soon(std::function<void()> work) { work(); }
  // Whether a window whose poll could go at once waits for Soon(), so that
  // windows whose timers fire together share one hand-over to a poll thread.
  virtual bool GathersTurns() const { return false; }
};

IPollRunner& ThePollRunner();

// Installs a runner for its lifetime.
class ScopedPollRunner {
 public:
  explicit ScopedPollRunner(IPollRunner& runner);
  ~ScopedPollRunner();
  ScopedPollRunner(const ScopedPollRunner&) = delete;
  ScopedPollRunner& operator=(const ScopedPollRunner&) = delete;

 private:
  IPollRunner* previous;
};

}  // namespace Korvane32
