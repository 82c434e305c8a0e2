/*
 * Polls the RTU for self-test results and for two counters, and turns the replies into texts keyed
 * by control id. Both pollers build a request in StartPoll and hand RequestPoll a callback that
 * updates `texts`: one passes the frame to DecodeDiagnosticReply, the other reads two words
 * itself. A poll without an answer leaves the earlier texts. ResetCounter sends a request of its
 * own, with the poll timer stopped around it.
 */
#include "rtutools/RtuDiagnostics.h"

#include <utility>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"
#include "comms/RtuRequest.h"
#include "comms/RtuStatus.h"
#include "monitor/RequestPolls.h"
#include "platform/MessageBox.h"
#include "rtutools/DirectCommand.h"

namespace Korvane32 {

namespace {

constexpr int kShortFormLength = 14;

// `k` counts data bytes from 0, and the data begins at frame byte 7, so k = 2 reads byte 9.
std::uint8_t DataByte(const std::uint8_t* reply, int k) { return ReplyDataByte(reply, kMaxFrameSize, 7 + k); }

// Memory bits 4-6 of the hardware byte.
const char* RamFromMemoryBits(std::uint8_t hardware) {
  // The highest set bit decides: 0x60 gives "768 kB" because 0x40 is tested first.
  if (hardware & 0x40) return "768 kB";
  if (hardware & 0x20) return "512 kB";
  if (hardware & 0x10) return "256 kB";
  return "128 kB";
}

const char* ModelName(std::uint8_t cpuType) {
  // The top three bits carry the model. Seven of their eight values have a case, so the default
  // stands for 0xE0 alone.
  switch (cpuType & 0xE0) {
    case 0x00: return cpuType & 0x01 ? "TJX" : "VK-31";
    case 0x20: return "RW-31";
    case 0x40: return "VK-51";
    case 0x60: return "VK-40/41";
    case 0x80: return "HB-40/41";
    case 0xA0: return "yRTU";
    case 0xC0: return "y2-RTU";
    default: return "VK-42";
  }
}

// The RAM size follows the model bits, also for a slave CPU.
const char* ModelRam(std::uint8_t cpuType, std::uint8_t hardware) {
  const int model = cpuType & 0xE0;
  if (model >= 0xA0) return "512 kB";
  // The model is below 0xA0 here, so the mask matches 0x40, 0x60 and 0x80, while 0x00 and 0x20 go
  // on to the memory bits. With hardware 0x20, cpuType 0x40 gives "2048 kB" and cpuType 0x20 gives
  // "512 kB".
  if (cpuType & 0xC0) return hardware & 0x20 ? "2048 kB" : "1024 kB";
  return RamFromMemoryBits(hardware);
}

const char* Ticked(bool passed) { return passed ? "1" : "0"; }

}  // namespace

ControlTexts DecodeDiagnosticReply(const std::uint8_t* reply) {
  ControlTexts texts;
  const std::uint8_t hardware = DataByte(reply, 2);
  texts[kDiagFirmware] = FirmwareVersionText(DataByte(reply, 0), DataByte(reply, 1));
  std::uint8_t tests = 0;
  // The other form has the CPU type at data byte 3, which moves the test bits from byte 4 to byte
  // 5.
  if (FrameLength(reply) == kShortFormLength) {
    texts[kDiagProcessor] = hardware & 0x01 ? "TJX" : "CPU";
    texts[kDiagRamSize] = RamFromMemoryBits(hardware);
    tests = DataByte(reply, 4);
  } else {
    const std::uint8_t cpuType = DataByte(reply, 3);
    texts[kDiagProcessor] = cpuType & 0x02 ? "CPU SLAVE" : ModelName(cpuType);
    texts[kDiagRamSize] = ModelRam(cpuType, hardware);
    tests = DataByte(reply, 5);
  }
  // A set bit means a failed test, hence the negations: tests = 0x04 clears the CM bus box and
  // ticks the other two. The RAM result comes from bit 7 of the hardware byte instead.
  texts[kDiagIoBus] = Ticked(!(tests & 0x02));
  texts[kDiagCmBus] = Ticked(!(tests & 0x04));
  texts[kDiagClock] = Ticked(!(tests & 0x08));
  texts[kDiagRam] = Ticked(!(hardware & 0x80));
  return texts;
}

RtuDiagnosticPoller::RtuDiagnosticPoller(LinkPoller& poller, IPollTimer& timer)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed) {}

PollJob RtuDiagnosticPoller::StartPoll() {
  const RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDiagnosticInfo::kCode);
  // Any reply code will do; a failure leaves the texts and the picture shows it.
  return RequestPoll(request, [this](bool answered, const std::uint8_t* reply) {
    if (answered) texts = DecodeDiagnosticReply(reply);
  });
}

// A smaller level has more rights: with `highestLevel` 0, level 1 is refused.
bool CheckAccess(const ISecurityAccess& security, int highestLevel) {
  if (security.GetAccessLevel() <= highestLevel) return true;
  Tell("Access not allowed.", "User Security", platform::MB_ICONSTOP);
  return false;
}

// `security` is kept as a reference and must outlive the poller. `isActive` must hold a function,
// as Tick calls it each time and an empty one throws.
RtuAdvancedDiagnosticPoller::RtuAdvancedDiagnosticPoller(LinkPoller& poller, IPollTimer& timer,
                                                         const ISecurityAccess& security,
                                                         std::function<bool()> isActive)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed), security(security), isActive(std::move(isActive)) {}

PollingWindow::TickResult RtuAdvancedDiagnosticPoller::Tick(int id) { return EvTimerInFront(id, isActive()); }

PollJob RtuAdvancedDiagnosticPoller::StartPoll() {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetMultiData::kCode);
  // A count of 2, then the ids 0x2417 and 0x2418, high byte first.
  for (std::uint32_t byte : {2u, 0x24u, 0x17u, 0x24u, 0x18u}) request.Add8(byte);
  return RequestPoll(request, [this](bool answered, const std::uint8_t* reply) {
    if (!answered || FrameCode(reply) != SendMultiData::kCode) return;
    // After the count byte each item takes four bytes, id then value, so the values start at data
    // bytes 3 and 7.
    texts[kAdvWatchdog] = std::to_string(ReplyDataWord(reply, kMaxFrameSize, 7 + 3));
    texts[kAdvColdStart] = std::to_string(ReplyDataWord(reply, kMaxFrameSize, 7 + 7));
  });
}

void RtuAdvancedDiagnosticPoller::ResetCounter(std::uint16_t item) {
  if (!CheckAccess(security, 0)) return;
  // Access is checked before the timer stops, so a refused user leaves polling as it was. From
  // here on there is no early return, and polling resumes whether or not the exchange worked.
  timer.Kill();
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), SetMultiData::kCode);
  request.Add8(1);
  request.Add16(item);
  request.Add16(0);
  if (!Exchange(comms, request, 0)) {
    ShowPicture(comms, 4);
    Tell("Unable to communicate with RTU.", "Reset Count", platform::MB_ICONSTOP);
  }
  timer.Start(PollPeriod());
}

}  // namespace Korvane32
