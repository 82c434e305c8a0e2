/*
 * Runs an exchange through the installed runner, or directly without one, and counts the calls in
 * progress for Away().
 */
#include "platform/ExchangeAway.h"

#include <atomic>

namespace platform {
namespace {

ExchangeRunner* installed = nullptr;
std::atomic<int> awayDepth{0};

}  // namespace

void RunAway(const std::function<void()>& exchange) {
  // The destructor lowers the count even when the exchange throws; counting keeps nested calls
  // right.
  struct Depth {
    Depth() { ++awayDepth; }
    ~Depth() { --awayDepth; }
  } depth;
  if (installed)
    installed->RunAway(exchange);
  else
    exchange();
}

bool Away() { return awayDepth > 0; }

ScopedExchangeRunner::ScopedExchangeRunner(ExchangeRunner& runner) : previous(installed) { installed = &runner; }
ScopedExchangeRunner::~ScopedExchangeRunner() { installed = previous; }

}  // namespace platform
