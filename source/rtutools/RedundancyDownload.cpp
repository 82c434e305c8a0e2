/*
 * Takes the local RTU from a chosen file to flashed redundancy code. Logic and I/O scanning are
 * stopped first, then the RTU is asked for its staging address, the area is cleared, the image
 * written behind its head and the flash request sent. The helpers report their own failures and
 * return false or nothing, after which the command also shows its general failure message. After
 * success only I/O scanning is turned on again.
 */
#include "rtutools/RedundancyDownload.h"

#include <chrono>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/ProgramFlash.h"
#include "shell/FileChoice.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr char kCaption[] = "Download Redundancy";
constexpr char kFailed[] = "Could not download.\nI/O scanning and logic processing could be disabled.";
constexpr std::uint16_t kRedundancyFlashSegment = 0xC000;
constexpr int kLocalRtu = 0;

void Stop(const char* text) { Tell(text, kCaption, platform::MB_ICONSTOP); }

// The staging address, system item $0B of the local RTU.
std::optional<std::uint16_t> ReadStagingAddress(korvaneV2Comms& comms) {
  RtuRequest request({kLocalRtu, 0}, comms.PcAddress(), GetMultiData::kCode);
  request.Add8(1);
  request.Add8('$');
  request.Add8(0x0B);
  // A reply without data has length byte 8, so 13 means five data bytes, just enough to reach data
  // bytes 3 and 4.
  const auto code = Exchange(comms, request, 0);
  // Reply data byte k is frame byte 7 + k; the value is at data bytes 3 and 4.
  if (!code || *code != SendMultiData::kCode || FrameLength(comms.rxFrame) < 13) return std::nullopt;
  // The high byte comes first: 0x12 and 0x34 give 0x1234.
  return static_cast<std::uint16_t>(comms.rxFrame[10] << 8 | comms.rxFrame[11]);
}

// Clears the head of the area, then writes the image behind it.
bool WriteImage(korvaneV2Comms& comms, std::uint16_t area, const std::string& path) {
  RtuRequest clear({kLocalRtu, 0}, comms.PcAddress(), SendFile::kCode);
  clear.Add16(area);
  clear.Add16(0);
  clear.Add8(3);
  clear.Add8(0);
  clear.Add8(0);
  clear.Add8(0);
  const auto code = Exchange(comms, clear, 0);
  if (!code || *code != SimpleAck::kCode) {
    Stop("Could not upload address.");
    KLOG_WARN("Could not upload address.");
    return false;
  }
  // The image starts at area + 1, behind the cleared head. The flash request names the same
  // address, so the two must change together.
  return comms.SendFile(path, static_cast<std::uint32_t>(area) + 1, 0);
}

// Steps from the address on, with the wait window; true when the image is in RTU memory.
bool StageImage(korvaneV2Comms& comms, const std::string& path, std::uint16_t& area) {
  const auto address = ReadStagingAddress(comms);
  if (!address) {
    Stop("Could not upload address.");
    KLOG_WARN("Could not upload address.");
    return false;
  }
  // Set only once the address is known; the caller uses it only when staging succeeded.
  area = *address;
  return WriteImage(comms, area, path);
}

}  // namespace

void CmDownloadRedundancyFirmware(korvaneV2Comms& comms, IWaitWindow* wait) {
  const auto path = ChooseExistingFile("Binary files (*.bin)|*.bin");
  if (!path) return;
  KLOG_INFO("Download redundancy firmware: " << *path);
  char question[512];
  // A path too long for the buffer is cut off in the question, while the download itself uses the
  // full path.
  std::snprintf(question, sizeof question,
                "Download %s now?\n\n- Module should be VK-31.\n  Redundancy code should have same\n  version number "
                "as firmware.\n  Code will be downloaded into local RTU.",
                path->c_str());
  if (platform::MessageBox(question, kCaption, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_TASKMODAL) !=
      platform::IDYES)
    return;
  // Polls keep off the link for the whole download.
  const TransferGuard guard(comms);
  // Scanning is not touched when the logic command fails, since the second call is then skipped.
  if (!SendProgramControl(comms, kControlLogic, 0, true) || !SendProgramControl(comms, kControlIoScanning, 0, true)) {
    Stop("Unable to communicate with RTU.");
    KLOG_DEBUG("Unable to communicate with RTU.");
    return;
  }
  std::uint16_t area = 0;
  bool staged;
  {
    // The inner block restores the cursor and closes the wait window before a retry question or
    // result can appear.
    const platform::WaitCursor cursor;
    if (wait) wait->Show();
    staged = StageImage(comms, *path, area);
    if (wait) wait->Close();
  }
  const auto image = staged ? ReadFlashImage(*path) : std::nullopt;
  if (image) {
    // No CRC is sent here, and the explicit destination keeps the request on the local RTU
    // whatever address the link is set to.
    RtuRequest request = ProgramFlashRequest(comms, kRedundancyFlashSegment, static_cast<std::uint16_t>(area + 1),
                                             image->Paragraphs(), std::nullopt, kLocalRtu);
    const FlashResult flash = SendProgramFlash(comms, request, 0, {"Could not communicate with RTU.", kCaption, true});
    if (flash.aborted) {
      ShowPicture(comms, kGadgetIdle);
      return;
    }
    if (flash.Programmed()) {
      // Once it has acknowledged, the RTU programs its flash and restarts, so the next command is
      // held back for 1.5 seconds.
      comms.Pause(std::chrono::milliseconds(1500));
      Tell("Download completed successfully.\nRTU needs to be reconfigured.", kCaption, platform::MB_ICONINFORMATION);
      if (SendProgramControl(comms, kControlIoScanning, 1, true)) {
        ShowPicture(comms, kGadgetIdle);
      } else {
        Stop("Cannot enable I/O scanning.");
        KLOG_WARN("Cannot enable I/O scanning.");
      }
      return;
    }
  }
  // Reached when staging failed, the file could not be reopened, the user chose Ignore or the RTU
  // acknowledged with a code other than Simple Ack.
  Stop(kFailed);
  KLOG_WARN("Could not download. I/O scanning and logic processing could be disabled.");
}

}  // namespace Korvane32
