/*
 * Asks the user for the details of a hang-up or a carrier test, sends the matching request and
 * tells the outcome. Ports are typed from 1 but travel as a byte counted from 0, so the range
 * checks come before the subtraction and the cast. The hang-up repeats its question through
 * AskNumberInRange until the entry fits or is cancelled, while the carrier test ends at the first
 * refused entry. The exchange starts only after the entries have passed.
 */
#include "rtutools/SiteLinkCommands.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "comms/FunctionCode.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

// The question and the outcome of a hang-up use different captions.
constexpr const char* kHangUpAsk = "Hang Up Site";
constexpr const char* kHangUpTell = "Hang-up Site";
constexpr const char* kCarrierCaption = "Carrier Test";
constexpr unsigned kExchangeFlags = 2;

std::optional<std::string> Ask(const char* caption, const char* prompt, const std::string& initial,
                               std::size_t limit) {
  return platform::CurrentPrompter().InputText({caption, prompt, initial, limit});
}

}  // namespace

// `question` is a copy, so storing the last answer in its `initial` changes the next round and not
// the caller's request. The loop has two ways out: Cancel, or a number in range.
std::optional<int> AskNumberInRange(platform::InputRequest question, int low, int high,
                                    const std::string& refusal) {
  for (;;) {
    const auto answer = platform::CurrentPrompter().InputText(question);
    if (!answer) return std::nullopt;
    question.initial = *answer;
    const TypedEntry number = ReadTypedEntry(*answer, low, high);
    if (number.value) return static_cast<int>(*number.value);
    Tell(RefusalUnder(refusal, number), question.caption, platform::MB_ICONSTOP);
  }
}

void CmHangupSite(korvaneV2Comms& comms) {
  KLOG_INFO("Hang up site.");
  HangUpSitePort(comms);
}

void HangUpSitePort(korvaneV2Comms& comms) {
  const std::optional<int> port =
      AskNumberInRange({kHangUpAsk, "Enter RTU port number to hang up (1-16): ", "", 2}, 1, 16, "Invalid port number.");
  if (!port) return;
  // Reached only with a valid port, so Cancel causes no traffic to the RTU.
  LinkCheck(comms, comms.RtuAddress() == 0);
  RtuRequest request = DirectRequest(comms, HangUpSite::kCode);
  // Port 1 is sent as 0 and port 16 as 15.
  request.Add8(static_cast<std::uint32_t>(*port - 1));
  const auto reply = Exchange(comms, request, kExchangeFlags);
  if (!reply) {
    ShowPicture(comms, 4);
    Tell("Unable to communicate with RTU.", kHangUpTell, platform::MB_ICONSTOP);
  } else if (*reply != 0) {
    Tell("Negative acknowledgement from RTU.", kHangUpTell, platform::MB_ICONSTOP);
  } else {
    platform::MessageBox("Disconnected from site.", kHangUpTell,
                         platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  }
  ShowPicture(comms, 0);
}

void CmCarrierTest(korvaneV2Comms& comms) {
  KLOG_INFO("Carrier test.");
  // Three characters are enough for the highest port, 256, which is sent as 255.
  const auto portEntry = Ask(kCarrierCaption, "Enter port number: ", "", 3);
  if (!portEntry) return ShowPicture(comms, 0);
  // The port goes to the RTU as a byte (port - 1): a number outside what it
  // carries would name another port, and text that is no number none.
  const TypedEntry port = ReadTypedEntry(*portEntry, 1, 256);
  if (!port.value) {
    Tell(RefusalUnder("Incorrect port number entered.", port), kCarrierCaption, platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Incorrect port number entered.");
    return ShowPicture(comms, 0);
  }
  // Room for every duration the request carries (65535).
  const auto seconds = Ask(kCarrierCaption, "Enter duration of test (in seconds): ", "30", 5);
  if (!seconds) return ShowPicture(comms, 0);
  // The duration travels as 16 bits, so 65535 is the largest accepted; 65536 would arrive as 0. An
  // entry of 0 passes.
  const TypedEntry duration = ReadTypedEntry(*seconds, 0, 0xFFFF);
  if (!duration.value) {
    Tell(RefusalUnder("Incorrect duration entered.", duration), kCarrierCaption, platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Incorrect duration entered.");
    return ShowPicture(comms, 0);
  }
  SendCarrierTest(comms, static_cast<int>(*port.value), static_cast<int>(*duration.value));
  ShowPicture(comms, 0);
}

// The casts do not check anything: `port` must be 1-256 and `seconds` 0-65535, as CmCarrierTest
// ensures before it calls. Any reply code that Exchange returns counts as sent; only an empty
// result is told as a failure.
void SendCarrierTest(korvaneV2Comms& comms, int port, int seconds) {
  RtuRequest request = DirectRequest(comms, CarrierTest::kCode);
  request.Add8(static_cast<std::uint32_t>(port - 1));
  request.Add16(static_cast<std::uint32_t>(seconds));
  if (Exchange(comms, request, 0))
    Tell("Command has been sent successfully.", kCarrierCaption, platform::MB_ICONINFORMATION);
  else
    Tell("Cannot communicate with RTU.", kCarrierCaption, platform::MB_ICONSTOP);
}

}  // namespace Korvane32
