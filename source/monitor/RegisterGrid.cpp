/*
 * Turns one page of up to 64 registers into cell texts and writes a single value back when a cell
 * is clicked. The kind selects a row of a constant table, and labels, page limits, polled block,
 * prompts and write frame follow from that row and the current page. Paging blanks the value texts
 * and relabels the cells, and a later poll's reply fills them in. A click pauses polling, then
 * either opens the bit editor or prompts, parses and sends. The display format is a reference
 * shared with other windows, so a reply first checks that the labels still match it.
 */
#include "monitor/RegisterGrid.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "monitor/RequestPolls.h"
#include "platform/ExchangeAway.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/AccessLevel.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

std::uint8_t theNetworkRegisterKind = kNetworkKindRegisters;

RegisterKind NetworkKind(int chosen) {
  switch (chosen) {
    case kNetworkKindDigitals:
      return RegisterKind::kNetworkDigitals;
    case kNetworkKindAnalogs:
      return RegisterKind::kNetworkAnalogs;
    default:
      return RegisterKind::kNetworkRegisters;
  }
}

// Empty covers both text that is no whole number and a number outside the range, so the caller
// needs one test.
std::optional<int> NetworkRtuNumber(const std::string& text) {
  const std::optional<std::int64_t> number = ReadTypedInteger(text);
  if (!number || *number < 1 || *number > 249) return std::nullopt;
  return static_cast<int>(*number);
}

// Here n counts from 1. For registers, digitals and timers the base is 64 times the kind's first
// block in the table, e.g. 64 * 64 = 0x1000, so the two must change together.
int RegisterAddressOf(RegisterKind kind, int n) {
  switch (kind) {
    case RegisterKind::kNetworkDigitals:
      return 0x800 + n - 1;
    case RegisterKind::kNetworkAnalogs:
      // Slots lie 16 addresses apart although 8 channels are numbered in each: n = 10 is slot
      // index 1, channel index 1, so 16 + 1 = 17.
      return 16 * ((n - 1) / 8) + (n - 1) % 8;  // slot and channel of n
    case RegisterKind::kTimers:
      return 0x2000 + n - 1;
    default:
      return 0x1000 + n - 1;
  }
}

// The label members are printf formats, so their conversions must match what Label and EvPaint
// pass: the analog integer label takes slot and channel, the others one number.
struct RegisterGrid::KindInfo {
  RegisterKind kind;
  int pages;
  int firstBlock;  // the Get Data Blocks block of page 1
  bool networkRtu;  // polls and writes go to the window's network RTU
  const char* integerLabel;
  const char* floatLabel;
  const char* longLabel;
  const char* pageLabel;  // with the page number
  const char* writeCaption;
  bool bitEditor;  // a click in Binary format opens the bit editor
  const char* goToPrompt;  // null: "&Goto Reg" does nothing
  const char* goToCaption;
  int numbersPerGoToUnit;  // 64 registers a page, or 8 analog slots a page
};

namespace {

constexpr const char* kFormatNames[kValueFormatCount] = {"Unsigned", "Signed", "Hex", "Binary",
                                                         "Float",    "Long",   "ASCII"};
// The write prompt of each format; Binary is typed in hex.
constexpr const char* kWritePrompts[kValueFormatCount] = {
    "Enter value for register %d (Unsigned):", "Enter value for register %d (Signed):",
    "Enter value for register %d (Hex):",      "Enter value for register %d (Hex):",
    "Enter value for register %d (Float):",    "Enter value for register %d (Long):",
    "Enter value for register %d (Ascii):",
};
// The timer window offers a prefix of the format list, which keeps a list item's index equal to
// its flag's index in the shared format.
constexpr int kTimerFormatCount = 4;  // Unsigned, Signed, Hex, Binary
constexpr int kValueTextLimit = 15;
constexpr int kTimerValueTextLimit = 6;
constexpr int kGoToTextLimit = 11;
constexpr int kLocalSeeLevel = 3;   // pages 9-32 of the local window
constexpr int kLocalLowPages = 8;

// The "&Goto Reg" entry kept between prompts: one for the local windows, one for the network windows.
std::string theLocalGoToText;
std::string theNetworkGoToText;

// The result is cut at 63 characters. A format with a single conversion ignores b, which lets one
// helper serve both sorts of label.
std::string Printf(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void StopMessage(const char* text, const char* caption) {
  platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
}

}  // namespace

// Rows are found by their kind field, not by position, so their order need not follow the enum.
// The table is static, so the returned reference stays valid.
const RegisterGrid::KindInfo& RegisterGrid::Info() const {
  static const KindInfo kKinds[] = {
      {RegisterKind::kLocal, 32, 64, false, "#R%4d", "#F%4d", "#L%4d", "Page: %02d/32", "Set Local Register", true,
       "Go to register:", "Local Registers", 64},
      {RegisterKind::kNetworkRegisters, 32, 64, true, "#NR%4d", "#NF%4d", "#NL%4d", "Page: %02d/32",
       "Set Network Register", true, "Go to register:", "Network Registers", 64},
      {RegisterKind::kNetworkDigitals, 1, 32, true, "#ND%4d", "#NF%4d", "#NL%4d", "Page: 1/1",
       "Set Network Register", true, nullptr, nullptr, 64},
      {RegisterKind::kNetworkAnalogs, 8, 0, true, "#NA%2d.%1d", "#NF%4d", "#NL%4d", "Page: %1d/8",
       "Set Network Register", false, "Go to module slot:", "Network Registers", 8},
      {RegisterKind::kTimers, 1, 128, false, "#T%2d", "#T%2d", "#T%2d", "        ", "Set Timer Register", false,
       nullptr, nullptr, 64},
  };
  for (const KindInfo& info : kKinds)
    if (info.kind == kind) return info;
  return kKinds[0];
}

RegisterGrid::RegisterGrid(LinkPoller& poller, IPollTimer& timer, const ISecurityAccess* security,
                           RegisterKind kind, RegDisplayFormat& format, int rtuNumber)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed),
      kind(kind),
      rtuNumber(rtuNumber),
      format(format),
      security(security) {
  // The texts must be filled before EvPaint, which replaces them with shorter blanks for timers
  // and leaves them alone for the other kinds.
  values.fill(std::string(kValueBlank, ' '));
  shown.fill(true);
  EvPaint();
}

std::string RegisterGrid::Caption() const {
  switch (kind) {
    case RegisterKind::kLocal:
      return "Local RTU Registers Overview";
    case RegisterKind::kTimers:
      return "Timer Registers Overview";
    default:
      return Printf("Network Registers Overview, RTU #%d", rtuNumber);
  }
}

int RegisterGrid::Pages() const { return Info().pages; }

// ---- access ----

int RegisterGrid::AccessLevel() const { return security ? security->GetAccessLevel() : kLowestAccessLevel; }

bool RegisterGrid::Refused() const {
  StopMessage("Access not allowed.", "User Security");
  return false;
}

// A lower level number means more rights. Only the local window's pages from 9 on are restricted,
// and they open at level 3 or below.
bool RegisterGrid::MaySeePage(int wanted) const {
  return kind != RegisterKind::kLocal || wanted <= kLocalLowPages || AccessLevel() <= kLocalSeeLevel;
}

// Writing needs more than seeing: local pages 1 to 8 take level 2 or below, everything else level
// 1. A level 3 user can therefore view local page 9 but not change it.
bool RegisterGrid::MayWrite() const {
  const int allowed = kind == RegisterKind::kLocal && page <= kLocalLowPages ? 2 : 1;
  return AccessLevel() <= allowed;
}

// ---- display format ----

std::vector<std::string> RegisterGrid::FormatItems() const {
  const int count = kind == RegisterKind::kTimers ? kTimerFormatCount : kValueFormatCount;
  return {kFormatNames, kFormatNames + count};
}

// Looks only at the formats this window offers, so a shared Float gives the timer window item 0.
int RegisterGrid::SelectFormat() const {
  const int count = static_cast<int>(FormatItems().size());
  for (int i = 0; i < count; ++i)
    if (format[static_cast<std::size_t>(i)]) return i;
  return 0;
}

// Applying the item writes to the shared format: showing the timer window while Float is selected
// turns the other register windows to Unsigned too.
int RegisterGrid::FillFormats() {
  const int item = SelectFormat();
  FormatSelected(item);
  return item;
}

void RegisterGrid::FormatSelected(int item) {
  if (item < 0 || item >= static_cast<int>(FormatItems().size())) item = 0;
  // The qualifier is needed because the member SelectFormat hides the free function that changes
  // the flags.
  Korvane32::SelectFormat(format, item);
  EvPaint();
}

// No relabelling is needed, since labels don't depend on byte order. The value texts change when
// the next reply is shown.
void RegisterGrid::ReverseByteOrder(bool ticked) { format[kFormatReverseBytes] = ticked ? 1 : 0; }

// ---- labels and pages ----

std::string RegisterGrid::Label(int n) const {
  const KindInfo& info = Info();
  const int selected = Format();
  if (selected == kFormatFloat) return Printf(info.floatLabel, n);
  if (selected == kFormatLong) return Printf(info.longLabel, n);
  // For n = 10 this gives slot 2, channel 2, shown as "#NA 2.2".
  if (kind == RegisterKind::kNetworkAnalogs) return Printf(info.integerLabel, (n - 1) / 8 + 1, (n - 1) % 8 + 1);
  return Printf(info.integerLabel, n);
}

void RegisterGrid::EvPaint() {
  // Recorded on each relabelling, so ShowValues can tell when another window has changed the
  // shared format.
  labelledFormat = Format();
  if (kind == RegisterKind::kTimers) {
    for (int k = 1; k <= kGridCells; ++k) {
      // For timers, relabelling also blanks the values, so after a format change the cells stay
      // blank until a reply is shown.
      values[Index(k)] = std::string(16, ' ');
      labels[Index(k)] = Printf("#T%2d", k);
      shown[Index(k)] = true;
    }
    pageLabel = Info().pageLabel;
    return;
  }
  const int first = 64 * (page - 1);
  const bool pairs = IsPairFormat(Format());
  for (int k = 1; k <= kGridCells; ++k) {
    const bool pairColumn = (k - 1) / 16 % 2 == 0;  // columns 1 and 3 show the pairs
    shown[Index(k)] = !pairs || pairColumn;
    if (!pairs) {
      labels[Index(k)] = Label(first + k);
    } else if (pairColumn) {
      // Cell 35 gives 2 + 16 = 18, so its label is number first + 37, the same number NumberOfCell
      // returns for it. The two formulas must stay in step, or a click would write a register
      // other than the one labelled.
      const int i = (k - 1) % 16 + ((k - 1) / 32) * 16;  // pair 0-15 of column 1, 16-31 of column 3
      labels[Index(k)] = Label(first + 1 + 2 * i);
    }
  }
  pageLabel = Printf(Info().pageLabel, page);
}

void RegisterGrid::ShowPage() {
  values.fill(std::string(kValueBlank, ' '));
  // Clearing the flag and restarting the clock together begin a new wait, which AwaitingValues and
  // UntilAwaiting measure.
  pageRead = false;
  pageShownAt = Now();
  EvPaint();
}

void RegisterGrid::PrevPage() {
  // No access check is made here, because a lower page never needs more rights than the one
  // already shown.
  if (!HasNavigation() || !IsActive() || page <= 1) return;
  --page;
  ShowPage();
}

void RegisterGrid::NextPage() {
  if (!HasNavigation() || !IsActive() || page >= Pages()) return;
  // Checked before the page moves, so a refusal leaves the current page and its values in place.
  if (!MaySeePage(page + 1)) {
    Refused();
    return;
  }
  ++page;
  ShowPage();
}

void RegisterGrid::FirstPage() {
  if (!HasNavigation()) return;
  page = 1;
  ShowPage();
}

void RegisterGrid::LastPage() {
  if (!HasNavigation() || Pages() == 1) return;
  if (!MaySeePage(Pages())) {
    Refused();
    return;
  }
  page = Pages();
  ShowPage();
}

void RegisterGrid::GoTo() {
  const KindInfo& info = Info();
  if (!info.goToPrompt) return;
  // A reference to text shared by the windows of the same sort, so an entry made in one is offered
  // in the next, even after the first has closed.
  std::string& last = info.networkRtu ? theNetworkGoToText : theLocalGoToText;
  const auto typed =
      platform::CurrentPrompter().InputText({info.goToCaption, info.goToPrompt, last, kGoToTextLimit});
  if (!typed) return;
  // Stored before it is checked, so a mistyped entry is offered again for correction.
  last = *typed;
  // A prefix before the first digit is passed over ("#R100", "#NR100"); the
  // rest must be the whole number, else the text names no register.
  const std::size_t digits = typed->find_first_of("0123456789");
  const std::int64_t m =
      digits == std::string::npos ? 0 : ReadTypedInteger(std::string_view(*typed).substr(digits)).value_or(0);
  // With 64 per page, 64 gives page 1 and 65 gives page 2; with 8 slots per page, slot 9 gives
  // page 2. No number leaves m at 0, and since -1 / 64 truncates to 0 that is page 1. The 64-bit
  // type keeps a huge entry from wrapping into range before the next test.
  std::int64_t wanted = (m - 1) / info.numbersPerGoToUnit + 1;
  if (wanted < 1 || wanted > Pages()) wanted = 1;
  if (!MaySeePage(static_cast<int>(wanted))) {
    Refused();
    return;
  }
  page = static_cast<int>(wanted);
  ShowPage();
}

// ---- polling ----

PollJob RegisterGrid::StartPoll() {
  const KindInfo& info = Info();
  // Copied so the callback can compare it with the page shown when the reply arrives. The callback
  // also captures this, so the grid must be alive when it runs.
  const int polledPage = page;
  // Each page is one block: page 3 of the local window asks for block 64 + 3 - 1 = 66. RTU 0
  // stands for the destination itself.
  return DataBlockPoll(comms, static_cast<std::uint8_t>(info.networkRtu ? rtuNumber : 0),
                       static_cast<std::uint8_t>(info.firstBlock + page - 1),
                       [this, polledPage](bool answered, const std::uint8_t* reply) {
                         // The values of a page left while its poll was out are not this page's.
                         if (!answered || polledPage != page || FrameCode(reply) != SendDataBlock::kCode) return true;
                         showingValues = true;
                         ShowValues(reply, kMaxFrameSize);
                         showingValues = false;
                         return true;  // a failed poll keeps the texts; polling goes on
                       });
}

void RegisterGrid::ShowValues(const std::uint8_t* reply, int received) {
  // A format chosen in another register window: this window's cells follow it too.
  if (Format() != labelledFormat) EvPaint();
  const GridValueTexts texts = Korvane32::ShowValues(RegisterBlockReply(reply, received), format);
  // An empty entry means the cell keeps its present text.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i]) values[i] = *texts[i];
  pageRead = true;
}

const std::string& RegisterGrid::ShownValue(int k) const { return AwaitingValues() ? kWaiting : ValueText(k); }

// With pageRead already ruled out, an empty UntilAwaiting can only mean that the time has run out.
bool RegisterGrid::AwaitingValues() const { return !pageRead && (Stale() || !UntilAwaiting()); }

std::optional<std::chrono::milliseconds> RegisterGrid::UntilAwaiting() const {
  // Rounding the elapsed time down makes the returned remainder equal to or slightly above the
  // true one, so a timer set from it does not fire early.
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - pageShownAt);
  if (pageRead || waited >= StaleAge()) return std::nullopt;
  return StaleAge() - waited;
}

// ---- writing ----

int RegisterGrid::NumberOfCell(int k) const {
  if (kind == RegisterKind::kTimers) return k;
  const int first = 64 * (page - 1);
  if (!IsPairFormat(Format())) return first + k;
  // Holds for the cells shown in pair formats, columns 1 and 3: cell 3 is first + 5, and cell 33
  // is first + 33, where the second half of the page begins.
  return k <= 16 ? first + 2 * k - 1 : first + 2 * k - 33;
}

void RegisterGrid::SetRegister(int k) {
  if (k < 1 || k > kGridCells) return;
  if (!MayWrite()) {
    Refused();
    return;
  }
  // Fixed before any dialog opens, so paging meanwhile cannot redirect the write to another
  // register.
  const int n = NumberOfCell(k);
  WithPollingPaused([&] {
    // Kinds without a bit editor, analogs and timers, take the other branch in Binary format and
    // have the value typed in hex.
    if (Format() == kFormatBinary && Info().bitEditor) {
      if (bitEditor) bitEditor(RegisterAddressOf(kind, n), Info().networkRtu ? rtuNumber : 0);
    } else {
      AskAndWrite(n);
    }
  });
}

void RegisterGrid::AskAndWrite(int n) {
  const KindInfo& info = Info();
  int writeFormat = Format();
  // The timer window writes single words: a shared pair or ASCII format is typed as Unsigned.
  if (kind == RegisterKind::kTimers && writeFormat >= kTimerFormatCount) writeFormat = kFormatUnsigned;
  const std::string prompt = Printf(kWritePrompts[writeFormat], n);
  // Six characters are just enough for the longest signed word, "-32768".
  const auto limit = static_cast<std::size_t>(kind == RegisterKind::kTimers ? kTimerValueTextLimit : kValueTextLimit);
  const auto typed = platform::CurrentPrompter().InputText({info.writeCaption, prompt, "", limit});
  if (!typed) return;
  const TypedRegisterValue typedValue = ParseRegisterValue(writeFormat, *typed);
  if (!typedValue.value) {
    StopMessage(typedValue.refusal.c_str(), info.writeCaption);
    return;
  }
  SendWrite(RegisterAddressOf(kind, n), *typedValue.value);
}

// The body is a count, then an address and a word for each entry, with the RTU number ahead of the
// address for network writes. A pair goes as two entries in one frame: Long 65538 at local
// register 5 sends 2 to 0x1004 and 1 to 0x1005.
bool RegisterGrid::SendWrite(int address, const RegisterValue& value) {
  const KindInfo& info = Info();
  const bool network = info.networkRtu;
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(),
                     network ? SendMultiNetworkData::kCode : SetMultiData::kCode);
  request.Add8(static_cast<std::uint32_t>(value.count));
  for (int i = 0; i < value.count; ++i) {
    if (network) request.Add8(static_cast<std::uint32_t>(rtuNumber));
    request.Add16(static_cast<std::uint32_t>(address + i));
    request.Add16(value.words[static_cast<std::size_t>(i)]);
  }
  std::uint8_t reply[kMaxFrameSize] = {};
  // Only a network write passes flags and examines the reply afterwards; a local write counts as
  // done once the exchange succeeds.
  const unsigned flags = network ? kAcceptNak | kAcceptNoAccess : 0;
  // The reply is waited for away from the window's thread.
  if (!platform::RunAwayFor([&] { return comms.ConverseWait(request.Frame(), request.Length(), reply, flags); })) {
    StopMessage("Unable to communicate with RTU.", info.writeCaption);
    return false;
  }
  if (!network) return true;
  // The length is tested before the code so that a malformed reply and a well-formed refusal get
  // different messages.
  if (FrameLength(reply) != 8) {
    StopMessage("No valid reply.", info.writeCaption);
    return false;
  }
  if (FrameCode(reply) != SimpleAck::kCode) {
    StopMessage("Cannot change network register of RTU itself.", info.writeCaption);
    return false;
  }
  return true;
}

}  // namespace Korvane32
