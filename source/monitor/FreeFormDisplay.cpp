#include "monitor/FreeFormDisplay.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>
#include <system_error>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "comms/RtuStatus.h"
#include "monitor/FreeFormFormat.h"
#include "platform/MessageBox.h"
#include "shell/FileSizeLimits.h"
#include "shell/ReadWholeFile.h"

namespace Korvane32 {

namespace {

constexpr int kItemValueByte = 4;  // item j's value: reply data bytes 4 + 5j (high) and 5 + 5j
constexpr int kItemBytes = 5;

// The template's bytes; nullopt (after saying why, when the file is there
// but refused) when they cannot be had.
std::optional<std::string> ReadTemplateFile(const std::filesystem::path& path, bool sayWhenRefused) {
  constexpr std::uintmax_t kLimit = FileSizeLimits::kFreeFormFile;
  OutsideFileFault fault = OutsideFileFault::kNone;
  std::optional<std::string> bytes = ReadWholeFile(path, kLimit, &fault);
  if (sayWhenRefused && IsRefusal(fault))
    platform::MessageBox(fault == OutsideFileFault::kTooLarge ? std::string("Cannot allocate space for file buffer.")
                                                              : OutsideFileRefusal(path, fault, kLimit),
                         "Freeform Display", platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
  return bytes;
}

}  // namespace

FreeFormDisplay::FreeFormDisplay(LinkPoller& poller, IPollTimer& timer, std::filesystem::path templatePath,
                                 const AppSettings* app)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed),
      templatePath(std::move(templatePath)),
      form(std::make_unique<FreeFormTemplate>()) {
  if (const auto bytes = ReadTemplateFile(this->templatePath, false)) *form = ReadTemplate(*bytes, app);
}

void FreeFormDisplay::ShowPage(int page) {
  const auto bytes = ReadTemplateFile(templatePath, true);
  if (!bytes) return;
  ++pagesShown;
  text = TemplatePageText(*bytes, page);
  items = PageItems(*form, page);
  requestCount = items.FrameCount();
}

void FreeFormDisplay::PageUp() {
  if (currentPage <= 0) return;
  ShowPage(--currentPage);
}

void FreeFormDisplay::PageDown() {
  if (currentPage >= form->pageBreaks) return;
  ShowPage(++currentPage);
}

void FreeFormDisplay::EvMouseWheel(int delta) {
  if (delta < 0) PageDown();
  if (delta > 0) PageUp();
}

RtuRequest FreeFormDisplay::FrameRequest(int frame) const {
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetMultiNetworkData::kCode);
  const int first = frame * FreeFormPageItems::kItemsPerFrame;
  const int count = std::clamp(static_cast<int>(items.items.size()) - first, 0, FreeFormPageItems::kItemsPerFrame);
  request.Add8(static_cast<std::uint32_t>(count));
  for (int i = first; i < first + count; ++i) {
    const FreeFormItem& item = items.items[static_cast<std::size_t>(i)];
    request.Add8(static_cast<std::uint32_t>(item.rtu));
    request.Add16(static_cast<std::uint32_t>(item.reg));
  }
  return request;
}

PollJob FreeFormDisplay::StartPoll() {
  // A frame is asked for when the first value it carries is wanted, in the
  // order the fields are shown; the first goes out even when the page has
  // no fields. The frames go in order, each once the one before was
  // answered, up to the last a wanted value needs.
  struct Round {
    std::vector<RtuRequest> requests;
    std::vector<std::array<std::uint8_t, kMaxFrameSize>> replies;
    int needed = 1;     // frames to ask for
    int exchanged = 0;  // frames whose replies are in
  };
  auto round = std::make_shared<Round>();
  for (int frame = 0; frame < requestCount; ++frame) round->requests.push_back(FrameRequest(frame));
  round->replies.resize(round->requests.size());
  std::vector<int> wanted{0};  // items in the order they are read
  for (const FreeFormFieldItems& entry : items.fields) {
    wanted.push_back(entry.firstItem);
    if (entry.count > 1) wanted.push_back(entry.firstItem + 1);
  }
  for (const int item : wanted) {
    const int frame = item / FreeFormPageItems::kItemsPerFrame;
    if (frame >= requestCount) break;
    round->needed = std::max(round->needed, frame + 1);
  }
  auto steps = [round](int done, bool answered) -> std::optional<PollStep> {
    if (done > 0) round->exchanged = answered ? done : done - 1;
    if ((done > 0 && !answered) || done >= round->needed) return std::nullopt;
    RtuRequest& request = round->requests[static_cast<std::size_t>(done)];
    return PollStep::Request(request.Frame(), request.Length(), round->replies[static_cast<std::size_t>(done)].data());
  };
  auto show = [this, round, shown = pagesShown](bool) {
    if (shown != pagesShown) return true;  // the page changed while its poll was out
    auto word = [&](int item) -> std::optional<std::uint16_t> {
      const int frame = item / FreeFormPageItems::kItemsPerFrame;
      if (frame >= round->exchanged) return std::nullopt;
      const int j = item % FreeFormPageItems::kItemsPerFrame;
      return ReplyDataWord(round->replies[static_cast<std::size_t>(frame)].data(), kMaxFrameSize,
                           7 + kItemValueByte + kItemBytes * j);
    };
    if (!word(0)) return true;
    for (const FreeFormFieldItems& entry : items.fields) {
      const auto first = word(entry.firstItem);
      const auto second = entry.count > 1 ? word(entry.firstItem + 1) : std::optional<std::uint16_t>(0);
      if (!first || !second) return true;  // the values of the last good poll stay
      ShowField(entry, *first, *second);
    }
    return true;
  };
  return {std::move(steps), std::move(show)};
}

void FreeFormDisplay::ShowField(const FreeFormFieldItems& entry, std::uint16_t first, std::uint16_t second) {
  const FreeFormField& field = form->fields[static_cast<std::size_t>(entry.field)];
  const std::string shown =
      FormatFieldValue(field.format, field.text, RawFieldValue(field.parameter, first, second));
  const std::size_t column = std::min(static_cast<std::size_t>(field.column), text.size());
  text.replace(column, std::min(shown.size(), text.size() - column), shown);
}

}  // namespace Korvane32
