/*
 * Polls the words of one module slot, turns each reply into drawing, and sends the page's writes
 * and commands to the RTU. A poll set up by StartPoll ends in ShowPoll, which runs one of the
 * three drawing hooks and lays the result over the screen. The last good frame is kept for
 * drawing, while a separate flag says whether its words still count as the module's state. A
 * failed poll, an absent module or a register write clears that flag, and the next good poll sets
 * it again. Writes and commands go through Exchange, which holds the poll timer while it waits for
 * the answer.
 */
#include "monitor/ModulePage.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "comms/FunctionCode.h"
#include "platform/ExchangeAway.h"
#include "comms/RtuStatus.h"
#include "monitor/PageValues.h"
#include "monitor/RequestPolls.h"
#include "shell/TypedNumber.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"

namespace Korvane32 {

namespace {

constexpr int kAbsentFlagByte = 0;  // reply data byte 0: zero when no module answers
constexpr int kFirstWordByte = 3;   // word i: reply data bytes 3 + 2i (high), 4 + 2i

constexpr unsigned kStopBox = platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL;
constexpr int kSettingReplyMinLength = 14;  // length byte of a Reply IO module that carries the setting

}  // namespace

bool RequestSlotWords(korvaneV2Comms& comms, int slot, int count, std::uint8_t* reply, int capacity) {
  RtuRequest request = SlotWordsRequest(comms, slot, count);
  return ExchangeSlotWords(comms, request, reply, capacity, 0);
}

// The clamp keeps every word inside the kReplySize buffer: word 63, the last of 64, takes reply
// data bytes 129 and 130, which are frame bytes 136 and 137 of 140. A count below 0 becomes 0, and
// Word(i) then gives 0 for any i.
ModulePage::ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, int wordCount,
                       Colour buttonFace)
    : PollingWindow(poller, timer, kModulePageTimer, Form::kPage),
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

void ModulePage::DrawGraphAxes(PageCanvas& dc, int left, int base, int right, int top) const {
  constexpr int kTick = 5;
  dc.SetPen(navy, 3);
  dc.Line(left, base, right, base);
  dc.Line(left, base, left, top);
  // The ticks stand at 50 and 100 percent for a BarGraph with its default scale of 2 pixels per
  // unit: 100 x 2 = 200 pixels above the base.
  dc.Line(left, base - 200, left + kTick, base - 200);
  dc.Line(left, base - 100, left + kTick, base - 100);
  dc.SetPen(black);
}

void ModulePage::DrawPercentAxes(PageCanvas& dc, int left, int base, int right) const {
  constexpr int kTop = 80;
  DrawGraphAxes(dc, left, base, right, kTop);
  // Each label starts 10 pixels above its tick, so the text stands beside the tick instead of
  // hanging below it.
  dc.TextOut(left - 40, base - 210, "100%");
  dc.TextOut(left - 40, base - 110, "50%");
}

void ModulePage::DrawPercentAndHexAxes(PageCanvas& dc, int left, int right) const {
  constexpr int kBase = 300;
  DrawPercentAxes(dc, left, kBase, right);
  dc.TextOut(left + 20, kBase + 10, "Percent Values");
  dc.TextOut(left + 20, kBase + 60, "Hex Values");
}

void ModulePage::DrawLabels(PageCanvas& dc, std::span<const PageLabel> labels) {
  for (const PageLabel& label : labels) dc.TextOut(label.x, label.y, label.text);
}

void ModulePage::DrawBar(const BarGraph& graph, PageCanvas& dc, int i, float value) const {
  const int left = graph.left + i * graph.spacing;
  const int right = left + graph.barWidth;
  // The cast drops the fraction after scaling. With base 300 and scale 2, a value of 50.4 gives
  // 100.8, cut to 100, so the bar top is at y 200.
  const int barTop = graph.base - static_cast<int>(static_cast<float>(graph.scale) * value);
  // A bar of 0 or below: the column is cleared down to one pixel above the base.
  const int clearTo = barTop < graph.base ? barTop : barTop - 1;
  dc.FillRect({left, graph.top, right, clearTo}, graph.fillColour);
  dc.Rectangle({left, barTop, right, graph.base});
}

PollJob ModulePage::StartPoll() {
  return SlotWordsPoll(comms, args.slot, wordCount, kReplySize,
                       [this](bool answered, const std::uint8_t* reply) { ShowPoll(answered, reply); });
}

// Copies kReplySize bytes whether or not the poll was answered, so the caller's buffer must hold
// that many. A hook that changes a control's text or visibility goes through Changed(), which
// keeps that poll from being skipped below even when its drawing equals the last one.
void ModulePage::ShowPoll(bool answered, const std::uint8_t* replyFrame) {
  std::array<std::uint8_t, kReplySize> reply{};
  std::copy_n(replyFrame, kReplySize, reply.begin());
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
    // The frame and both flags are set before DrawValues runs, because Word(i) and CurrentWord(i)
    // read from them; set later, the hook would draw the previous poll's words.
    goodReply = reply;
    haveGoodPoll = wordsCurrent = true;
    DrawValues(dc);
  }
  // A poll that draws what the last one drew, with nothing drawn between,
  // changes nothing on the screen: it is left as it is.
  if (drawn == lastPoll && !drawnSincePoll) return;
  DrawOver(screen, drawn);
  lastPoll = std::move(drawn);
  Changed();
  // Must follow Changed(), which sets this flag; the other way round, no later poll would be found
  // unchanged.
  drawnSincePoll = false;
}

std::uint8_t ModulePage::GoodData(int k) const {
  return haveGoodPoll ? ReplyDataByte(goodReply.data(), kReplySize, 7 + k) : 0;
}

// Joins the high and low byte of a word. Word 2 lies in reply data bytes 7 and 8, so 0x12 and 0x34
// there give 0x1234. An index outside the page's words gives 0, as does any index before the first
// good poll, so a caller that must tell a real 0 from no value needs CurrentWord.
std::uint16_t ModulePage::Word(int i) const {
  if (i < 0 || i >= wordCount) return 0;
  return static_cast<std::uint16_t>(GoodData(kFirstWordByte + 2 * i) << 8 | GoodData(kFirstWordByte + 2 * i + 1));
}

std::optional<std::uint16_t> ModulePage::CurrentWord(int i) const {
  if (!wordsCurrent || i < 0 || i >= wordCount) return std::nullopt;
  return Word(i);
}

// Without a securityAccess object the answer is a refusal, with the same message as for a level
// above 1.
bool ModulePage::CheckWriteAccess(const char* caption) const {
  if (args.securityAccess && args.securityAccess->GetAccessLevel() <= 1) return true;
  platform::MessageBox("Access not allowed.", caption, kStopBox);
  return false;
}

bool ModulePage::WriteOutput(std::uint16_t value) {
  // Slot 1 writes register 0x0800 and slot 64 writes 0x083F.
  return WriteRegister(static_cast<std::uint16_t>(kOutputRegisterBase + args.slot - 1), value);
}

bool ModulePage::WriteRegister(std::uint16_t address, std::uint16_t value) {
  // The access check comes first and stops the expression, so a refused user causes no traffic and
  // the words read stay current. False covers refusal, no reply and a negative reply alike.
  return CheckWriteAccess() && SendRegister(address, value, 0) == Outcome::kAcked;
}

std::optional<std::uint16_t> ModulePage::WordForWrite(int i) const {
  const auto word = CurrentWord(i);
  if (!word) platform::MessageBox(kNotReadYetText, caption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return word;
}

// Frame byte 6 is the function code of the reply; anything but a Simple Ack there counts as
// negative. A caller that wants to read more of the answer passes its own buffer, since the local
// one is gone on return.
Outcome ModulePage::Exchange(RtuRequest& request, unsigned flags, std::uint8_t* reply) {
  std::uint8_t own[kMaxFrameSize] = {};
  std::uint8_t* into = reply ? reply : own;
  return WithTimerStopped([&] {
    if (!comms.ConverseWait(request.Frame(), request.Length(), into, flags)) return Outcome::kFailed;
    return into[6] == SimpleAck::kCode ? Outcome::kAcked : Outcome::kNegative;
  });
}

Outcome ModulePage::SendRegister(std::uint16_t address, std::uint16_t value, unsigned flags) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), SetMultiData::kCode);
  request.Add8(1);
  request.Add16(address);
  request.Add16(value);
  // The last good poll's words stay for drawing, but no longer count as the
  // module's state.
  wordsCurrent = false;
  return Exchange(request, flags);
}

// The slot goes out counted from 0, so slot 1 is sent as 0. Unlike SendRegister, this leaves the
// last poll's words current.
Outcome ModulePage::SendModuleCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB,
                                      unsigned flags) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), IOModuleMessage::kCode);
  request.Add8(static_cast<std::uint32_t>(args.slot - 1));
  request.Add8(0x0E);
  request.Add8(static_cast<std::uint32_t>(channel));
  request.Add8(static_cast<std::uint32_t>(subCommand));
  request.Add16(valueA);
  request.Add16(valueB);
  return Exchange(request, flags);
}

void ModulePage::ReportOutcome(Outcome outcome, const char* caption, const char* negativeText) {
  if (outcome == Outcome::kFailed) platform::MessageBox(kUnableToCommunicateText, caption, kStopBox);
  if (outcome == Outcome::kNegative) platform::MessageBox(negativeText, caption, kStopBox);
}

std::optional<ModuleSetting> ModulePage::QueryModuleSetting(const char* caption, bool stopTimer) {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), SendIOModuleCommand::kCode);
  // From the slot byte on, the order is that of SendModuleCommand, with 0x00 in the channel's
  // place, 0x04 in the sub-command's and both values zero.
  for (const int byte : {0x00, 0x05, 0x08, args.slot - 1, 0x0E, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00})
    request.Add8(static_cast<std::uint32_t>(byte));
  std::uint8_t reply[kMaxFrameSize] = {};
  const auto converse = [&] {
    return comms.ConverseWait(request.Frame(), request.Length(), reply, kAcceptNak | kAcceptNoAccess);
  };
  const bool answered = stopTimer ? WithTimerStopped(converse) : platform::RunAwayFor(converse);
  if (!answered) {
    platform::MessageBox(kUnableToCommunicateText, caption, kStopBox);
    return std::nullopt;
  }
  // An answer may carry another function code, so the code is checked before any data is read as a
  // setting.
  if (FrameCode(reply) != ReplyIOmodule::kCode) {
    platform::MessageBox("Unexpected reply from RTU.", caption, kStopBox);
    return std::nullopt;
  }
  // A reply too short to hold the setting gives nothing and shows no message, unlike the two
  // failures above.
  if (FrameLength(reply) < kSettingReplyMinLength) return std::nullopt;
  return ModuleSetting{ReplyDataWord(reply, kMaxFrameSize, 7 + 2), ReplyDataWord(reply, kMaxFrameSize, 7 + 4)};
}

std::optional<std::string> ModulePage::Ask(const std::string& caption, const std::string& prompt,
                                           const std::string& initial, std::size_t maxLength) {
  // The whole text is read: a value cut to the field's room would be another value.
  return platform::CurrentPrompter().InputText({caption, prompt, initial, maxLength});
}

// Nothing comes back both for a cancelled dialog and for a refused entry; only the refusal shows a
// message.
std::optional<std::uint16_t> ModulePage::AskPercentOutput(const std::string& caption) {
  const auto text = Ask(caption, "New value in percentage:");
  if (!text) return std::nullopt;
  return OutputWord(PercentEntryValue(*text), caption);
}

std::optional<std::uint16_t> ModulePage::AskHexOutput(const std::string& caption) {
  const auto text = Ask(caption, "New value in hex:");
  if (!text) return std::nullopt;
  return OutputWord(ReadHexWordEntry(*text), caption);
}

std::optional<std::uint16_t> ModulePage::OutputWord(const TypedEntry& typed, const std::string& caption) {
  if (!typed.value) {
    platform::MessageBox(typed.refusal, caption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return std::nullopt;
  }
  // The cast keeps the low 16 bits, so this relies on the entry reader to have refused anything
  // larger.
  return static_cast<std::uint16_t>(*typed.value);
}

void ModulePage::AddButton(int id, std::string text, int x, int y, int width, int height, bool dialogUnits) {
  AddControl({id, PageControl::Kind::kButton, std::move(text), {x, y, x + width, y + height}, dialogUnits, true});
}

// The pointer leads into the controls vector, so adding a control can make it invalid; look it up
// again instead of keeping it. If two controls share an id, the first one added is found.
const PageControl* ModulePage::FindControl(int id) const {
  const auto found = std::find_if(controls.begin(), controls.end(), [id](const PageControl& c) { return c.id == id; });
  return found == controls.end() ? nullptr : &*found;
}

PageControl* ModulePage::MutableControl(int id) {
  // Casting const away is allowed here because the control belongs to this object, which is not
  // const in this method.
  return const_cast<PageControl*>(std::as_const(*this).FindControl(id));
}

std::string ModulePage::ControlText(int id) const {
  const PageControl* control = FindControl(id);
  return control ? control->text : std::string();
}

// An unknown id is ignored, and the same text again does not raise the revision, so a page may set
// its texts on every poll without making the window refresh.
void ModulePage::SetControlText(int id, const std::string& text) {
  PageControl* control = MutableControl(id);
  if (!control || control->text == text) return;
  control->text = text;
  Changed();
}

void ModulePage::ShowControl(int id, bool visible) {
  PageControl* control = MutableControl(id);
  if (!control || control->visible == visible) return;
  control->visible = visible;
  Changed();
}

// Leaves lastPoll alone, but Changed() marks the screen as drawn over, so the next poll is laid on
// top even if it draws exactly what the last one did.
void ModulePage::DrawNow(const std::function<void(PageCanvas&)>& draw) {
  DisplayList drawn;
  PageCanvas dc(drawn);
  dc.SetBkColour(Background());
  draw(dc);
  DrawOver(screen, drawn);
  Changed();
}

// Built afresh in a list of its own, so ClearScreen() does not remove the axes and labels.
DisplayList ModulePage::StaticDisplay() const {
  DisplayList list;
  PageCanvas dc(list);
  DrawStatic(dc);
  return list;
}

}  // namespace Korvane32
