#pragma once
// The application's RTU control commands: warm and cold start, enabling and
// disabling logic processing and I/O scanning, swapping the master and slave
// CPUs, unlocking the RTU's port for the logged-in user, and the PC's own
// system id. Each sends one request to korvaneV2Comms::rtuAddress, judges
// the reply and tells the user in a message box.
#include <cstdint>

#include "rtutools/DirectCommand.h"

namespace Korvane32 {

// What logic/I-O program control switches (data byte 0 of the request).
enum ProgramControlTarget : std::uint8_t {
  kControlLogic = 0,
  kControlIoScanning = 1,
  kControlProgramMode = 2,
};

// One Program Control request (function code 33): `enable` 1 or 0. `report`
// shows the exchange on the comms picture. True when the RTU acknowledged;
// tells the user of a failure itself. The firmware downloads use it too.
bool SendProgramControl(korvaneV2Comms& comms, std::uint8_t what, std::uint8_t enable, bool report);
// Asks, swaps the RTU's master and slave CPUs and, on the TCP link, reopens
// it. True only for a swap acknowledged over a serial link.
bool SwapMasterCpu(korvaneV2Comms& comms);

// The cold start's window, shown while the RTU restarts.
class IWaitWindow {
 public:
  virtual ~IWaitWindow() = default;
  virtual void Show() = 0;
  virtual void Close() = 0;
};

class RtuControlCommands {
 public:
  explicit RtuControlCommands(RtuCommandContext context) : context(std::move(context)) {}

  void CmWarmStart();
  // `wait`: the window shown during the restart (none in some tests).
  void CmColdStart(IWaitWindow* wait);
  void CmEnableScanning();
  void CmDisableScanning();
  void CmEnableLogic();
  void CmDisableLogic();
  void CmSwapMaster();
  void CmUnlockRTU();
  void CmPCSystemId();

  // How long the cold start waits for the restarted RTU's "OK".
  int coldStartWaitSeconds = 20;

 private:
  void ProgramControlCommand(std::uint8_t what, std::uint8_t enable, const char* done, const char* caption,
                             const char* logText);
  bool NoViews() const { return context.noDocumentViews(); }

  RtuCommandContext context;
};

}  // namespace Korvane32
