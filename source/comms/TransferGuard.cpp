#include "comms/TransferGuard.h"

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

TransferGuard::TransferGuard(korvaneV2Comms& link)
    : link(link),
      conversation(link.Conversation()),
      savedTimeoutSeconds(link.TimeoutSeconds()),
      savedSpeed(link.Speed()) {
  link.suspendPolling.Hold();
}

TransferGuard::~TransferGuard() {
  link.SetTimeoutSeconds(savedTimeoutSeconds);
  if (link.Speed() != savedSpeed) {
    // The port itself must go back to the old speed, not only the setting.
    if (link.PortNumber() != 0) link.SetBaudRate(static_cast<std::uint32_t>(savedSpeed));
    link.SetSpeed(savedSpeed);  // also the line settings' speed
  }
  link.suspendPolling.Release();
}

WorkerTransfer::WorkerTransfer(korvaneV2Comms& link, std::function<void()> work)
    : link(link), work(std::move(work)) {
  link.suspendPolling.Hold();
}

void WorkerTransfer::Start() {
  if (worker.joinable() || !work) return;
  worker = std::thread([this] {
    const TransferGuard guard(link);
    work();
  });
}

WorkerTransfer::~WorkerTransfer() {
  if (worker.joinable()) worker.join();
  link.suspendPolling.Release();
}

}  // namespace Korvane32
