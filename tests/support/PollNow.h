#pragma once
// One poll of a request as a live window makes it, through the link's poller
// with no event loop: it waits for the reply on the caller's thread.
#include <cstdint>
#include <optional>

#include "comms/LinkPoller.h"
#include "comms/RtuRequest.h"

namespace testsupport {

// A window of a test: it holds its own message numbers, and its turn in the
// poller's line is taken at once.
struct PollOwner : Korvane32::LinkPoller::Waiter {
  void TakeTurn() override {}
};

// `owner`'s poll of `request`, its reply frame into `reply`; how it ended
// (nothing when the link was not free).
inline std::optional<Korvane32::LinkPoller::Outcome> PollNow(Korvane32::LinkPoller& poller,
                                                             Korvane32::LinkPoller::Waiter& owner,
                                                             const Korvane32::RtuRequest& request,
                                                             std::uint8_t* reply) {
  std::optional<Korvane32::LinkPoller::Outcome> outcome;
  poller.Send(
      owner,
      [&](int done, bool) -> std::optional<Korvane32::PollStep> {
        if (done > 0) return std::nullopt;
        return Korvane32::PollStep::Request(request.Frame(), request.Length(), reply);
      },
      [&](Korvane32::LinkPoller::Outcome result) { outcome = result; });
  return outcome;
}

}  // namespace testsupport
