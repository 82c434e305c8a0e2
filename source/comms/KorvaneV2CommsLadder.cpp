// The ladder download's sequence (korvaneV2Comms::DownloadLadder): file
// form, RTU, memory partition and header checks, stop, transfer, event-log
// definitions, start. Every refusal and failure tells the user itself.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "comms/FileBlocks.h"
#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/LadderDownload.h"
#include "comms/MemoryTransfer.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SideFile.h"

using namespace Korvane32;
using platform::MessageBox;

namespace {

// Puts a compiled ladder file into an RTU as one chain of steps that ends at the first refusal.
// The early steps read the file header, the RTU's status and its memory layout into members, and
// the later ones check and use them. The RTU is stopped only after those checks have passed, and
// started again only after the logic went through. All requests are built in the link's txFrame
// and answered in its rxFrame, so each reply must be evaluated before the next exchange.
constexpr char kLogicCaption[] = "Download Logic";
constexpr char kVersionCaption[] = "Version Control";
constexpr char kCommsFailure[] = "Unable to communicate with RTU.";
constexpr unsigned kStop = platform::MB_OK | platform::MB_ICONSTOP;
// The second button, No, is the default, so pressing Enter without reading does not override a
// check.
constexpr unsigned kOverride = platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONSTOP;
// Used as the format in AllowFirmware, like the text below it: both must take two unsigned values
// and then a string, in that order. %4x pads with blanks, so 0x30A shows as " 30a".
constexpr char kFirmwareTooOld[] =
    "Compiled ladder incompatible with firmware.\nRTU Firmware %4x, Ladder requires >= %4x\nError: %s\nRe-compile "
    "with correct target firmware version\n\nDownload anyway?";
constexpr char kFirmwareTooNew[] =
    "Compiled ladder incompatible with firmware.\nRTU Firmware %4x, Ladder requires <= %4x\nError: %s\nRe-compile "
    "with correct target firmware version\n\nDownload anyway?";
constexpr std::uint8_t kPartitionItems[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x12, 0x13, 0x14, 0x15, 0x16};

// The values go into the request as they are, as byte 6 of ProgramControlRequest, so they must not
// be renumbered.
enum class Switch : std::uint8_t { kLogic = 0, kScanning = 1 };

// Holds the state of a single download; DownloadLadder builds a new object for each call.
class LadderDownloadRun {
 public:
  LadderDownloadRun(korvaneV2Comms& link, const std::string& fileName, bool changesOnly)
      : link(link), fileName(fileName), changesOnly(changesOnly) {}

  bool Run() {
    KLOG_INFO("Download ladder: " << fileName);
    const platform::WaitCursor wait;
    const TransferGuard guard(link);
    // The order matters: ReadPartition needs the target that CheckRtu fills, and CheckHeader needs
    // header, target and partition together. A refusal before StopRtu leaves the RTU's logic and
    // scanning switched as they were.
    bool done = ReadFile() && CheckRtu() && ReadPartition() && CheckHeader() && StopRtu() && SendLogic();
    if (done) {
      // Its outcome does not count: the logic is already in place, so the RTU is started even if
      // the definitions could not be sent.
      SendEventLogDefinitions();
      done = StartRtu();
    }
    link.gadgetNotifier.Notify(kGadgetIdle);
    return done;
  }

 private:
  // Idle picture, the message, and the same text in the log.
  bool Refuse(const std::string& text, const char* caption, unsigned type = kStop) {
    Refuse(text, caption, type, text);
    return false;
  }
  // For messages whose log entry should differ from the text shown. It returns false so that a
  // step can refuse and end in one statement.
  bool Refuse(const std::string& text, const char* caption, unsigned type, const std::string& logLine) {
    link.gadgetNotifier.Notify(kGadgetIdle);
    MessageBox(text, caption, type);
    KLOG_WARN(logLine);
    return false;
  }
  bool Ask(const std::string& text, const char* caption, unsigned type) {
    return MessageBox(text, caption, type) == platform::IDYES;
  }

  bool ReadFile() {
    FileBlocks file(fileName);
    if (!file.IsOpen()) return Refuse("Unable to open logic file.", kLogicCaption);
    std::uint8_t bytes[CompiledLogicHeaderOffsets::kSize] = {};
    const int count = file.Next(bytes, sizeof bytes);
    header = ReadCompiledLogicHeader(bytes, static_cast<std::size_t>(count));
    fileSize = file.Size();
    // A file whose header is not current can still be sent if the user agrees. CheckHeader then
    // passes at once, which skips the firmware, driver and code address checks, but the processor
    // check in CheckRtu still applies.
    if (header.current) return true;
    if (!Ask("Compiled ladder file is old and should be re-compiled.\nDownload anyway?", kLogicCaption,
             platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONEXCLAMATION))
      return false;
    headerChecks = false;
    return true;
  }

  bool CheckRtu() {
    link.ReDetectPort(link.RtuAddress() == 0);
    if (!link.RequestRtuStatus(link.RtuAddress(), link.rxFrame)) return Refuse(kCommsFailure, kLogicCaption);
    // Extracted right away, because the next exchange reuses rxFrame.
    target = LadderTargetOf(link.rxFrame);
    if (header.processor == target.processor) return true;
    return Refuse("Logic file incompatible with this processor.\nLogic must be re-compiled.", kLogicCaption, kStop,
                  "Incompatible logic file.");
  }

  bool ReadPartition() {
    std::uint8_t* request = link.txFrame;
    const int items = static_cast<int>(std::size(kPartitionItems));
    // With the 11 items the pairs fill bytes 7 to 28, so 29 bytes go to ConverseWait while the
    // length byte says 31. The other requests of this class keep the same difference of two.
    SetHeader(request, link.RtuAddress(), GetMultiData::kCode, 2 * items + 9);
    request[6] = static_cast<std::uint8_t>(items);
    for (int i = 0; i < items; ++i) {
      request[7 + 2 * i] = '$';
      request[8 + 2 * i] = kPartitionItems[i];
    }
    for (;;) {
      if (link.ConverseWait(request, 2 * items + 7, link.rxFrame, 0)) break;
      // Retry sends the same request again. Abort and Ignore both end the download, since the
      // later checks cannot do without the partition; they differ only in what the user is told.
      const int answer = MessageBox(kCommsFailure, kLogicCaption, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
      if (answer == platform::IDABORT) {
        link.gadgetNotifier.Notify(kGadgetIdle);
        KLOG_WARN(kCommsFailure);
        return false;
      }
      // Ignore: what the buffer holds answers no request of ours and is not read.
      if (answer == platform::IDIGNORE)
        return Refuse("Could not upload RTU memory configuration parameters.", kLogicCaption);
    }
    if (FrameCode(link.rxFrame) != SendMultiData::kCode)
      return Refuse("Could not upload RTU memory configuration parameters.", kLogicCaption);
    // Must come after CheckRtu, whose target supplies the download type.
    partition = LogicPartitionOf(link.rxFrame, target.downloadType);
    return true;
  }

  bool CheckHeader() {
    if (!headerChecks) return true;
    // This type is exempt from the firmware range only; the driver and code address checks still
    // apply to it.
    const bool host = target.rtuType == 9;
    // Both limits are inclusive: with a lowest firmware of 0x300, 0x300 passes and 0x2FF leads to
    // the question.
    if (!host && target.versionWord < header.lowestFirmware &&
        !AllowFirmware(kFirmwareTooOld, header.lowestFirmware, header.lowestText))
      return false;
    if (!host && target.versionWord > header.highestFirmware &&
        !AllowFirmware(kFirmwareTooNew, header.highestFirmware, header.highestText))
      return false;
    const std::string missing = MissingDriverNames(header.drivers, target);
    if (!missing.empty()) {
      const std::string text = "Firmware Drivers required but not present:\n " + missing + "\nDownload anyway?";
      KLOG_DEBUG(text);
      if (!Ask(text, kVersionCaption, kOverride)) {
        link.gadgetNotifier.Notify(kGadgetIdle);
        return false;
      }
    }
    // Unlike the checks above, this one offers no override: a mismatch with the partition's logic
    // start ends the download.
    if (CodeBaseMatches(header, target, partition.logicStart)) return true;
    const char* text =
        "Memory configuration has been changed.\nLogic must be re-compiled\nand RTU configuration must be re-downloaded.";
    MessageBox(text, kVersionCaption, kStop);
    KLOG_DEBUG("Download ladder: RTU type=" << target.rtuType << " AppCode=" << (header.zForm ? 1 : 0)
                                           << " Download type=" << target.downloadType
                                           << " Compiled addr=" << header.codeBase
                                           << " Ladder start=" << partition.logicStart);
    link.gadgetNotifier.Notify(kGadgetIdle);
    KLOG_INFO(text);
    return false;
  }

  bool AllowFirmware(const char* format, std::uint16_t limit, const std::string& reason) {
    char text[256];
    // snprintf stops at the buffer's size, so a long reason cuts off the end of the text instead
    // of writing past it.
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(target.versionWord),
                  static_cast<unsigned>(limit), reason.c_str());
    if (Ask(text, kVersionCaption, kOverride)) return true;
    link.gadgetNotifier.Notify(kGadgetIdle);
    KLOG_WARN(text);
    return false;
  }

  bool ProgramControlRequest(Switch what, bool enable) {
    std::uint8_t* request = link.txFrame;
    SetHeader(request, link.RtuAddress(), ProgramControl::kCode, 10);
    request[6] = static_cast<std::uint8_t>(what);
    request[7] = enable ? 1 : 0;
    return link.ConverseWait(request, 8, link.rxFrame, 0);
  }

  bool StopRtu() {
    // Logic goes off before scanning, and StartRtu switches them on in the opposite order, so
    // logic is not enabled while scanning is still off.
    if (ProgramControlRequest(Switch::kLogic, false) && ProgramControlRequest(Switch::kScanning, false)) return true;
    return Refuse(kCommsFailure, "Enable/Disable");
  }

  // Picks one of three ways to write the logic: program code blocks, changed blocks only, or the
  // whole file. Program code targets skip the partition size check and disregard changesOnly.
  bool SendLogic() {
    const bool programCode = UsesProgramCode(target);
    bool sent;
    if (programCode) {
      DiscardLastDownloadCopy();
      std::optional<bool> result = SendProgramCode();
      // The abort has already been logged and the picture reset, so no second message follows.
      if (!result) return false;  // aborted
      sent = *result;
    } else {
      // A logicKb of 64 allows 65536 bytes. A file of 65537 bytes is refused, and the message asks
      // for 65537 / 1024 + 1 = 65 kB.
      if (fileSize > static_cast<std::int64_t>(partition.logicKb) * 1024) {
        const std::string text = "File larger than available RTU memory. " + std::to_string(fileSize / 1024 + 1) +
                                 "kB required.\nChange RTU memory configuration and try again.";
        return Refuse(text, kLogicCaption, kStop, "File larger than available RTU memory.");
      }
      if (changesOnly) {
        // The copy is not discarded here, because SendFileChanges has to read it first and removes
        // it itself.
        sent = link.SendFileChanges(fileName, partition.logicStart, target.downloadType, nullptr);
      } else {
        DiscardLastDownloadCopy();
        sent = link.SendFile(fileName, partition.logicStart, target.downloadType);
      }
    }
    if (sent) return true;
    return Refuse("Unable to download logic.", kLogicCaption, kStop | platform::MB_SYSTEMMODAL);
  }

  // The copy of the last download stops matching the RTU once logic is written.
  void DiscardLastDownloadCopy() {
    const std::filesystem::path copy = FindSideFile(ChangeExtension(fileName, ".LLX"));
    std::error_code error;
    if (!std::filesystem::remove(copy, error) && error)
      KLOG_WARN("Could not delete " << copy.string() << ": " << error.message());
  }

  // True when every block was acknowledged, false when one was ignored,
  // nothing when the user aborted.
  std::optional<bool> SendProgramCode() {
    FileBlocks file(fileName);
    if (!file.IsOpen()) return false;
    std::uint8_t* request = link.txFrame;
    // This request is addressed to 0 and not to the link's RTU address. The length given here is
    // replaced for every block.
    SetHeader(request, 0, Korvane32::SendProgramCode::kCode, 10);
    bool allAcknowledged = true;
    for (int block = 0; !file.AtEnd(); ++block) {
      const int count = file.Next(request + 8, kChangesBlockSize);
      if (count == 0) break;
      // For 32 data bytes the length byte is 42 and ConverseWait gets 40 bytes, 8 of them ahead of
      // the data.
      request[1] = static_cast<std::uint8_t>(count + 10);
      request[6] = static_cast<std::uint8_t>(block);
      request[7] = static_cast<std::uint8_t>(count);
      while (!(link.ConverseWait(request, count + 8, link.rxFrame, 0) && IsSimpleAck(link.rxFrame))) {
        const int answer =
            MessageBox(kCommsFailure, "Download Ladder", platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP);
        if (answer == platform::IDABORT) {
          link.gadgetNotifier.Notify(kGadgetIdle);
          KLOG_WARN(kCommsFailure);
          return std::nullopt;
        }
        if (answer == platform::IDIGNORE) {
          // The remaining blocks are still sent, but the result stays false, so SendLogic reports
          // a failure and the RTU is not started.
          allAcknowledged = false;
          break;
        }
      }
    }
    return allAcknowledged;
  }

  void SendEventLogDefinitions() {
    if (target.firmware >= 0x30A || target.rtuType == 9) return;
    const std::filesystem::path definitions = FindSideFile(ChangeExtension(fileName, ".LOG"));
    // Opened just to test for the file. SendFile would show an error box for a missing file, while
    // here having no definitions is a normal case.
    if (!FileBlocks(definitions.string()).IsOpen()) return;  // none: nothing to send
    if (link.SendFile(definitions.string(), partition.eventLogStart, 0)) return;
    MessageBox("Could not download event log definitions.", kLogicCaption, kStop);
    KLOG_WARN("Could not download event log definitions.");
    link.gadgetNotifier.Notify(kGadgetIdle);
  }

  bool StartRtu() {
    if (!ProgramControlRequest(Switch::kScanning, true)) return Refuse("Could not enable scanning.", kLogicCaption);
    if (!ProgramControlRequest(Switch::kLogic, true)) return Refuse("Could not enable the logic.", kLogicCaption);
    // Set before the message box, which would otherwise hold the last progress picture on screen
    // until the user answers.
    link.gadgetNotifier.Notify(kGadgetIdle);
    MessageBox("Download complete.", kLogicCaption,
               platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
    return true;
  }

  void SetHeader(std::uint8_t* request, int destination, int functionCode, int lengthByte) const {
    BuildMemoryRequestHeader(request, destination, link.PcAddress(), static_cast<std::uint8_t>(functionCode));
    // Written after the builder has run, so the caller's length is the one that stands.
    request[1] = static_cast<std::uint8_t>(lengthByte);
  }

  korvaneV2Comms& link;
  // A reference, so the caller's string must outlive the run. DownloadLadder meets this by running
  // a temporary object within its own call.
  const std::string& fileName;
  const bool changesOnly;
  CompiledLogicHeader header;
  // Set by ReadFile and compared with the partition's size in SendLogic.
  std::int64_t fileSize = 0;
  // Cleared only when the user accepts an old file in ReadFile.
  bool headerChecks = true;
  LadderTarget target;
  LogicPartition partition;
};

}  // namespace

bool korvaneV2Comms::DownloadLadder(const std::string& fileName, int changesOnly, IProgressListener* /*listener*/) {
  return LadderDownloadRun(*this, fileName, changesOnly != 0).Run();
}
