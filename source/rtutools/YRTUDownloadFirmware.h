#pragma once
// The CPU firmware download over the RTU protocol (network RTUs and Pico
// CPUs), a worker thread's job: program mode, the image into RTU memory with
// progress, the program flash request, the wait while the RTU restarts
// (the TCP link reopened after it) and I/O scanning enabled again.
#include <string>

#include "comms/KorvaneV2Comms.h"
#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"

namespace Korvane32 {

class YRTUDownloadFirmware {
 public:
  YRTUDownloadFirmware(std::string path, int family, korvaneV2Comms& comms = theComms)
      : comms(comms), path(std::move(path)), family(family) {}

  // The worker body; both listeners are the progress window, which it closes
  // once the user has pressed its button after the last status.
  void Download(IDownloadListener* status, IProgressListener* progress);

  // How long the restarting RTU may take to say something.
  int restartSecondsTcp = 45;
  int restartSecondsSerial = 70;

 private:
  // The steps after the image is in RTU memory.
  void ProgramAndRestart(IDownloadListener& status);

  korvaneV2Comms& comms;
  std::string path;
  int family;
};

}  // namespace Korvane32
