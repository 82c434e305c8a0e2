/*
 * Carries one site's configuration into an RTU as a fixed sequence in which a step that answers
 * false ends the whole download. The steps hand results on through `context`: the choice of target
 * sets the two routes and leaves the status reply in context.reply, and TakeStatus turns that
 * reply into firmware, type, options and RAM for the steps after it. Nothing of the configuration
 * is sent before the range, type and module checks have passed. The command function wraps the
 * sequence in the save question, the port check and the offer to go on with the ladder.
 */
#include "siteview/ConfigDownload.h"

#include <string>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuStatus.h"
#include "comms/TransferGuard.h"
#include "config/ConfigDialogModel.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/ConfigDownloadStep.h"
#include "siteview/DownloadDirectoryBlocks.h"
#include "siteview/DownloadModuleBlocks.h"
#include "siteview/DownloadPortBlocks.h"
#include "siteview/MemoryPartition.h"
#include "siteview/SiteValueRanges.h"

namespace Korvane32 {

namespace {

constexpr int kRoutedFirmware = 0x220;  // from here on the RTU routes by destination
// From this version on, the status reply has three option words from index 22; before it, one word
// at index 28.
constexpr int kCurrentStatusFirmware = 0x29B;
// Must stay the size of ConfigDownloadContext::reply, the buffer these reads are bounded by.
constexpr int kStatusBufferSize = 256;

std::uint8_t StatusByte(const std::uint8_t* reply, int index) {
  return ReplyDataByte(reply, kStatusBufferSize, index);
}

std::uint16_t StatusWord(const std::uint8_t* reply, int index) {
  return ReplyDataWord(reply, kStatusBufferSize, index);
}

// Tells and logs, but leaves the comms picture alone, unlike StopDownload; the caller still has to
// return false itself.
void CannotCommunicate(const char* warnLine) {
  ShowDownloadError("Cannot communicate with RTU", false);
  KLOG_WARN(warnLine);
}

}  // namespace

int DownloadRamKb(std::uint8_t cpuKind, std::uint8_t memoryBits) {
  switch (cpuKind & kCpuKindMask) {
    case 0x00: case 0x01: case 0x20: case 0x21:
      // The bits are tried from the highest down, so the first one set decides: 0x30 gives 448,
      // and 0x60 gives 704.
      if (memoryBits & 0x40) return 704;
      if (memoryBits & 0x20) return 448;
      if (memoryBits & 0x10) return 192;
      return 64;
    case 0x40: case 0x41:
      // For these kinds bit 0x20 alone counts: 0x40 without it still gives 320.
      return (memoryBits & 0x20) ? 1344 : 320;
    case 0xA0: case 0xA1: case 0xC0: case 0xC1:
      return 384;
    default:
      return 448;
  }
}

// Keeps references only, so the site, the link and the dialog must outlive the download.
ConfigDownload::ConfigDownload(korvaneSiteDocument& site, korvaneV2Comms& comms,
                               IDownloadTargetDialog& dialog)
    : site(site), comms(comms), dialog(dialog), context(site, comms) {}

// True also covers steps whose failure the user chose to ignore and a warm start without a reply;
// only a false step ends the sequence early.
bool ConfigDownload::DownloadConfigOnly() {
  // A value the site holds past its range is named before the RTU is asked
  // anything: the download would never send it.
  if (const std::string outOfRange = SiteValueOutOfRange(site); !outOfRange.empty()) {
    KLOG_WARN("DownloadConfig: " << outOfRange);
    ShowDownloadError((outOfRange + "\nDownload stopped.").c_str(), false);
    return false;
  }
  const TransferGuard guard(comms);
  context.eventLogSize = DownloadEventLogSize(site);
  UpdateMemoryConfig(site);
  context.localAddress = comms.DetectRtuAddress();
  if (context.localAddress < 0) {
    CannotCommunicate("DownloadConfig: cannot communicate with RTU.");
    return false;
  }
  KLOG_INFO("DownloadConfig: Memsize=" << context.eventLogSize);
  if (!ChooseTarget()) return false;
  // Has to follow ChooseTarget directly: the next exchange writes its reply over the status in
  // context.reply.
  TakeStatus();
  if (!CheckRtuType()) return false;
  if (site.ioModuleCount > 0 && !CompareHardwareModules(context)) return false;
  if (!SendSystemItems() || !SendBlocks()) return false;
  WarmStart();
  // Runs after a failed warm start too. CheckRtuType has made the site's type equal to the RTU's,
  // so either could choose the time.
  context.wait(site.rtuType == 3 ? 4000 : 3000);
  // Port number 0 is the TCP link; it is reopened after the restart wait, not before.
  if (comms.PortNumber() == 0) {
    comms.Close();
    comms.Open();
  }
  // Also replaces the no-reply picture a failed warm start leaves.
  comms.gadgetNotifier.Notify(kGadgetIdle);
  KLOG_DEBUG("Configuration download OK.");
  return true;
}

// Asks nothing when the RTU on the link already has the site's address. On true, both routes are
// set and context.reply holds the target's status.
bool ConfigDownload::ChooseTarget() {
  const int a = context.localAddress;
  if (a == site.siteAddress) {
    KLOG_DEBUG("Local download.");
    context.first = {a, 0};
    context.later = {site.siteAddress, 0};
    return RequestStatus(a, "Cannot communicate with RTU.");
  }
  switch (dialog.Execute()) {
    case IDownloadTargetDialog::kCancel:
      KLOG_DEBUG("Download cancelled.");
      return false;
    case IDownloadTargetDialog::kLocalRtu:
      return ChooseLocalTarget();
    case IDownloadTargetDialog::kNetworkRtu:
      return ChooseNetworkTarget();
    // An unknown dialog result stops the download like Cancel, without a log line.
    default:
      return false;
  }
}

// With the RTU answering as 5 and a site address of 12, routed firmware gets {5, 0} on both
// routes. Older firmware gets {0, 5} first and {0, 12} later, so the blocks after the system items
// already name the site's address.
bool ConfigDownload::ChooseLocalTarget() {
  const int a = context.localAddress;
  KLOG_DEBUG("Local download to address " << a);
  if (!RequestStatus(a, "  Cannot communicate with RTU.")) return false;
  if (FirmwareVersionWord(context.reply[7], context.reply[8]) >= kRoutedFirmware) {
    context.first = {a, 0};
    context.later = {a, 0};
  } else {
    context.first = {0, a};
    context.later = {0, site.siteAddress};
  }
  return true;
}

// With local RTU 5, an entry of 20 and site address 12, the first route is {20, 5}. The later one
// stays {20, 5} on routed firmware and becomes {12, 5} on older firmware.
bool ConfigDownload::ChooseNetworkTarget() {
  const int a = context.localAddress;
  KLOG_DEBUG("Network download to address " << a);
  const platform::InputRequest question{kDownloadCaption, "Unique network RTU to be configured (1-249):",
                                        std::to_string(site.siteAddress), 3};
  // 0 is outside the range, so the question is put at least once; an entry outside 1 to 249 brings
  // it back, and Cancel is the way out.
  long long typed = 0;
  while (typed < 1 || typed > 249) {
    const auto answer = platform::CurrentPrompter().InputText(question);
    if (!answer) {
      KLOG_WARN("  Cancelled download.");
      return false;
    }
    typed = ReadDecimalEntry(*answer);
  }
  const int rtu = static_cast<int>(typed);
  if (!RequestStatus(rtu, "Cannot communicate with RTU.")) return false;
  const bool routed = FirmwareVersionWord(context.reply[7], context.reply[8]) >= kRoutedFirmware;
  context.first = {rtu, a};
  context.later = {routed ? rtu : site.siteAddress, a};
  return true;
}

bool ConfigDownload::RequestStatus(int rtu, const char* warnLine) {
  if (comms.RequestRtuStatus(rtu, context.reply)) return true;
  CannotCommunicate(warnLine);
  return false;
}

void ConfigDownload::TakeStatus() {
  const std::uint8_t* reply = context.reply;
  context.firmware = FirmwareVersionWord(reply[7], reply[8]);
  context.cpuKind = StatusByte(reply, 17);
  if (context.firmware >= kCurrentStatusFirmware) {
    context.optionWords = {StatusWord(reply, 22), StatusWord(reply, 24), StatusWord(reply, 26)};
  } else {
    // Words 2 and 3 stay 0, so HasOption answers false for them on older firmware.
    context.optionWords = {StatusWord(reply, 28), 0, 0};
  }
  TakeOptionBoards(context, reply);
  const int type = RtuTypeOfCpuKind(CpuKind(context.cpuKind));
  // An unknown CPU kind becomes "other", which CheckRtuType refuses for a site set to a definite
  // type.
  context.rtuType = type < 0 ? kRtuTypeOther : type;
  context.ramKb = DownloadRamKb(context.cpuKind, StatusByte(reply, 16));
}

bool ConfigDownload::CheckRtuType() {
  if (site.rtuType == kRtuTypeOther) {
    // A site without a definite type takes over the RTU's and keeps it even when a later step
    // stops the download.
    site.rtuType = context.rtuType;
    return true;
  }
  if (site.rtuType == context.rtuType) return true;
  ShowDownloadError("Wrong RTU Type configured", false);
  KLOG_WARN("DownloadConfig: wrong RTU Type configured.");
  return false;
}

bool ConfigDownload::SendSystemItems() {
  const int t = context.rtuType;
  // The type 9 test stands before the question, so that type is never asked about UDP.
  if (EthernetItemsApply(t, context.firmware) && site.ethernetConfigs[1].ipType == kIpTypeUdp &&
      t != 9 && !AskDownloadQuestion("Ethernet IP type not supported.\nContinue with download anyway?")) {
    KLOG_WARN("Download cancelled. Ethernet IP type not supported.");
    return false;
  }
  RtuRequest request = BuildSetMultiData(context.first, comms.PcAddress(),
                                         SystemItems(site, t, context.firmware));
  return RunDownloadStep(context, request, kSystemItemsStepFailure) != StepOutcome::kAborted;
}

bool ConfigDownload::SendBlocks() {
  using Block = bool (*)(ConfigDownloadContext&);
  // The order here is the order of sending. The lambda lets a site without modules pass as done
  // instead of stopping the loop.
  static constexpr Block kBlocks[] = {
      [](ConfigDownloadContext& c) { return c.site.ioModuleCount <= 0 || SendIoModules(c); },
      SendMemoryConfig,     SendPortList,       SendInactivityMonitors,
      SendNetworkList,      SendPstnSettings,   SendPhoneDirectory,
      SendTmrConfiguration, SendEthernetSettings, SendPagerSettings,
  };
  for (const Block block : kBlocks) {
    if (!block(context)) return false;
  }
  return true;
}

// Uses the exchange directly, not RunDownloadStep: there is no Retry, and a failure warns without
// stopping the download.
void ConfigDownload::WarmStart() {
  context.wait(2000);
  RtuRequest request(context.later, comms.PcAddress(), WarmStartRTU::kCode);
  if (context.converse(request.Frame(), request.Length(), context.reply)) return;
  comms.gadgetNotifier.Notify(kGadgetNoReply);
  ShowDownloadError("Unable to perform warm start.");
  KLOG_WARN("Unable to perform warm start.");
}

// Answering No to the save question does not cancel: the download takes its values from the site
// in memory either way.
void RunDownloadConfigCommand(korvaneSiteDocument& site, korvaneV2Comms& comms,
                              IDownloadTargetDialog& dialog, const DownloadCommandHooks& hooks) {
  if (site.IsModified()) {
    const std::string question =
        "Site " + std::string(FieldText(site.siteName)) + " has unsaved changes.\nSave these changes before downloading?";
    if (platform::MessageBox(question, "Save Site", platform::MB_YESNO | platform::MB_ICONQUESTION) ==
            platform::IDYES &&
        hooks.saveSite) {
      hooks.saveSite();
    }
  }
  // From the port check to the end of the ladder download it may start.
  const TransferGuard guard(comms);
  comms.ReDetectPort(comms.RtuAddress() == 0);
  ConfigDownload download(site, comms, dialog);
  // The hook must run between construction and the download, as it may replace the exchange and
  // the wait in the context.
  if (hooks.prepare) hooks.prepare(download);
  if (!download.DownloadConfigOnly()) return;
  if (platform::MessageBox("RTU Configuration has been downloaded.\nDownload Ladder Logic now?",
                           kDownloadCaption,
                           platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_TASKMODAL) ==
          platform::IDYES &&
      hooks.downloadLadder) {
    hooks.downloadLadder();
  }
}

}  // namespace Korvane32
