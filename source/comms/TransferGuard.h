#pragma once
// One guard per transfer. Every multi-exchange transfer (downloads, uploads,
// firmware, event logs, the ROM-monitor dialogue) takes one for its whole
// run, on the thread that runs it: it holds the link's conversation, keeps
// the polling windows off the link, and puts the reply time-out and the
// line speed back as they were however the transfer ends (failure, abort or
// exception). Views start transfers; they never set these by hand.
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class korvaneV2Comms;

namespace Korvane32 {

class TransferGuard {
 public:
  explicit TransferGuard(korvaneV2Comms& link);
  ~TransferGuard();
  TransferGuard(const TransferGuard&) = delete;
  TransferGuard& operator=(const TransferGuard&) = delete;

  korvaneV2Comms& Link() const { return link; }

 private:
  korvaneV2Comms& link;
  std::unique_lock<std::recursive_mutex> conversation;
  std::int32_t savedTimeoutSeconds;
  std::int32_t savedSpeed;
};

// A transfer run on a worker thread while the thread that starts it waits
// (in a progress window's modal run). Polling stays off from before the
// worker starts until it has been joined; the worker holds the link under
// its own TransferGuard, since only the thread that runs the exchanges may
// hold the conversation.
class WorkerTransfer {
 public:
  WorkerTransfer(korvaneV2Comms& link, std::function<void()> work);
  // Joins the worker.
  ~WorkerTransfer();
  WorkerTransfer(const WorkerTransfer&) = delete;
  WorkerTransfer& operator=(const WorkerTransfer&) = delete;

  // Starts the worker (once).
  void Start();

 private:
  korvaneV2Comms& link;
  std::function<void()> work;
  std::thread worker;
};

}  // namespace Korvane32
