/*
 * Dials a station through the connected RTU and then turns each status poll into a text and a
 * decision to go on or stop. Dial sends the request and leaves behind the station number and a
 * cleared dialingSeen, which the polls depend on. Each StartPoll hands over two closures that
 * share one reply buffer: the steps fill it, and the drawing passes it to ReadDialStatus and
 * updates the window's members. dialingSeen carries over from poll to poll, because an idle line
 * means waiting before dialling and failure after it.
 */
#include "rtutools/DialSite.h"

#include <array>
#include <memory>

#include "comms/FunctionCode.h"
#include "platform/ExchangeAway.h"
#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"
#include "rtutools/CommStatistics.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/SiteLinkCommands.h"

namespace Korvane32 {

namespace {

constexpr int kStatusWord = 3;  // of the station's statistics record
constexpr int kUnsolicitedWaitSeconds = 1;

constexpr std::uint8_t kConnectedBit = 0x04;
constexpr std::uint8_t kDialingBit = 0x10;
constexpr std::uint8_t kIdleBit = 0x80;

constexpr const char* kConnected = "Connected !";
constexpr const char* kDialing = "Dialing site..";
constexpr const char* kWaiting = "Waiting to dial..";

// The bits are tested in order of weight, so connected wins over dialing and dialing over idle. A
// low byte of 0x80 reads "Waiting to dial.." at first, but ends the polling as failed once an
// earlier poll saw 0x10.
DialProgress FromRegister(std::uint8_t low, bool& dialingSeen) {
  if (low & kConnectedBit) return {kConnected, true};
  if (low & kDialingBit) {
    dialingSeen = true;
    return {kDialing, false};
  }
  // Idle after dialling was seen means the call failed.
  if ((low & kIdleBit) && dialingSeen) return {"Dialing failed !", true};
  // With no telling bit set, the text stays at the furthest stage seen so far.
  return {dialingSeen ? kDialing : kWaiting, false};
}

DialProgress FromDialFrame(std::uint8_t code, bool& dialingSeen) {
  switch (code) {
    // Only this code keeps the polling alive. It sets dialingSeen too, so a later register reply
    // showing idle counts as a failed call.
    case 0:
      dialingSeen = true;
      return {kDialing, false};
    case 1: return {kConnected, true};
    case 255: return {"Unable to dial !", true};
    default: return {"Unknown status received !", true};
  }
}

}  // namespace

std::optional<DialProgress> ReadDialStatus(const std::uint8_t* reply, int received, bool& dialingSeen) {
  // The function code is frame byte 6, so at least seven bytes are needed. A count of 0 from a
  // failed exchange ends here as well.
  if (received <= 6) return std::nullopt;
  // Reply data byte k is frame byte 7 + k.
  switch (FrameCode(reply)) {
    case SendMultiData::kCode: return FromRegister(ReplyDataByte(reply, received, 7 + 4), dialingSeen);
    case DialSite::kCode: return FromDialFrame(ReplyDataByte(reply, received, 7), dialingSeen);
    default: return std::nullopt;
  }
}

bool IsWholeDialFrame(const std::uint8_t* bytes, int count, std::uint8_t systemId) {
  // The count is tested first, so no byte is read from a short buffer. The length byte holds one
  // less than the frame, 9 for 10 bytes, and the CRC check is given the 7 bytes from byte 1 on.
  return count == kDialFrameSize && bytes[kFrameSystemIdAt] == systemId && FrameLength(bytes) == kDialFrameSize - 1 &&
         CheckCrc(bytes + 1, kDialFrameSize - 3);
}

DialSitePoller::DialSitePoller(LinkPoller& poller, IPollTimer& timer)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed) {}

bool DialSitePoller::Dial() {
  const auto number = AskNumberInRange({kDialCaption, "Enter network RTU to be dialed (1-249): ", "", 3}, 1, 249,
                                       "Invalid RTU number.");
  if (!number) return false;
  rtu = *number;
  // A true left from an earlier dial would turn the first idle reading into a failure.
  dialingSeen = false;
  RtuRequest request = DirectRequest(comms, DialSite::kCode);
  request.Add8(static_cast<std::uint32_t>(rtu));
  const auto reply = platform::RunAwayFor([&] { return Exchange(comms, request, kAcceptNak); });
  if (!reply) {
    ShowPicture(comms, 4);
    Tell("Cannot communicate with RTU.", kDialCaption, platform::MB_ICONSTOP);
    return false;
  }
  // Function code 0 is the acknowledgement; a reply with any other code is reported as a refusal.
  if (*reply != 0) {
    Tell("Negative acknowledgment from RTU.", kDialCaption, platform::MB_ICONSTOP);
    ShowPicture(comms, 0);
    return false;
  }
  statusText = "Dialing RTU " + std::to_string(rtu) + " ...";
  return true;
}

PollJob DialSitePoller::StartPoll() {
  RtuRequest request = DirectRequest(comms, GetMultiData::kCode);
  request.Add8(1);
  // The request goes to the connected RTU but asks for the record of the dialled one.
  request.Add16(static_cast<std::uint32_t>(CommStatRecordAddress(rtu) + kStatusWord));
  struct Status {
    RtuRequest request;
    std::array<std::uint8_t, kMaxFrameSize> reply{};
    int received = 0;
  };
  // Held by both closures, so the buffer lasts as long as either of them, well past this call.
  auto status = std::make_shared<Status>(Status{request, {}, 0});
  // First what the RTU sends by itself within a second; when that is no
  // whole dial frame, the status register.
  auto steps = [status, systemId = comms.SystemId()](int done, bool answered) -> std::optional<PollStep> {
    std::uint8_t* reply = status->reply.data();
    // `done` counts the finished steps: 0 starts the listening, 1 judges what was heard, and 2
    // closes the register request.
    switch (done) {
      case 0:
        return PollStep::Listen(reply, kDialFrameSize, std::chrono::seconds(kUnsolicitedWaitSeconds));
      case 1:
        if (answered && IsWholeDialFrame(reply, kDialFrameSize, systemId)) {
          status->received = kDialFrameSize;
          return std::nullopt;
        }
        // Wipes the code a broken frame may have left, so it can't pass for the register's reply.
        reply[kFrameCodeAt] = 0;
        return PollStep::Request(status->request.Frame(), status->request.Length(), reply);
      default:
        // A failed exchange only re-arms the timer; the text stays.
        status->received = answered ? kMaxFrameSize : 0;
        return std::nullopt;
    }
  };
  return {std::move(steps),
          [this, status](bool) {
            const auto progress = ReadDialStatus(status->reply.data(), status->received, dialingSeen);
            // Without a readable status the text is kept and the polling goes on.
            if (!progress) return true;
            statusText = progress->text;
            stopped = progress->stop;
            return !stopped;
          }};
}

}  // namespace Korvane32
