/*
 * Carries a driver file to the RTU and reports the outcome to the progress window. Download picks
 * the road: a fixed segment or a flash placement goes through FlashRoad, an SRAM request through
 * SramRoad. Both roads set program mode before sending the file. The SRAM road then asks for a
 * warm start, while the flash road stages the file, has the RTU program it and waits for the
 * restart. Each road returns an Ending, and DownloadFirmwareModule turns it into closing the
 * window once the transfer guard is released.
 */
#include "rtutools/DriverDownloadWorker.h"

#include "comms/FunctionCode.h"
#include "comms/TransferGuard.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/ProgramFlash.h"
#include "rtutools/RtuControlCommands.h"
#include "shell/DownloadRunner.h"
#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kModuleCaption = "Download Module";
constexpr const char* kDriverCaption = "Download Driver";
constexpr const char* kNoReply = "Unable to communicate with RTU.";
// FlashRoad sends the file here and ProgramFlash names the same address in its request, so both
// must keep using this one constant.
constexpr std::uint16_t kStagingAddress = 0x1000;
constexpr int kFlashTimeoutRaise = 3;

// How the worker ends: the window closes at once, or after the user's Finish.
enum class Ending { kClose, kFinish };

void Status(IDownloadListener& status, const std::string& text, int number) { status.OnDownloadStatus(text, number); }

// Writes the driver into RTU memory; false (the user told) when it did not go.
bool SendDriver(korvaneV2Comms& comms, const std::string& path, std::uint32_t address, int memoryKind,
                IProgressListener& progress) {
  // Only 0 counts as sent. Codes 1 and 3 get their own message here, and any other code just
  // returns false.
  const std::int32_t result = comms.SendFileWithProgress(path, address, memoryKind, &progress);
  if (result == 1) {
    platform::MessageBox("Could not open the file.", kDriverCaption, platform::MB_OK | MB_ICONSTOP);
    KLOG_WARN("Could not open the file.");
  } else if (result == 3) {
    platform::MessageBox("Download cancelled. Please manually restart the RTU.", kDriverCaption,
                         platform::MB_OK | MB_ICONSTOP);
    KLOG_WARN("Download cancelled.");
  }
  return result == 0;
}

// Tells the user (and the log) why the driver does not fit; true then.
bool Refused(const DriverPlacement& place) {
  if (place.fits) return false;
  Tell(place.message, kModuleCaption, MB_ICONSTOP);
  KLOG_WARN(place.logText);
  return true;
}

Ending SramRoad(korvaneV2Comms& comms, const std::string& path, const DriverDownloadParams& params,
                IDownloadListener& status, IProgressListener& progress) {
  // The fit is checked from the parameters alone before anything is sent, so a refused driver
  // leaves the RTU as it was.
  const DriverPlacement place = PlaceDriverInSram(params);
  if (Refused(place)) return Ending::kClose;
  if (!SendProgramControl(comms, kControlProgramMode, 1, true)) {
    Tell(kNoReply, kModuleCaption, MB_ICONSTOP);
    KLOG_WARN(kNoReply);
    return Ending::kClose;
  }
  // Types 2 and 3 pass their own number as the memory kind; every other type is sent with 0.
  const int memoryKind = params.type == 2 || params.type == 3 ? params.type : 0;
  if (!SendDriver(comms, path, place.start, memoryKind, progress)) return Ending::kClose;
  RtuRequest warmStart = DirectRequest(comms, WarmStartRTU::kCode);
  const auto code = Exchange(comms, warmStart, 0);
  // No reply and a negative acknowledgement both count as a failed warm start. The driver has
  // already been written by then.
  if (code && *code != NegativeAck::kCode) {
    Status(status, "Download completed.", IDownloadListener::kFinished);
    return Ending::kFinish;
  }
  platform::MessageBox("Unable to perform warm start.", kModuleCaption,
                       platform::MB_OK | MB_ICONSTOP | platform::MB_SYSTEMMODAL);
  KLOG_WARN("Unable to perform warm start.");
  return Ending::kClose;
}

// Sends the program flash request with the link's time-out raised; false
// when the flash was not programmed (the user gave up, or the RTU refused).
bool ProgramFlash(korvaneV2Comms& comms, std::uint32_t segment, const FlashImage& image) {
  RtuRequest request = ProgramFlashRequest(comms, static_cast<std::uint16_t>(segment), kStagingAddress,
                                           image.Paragraphs(), image.crc);
  const std::int32_t savedTimeout = comms.TimeoutSeconds();
  // Programming gets a longer wait than an ordinary exchange: a saved time-out of 5 becomes 8. The
  // saved value goes back before the result is looked at, so a refusal leaves the link's setting
  // unchanged too.
  comms.SetTimeoutSeconds(savedTimeout + kFlashTimeoutRaise);
  const FlashResult flash = SendProgramFlash(comms, request, 0, {kNoReply, kModuleCaption});
  comms.SetTimeoutSeconds(savedTimeout);
  if (flash.Negative()) KLOG_WARN("Negative response from RTU.");
  return flash.Programmed();
}

void WaitForRestart(korvaneV2Comms& comms, IDownloadListener& status) {
  Status(status, "Cold starting RTU. Please wait...", IDownloadListener::kBusy);
  // Each read that brings no OK uses up one of the 15 tries, so the countdown shows 14 first and 0
  // last. The function returns nothing, so the caller cannot tell an OK from tries that ran out.
  for (int left = kColdStartWaitReads; left > 0;) {
    ReadRestartGreeting(comms, 1);
    if (GreetingSaysOk(comms)) return;
    --left;
    Status(status, ColdStartCountdownText(left), IDownloadListener::kBusy);
  }
}

Ending FlashRoad(korvaneV2Comms& comms, std::uint32_t segment, const std::string& path, int driverFamily,
                 IDownloadListener& status, IProgressListener& progress) {
  if (!SendProgramControl(comms, kControlProgramMode, 1, true)) {
    Status(status, "Unable to set RTU program mode.", IDownloadListener::kFailed);
    return Ending::kFinish;
  }
  if (!SendDriver(comms, path, kStagingAddress, 0, progress)) return Ending::kClose;
  // The image supplies the paragraph count and CRC for the program request. Without it the road
  // ends before the RTU is asked to program anything.
  const auto image = ReadFlashImage(path);
  if (!image || !ProgramFlash(comms, segment, *image)) return Ending::kClose;
  WaitForRestart(comms, status);
  if (comms.PortNumber() == 0) {
    // The RTU dropped the connection when it restarted.
    comms.Close();
    if (comms.Open() != 0) {
      Tell("Unable to open comms port.", kModuleCaption, MB_ICONSTOP);
      KLOG_WARN("Unable to open comms port.");
      return Ending::kClose;
    }
  }
  // Family 6 skips the I/O scanning request. For the others a failed request closes the window,
  // and the completed status is not shown.
  if (driverFamily != 6 && !SendProgramControl(comms, kControlIoScanning, 1, false)) return Ending::kClose;
  Status(status, "Download completed. RTU needs to be reconfigured.", IDownloadListener::kFinished);
  return Ending::kFinish;
}

Ending Download(korvaneV2Comms& comms, std::uint32_t fixedSegment, const std::string& path,
                const DriverDownloadParams& params, IDownloadListener& status, IProgressListener& progress) {
  // A fixed segment wins over the SRAM choice and the header flag, and it skips the placement
  // check.
  if (fixedSegment != 0) return FlashRoad(comms, fixedSegment, path, params.type, status, progress);
  if (params.toSram) return SramRoad(comms, path, params, status, progress);
  // Bit 0 of the header flags is tested only after the SRAM road has been taken, so it blocks
  // nothing but a flash placement.
  if (params.headerFlags & 1) {
    Tell("This driver can only be loaded into SRAM.", kModuleCaption, MB_ICONEXCLAMATION);
    KLOG_INFO("This driver can only be loaded into SRAM.");
    return Ending::kClose;
  }
  const DriverPlacement place = PlaceDriverInFlash(params);
  if (Refused(place)) return Ending::kClose;
  return FlashRoad(comms, place.start, path, params.type, status, progress);
}

}  // namespace

void DownloadFirmwareModule(korvaneV2Comms& comms, std::uint32_t fixedSegment, const std::string& path,
                            const DriverDownloadParams& params, IDownloadListener& status,
                            IProgressListener& progress) {
  // The runner starts the worker once the window shows, so this first status is never lost.
  Status(status, "Downloading driver", IDownloadListener::kProgressText);
  KLOG_INFO("Downloading driver " << path);
  Ending ending = Ending::kClose;
  {
    // The guard lives only inside this block. Moving the ending into it would hold the guard while
    // the user still looks at the result.
    const TransferGuard guard(comms);
    ending = Download(comms, fixedSegment, path, params, status, progress);
  }
  if (ending == Ending::kFinish)
    FinishWhenUserCloses(progress);
  else
    progress.CloseProgress();
}

}  // namespace Korvane32
