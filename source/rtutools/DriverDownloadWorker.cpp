#include "rtutools/DriverDownloadWorker.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "comms/FunctionCode.h"
#include "comms/TransferGuard.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/FirmwareDownload.h"
#include "rtutools/FirmwareImage.h"
#include "rtutools/RtuControlCommands.h"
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
constexpr std::uint32_t kStagingAddress = 0x1000;
constexpr int kFlashTimeoutRaise = 3;
// The progress window shows itself on the GUI thread while the worker starts.
constexpr auto kWindowWait = std::chrono::seconds(10);

// How the worker ends: the window closes at once, or after the user's Finish.
enum class Ending { kClose, kFinish };

void Status(IDownloadListener& status, const std::string& text, int number) { status.OnDownloadStatus(text, number); }

void WaitForWindow(IDownloadListener& status) {
  const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
  while (!status.OnDownloadStatus("Downloading driver", IDownloadListener::kProgressText) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Writes the driver into RTU memory; false (the user told) when it did not go.
bool SendDriver(korvaneV2Comms& comms, const std::string& path, std::uint32_t address, int memoryKind,
                IProgressListener& progress) {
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

Ending SramRoad(korvaneV2Comms& comms, const std::string& path, const DriverDownloadParams& params,
                IDownloadListener& status, IProgressListener& progress) {
  const DriverPlacement place = PlaceDriverInSram(params);
  if (!place.fits) {
    Tell(place.message, kModuleCaption, MB_ICONSTOP);
    KLOG_WARN(place.logText);
    return Ending::kClose;
  }
  if (!SendProgramControl(comms, kControlProgramMode, 1, true)) {
    Tell(kNoReply, kModuleCaption, MB_ICONSTOP);
    KLOG_WARN(kNoReply);
    return Ending::kClose;
  }
  const int memoryKind = params.type == 2 || params.type == 3 ? params.type : 0;
  if (!SendDriver(comms, path, place.start, memoryKind, progress)) return Ending::kClose;
  RtuRequest warmStart = DirectRequest(comms, WarmStartRTU::kCode);
  const auto code = Exchange(comms, warmStart, 0);
  if (code && *code != NegativeAck::kCode) {
    Status(status, "Download completed.", IDownloadListener::kFinished);
    return Ending::kFinish;
  }
  platform::MessageBox("Unable to perform warm start.", kModuleCaption,
                       platform::MB_OK | MB_ICONSTOP | platform::MB_SYSTEMMODAL);
  KLOG_WARN("Unable to perform warm start.");
  return Ending::kClose;
}

// Sends the program flash request until a reply without data comes; false
// when the flash was not programmed (the user gave up, or the RTU refused).
bool ProgramFlash(korvaneV2Comms& comms, std::uint32_t segment, std::uint32_t size, std::uint16_t crc) {
  RtuRequest request = DirectRequest(comms, ProgramFlashRam::kCode);
  for (const std::uint8_t byte : ProgramFlashData(static_cast<std::uint16_t>(segment), kStagingAddress,
                                                  static_cast<std::uint16_t>(Paragraphs(size)), crc))
    request.Add8(byte);
  const std::int32_t savedTimeout = comms.timeoutSeconds;
  comms.timeoutSeconds = savedTimeout + kFlashTimeoutRaise;
  std::optional<std::uint8_t> code;
  for (;;) {
    code = Exchange(comms, request, 0);
    if (code && comms.rxFrame[2] == 8) break;
    const int answer = platform::MessageBox(kNoReply, kModuleCaption,
                                            platform::MB_ABORTRETRYIGNORE | MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer == platform::IDRETRY) continue;
    code.reset();  // Abort and Ignore: not programmed
    break;
  }
  comms.timeoutSeconds = savedTimeout;
  if (code && *code != SimpleAck::kCode) KLOG_WARN("Negative response from RTU.");
  return code == SimpleAck::kCode;
}

// The restarted RTU says "OK"; both places it may stand in what arrived count.
bool SaysOk(const std::uint8_t* arrived) {
  return (arrived[3] == 'O' && arrived[4] == 'K') || (arrived[4] == 'O' && arrived[5] == 'K');
}

void WaitForRestart(korvaneV2Comms& comms, IDownloadListener& status) {
  Status(status, "Cold starting RTU. Please wait...", IDownloadListener::kBusy);
  std::memset(comms.rxFrame, 0, sizeof comms.rxFrame);
  for (int left = kColdStartWaitReads; left > 0;) {
    comms.Receive(comms.rxFrame, 7, 1);
    if (SaysOk(comms.rxFrame)) return;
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
  std::ifstream file(path, std::ios::binary);
  if (!file) return Ending::kClose;
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint32_t>(file.tellg());
  const auto crc = static_cast<std::uint16_t>(FirmwareFileCrc(&file));
  file.close();
  if (!ProgramFlash(comms, segment, size, crc)) return Ending::kClose;
  WaitForRestart(comms, status);
  if (comms.portNumber == 0) {
    // The RTU dropped the connection when it restarted.
    comms.Close();
    if (comms.Open() != 0) {
      Tell("Unable to open comms port.", kModuleCaption, MB_ICONSTOP);
      KLOG_WARN("Unable to open comms port.");
      return Ending::kClose;
    }
  }
  if (driverFamily != 6 && !SendProgramControl(comms, kControlIoScanning, 1, false)) return Ending::kClose;
  Status(status, "Download completed. RTU needs to be reconfigured.", IDownloadListener::kFinished);
  return Ending::kFinish;
}

Ending Download(korvaneV2Comms& comms, std::uint32_t fixedSegment, const std::string& path,
                const DriverDownloadParams& params, IDownloadListener& status, IProgressListener& progress) {
  if (fixedSegment != 0) return FlashRoad(comms, fixedSegment, path, params.type, status, progress);
  if (params.toSram) return SramRoad(comms, path, params, status, progress);
  if (params.headerFlags & 1) {
    Tell("This driver can only be loaded into SRAM.", kModuleCaption, MB_ICONEXCLAMATION);
    KLOG_INFO("This driver can only be loaded into SRAM.");
    return Ending::kClose;
  }
  const DriverPlacement place = PlaceDriverInFlash(params);
  if (!place.fits) {
    Tell(place.message, kModuleCaption, MB_ICONSTOP);
    KLOG_WARN(place.logText);
    return Ending::kClose;
  }
  return FlashRoad(comms, place.start, path, params.type, status, progress);
}

}  // namespace

void DownloadFirmwareModule(korvaneV2Comms& comms, std::uint32_t fixedSegment, const std::string& path,
                            const DriverDownloadParams& params, IDownloadListener& status,
                            IProgressListener& progress) {
  WaitForWindow(status);
  KLOG_INFO("Downloading driver " << path);
  Ending ending = Ending::kClose;
  {
    const TransferGuard guard(comms);
    ending = Download(comms, fixedSegment, path, params, status, progress);
  }
  if (ending == Ending::kFinish) {
    while (!progress.IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  progress.CloseProgress();
}

}  // namespace Korvane32
