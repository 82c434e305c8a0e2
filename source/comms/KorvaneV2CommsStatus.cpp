// RTU detection and status requests of the link object.
#include <cstring>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"

namespace {

using Korvane32::FrameCode;
using Korvane32::FrameSource;
using Korvane32::kFrameSourceAt;
using Korvane32::kFrameViaAt;
using Korvane32::kStatusReplyCode;

constexpr int kReDetectWindowMs = 1000;
constexpr int kDropBufferSize = 999;

bool StartsWithOk(const std::uint8_t* reply) { return reply[kFrameSourceAt] == 'O' && reply[kFrameViaAt] == 'K'; }

void TellNoSite(const char* text) {
  platform::MessageBox(text, "Auto Detect",
                       platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
  KLOG_WARN(text);
}

// The status request to `rtu`, exchanged into `reply`.
bool ExchangeStatus(korvaneV2Comms& link, int rtu, std::uint8_t* reply, unsigned flags = 0) {
  Korvane32::RtuRequest request = Korvane32::RtuStatusRequest(rtu, link.PcAddress());
  return link.ConverseWait(request.Frame(), request.Length(), reply, flags);
}

}  // namespace

bool korvaneV2Comms::RequestRtuStatus(int rtu, std::uint8_t* reply, unsigned flags) {
  // The exchange takes nothing but a whole status reply from the RTU asked
  // (or a Negative Ack or No access, which these flags do not accept):
  // another reply is no answer, and is not asked for again.
  return ExchangeStatus(*this, rtu, reply, flags);
}

int korvaneV2Comms::DetectRtuAddress() {
  auto lock = Conversation();
  std::uint8_t reply[256] = {};
  if (ExchangeStatus(*this, 0, reply) && FrameCode(reply) == kStatusReplyCode) return FrameSource(reply);
  if (!StartsWithOk(reply)) return -1;
  if (ExchangeStatus(*this, 0, reply) && FrameCode(reply) == kStatusReplyCode) return FrameSource(reply);
  return -1;
}

void korvaneV2Comms::ReDetectPort(bool reset) {
  auto lock = Conversation();
  // A cancelled detection found nothing out: there is nothing to tell.
  if (DetectRtuAddress() >= 0 || cancel.Cancelled()) return;
  if (reset) systemId = Korvane32::kDefaultSystemId;
  if (portNumber == 0) {
    TellNoSite("No site detected using Ethernet.");
    return;
  }
  const std::int32_t savedTimeout = timeoutSeconds;
  const std::int32_t savedSpeed = speed;
  timeoutSeconds = 1;
  const auto start = linkTime->Now();
  do {
    std::uint8_t dropped[kDropBufferSize];
    ReadAvailable(dropped, 0, kDropBufferSize);
    Close();
    Open();
    SetBaudRate(static_cast<std::uint32_t>(savedSpeed));
    if (DetectRtuAddress() >= 0 || cancel.Cancelled()) {
      timeoutSeconds = savedTimeout;
      return;
    }
  } while (linkTime->Now() - start < std::chrono::milliseconds(kReDetectWindowMs));
  TellNoSite("No site detected using serial port.");
  timeoutSeconds = savedTimeout;
  speed = savedSpeed;
  Close();
  Open();
}
