/*
 * Runs a firmware download as a job that reports through two listeners. Download puts the RTU into
 * program mode and sends the file to a staging address in its memory; ProgramAndRestart then has
 * it programmed into flash, waits for the restart and enables I/O scanning. The firmware family
 * selects the addresses and the memory kind.
 */
#include "rtutools/YRTUDownloadFirmware.h"

#include "comms/TransferGuard.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/FirmwareDownload.h"
#include "rtutools/ProgramFlash.h"
#include "rtutools/RtuControlCommands.h"
#include "shell/DownloadRunner.h"

namespace Korvane32 {

namespace {

constexpr int kFlashTimeoutSeconds = 10;

}  // namespace

void YRTUDownloadFirmware::Download(IDownloadListener* status, IProgressListener* progress) {
  {
    // Polls keep off the link, and its time-out comes back, however the job ends.
    const TransferGuard guard(comms);
    if (!SendProgramControl(comms, kControlProgramMode, 1, true)) {
      status->OnDownloadStatus("Could not set RTU programming mode.", IDownloadListener::kFailed);
    } else {
      status->OnDownloadStatus("Downloading Firmware", IDownloadListener::kProgressText);
      const int sent = comms.SendFileWithProgress(path, FirmwareStagingAddress(family), FirmwareMemoryKind(family),
                                                  progress);
      if (sent == 1) Tell("Could not open the file", "Download File", platform::MB_ICONSTOP);
      if (sent == 3) Tell("Download cancelled.", "Download File", platform::MB_ICONSTOP);
      // Programming starts only on result 0, so a cancelled or failed transfer never reaches the
      // flash.
      if (sent == 0) ProgramAndRestart(*status);
    }
  }
  // Stands outside the guard's block, so polls can use the link again while the window waits to be
  // closed.
  FinishWhenUserCloses(*progress);
}

void YRTUDownloadFirmware::ProgramAndRestart(IDownloadListener& status) {
  // Read before the time-out is changed, so the early return has nothing to put back.
  const auto image = ReadFlashImage(path);
  if (!image) {
    status.OnDownloadStatus("Could not open the firmware file.", IDownloadListener::kFailed);
    return;
  }
  // Names the same staging address that Download sent the file to; the two must stay equal.
  RtuRequest request = ProgramFlashRequest(comms, FirmwareFlashSegment(family), FirmwareStagingAddress(family),
                                           image->Paragraphs(), image->crc);
  const int savedTimeout = comms.TimeoutSeconds();
  // From here on, every return must first restore the saved time-out.
  comms.SetTimeoutSeconds(kFlashTimeoutSeconds);
  const FlashResult flash =
      SendProgramFlash(comms, request, 0, {"Could not communicate with the RTU.", "Download Firmware"});
  if (flash.aborted) {
    comms.SetTimeoutSeconds(savedTimeout);
    return;
  }
  if (flash.Negative()) {
    status.OnDownloadStatus("Negative response from RTU.", IDownloadListener::kFailed);
  } else if (flash.acknowledged) {
    status.OnDownloadStatus("Waiting for RTU to restart...", IDownloadListener::kBusy);
    // Port number 0 means TCP, which has its own restart wait.
    const bool tcp = comms.PortNumber() == 0;
    ReadRestartGreeting(comms, tcp ? restartSecondsTcp : restartSecondsSerial);
    if (tcp) {
      // A TCP link is closed and opened anew after the restart, before the next command needs it;
      // a serial port stays open.
      comms.Close();
      if (comms.Open() != 0) {
        status.OnDownloadStatus("Unable to re-open comms port.", IDownloadListener::kFinished);
        comms.SetTimeoutSeconds(savedTimeout);
        return;
      }
    }
    // Completion is reported only once the RTU has accepted this command, not when the flash
    // request was acknowledged.
    if (SendProgramControl(comms, kControlIoScanning, 1, true))
      status.OnDownloadStatus("Download completed. The RTU needs to be reconfigured.", IDownloadListener::kFinished);
    else
      status.OnDownloadStatus("Comms failure: I/O not enabled.", IDownloadListener::kFailed);
  }
  comms.SetTimeoutSeconds(savedTimeout);
}

}  // namespace Korvane32
