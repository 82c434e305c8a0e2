#pragma once
// The video option board's firmware download, on the GUI thread under the
// wait window: into RTU memory and flash on a Pico CPU, into RTU memory
// unchanged for a VK-51 file named "...N", otherwise through the ROM monitor
// of the board that carries the option.
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/RtuControlCommands.h"

namespace Korvane32 {

class VideoDownload {
 public:
  // `wait`: the window shown during the transfer (none in some tests).
  VideoDownload(RtuCommandContext context, IWaitWindow* wait) : context(std::move(context)), wait(wait) {}

  void CmDownloadVideoModule();
  // The Pico road: true when the firmware was programmed.
  bool DownloadVideoToPicoRtu(const std::string& path);
  // The ROM-monitor road: true when the RTU answered after its restart.
  bool DownloadVideoThroughMonitor(const std::string& path);

  // How long the Pico programs its flash before I/O scanning is enabled again.
  int flashWaitMs = 15000;

 private:
  korvaneV2Comms& Comms() { return context.comms; }
  // The monitor's prompt, asked about until it comes or the user gives up; false on Abort.
  bool ReachMonitor(std::int32_t savedSpeed);

  RtuCommandContext context;
  IWaitWindow* wait;
};

}  // namespace Korvane32
