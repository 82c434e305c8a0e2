/*
 * Leads the user through a firmware download or a search for the RTU, and hands the transfers to
 * worker jobs. The CPU download takes an address, reads the RTU's status for its family and
 * version, lets the user pick a file, then takes the protocol road (families 1 and 2, or a network
 * address) or the ROM-monitor road (the local RTU). The steps share the one link object, whose
 * address, monitor flag, time-out and speed outlast a single method. The auto-detect changes speed
 * and time-out under a guard, then either restores them or stores the speed found, and it can lead
 * back into the CPU download.
 */
#include "rtutools/FirmwareCommands.h"

#include <cstdlib>
#include <optional>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/PcPortConfigurator.h"
#include "comms/TransferGuard.h"
#include "platform/MessageBox.h"
#include "rtutools/CDownloadFirmware.h"
#include "rtutools/FirmwareDownload.h"
#include "rtutools/FirmwareImage.h"
#include "rtutools/RomMonitor.h"
#include "rtutools/YRTUDownloadFirmware.h"
#include "shell/FileChoice.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONQUESTION;
using platform::MB_ICONSTOP;

constexpr char kDownloadCaption[] = "Download Firmware";
constexpr char kFirmwareCaption[] = "Firmware Download";
// The refusal text in AskRtuAddress spells this limit out, so the two must change together.
constexpr int kHighestNetworkRtu = 249;

int Ask(const std::string& text, const char* caption, unsigned type) {
  return platform::MessageBox(text, caption, type | platform::MB_TASKMODAL);
}

// Status reply data byte k sits at frame byte 7 + k.
constexpr int kStatusData = 7;

}  // namespace

// Cancel and a refused entry both give nothing, but only the refusal shows a message. Callers must
// test the optional and not the number, because 0 is a valid answer that means the local RTU.
std::optional<int> FirmwareCommands::AskRtuAddress() {
  const auto text = context.askAddress();
  if (!text) return std::nullopt;
  // The whole text is the address; only an empty one is 0 (the local RTU):
  // a slip of the keyboard must not flash another RTU.
  const TypedEntry address = ReadTypedEntryOrEmpty(*text, 0, 0, kHighestNetworkRtu);
  if (!address.value) {
    Tell(RefusalUnder("RTU address must be 0 to 249.", address), kFirmwareCaption, MB_ICONEXCLAMATION);
    return std::nullopt;
  }
  return static_cast<int>(*address.value);
}

// The caller must pass 256 zeroed bytes, because the path for an RTU already known to be in its
// monitor returns true without touching them. Zeros then lead to family 4 and version word 0x1000.
bool FirmwareCommands::ReadStatusOrMonitor(std::uint8_t* status) {
  korvaneV2Comms& comms = Comms();
  if (comms.InMonitorMode()) return true;
  if (comms.RequestRtuStatus(comms.RtuAddress(), status)) return true;
  KLOG_DEBUG("Unable to communicate with RTU. RTU in monitor mode?");
  if (Ask("Unable to communicate with RTU.\nIs the RTU already in Monitor Mode?", kDownloadCaption,
          platform::MB_YESNO | MB_ICONEXCLAMATION) != platform::IDYES) {
    KLOG_DEBUG("  RTU not in monitor mode.");
    ShowPicture(comms, kGadgetIdle);
    return false;
  }
  KLOG_DEBUG("  RTU is in monitor mode.");
  // An RTU in its monitor counts as family 4 with firmware 1.00.
  std::memset(status, 0, 256);
  // While this flag stays set, the next call here returns at once, without a status request and
  // without the question.
  comms.SetInMonitorMode(true);
  return true;
}

void FirmwareCommands::CmDownloadFirmware() {
  korvaneV2Comms& comms = Comms();
  const auto address = AskRtuAddress();
  if (!address) return;
  // The status request below reads its target from the link, so the address has to be set first.
  comms.SetRtuAddress(*address);
  // The local RTU is loaded through its monitor at serial speed, which port 0, the ethernet port,
  // cannot do. Stopping here means nothing has been sent yet.
  if (*address == 0 && comms.PortNumber() == 0) {
    Tell("Unable to perform local firmware download through ethernet port.", kDownloadCaption, MB_ICONSTOP);
    KLOG_DEBUG("Unable to perform local firmware download through ethernet port.");
    return;
  }
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
  std::uint8_t status[256] = {};
  if (!ReadStatusOrMonitor(status)) return;
  int family = FirmwareDownloadFamily(status[kStatusData + 10]);
  const std::uint16_t version = DownloadFirmwareVersion(status[kStatusData], status[kStatusData + 1]);

  // Families 1 and 2 take the protocol road even at address 0. Their file is already a binary
  // image, so it skips the version check and the hex conversion.
  if (family == 1 || family == 2) {
    const auto path = ChooseExistingFile(FirmwareFileFilter(family));
    if (!path) return;
    KLOG_INFO("Download firmware: " << *path << " type=" << family);
    RunProtocolFirmwareDownload(*path, family);
    return;
  }
  // A family 3 RTU at address 5 with version word 0x129A is refused, since 0x129A is below 0x136A.
  // An RTU in its monitor has the word 0x1000, below family 4's 0x135C, so it gets past this point
  // only as address 0.
  if (*address != 0 && version < LowestNetworkFirmware(family)) {
    Tell("This firmware does not support remote download.\n Must perform local download to Port 1 of this RTU.",
         kFirmwareCaption, MB_ICONSTOP);
    KLOG_DEBUG("This firmware does not support remote download.");
    ShowPicture(comms, kGadgetIdle);
    return;
  }
  const auto path = ChooseExistingFile(FirmwareFileFilter(family));
  if (!path) return;
  // This can only be settled once the file is known. A ".vk42" file picked for family 4 turns it
  // into 6, which changes both the family given to the protocol job and the monitor mode chosen
  // below.
  family = FamilyForFirmwareFile(family, *path);

  if (*address != 0) {
    // The protocol road sends a binary image, so the hex text is converted first. A ".BIN" file
    // already under that name is replaced.
    const std::string binary = ChangeExtension(*path, ".BIN");
    if (ConvertHexToBinary(*path, binary) != 0) {
      // Nothing is sent: no image, or a stale one, must reach the RTU's flash.
      Tell("Could not convert " + *path + " into a firmware image.", kFirmwareCaption, MB_ICONSTOP);
      KLOG_WARN("Could not convert " << *path << " into a firmware image.");
      return;
    }
    RunProtocolFirmwareDownload(binary, family);
    return;
  }
  if (Ask("Download " + *path +
              " now?\nNote: Firmware will be sent to the local RTU only.\nConnection must use port 1. Download "
              "speed will be 115.2kBaud.",
          kFirmwareCaption, platform::MB_YESNO | MB_ICONQUESTION) != platform::IDYES)
    return;
  RunMonitorDownload(*path, "Downloading Firmware", family == 6, false);
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
}

void FirmwareCommands::RunProtocolFirmwareDownload(const std::string& path, int family) {
  korvaneV2Comms& comms = Comms();
  // The worker's lambda holds this local job by reference, so the runner must not return before
  // the worker is done with it. The restart waits are copied in before the run starts, and a later
  // change to the members does not reach this job.
  YRTUDownloadFirmware job(path, family, comms);
  job.restartSecondsTcp = restartSecondsTcp;
  job.restartSecondsSerial = restartSecondsSerial;
  context.runner.Run("Downloading Firmware",
                     [&job](IDownloadListener& status, IProgressListener& progress) { job.Download(&status, &progress); });
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
}

void FirmwareCommands::RunMonitorDownload(const std::string& path, const std::string& caption, bool compact,
                                          bool acceptAnyReply) {
  // Both switches must be set before the run, because the worker uses the job from then on. The
  // link check afterwards is left to the caller, and CmDownloadFirmware does one.
  CDownloadFirmware job(Comms(), path);
  job.compactMonitor = compact;
  job.acceptAnyRestartReply = acceptAnyReply;
  context.runner.Run(caption,
                     [&job](IDownloadListener& status, IProgressListener& progress) { job.Download(&status, &progress); });
  ShowPicture(Comms(), kGadgetIdle);
}

void FirmwareCommands::CmDownloadHbFirmware() {
  constexpr char kHbCaption[] = "Download HB Firmware";
  korvaneV2Comms& comms = Comms();
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
  std::uint8_t status[256] = {};
  // No answer counts as a Pico-family CPU, which has no HB module.
  const std::uint8_t cpuType = comms.RequestRtuStatus(comms.RtuAddress(), status) ? status[kStatusData + 10] : 0xC0;
  // These are the CPU types that FirmwareDownloadFamily puts in families 1 and 2. 0xA3 masks to
  // 0xA0 and is refused, while 0x41 masks to 0x40 and goes on. The 0xC0 that stands for no answer
  // also ends here, so the command needs an RTU that replies.
  if ((cpuType & 0xE0) == 0xA0 || (cpuType & 0xE0) == 0xC0) {
    Tell("Wrong module type. HB module not found.", kHbCaption, MB_ICONSTOP);
    KLOG_WARN("Wrong module type. HB module not found.");
    ShowPicture(comms, kGadgetIdle);
    return;
  }
  const bool hb42 = Ask("Is this an HB-42?", kFirmwareCaption, platform::MB_YESNO | MB_ICONQUESTION) == platform::IDYES;
  const auto path = ChooseExistingFile(HbFirmwareFileFilter(hb42, cpuType));
  if (!path) return;
  if (Ask("Download " + *path +
              " now?\nNote: Firmware will be sent to the local RTU only.\nConnection must use port #1 of the HB "
              "module.",
          kFirmwareCaption, platform::MB_YESNO | MB_ICONQUESTION) != platform::IDYES)
    return;
  KLOG_DEBUG("Download HB firmware: " << *path);
  // The restart reply is taken loosely in two cases: No to the HB-42 question with a CPU type that
  // has a bit of 0xC0 set, whatever the file, or a ".hb42" file. With type 0x20, No and a ".hex"
  // file both are false. The compact monitor mode depends on the extension alone.
  const bool hb40Filters = !hb42 && (cpuType & 0xC0) != 0;
  const bool hb42File = LowerExtension(*path) == ".hb42";
  RunMonitorDownload(*path, "Downloading HB Firmware", CompactMonitorFile(*path), hb40Filters || hb42File);
}

namespace {

constexpr char kAutoDetectCaption[] = "Auto Detect";
// The order matters: ScanSpeeds raises the time-out at the first slow rate and does not lower it
// again, so rates of 600 and below must stay at the end.
constexpr std::uint32_t kScanRates[] = {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300};
constexpr std::uint32_t kSlowRate = 600;  // and slower: two seconds a try

int AskAutoDetect(const std::string& text, unsigned type) {
  return platform::MessageBox(text, kAutoDetectCaption, type | platform::MB_TASKMODAL);
}

}  // namespace

// The search goes in three stages, each tried only when the one before found nothing: the link's
// own settings, the ROM monitor at its own speed, then the list of speeds. On port 0 it ends after
// the first, as there is no baud rate to vary.
void FirmwareCommands::CmAutodetect() {
  korvaneV2Comms& comms = Comms();
  if (NoViews()) comms.SetSystemId(0xAE);
  const int found = comms.DetectRtuAddress();
  if (found >= 0) {
    Tell("Site " + std::to_string(found) + " detected.", kAutoDetectCaption, platform::MB_ICONINFORMATION);
    ShowPicture(comms, kGadgetIdle);
    KLOG_DEBUG("Site detected: " << found);
    return;
  }
  if (comms.PortNumber() == 0) {
    Tell("No Site Detected.", kAutoDetectCaption, MB_ICONSTOP);
    return;
  }
  if (AskAutoDetect("No RTU detected at current Baud rate.\nContinue search at other Baud rates?",
                    platform::MB_YESNO | MB_ICONQUESTION) != platform::IDYES)
    return;
  // Read before the guard and the probes change anything, because KeepSpeed and RestoreAndReopen
  // need the values after the guard's scope has closed.
  const std::int32_t savedTimeout = comms.TimeoutSeconds();
  const std::int32_t savedSpeed = comms.Speed();
  bool stillInMonitor = false;
  std::optional<std::uint32_t> keep;
  {
    // The probe speaks to a ROM monitor: no poll may reach it meanwhile.
    // The guard puts time-out and speed back; a speed the user keeps is set after it.
    const TransferGuard guard(comms);
    comms.SetTimeoutSeconds(1);
    // The wait and the discard keep a late reply to the first search from being read as the
    // monitor's prompt.
    comms.Pause(std::chrono::milliseconds(1000));
    DiscardPendingInput(comms);
    comms.SetBaudRate(kMonitorBaud);
    if (!MonitorPromptAnswers(comms))
      keep = ScanSpeeds();
    else if (AskAutoDetect("RTU is in Monitor Mode.\nRestart RTU now?", platform::MB_YESNO | MB_ICONQUESTION) ==
             platform::IDYES)
      stillInMonitor = RestartStillInMonitor();
  }
  // The firmware download runs its own worker, so it starts once the guard has let go of the link.
  if (stillInMonitor) OfferFirmwareDownload();
  // A speed to keep and an RTU still in its monitor come from opposite branches above, so at most
  // one of the two is set.
  if (keep) {
    KeepSpeed(*keep, savedTimeout);
    return;
  }
  RestoreAndReopen(comms, savedTimeout, savedSpeed);
  ShowPicture(comms, kGadgetIdle);
}

// A prompt that still answers a second after the restart means the firmware did not take over. The
// link must still be at the monitor's speed, so this runs inside the guard's scope.
bool FirmwareCommands::RestartStillInMonitor() {
  korvaneV2Comms& comms = Comms();
  RestartFromMonitor(comms, false);
  comms.Pause(std::chrono::milliseconds(1000));
  return MonitorPromptAnswers(comms);
}

void FirmwareCommands::OfferFirmwareDownload() {
  KLOG_WARN("RTU is still in Monitor Mode. Firmware may be corrupted.");
  if (AskAutoDetect("RTU is still in Monitor Mode. Firmware may be corrupted.\n\n  Download new firmware now?",
                    platform::MB_YESNO | MB_ICONEXCLAMATION) != platform::IDYES)
    return;
  // Set first, so that ReadStatusOrMonitor neither polls the RTU nor asks again whether it is in
  // its monitor. The address is still asked for, and with the monitor's version word only 0 leads
  // on to a download.
  Comms().SetInMonitorMode(true);
  CmDownloadFirmware();
}

// Nothing comes back both when no speed finds an RTU and when the user declines the one found;
// declining ends the scan instead of trying slower rates. The link is left at the last rate tried,
// for the caller's guard to put back.
std::optional<std::uint32_t> FirmwareCommands::ScanSpeeds() {
  korvaneV2Comms& comms = Comms();
  for (const std::uint32_t rate : kScanRates) {
    if (rate <= kSlowRate) comms.SetTimeoutSeconds(2);
    comms.SetBaudRate(rate);
    const int found = comms.DetectRtuAddress();
    // Site 0 is a valid find, so only a negative result moves on to the next rate.
    if (found < 0) continue;
    if (AskAutoDetect("Site " + std::to_string(found) + " detected at " + std::to_string(rate) +
                          " Baud.\nDo you want to set the PC to this Baudrate?",
                      platform::MB_YESNO | MB_ICONQUESTION) != platform::IDYES)
      return std::nullopt;
    return rate;
  }
  Tell("No Site Detected.", kAutoDetectCaption, MB_ICONSTOP);
  return std::nullopt;
}

void FirmwareCommands::KeepSpeed(std::uint32_t rate, std::int32_t savedTimeout) {
  korvaneV2Comms& comms = Comms();
  PcPortConfigurator configurator(context.dataFolder, context.ports.get());
  std::unique_ptr<IPcPortsInfo> read(configurator.ReadPortConfigFromFile());
  std::error_code error;
  if (!std::filesystem::exists(configurator.FilePath(), error)) {
    // Without a file the link runs on its own settings; storing the empty
    // ones would turn the serial port into TCP at the next start.
    read = std::make_unique<PCPortsInfo>(comms.PortNumber(), comms.Speed(), savedTimeout, comms.RepeatMs(),
                                         comms.Retries(), comms.PcAddress(), comms.IpAddress());
  }
  // Only the speed is replaced; port, time-out, repeat, retries and addresses go back as they were
  // read. A failed write is just logged, and the link below still changes to the new speed.
  const PCPortsInfo settings(read->GetPort(), static_cast<std::int32_t>(rate), read->GetTimeout(), read->GetRepeat(),
                             read->GetRetries(), read->GetAddress(), read->GetIpAddress());
  if (!configurator.WritePortConfigToFile(settings)) KLOG_WARN("Could not write " << configurator.FilePath());
  // The link gets the time-out it had before the search, not the 1 or 2 seconds of the probes.
  // Both values are set before the link is closed and opened again.
  comms.SetTimeoutSeconds(savedTimeout);
  comms.SetBaudRate(rate);
  comms.Close();
  comms.Open();
}

}  // namespace Korvane32
