/*
 * Reads one register in a timer-driven cycle, paints its sixteen bits and writes it back with one
 * bit inverted. A tick leads to StartPoll, which stops the timer and sends the read; Show paints
 * the answer and starts the timer again. ToggleBit writes from the value Show stored in current.
 * The writes counter ties the two paths together, so that a read begun before a write is dropped.
 */
#include "monitor/BinaryRegisterEditor.h"

#include <array>
#include <cstdio>
#include <memory>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "comms/RtuStatus.h"
#include "monitor/RequestPolls.h"
#include "platform/ExchangeAway.h"

namespace Korvane32 {

namespace {

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kGreen = Rgb(0, 255, 0);
constexpr int kFirstRegisterAddress = 0x1000;  // addresses below are digital module words

// Formats that take one number ignore the second argument. Text beyond 63 characters is cut off.
std::string Printf(const char* format, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

BinaryRegisterEditor::BinaryRegisterEditor(LinkPoller& poller, IPollTimer& timer, int address, int rtuNumber)
    : PollingWindow(poller, timer, kModulePageTimer, Form::kPage), address(address), rtuNumber(rtuNumber) {}

std::string BinaryRegisterEditor::Caption() const {
  const bool reg = address >= kFirstRegisterAddress;
  // Registers are numbered from 1, so 4095 is subtracted: 0x1005 (4101) is register 6. Digital
  // module words start at 0x800 in the same way: 0x803 (2051) is module 4.
  if (reg && rtuNumber != 0) return Printf("RTU %d, Register %d : ", rtuNumber, address - 4095);
  if (reg) return Printf("Local Register %d : ", address - 4095, 0);
  return Printf("RTU %d, Digital module %d : ", rtuNumber, address - 2047);
}

std::string BinaryRegisterEditor::BitLabel(int bit) { return "Bit " + std::to_string(bit + 1); }

Rect BinaryRegisterEditor::ButtonRect(int bit) {
  // Two columns of eight: bit 10 falls in column 1, row 2, which puts its button at x 170, y 95.
  const int x = 20 + 150 * (bit / 8);
  const int y = 23 + 36 * (bit % 8);
  return {x, y, x + 65, y + 20};
}

PollingWindow::TickResult BinaryRegisterEditor::Tick(int id) {
  const TickResult result = EvTimer(id);
  // An ignored tick keeps the timer running, but not at 1 ms while the editor waits behind another window.
  const bool notPolled = result == TickResult::kSkipped || result == TickResult::kWaiting;
  // The IsRunning check matters: a timer stopped by CmOk must not be started again by a late tick.
  if (notPolled && id == TimerId() && timer.IsRunning() && timer.PeriodMs() < PollPeriod())
    timer.Start(PollPeriod());
  return result;
}

PollJob BinaryRegisterEditor::StartPoll() {
  timer.Kill();
  const bool local = rtuNumber == 0;
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(),
                     local ? GetDataFrame::kCode : GetMultiNetworkData::kCode);
  request.Add8(1);
  // A networked request carries the RTU number ahead of the address. The reply is longer by one
  // byte too, so its data word is taken from offset 11 instead of 10.
  if (!local) request.Add8(static_cast<std::uint32_t>(rtuNumber));
  request.Add16(static_cast<std::uint32_t>(address));
  return RequestPoll(request, [this, local, writesBefore = writes](bool answered, const std::uint8_t* reply) {
    // A value read before a write is no longer the register's; the write
    // armed the timer for the next read.
    if (writesBefore != writes) return;
    Show(answered ? std::optional(ReplyDataWord(reply, kMaxFrameSize, 7 + (local ? 3 : 4))) : std::nullopt);
  });
}

void BinaryRegisterEditor::Show(std::optional<std::uint16_t> read) {
  DisplayList drawn;
  PageCanvas dc(drawn);
  dc.SetBkColour(kWhite);
  if (read) {
    const std::uint16_t value = *read;
    // lastValue outlives a failed poll, while current is emptied then, which blocks toggling.
    lastValue = value;
    current = value;
    for (int bit = 0; bit < kBits; ++bit) {
      const bool set = (value >> bit) & 1;
      dc.SetBkColour(set ? kRed : kGreen);
      dc.TextOut(StateX(bit), StateY(bit), std::string(11, ' '));
      dc.TextOut(StateX(bit), StateY(bit), set ? " ON" : " OFF");
    }
  } else {
    current.reset();
    dc.SetBkColour(kRed);
    dc.TextOut(50, 25, " Comms failure ! ");
  }
  // The new output is laid over the accumulated screen; lastPoll keeps this poll's part alone.
  DrawOver(screen, drawn);
  lastPoll = std::move(drawn);
  timer.Start(PollPeriod());
}

void BinaryRegisterEditor::ToggleBit(int bit) {
  if (bit < 0 || bit >= kBits || !current) return;
  timer.Kill();
  const auto value = static_cast<std::uint16_t>(*current ^ (1u << bit));
  // Clearing current before sending makes further clicks do nothing until a new read succeeds.
  // Raising writes must also come before the exchange, as a read may finish during it. Toggling
  // bit 1 of 0x0005 sends 0x0007.
  current.reset();
  ++writes;
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(),
                     rtuNumber == 0 ? SetMultiData::kCode : SendMultiNetworkData::kCode);
  request.Add8(1);
  if (rtuNumber != 0) request.Add8(static_cast<std::uint32_t>(rtuNumber));
  request.Add16(static_cast<std::uint32_t>(address));
  request.Add16(value);
  std::uint8_t reply[kMaxFrameSize] = {};
  // The reply is waited for away from the window's thread; a read out
  // meanwhile draws nothing (writes moved on).
  platform::RunAway([&] { comms.ConverseWait(request.Frame(), request.Length(), reply, 0); });
  // The reply is not examined; whatever the outcome, the quick read that follows shows what the
  // register holds.
  timer.Start(kFastPeriodMs);
}

}  // namespace Korvane32
