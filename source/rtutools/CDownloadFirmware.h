#pragma once
// The firmware download through the RTU's ROM monitor, a worker thread's
// job: the monitor entered, the CPU identified and matched with the file,
// RAM cleared (classic monitor), the file streamed raw, the monitor's
// confirmation, the restart, and the link back at its own speed and
// time-out, reopened, with the restarted RTU heard. Every way out puts the
// link back.
#include <cstdint>
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"

namespace Korvane32 {

class CDownloadFirmware {
 public:
  CDownloadFirmware(korvaneV2Comms& comms, std::string path) : comms(comms), path(std::move(path)) {}

  // The worker body; both listeners are the progress window, which it closes.
  void Download(IDownloadListener* status, IProgressListener* progress);
  // The one-character identity query, asked again on Retry; the identity
  // lands in `answer`. False to stop (Abort); Ignore goes on.
  bool QueryIdentity(std::uint8_t* answer);

  // The monitor speaks the one-character dialogue (VK-42, ".vk42", ".hb42").
  bool compactMonitor = false;
  // Any byte after the restart counts as a restarted RTU; otherwise it must say "OK".
  bool acceptAnyRestartReply = false;

  static constexpr int kInstallSeconds = 20;
  static constexpr int kRestartSeconds = 20;

 private:
  // The dialogue up to the restart; false when it stopped.
  bool Dialogue(IDownloadListener& status, IProgressListener& progress);
  bool Identify(std::uint8_t& cpuIdentity);
  bool ClearRam();
  void RestartCheck(IDownloadListener& status);

  korvaneV2Comms& comms;
  std::string path;
};

}  // namespace Korvane32
