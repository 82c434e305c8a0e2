/*
 * Gathers traffic counts from two sources and turns them into window texts. For a network RTU,
 * AskNetworkRtuNumber obtains the number, the poller requests that number's record from the
 * connected RTU, and ShowReply fills the texts from the answer. For the PC, PcCommStatTexts
 * formats a copy of the link's own counts and sends nothing.
 */
#include "rtutools/CommStatistics.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "comms/RtuStatus.h"
#include "monitor/RequestPolls.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

constexpr int kRecordWords = 8;
constexpr std::size_t kRtuEntryLimit = 3;  // the prompt's 4-character buffer

// Reply data byte k is frame byte 7 + k.
std::uint8_t DataByte(const std::uint8_t* reply, int k) { return ReplyDataByte(reply, kMaxFrameSize, 7 + k); }
std::uint16_t DataWord(const std::uint8_t* reply, int k) { return ReplyDataWord(reply, kMaxFrameSize, 7 + k); }

// Pads to six characters with two decimals, so 97.5 becomes " 97.50"; the average in milliseconds
// uses it too, hence no percent sign.
std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", value);
  return text;
}

// The cast keeps a count that has passed 2,147,483,647 from showing as negative; a stored -1 reads
// 4294967295.
std::string Unsigned(std::int32_t count) { return std::to_string(static_cast<std::uint32_t>(count)); }

}  // namespace

// RTU 5 gives 0x3000 + 40 = 0x3028.
int CommStatRecordAddress(int rtu) { return 0x3000 + kRecordWords * rtu; }

std::array<std::uint8_t, 3> CommStatRequestData(int rtu) {
  const int address = CommStatRecordAddress(rtu);
  // The casts keep the low 8 bits: RTU 255 has address 0x37F8 and gives 8, 0x37, 0xF8.
  return {kRecordWords, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

RtuCommStatPoller::RtuCommStatPoller(LinkPoller& poller, IPollTimer& timer, int networkRtu)
    : PollingWindow(poller, timer, kPollTimer, Form::kReArmed), networkRtu(networkRtu) {}

PollJob RtuCommStatPoller::StartPoll() {
  // Addressed to the connected RTU; the network RTU's number enters only through the register
  // address in the data.
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataFrame::kCode);
  for (std::uint8_t byte : CommStatRequestData(networkRtu)) request.Add8(byte);
  // Any reply will do; a failure leaves the texts and the picture shows it.
  return RequestPoll(request, [this](bool answered, const std::uint8_t* reply) {
    if (answered) ShowReply(reply);
  });
}

void RtuCommStatPoller::ShowReply(const std::uint8_t* reply) {
  // The total is added here from two 16-bit words, so it can reach 131,070.
  const unsigned failures = DataWord(reply, 13);
  const unsigned successes = DataWord(reply, 15);
  texts[kCommStatRtu] = std::to_string(networkRtu);
  texts[kCommStatLinkType] = DataByte(reply, 4) == 1 ? "Direct" : "Indirect";
  texts[kCommStatPortOrVia] = std::to_string(DataByte(reply, 6));
  texts[kCommStatTotal] = std::to_string(failures + successes);
  texts[kCommStatSuccesses] = std::to_string(successes);
  texts[kCommStatFailures] = std::to_string(failures);
}

ControlTexts PcCommStatTexts(const korvaneV2Comms& comms) {
  const LinkStatistics counts = comms.Statistics();  // one moment's counts: the percentage matches them
  const double good = static_cast<std::uint32_t>(counts.goodReplies);
  // Adding as double cannot wrap at 32 bits. 90 good and 10 failed give 90.00; with no exchanges
  // the divisor becomes 1 and the result 0.00.
  const double all = good + static_cast<std::uint32_t>(counts.failedAttempts);
  return {
      {kPcStatGood, Unsigned(counts.goodReplies)},
      {kPcStatFailed, Unsigned(counts.failedAttempts)},
      {kPcStatPercent, Percent(100.0 * good / (all == 0 ? 1.0 : all))},
      {kPcStatConsecutive, Unsigned(counts.consecutiveGood)},
      {kPcStatAverageMs, Percent(counts.averageReplyMs)},
  };
}

void ResetPcCommStats(korvaneV2Comms& comms) { comms.ResetStatistics(); }

std::optional<int> AskNetworkRtuNumber(korvaneV2Comms& comms, std::string& lastEntry) {
  const bool answered = comms.DetectRtuAddress() >= 0;
  KLOG_INFO("Open comms stats dialog.");
  // Shared by both refusals; the std::nullopt it returns becomes the function's empty result.
  auto refuse = [&comms](const std::string& text, unsigned icon) {
    Tell(text, kCommStatCaption, icon);
    ShowPicture(comms, 0);
    KLOG_DEBUG(text);
    return std::nullopt;
  };
  if (!answered) return refuse("Unable to communicate with RTU.", platform::MB_ICONSTOP);
  const auto entry = platform::CurrentPrompter().InputText(
      {kCommStatCaption, "Enter network RTU number (1-255): ", lastEntry, kRtuEntryLimit});
  // Ending the prompt without an entry gives no message and leaves lastEntry unchanged.
  if (!entry) {
    ShowPicture(comms, 0);
    return std::nullopt;
  }
  // Kept before the range check, so a refused entry is offered again next time.
  lastEntry = *entry;
  const TypedEntry number = ReadTypedEntry(*entry, 1, 255);
  if (!number.value) {
    // Read again without the range, so that an integer outside it, such as 300, can be named in
    // the heading.
    const std::optional<std::int64_t> typed = ReadTypedInteger(*entry);
    const std::string heading =
        typed ? "Incorrect RTU number entered (" + std::to_string(*typed) + ")." : "Incorrect RTU number entered.";
    return refuse(RefusalUnder(heading, number), platform::MB_ICONEXCLAMATION);
  }
  return static_cast<int>(*number.value);
}

}  // namespace Korvane32
