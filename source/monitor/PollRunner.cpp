/*
 * Keeps the poll runner in use, at first one that runs both halves inline, and chains a list of
 * polls through it one by one.
 */
#include "monitor/PollRunner.h"

#include <deque>
#include <memory>
#include <utility>

namespace Korvane32 {

namespace {

class InlineRunner final : public IPollRunner {
 public:
  void Run(std::function<void()> exchange, std::function<void()> done) override {
    exchange();
    done();
  }
};

InlineRunner inlineRunner;
IPollRunner* currentRunner = &inlineRunner;

using PollsLeft = std::shared_ptr<std::deque<PollHalves>>;

void RunNext(IPollRunner& runner, const PollsLeft& left) {
  if (left->empty()) return;
  PollHalves poll = std::move(left->front());
  left->pop_front();
  // The callback shares ownership of the queue, which thus outlives the caller's frame; the runner
  // is only referenced and must outlive the chain.
  runner.Run(std::move(poll.exchange), [&runner, left, done = std::move(poll.done)] {
    done();
    RunNext(runner, left);
  });
}

}  // namespace

void IPollRunner::RunInTurn(std::vector<PollHalves> polls) {
  RunNext(*this, std::make_shared<std::deque<PollHalves>>(std::make_move_iterator(polls.begin()),
                                                          std::make_move_iterator(polls.end())));
}

IPollRunner& ThePollRunner() { return *currentRunner; }

// Nested scopes must end in reverse order, as each restores the runner it found.
ScopedPollRunner::ScopedPollRunner(IPollRunner& runner) : previous(currentRunner) { currentRunner = &runner; }
ScopedPollRunner::~ScopedPollRunner() { currentRunner = previous; }

}  // namespace Korvane32
