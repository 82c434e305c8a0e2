#pragma once
// Whether the polling windows keep off the link. Only a transfer's
// TransferGuard sets it, for the transfer's whole run. It nests: a transfer
// started inside another (the ladder download offered at the end of a
// configuration download) leaves it set until the outer one ends.
#include <atomic>

namespace Korvane32 {

class TransferGuard;
class WorkerTransfer;

class PollingSuspension {
 public:
  PollingSuspension() = default;
  PollingSuspension(const PollingSuspension&) = delete;
  PollingSuspension& operator=(const PollingSuspension&) = delete;

  // True while a transfer runs; any thread may ask.
  explicit operator bool() const { return holders.load() > 0; }

 private:
  friend class TransferGuard;
  friend class WorkerTransfer;
  void Hold() { ++holders; }
  void Release() { --holders; }

  std::atomic<int> holders{0};
};

}  // namespace Korvane32
