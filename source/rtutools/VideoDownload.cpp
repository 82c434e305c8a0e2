/*
 * Downloads a video module file to an RTU by one of three roads, chosen from the CPU type in the
 * RTU's status reply. The command checks the link, has the user choose and confirm a file, runs
 * the transfer while holding the link, and reports the result. The Pico road stages the file in
 * RTU memory and then has it programmed into flash. The monitor road changes the link's speed and
 * time-out, so each of its exits passes through RestoreAndReopen.
 */
#include "rtutools/VideoDownload.h"

#include <chrono>
#include <cstring>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "rtutools/ProgramFlash.h"
#include "rtutools/RomMonitor.h"
#include "shell/FileChoice.h"
#include "shell/IProgressListener.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr char kCommandCaption[] = "OptiDSP Module Download";
constexpr char kMonitorCaption[] = "OptiDSP Module download";
constexpr char kPicoCaption[] = "Download Firmware Driver";
// Shown when the transfer or the programming fails. The RTU has taken program mode by then, and
// the Pico road enables I/O scanning only at its end.
constexpr char kPicoFailed[] = "Download Failed.\nI/O scanning and logic processing could be disabled.";
constexpr std::uint16_t kVideoFlashSegment = 0x8000;
// Both the file transfer and the flash request use this address, so the RTU programs from where
// the file was put.
constexpr std::uint16_t kVideoStaging = 0x5BFF;
constexpr int kInstallSeconds = 15;
constexpr int kRestartSeconds = 20;
constexpr int kStatusData = 7;

enum class VideoRoad { kRefused, kPico, kVk51, kMonitor };

// Only the top three bits count: 0x65 masks to 0x60 and takes the monitor road. 0x00, 0xA0 and
// 0xE0 are refused.
VideoRoad RoadOf(std::uint8_t cpuType) {
  switch (cpuType & 0xE0) {
    case 0xC0: return VideoRoad::kPico;
    case 0x40: return VideoRoad::kVk51;
    case 0x60:
    case 0x80:
    case 0x20: return VideoRoad::kMonitor;
    default: return VideoRoad::kRefused;
  }
}

int Ask(const char* text, const char* caption, unsigned type) {
  return platform::MessageBox(text, caption, type | platform::MB_TASKMODAL);
}

// The monitor road shows no progress and is never cancelled.
struct SilentProgress : IProgressListener {
  void OnProgress(ProgressInfo) override {}
  bool IsCancelled() override { return false; }
  void CloseProgress() override {}
  int GetStepCount() override { return 100; }
};

}  // namespace

void VideoDownload::CmDownloadVideoModule() {
  korvaneV2Comms& comms = Comms();
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  std::uint8_t status[256] = {};
  if (!comms.RequestRtuStatus(comms.RtuAddress(), status)) {
    Tell("Unable to communicate with RTU.", kCommandCaption, platform::MB_ICONSTOP);
    KLOG_WARN("Unable to communicate with RTU.");
    ShowPicture(comms, kGadgetIdle);
    return;
  }
  const VideoRoad road = RoadOf(status[kStatusData + 10]);
  // Refused before a file is asked for; so far the RTU has only been asked for its status.
  if (road == VideoRoad::kRefused) {
    Tell("Incorrect Module Type.", kCommandCaption, platform::MB_ICONSTOP);
    return;
  }
  const char* filter = road == VideoRoad::kMonitor ? "Hex files (*.hex)|*.hex"
                                                   : "Binary files (*.bin)|*.bin|Hex files (*.hex)|*.hex";
  const auto path = ChooseExistingFile(filter);
  // Leaving the file dialog or declining the question ends the command without a message, as no
  // download has begun.
  if (!path) return;
  const std::string question = "Download " + *path +
                               " now?\n Comms connection must use port #1 of the module\n which contains the Video "
                               "Option Board";
  if (Ask(question.c_str(), kCommandCaption, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) return;

  // Needs no starting value, since each of the three branches below sets it.
  bool done;
  {
    // Polls keep off the link for the whole download (the transfers let timers run between blocks).
    const TransferGuard guard(comms);
    const platform::WaitCursor cursor;
    if (wait) wait->Show();
    KLOG_DEBUG("Download video module: " << *path);
    if (road == VideoRoad::kPico) {
      done = DownloadVideoToPicoRtu(*path);
    } else if (road == VideoRoad::kVk51 && path->back() == 'N') {
      // The test above looks at the path's last character: VIDEO.BIN is sent straight into memory
      // here, VIDEO.HEX goes through the monitor.
      done = comms.SendFile(*path, 0, 4);
      ShowPicture(comms, kGadgetIdle);
    } else {
      done = DownloadVideoThroughMonitor(*path);
    }
    if (wait) wait->Close();
  }
  // The guard and the wait cursor ended with the block above, so polling is not held off while the
  // message box waits for the user.
  if (done) {
    platform::MessageBox("Download completed.", kCommandCaption,
                         platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  } else {
    platform::MessageBox("Could not download.\nPerform RTU power reset and try again.", kCommandCaption,
                         platform::MB_OK | platform::MB_ICONSTOP | platform::MB_SYSTEMMODAL);
    KLOG_WARN("Could not download video module.");
  }
  ShowPicture(comms, kGadgetIdle);
}

bool VideoDownload::DownloadVideoToPicoRtu(const std::string& path) {
  korvaneV2Comms& comms = Comms();
  comms.ReDetectPort(comms.RtuAddress() == 0);
  if (!SendProgramControl(comms, kControlProgramMode, 1, true)) {
    Tell("Cannot communicate with RTU.", kPicoCaption, platform::MB_ICONSTOP);
    return false;
  }
  const bool sent = comms.SendFile(path, kVideoStaging, 2);
  // The file is read again for its paragraph count and CRC, which the flash request carries. A
  // failed transfer and an unreadable file both leave this empty and share one message.
  const auto image = sent ? ReadFlashImage(path) : std::nullopt;
  if (!image) {
    Tell(kPicoFailed, kPicoCaption, platform::MB_ICONSTOP);
    ShowPicture(comms, kGadgetIdle);
    return false;
  }
  RtuRequest request =
      ProgramFlashRequest(comms, kVideoFlashSegment, kVideoStaging, image->Paragraphs(), image->crc);
  const FlashResult flash = SendProgramFlash(comms, request, kAcceptNak, {"Cannot communicate with RTU.", kPicoCaption});
  if (flash.aborted) {
    ShowPicture(comms, kGadgetIdle);
    return false;
  }
  if (!flash.Programmed()) {
    // A negative acknowledge shows two messages: this one names the cause, the next the
    // consequence for the RTU.
    if (flash.Negative())
      Tell("Download Error.\nNegative acknowledge received on program command.", kPicoCaption, platform::MB_ICONSTOP);
    Tell(kPicoFailed, kPicoCaption, platform::MB_ICONSTOP);
    ShowPicture(comms, kGadgetIdle);
    return false;
  }
  comms.Pause(std::chrono::milliseconds(flashWaitMs));
  if (!SendProgramControl(comms, kControlIoScanning, 1, true)) {
    Tell("Cannot communicate with RTU.", kPicoCaption, platform::MB_ICONSTOP);
    return false;
  }
  platform::MessageBox("Download completed successfully.\nRTU needs to be reconfigured.", kPicoCaption,
                       platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  ShowPicture(comms, kGadgetIdle);
  return true;
}

// Works in two stages: find the RTU and send it into the monitor, then ask for the prompt at the
// monitor's speed. True does not prove that the prompt came, because Ignore in the second loop
// also returns true and lets the transfer be tried.
bool VideoDownload::ReachMonitor(std::int32_t savedSpeed) {
  korvaneV2Comms& comms = Comms();
  // An RTU already in monitor mode skips both the address detection and the entry command.
  if (!comms.InMonitorMode()) {
    while (comms.DetectRtuAddress() < 0) {
      const int choice = Ask("Cannot communicate with RTU.", kCommandCaption,
                             platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
      if (choice == platform::IDABORT) {
        ShowPicture(comms, kGadgetIdle);
        return false;
      }
      // Ignore leaves only this loop; the monitor entry is still attempted.
      if (choice == platform::IDIGNORE) break;
    }
    EnterMonitor(comms);
  }
  // Clears input left over from before the monitor is asked for its prompt.
  DiscardPendingInput(comms);
  comms.SetBaudRate(kMonitorBaud);
  while (!MonitorPromptAnswers(comms)) {
    const int choice = Ask("No response from RTU in Monitor Mode 6.", kMonitorCaption,
                           platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
    if (choice == platform::IDABORT) return false;
    if (choice == platform::IDIGNORE) break;
    // Retry repeats the whole entry. The link must first go back to its own speed, at which the
    // first entry was sent too, and then changes to the monitor's speed again before the prompt is
    // asked for.
    comms.SetBaudRate(static_cast<std::uint32_t>(savedSpeed));
    EnterMonitor(comms);
    DiscardPendingInput(comms);
    comms.SetBaudRate(kMonitorBaud);
  }
  return true;
}

bool VideoDownload::DownloadVideoThroughMonitor(const std::string& path) {
  korvaneV2Comms& comms = Comms();
  // Both values are read before ReachMonitor, which changes the speed.
  const std::int32_t savedTimeout = comms.TimeoutSeconds();
  const std::int32_t savedSpeed = comms.Speed();
  if (!ReachMonitor(savedSpeed)) {
    // Abort before the monitor answered: the link returns to its own speed.
    RestoreAndReopen(comms, savedTimeout, savedSpeed);
    return false;
  }
  SilentProgress progress;
  if (!comms.SendFilePause(path, false, &progress)) {
    Tell("Error during OptiDSP module download.", kMonitorCaption, platform::MB_ICONSTOP);
    RestoreAndReopen(comms, savedTimeout, savedSpeed);
    return false;
  }
  // Stays in force through the installation and the restart command, until RestoreAndReopen puts
  // the saved time-out back.
  comms.SetTimeoutSeconds(kInstallSeconds);
  // A missing confirmation is reported, but the restart is still sent.
  if (!ImageInstalled(comms, false, kInstallSeconds)) Tell("No response from RTU.", kMonitorCaption, platform::MB_ICONSTOP);
  if (!RestartFromMonitor(comms, false)) {
    Tell("No response from RTU.", kMonitorCaption, platform::MB_ICONSTOP);
    RestoreAndReopen(comms, savedTimeout, savedSpeed);
    return false;
  }
  // The restart command goes out with the monitor's settings, but the greeting is read with the
  // saved ones, so the link is restored between the two.
  RestoreAndReopen(comms, savedTimeout, savedSpeed);
  ReadRestartGreeting(comms, kRestartSeconds);
  // The greeting alone decides the result here: if it says OK, the download counts as done even
  // when the installation was not confirmed above.
  if (GreetingSaysOk(comms)) {
    ShowPicture(comms, kGadgetIdle);
    return true;
  }
  ShowPicture(comms, kGadgetNoReply);
  Tell("No response from RTU.", kMonitorCaption, platform::MB_ICONSTOP);
  return false;
}

}  // namespace Korvane32
