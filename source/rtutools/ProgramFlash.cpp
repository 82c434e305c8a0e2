/*
 * Carries a staged image from its file's size and CRC to the request that flashes it, then checks
 * the restarted RTU's greeting. Callers build the request once and SendProgramFlash sends that
 * same object again on each Retry. Replies and greetings share the link's rxFrame buffer, so each
 * new one replaces the last.
 */
#include "rtutools/ProgramFlash.h"

#include <cstring>
#include <fstream>

#include "comms/FunctionCode.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/FirmwareImage.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

// A part-filled paragraph counts as a whole one: 100 bytes give 7. The 16-bit result holds images
// up to 0xFFFF0 bytes.
std::uint16_t FlashImage::Paragraphs() const { return static_cast<std::uint16_t>(Korvane32::Paragraphs(size)); }

std::optional<FlashImage> ReadFlashImage(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  FlashImage image;
  file.seekg(0, std::ios::end);
  image.size = static_cast<std::uint64_t>(file.tellg());
  file.seekg(0);
  image.crc = static_cast<std::uint16_t>(FirmwareFileCrc(&file));
  return image;
}

RtuRequest ProgramFlashRequest(const korvaneV2Comms& comms, std::uint16_t segment, std::uint16_t staging,
                               std::uint16_t paragraphs, std::optional<std::uint16_t> crc,
                               std::optional<int> destination) {
  RtuRequest request({destination.value_or(comms.RtuAddress()), 0}, comms.PcAddress(), ProgramFlashRam::kCode);
  request.Add16(segment);
  request.Add16(staging);
  request.Add16(paragraphs);
  if (crc) request.Add16(*crc);
  return request;
}

FlashResult SendProgramFlash(korvaneV2Comms& comms, RtuRequest& request, unsigned flags,
                             const FlashRetryQuestion& question) {
  FlashResult result;
  for (;;) {
    // Without this, a retry that gets no reply would still report the code of the attempt before
    // it.
    result.replyCode.reset();
    const auto code = Exchange(comms, request, flags);
    if (code) {
      result.replyCode = code;
      if (FrameLength(comms.rxFrame) == 8) {
        result.acknowledged = true;
        return result;
      }
    }
    if (question.logChoice) KLOG_WARN(question.text);
    const int answer = platform::MessageBox(
        question.text, question.caption,
        platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer == platform::IDRETRY) {
      if (question.logChoice) KLOG_WARN("  Retry");
      continue;
    }
    if (answer == platform::IDABORT) {
      if (question.logChoice) KLOG_WARN("  Abort");
      result.aborted = true;
    } else if (question.logChoice) {
      KLOG_WARN("  Ignore");
    }
    // After Ignore both flags are false, yet replyCode may be set by a reply that carried data, so
    // callers test Programmed().
    return result;
  }
}

int ReadRestartGreeting(korvaneV2Comms& comms, int seconds) {
  // Bytes left from an earlier reply could otherwise pass for "OK" when the greeting is short or
  // missing.
  std::memset(comms.rxFrame, 0, sizeof comms.rxFrame);
  return comms.Receive(comms.rxFrame, 7, seconds);
}

bool GreetingSaysOk(const std::uint8_t* greeting) {
  return (greeting[3] == 'O' && greeting[4] == 'K') || (greeting[4] == 'O' && greeting[5] == 'K');
}

bool GreetingSaysOk(const korvaneV2Comms& comms) { return GreetingSaysOk(comms.rxFrame); }

}  // namespace Korvane32
