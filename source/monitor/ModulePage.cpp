#include "monitor/ModulePage.h"

#include <algorithm>

#include "comms/FunctionCode.h"
#include "comms/RtuStatus.h"
#include "platform/MessageBox.h"
#include "siteview/RtuRequest.h"

namespace Korvane32 {

namespace {

constexpr int kAbsentFlagByte = 0;  // reply data byte 0: zero when no module answers
constexpr int kFirstWordByte = 3;   // word i: reply data bytes 3 + 2i (high), 4 + 2i

}  // namespace

ModulePage::ModulePage(korvaneV2Comms& comms, IPollTimer& timer, const ModulePageArgs& args, int wordCount,
                       Colour buttonFace)
    : PollingWindow(comms, timer, kModulePageTimer, Form::kPage),
      buttonFace(buttonFace),
      args(args),
      wordCount(std::clamp(wordCount, 0, 64)) {}

void ModulePage::DrawValueBox(PageCanvas& dc, int x, int y, int width, const std::string& text,
                              Colour background, Colour textColour) const {
  dc.FillRect({x - 2, y - 1, x + width + 1, y + 17}, background);
  dc.SetTextColour(textColour);
  dc.DrawText({x, y, x + width, y + 16}, text, TextAlign::kLeft);
  dc.SetTextColour(black);
}

void ModulePage::DrawHLine(PageCanvas& dc, int x1, int x2, int y) const { dc.Line(x1, y, x2, y); }

void ModulePage::DrawBar(const BarGraph& graph, PageCanvas& dc, int i, float value) const {
  const int left = graph.left + i * graph.spacing;
  const int right = left + graph.barWidth;
  const int barTop = graph.base - static_cast<int>(static_cast<float>(graph.scale) * value);
  // A bar of 0 or below: the column is cleared down to one pixel above the base.
  const int clearTo = barTop < graph.base ? barTop : barTop - 1;
  dc.FillRect({left, graph.top, right, clearTo}, graph.fillColour);
  dc.Rectangle({left, barTop, right, graph.base});
}

bool ModulePage::Poll() {
  RtuRequest request({comms.rtuAddress, 0}, comms.pcAddress, GetDataFrame::kCode);
  const int address = (args.slot - 1) * 16;
  request.Add8(static_cast<std::uint32_t>(wordCount));
  request.Add16(static_cast<std::uint32_t>(address));
  std::array<std::uint8_t, kReplySize> reply{};
  const bool answered = comms.ConverseWait(request.Frame(), request.Length(), reply.data(), 0, kReplySize) &&
                        reply[6] == SendDataFrame::kCode;

  DisplayList drawn;
  PageCanvas dc(drawn);
  dc.SetBkColour(Background());
  if (!answered) {
    wordsCurrent = false;
    DrawFailure(dc);
  } else if (ReplyDataByte(reply.data(), kReplySize, 7 + kAbsentFlagByte) == 0) {
    wordsCurrent = false;
    DrawAbsent(dc);
  } else {
    goodReply = reply;
    haveGoodPoll = wordsCurrent = true;
    DrawValues(dc);
  }
  DrawOver(screen, drawn);
  lastPoll = std::move(drawn);
  return true;
}

std::uint8_t ModulePage::GoodData(int k) const {
  return haveGoodPoll ? ReplyDataByte(goodReply.data(), kReplySize, 7 + k) : 0;
}

std::uint16_t ModulePage::Word(int i) const {
  if (i < 0 || i >= wordCount) return 0;
  return static_cast<std::uint16_t>(GoodData(kFirstWordByte + 2 * i) << 8 | GoodData(kFirstWordByte + 2 * i + 1));
}

std::optional<std::uint16_t> ModulePage::CurrentWord(int i) const {
  if (!wordsCurrent || i < 0 || i >= wordCount) return std::nullopt;
  return Word(i);
}

bool ModulePage::CheckWriteAccess() const {
  if (args.securityAccess && args.securityAccess->GetAccessLevel() <= 1) return true;
  platform::MessageBox("Access not allowed.", "User Security",
                       platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
  return false;
}

bool ModulePage::WriteOutput(std::uint16_t value) {
  return WriteRegister(static_cast<std::uint16_t>(kOutputRegisterBase + args.slot - 1), value);
}

bool ModulePage::WriteRegister(std::uint16_t address, std::uint16_t value) {
  if (!CheckWriteAccess()) return false;
  return WithTimerStopped([&] {
    RtuRequest request({comms.rtuAddress, 0}, comms.pcAddress, SetMultiData::kCode);
    request.Add8(1);
    request.Add16(address);
    request.Add16(value);
    // The reply goes to a buffer of its own: the last good poll's words stay
    // for drawing, but no longer count as the module's state.
    std::uint8_t reply[kMaxFrameSize] = {};
    wordsCurrent = false;
    return comms.ConverseWait(request.Frame(), request.Length(), reply, 0) && reply[6] == SimpleAck::kCode;
  });
}

}  // namespace Korvane32
