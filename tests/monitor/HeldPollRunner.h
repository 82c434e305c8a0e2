#pragma once
// A poll runner that keeps every poll's exchange until the test lets it
// run: a poll stays "out" (its exchange not yet done) for as long as the
// test wants, and each half runs when the test says, on the test's thread.
#include <deque>
#include <functional>
#include <utility>

#include "monitor/PollingWindow.h"

namespace monitortest {

class HeldPollRunner : public Korvane32::IPollRunner {
 public:
  HeldPollRunner() : installed(*this) {}

  void Run(std::function<void()> exchange, std::function<void()> done) override {
    held.push_back({std::move(exchange), std::move(done)});
  }
  std::size_t Held() const { return held.size(); }
  // The oldest poll's exchange, then its drawing.
  void Finish() {
    auto [exchange, done] = std::move(held.front());
    held.pop_front();
    exchange();
    done();
  }
  // The oldest poll's exchange only; its drawing comes with Deliver().
  void Exchange() {
    held.front().first();
    delivered.push_back(std::move(held.front().second));
    held.pop_front();
  }
  void Deliver() {
    auto done = std::move(delivered.front());
    delivered.pop_front();
    done();
  }

 private:
  std::deque<std::pair<std::function<void()>, std::function<void()>>> held;
  std::deque<std::function<void()>> delivered;
  Korvane32::ScopedPollRunner installed;
};

}  // namespace monitortest
