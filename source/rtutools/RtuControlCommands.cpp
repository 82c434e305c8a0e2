/*
 * Sends the RTU's control requests and turns each outcome into a message box. The commands share
 * one path: build a request with DirectRequest, add its data bytes, run it through Exchange and
 * branch on the optional reply code, where an empty result is a failed exchange and SimpleAck is
 * success. The logic and scanning commands go through ProgramControlCommand to SendProgramControl,
 * which tells failures itself, so its caller tells success alone. The CPU swap and an acknowledged
 * cold start also close and reopen a TCP link. CmPCSystemId sends nothing and just changes the
 * system id held by the comms object.
 */
#include "rtutools/RtuControlCommands.h"

#include <cstdio>
#include <cstdlib>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "platform/Prompter.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;

constexpr std::size_t kUserTextLength = 16;  // each user string, without its zero
constexpr const char* kUnlockCaption = "Unlock RTU";

// The exchange flags of the direct commands.
constexpr unsigned kNakCompletes = kAcceptNak;
// With both flags set, CmUnlockRTU can tell a refused unlock (Noaccess) from a NAK and from no
// reply at all.
constexpr unsigned kAnyReplyCompletes = kAcceptNak | kAcceptNoAccess;

// Port number 0 stands for the TCP link.
bool OnTcp(const korvaneV2Comms& comms) { return comms.PortNumber() == 0; }

// Closes and opens the TCP link again; false (and the user told) when it will not open.
bool Reopen(korvaneV2Comms& comms, const char* caption) {
  comms.Close();
  if (comms.Open() == 0) return true;
  Tell("Unable to open comms port.", caption, MB_ICONSTOP);
  return false;
}

// Text of blanks and tabs alone returns early, so the second search always finds a character: for
// " 5" both positions are 1 and the length is 1.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Both failures are shown here even with `report` false, so a caller must not tell them a second
// time.
bool SendProgramControl(korvaneV2Comms& comms, std::uint8_t what, std::uint8_t enable, bool report) {
  const char* caption = "Enable Program Mode";
  if (what == kControlLogic) caption = enable ? "Enable RTU Logic" : "Disable RTU Logic";
  if (what == kControlIoScanning) caption = enable ? "Enable RTU I/O" : "Disable RTU I/O";
  RtuRequest request = DirectRequest(comms, ProgramControl::kCode);
  request.Add8(what);
  request.Add8(enable);
  // `|` binds tighter than `?:`, so kQuiet joins the flags only when `report` is false.
  const auto code = Exchange(comms, request, report ? kNakCompletes : kNakCompletes | kQuiet);
  if (!code) {
    Tell("Cannot communicate with RTU.", caption, MB_ICONSTOP);
    return false;
  }
  if (*code != SimpleAck::kCode) {
    Tell("Negative acknowledgement from RTU.", caption, MB_ICONSTOP);
    return false;
  }
  return true;
}

// A true result needs both an acknowledgement and a serial link. Over TCP the result is false even
// for an acknowledged swap, so false does not prove that the CPUs kept their roles.
bool SwapMasterCpu(korvaneV2Comms& comms) {
  constexpr const char* kCaption = "Swap Master CPU";
  if (platform::MessageBox("Swap master and slave CPUs?", kCaption,
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_TASKMODAL) != platform::IDOK)
    return false;
  LinkCheck(comms, comms.RtuAddress() == 0);
  RtuRequest request = DirectRequest(comms, SwapMasterCPU::kCode);
  request.Add8(0);
  request.Add8(0);
  const auto code = Exchange(comms, request, kNakCompletes);
  if (!code) {
    Tell("Invalid Response.", kCaption, MB_ICONSTOP);
  } else if (*code != SimpleAck::kCode) {
    Tell("Negative Acknowledge from RTU.", kCaption, MB_ICONSTOP);
  }
  // An empty `code` compares unequal to any value, so a missing reply gives false here without a
  // check of its own. Over TCP the link is reopened whatever the exchange brought.
  if (!OnTcp(comms)) return code == SimpleAck::kCode;
  Reopen(comms, kCaption);
  return false;
}

void RtuControlCommands::CmWarmStart() {
  constexpr const char* kCaption = "Warm Start RTU";
  korvaneV2Comms& comms = context.comms;
  KLOG_INFO("Warm start.");
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
  RtuRequest request = DirectRequest(comms, WarmStartRTU::kCode);
  const auto code = Exchange(comms, request, kAnyReplyCompletes);
  if (!code) {
    // The no-reply picture goes up before the message; the end of the method sets it back to idle.
    ShowPicture(comms, kGadgetNoReply);
    Tell("Could not communicate with RTU.", kCaption, MB_ICONSTOP);
    KLOG_DEBUG("Unable to communicate with RTU.");
  } else if (*code == SimpleAck::kCode) {
    Tell("Warm start completed.", kCaption, MB_ICONINFORMATION);
  } else {
    Tell("Unknown acknowledgement from RTU.", kCaption, MB_ICONSTOP);
    KLOG_DEBUG("Unknown acknowledgement from RTU.");
  }
  ShowPicture(comms, kGadgetIdle);
}

// Nothing is sent unless the user answers Yes. After the acknowledgement the method listens for
// the restarted RTU: a serial link must bring its "OK", while on TCP the wait comes before the
// link is closed and opened again.
void RtuControlCommands::CmColdStart(IWaitWindow* wait) {
  constexpr const char* kCaption = "Cold Start RTU";
  korvaneV2Comms& comms = context.comms;
  if (platform::MessageBox("Restart system now?", kCaption, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
      platform::IDYES)
    return;
  KLOG_INFO("Cold start.");
  LinkCheck(comms, NoViews());
  ShowPicture(comms, kGadgetIdle);
  RtuRequest request = DirectRequest(comms, ColdStartRTU::kCode);
  const auto code = Exchange(comms, request, kNakCompletes);
  if (!code) {
    Tell("Could not communicate with RTU.", kCaption, MB_ICONSTOP);
    KLOG_DEBUG("Could not communicate with RTU.");
    return;
  }
  if (*code != SimpleAck::kCode) {
    Tell("Negative acknowledgement from RTU.", kCaption, MB_ICONSTOP);
    KLOG_DEBUG("Negative acknowledgement from RTU.");
    return;
  }
  // The restarted RTU says "OK" on a serial link.
  std::uint8_t arrived[7] = {};
  if (wait) wait->Show();
  // The result of Receive is not used. `arrived` starts as zeros, so silence leaves bytes 3 and 4
  // at zero and the serial check for 'O' and 'K' fails.
  comms.Receive(arrived, static_cast<int>(sizeof arrived), coldStartWaitSeconds);
  if (wait) wait->Close();
  if (OnTcp(comms)) {
    Tell("System reset completed.", kCaption, MB_ICONINFORMATION);
    comms.Close();
    if (comms.Open() != 0) {
      Tell("Unable to open comms port.", "Tarnell Korvane32", MB_ICONSTOP);
      KLOG_DEBUG("Unable to open comms port.");
    }
    return;
  }
  if (arrived[3] == 'O' && arrived[4] == 'K') {
    Tell("System reset completed", kCaption, MB_ICONINFORMATION);
  } else {
    Tell("Unknown acknowledgement from RTU.", kCaption, MB_ICONSTOP);
    KLOG_DEBUG("Unknown acknowledgement from RTU.");
  }
  ShowPicture(comms, kGadgetIdle);
}

// `done` and `caption` serve the success message alone. A failure appears under
// SendProgramControl's own caption, for example "Disable RTU Logic" where this one has "Disable
// Logic".
void RtuControlCommands::ProgramControlCommand(std::uint8_t what, std::uint8_t enable, const char* done,
                                               const char* caption, const char* logText) {
  if (SendProgramControl(context.comms, what, enable, true)) {
    Tell(done, caption, MB_ICONINFORMATION);
    KLOG_DEBUG(logText);
  }
  ShowPicture(context.comms, kGadgetIdle);
}

void RtuControlCommands::CmDisableLogic() {
  ProgramControlCommand(kControlLogic, 0, "Logic processing disabled.", "Disable Logic", "Disable logic.");
}

void RtuControlCommands::CmDisableScanning() {
  ProgramControlCommand(kControlIoScanning, 0, "I/O scanning disabled.", "Disable Scanning", "Disable scanning.");
}

void RtuControlCommands::CmEnableLogic() {
  ProgramControlCommand(kControlLogic, 1, "Logic processing enabled.", "Enable Logic", "Enable logic.");
}

void RtuControlCommands::CmEnableScanning() {
  ProgramControlCommand(kControlIoScanning, 1, "I/O scanning enabled.", "Enable Scanning", "Enable scanning.");
}

// The result is not needed, since SwapMasterCpu tells the user of failures itself; the picture
// goes idle after Cancel too.
void RtuControlCommands::CmSwapMaster() {
  KLOG_DEBUG("Swap master.");
  SwapMasterCpu(context.comms);
  ShowPicture(context.comms, kGadgetIdle);
}

// The request's data is a zero byte, the low byte of the access level, then the user name and the
// credential, each ended by a zero byte.
void RtuControlCommands::CmUnlockRTU() {
  korvaneV2Comms& comms = context.comms;
  KLOG_INFO("Unlock RTU.");
  RtuRequest request = DirectRequest(comms, UnlockPortAccess::kCode);
  request.Add8(0);
  request.Add8(static_cast<std::uint32_t>(context.security.GetAccessLevel()) & 0xFF);
  for (std::string text : {context.security.GetUserName(), context.security.GetUserCredential()}) {
    // Cuts at the first zero character or after 16 characters, whichever comes first. Without a
    // zero, find returns npos, the largest size, so min picks 16: a name of 20 characters sends
    // its first 16, one of 5 sends all 5. A zero left inside the text would end the field early
    // and shift what follows.
    text = text.substr(0, std::min(text.find('\0'), kUserTextLength));
    request.AddText(text);
    request.Add8(0);
  }
  const auto code = Exchange(comms, request, kAnyReplyCompletes);
  if (!code) {
    ShowPicture(comms, kGadgetNoReply);
    Tell("Unable to communicate with RTU.\nSecurity Driver may not be loaded in RTU.", kUnlockCaption, MB_ICONSTOP);
    KLOG_DEBUG("Unable to communicate with RTU.");
  } else if (*code == SimpleAck::kCode) {
    Tell("RTU Port Unlocked.", kUnlockCaption, MB_ICONINFORMATION);
    KLOG_DEBUG("RTU Port Unlocked.");
  } else if (*code == NegativeAck::kCode) {
    Tell("Negative acknowledge.", kUnlockCaption, MB_ICONINFORMATION);
    KLOG_DEBUG("NAK.");
  } else if (*code == Noaccess::kCode) {
    Tell("Access denied.", kUnlockCaption, MB_ICONSTOP);
    KLOG_DEBUG("Access denied.");
  } else {
    Tell("Invalid reply.", kUnlockCaption, MB_ICONSTOP);
    KLOG_DEBUG("Invalid reply.");
  }
  ShowPicture(comms, kGadgetIdle);
}

void RtuControlCommands::CmPCSystemId() {
  korvaneV2Comms& comms = context.comms;
  char shown[8];
  // An id below 0x10 is padded with a blank, so 5 shows as " 5" and 0x1F as "1f". The log line
  // below trims the entry because that blank may come back with it.
  std::snprintf(shown, sizeof shown, "%2x", unsigned{comms.SystemId()});
  const auto entered = platform::CurrentPrompter().InputText({"PC System Id", "Enter PC System Id in hex: ", shown, 2});
  if (!entered) return;
  const TypedEntry id = ReadTypedEntry(*entered, 0, 0xFF, 16);
  if (!id.value) {
    Tell(id.refusal, "PC System Id", MB_ICONEXCLAMATION);
    return;
  }
  // The entry was held to 0-0xFF, so the cast loses nothing. Cancel or a refused entry leaves the
  // old id in place.
  comms.SetSystemId(static_cast<std::uint8_t>(*id.value));
  KLOG_INFO("Set PC system ID: 0x" << Trimmed(*entered));
}

}  // namespace Korvane32
