/*
 * Loads a firmware file into an RTU through its ROM monitor and reports each stage to the
 * listener. Download keeps the transfer guard for the whole exchange, saves the link's speed and
 * time-out, runs Dialogue and restores both whatever the outcome; only a completed dialogue goes
 * on to RestartCheck. Identify may switch compactMonitor on, and that flag then decides whether
 * RAM is cleared and is passed to the install and restart steps, so identification must come
 * before them.
 */
#include "rtutools/CDownloadFirmware.h"

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/TransferGuard.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/ProgramFlash.h"
#include "rtutools/RomMonitor.h"
#include "shell/DownloadRunner.h"

namespace Korvane32 {

namespace {

constexpr char kCaption[] = "Firmware download";

int Ask(const char* text, const char* caption, unsigned type) {
  return platform::MessageBox(text, caption, type | platform::MB_TASKMODAL);
}

}  // namespace

void CDownloadFirmware::Download(IDownloadListener* status, IProgressListener* progress) {
  bool completed = false;
  {
    // Polls keep off the link while the monitor listens: a framed request
    // would reach a monitor that takes it for commands.
    const TransferGuard guard(comms);
    // Both are read before Dialogue, which changes the baud rate and the time-out.
    const std::int32_t savedTimeout = comms.TimeoutSeconds();
    const std::int32_t savedSpeed = comms.Speed();
    completed = Dialogue(*status, *progress);
    // Comes before RestartCheck, so the greeting is awaited at the saved speed and not at
    // kMonitorBaud.
    RestoreAndReopen(comms, savedTimeout, savedSpeed);
    if (completed) RestartCheck(*status);
  }
  // A stopped dialogue closes the window at once; a completed one goes on to FinishWhenUserCloses,
  // even when RestartCheck reported a failure.
  if (!completed) {
    progress->CloseProgress();
    return;
  }
  comms.gadgetNotifier.Notify(kGadgetIdle);
  FinishWhenUserCloses(*progress);
}

bool CDownloadFirmware::Dialogue(IDownloadListener& status, IProgressListener& progress) {
  status.OnDownloadStatus("Putting RTU into monitor mode", IDownloadListener::kText);
  EnterMonitor(comms);
  DiscardPendingInput(comms);
  comms.SetBaudRate(kMonitorBaud);
  // The question appears only when the prompt stays silent; Yes carries on with the dialogue.
  if (!MonitorPromptAnswers(comms) &&
      Ask("Can't put RTU into Monitor Mode.\nIs the RTU already in Monitor mode?", kCaption,
          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return false;

  status.OnDownloadStatus("Verifying RTU", IDownloadListener::kText);
  // Stays 0 when the user ignores a failed identification, and the match with the file is then
  // made against 0.
  std::uint8_t cpuIdentity = 0;
  if (!Identify(cpuIdentity)) return false;
  if (!FirmwareSuitsCpu(FirmwareIdentityCharacter(path), cpuIdentity) &&
      Ask("Firmware incompatible with this CPU type.\nContinue download anyway?", "Firmware Download",
          platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) != platform::IDYES)
    return false;

  if (!compactMonitor) {
    status.OnDownloadStatus("Clearing the RAM...", IDownloadListener::kText);
    if (!ClearRam()) return false;
  }

  status.OnDownloadStatus("Downloading Firmware...", IDownloadListener::kProgressText);
  if (!comms.SendFilePause(path, false, &progress)) return false;

  status.OnDownloadStatus("Installing Firmware...", IDownloadListener::kBusy);
  // Not put back here; Download restores the saved time-out on success and failure alike.
  comms.SetTimeoutSeconds(kInstallSeconds);
  // The restart is tried only after a confirmed installation, and the one message below covers a
  // failure of either.
  bool restarted = ImageInstalled(comms, compactMonitor, kInstallSeconds);
  if (restarted) {
    status.OnDownloadStatus("Resetting RTU...", IDownloadListener::kBusy);
    restarted = RestartFromMonitor(comms, compactMonitor);
  }
  if (!restarted) Tell("No response from RTU.", kCaption, platform::MB_ICONSTOP);
  return restarted;
}

bool CDownloadFirmware::Identify(std::uint8_t& cpuIdentity) {
  if (compactMonitor) return QueryIdentity(&cpuIdentity);
  if (const auto identity = ClassicIdentity(comms)) {
    cpuIdentity = *identity;
    return true;
  }
  // No echo or no answer: a monitor of the one-character kind.
  if (!QueryIdentity(&cpuIdentity)) return false;
  // Reached after Ignore as well as after an answer, so ClearRam is skipped in both cases.
  compactMonitor = true;
  return true;
}

bool CDownloadFirmware::QueryIdentity(std::uint8_t* answer) {
  for (;;) {
    if (const auto identity = CompactIdentity(comms)) {
      *answer = *identity;
      return true;
    }
    const int choice =
        Ask("Failed to Verify the RTU.", kCaption, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
    if (choice == platform::IDABORT) return false;
    // Leaves `answer` as the caller set it.
    if (choice == platform::IDIGNORE) return true;
  }
}

bool CDownloadFirmware::ClearRam() {
  // Ignore leaves only the inner loop, so a failure at 0 still goes on to 1; Abort ends the whole
  // download.
  for (int which = 0; which < 2; ++which) {
    while (!ClearMonitorRam(comms, which)) {
      const int choice = Ask("No response from RTU in Monitor Mode.", kCaption,
                             platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
      if (choice == platform::IDABORT) return false;
      if (choice == platform::IDIGNORE) break;
    }
  }
  return true;
}

void CDownloadFirmware::RestartCheck(IDownloadListener& status) {
  // The greeting is read in either case, but its byte count decides only when
  // acceptAnyRestartReply is set.
  const int heard = ReadRestartGreeting(comms, kRestartSeconds);
  const bool back = acceptAnyRestartReply ? heard > 0 : GreetingSaysOk(comms);
  if (!back)
    status.OnDownloadStatus("Download failed. No response from RTU", IDownloadListener::kFailed);
  else if (acceptAnyRestartReply)
    status.OnDownloadStatus("Download completed.", IDownloadListener::kFinished);
  else
    status.OnDownloadStatus("Download completed. The RTU needs to be reconfigured.", IDownloadListener::kFinished);
}

}  // namespace Korvane32
