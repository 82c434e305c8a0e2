/*
 * Reads one system register from the RTU, offers its value for editing and writes the entry back.
 * CmWriteSystemReg runs both exchanges in turn, and HexWord checks each typed text before it goes
 * into a request. `idText` and `valueText` outlast the call and fill the questions of the next
 * run.
 */
#include "rtutools/SystemRegisterCommand.h"

#include <cstdio>
#include <cstdlib>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/RtuStatus.h"
#include "platform/Prompter.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

constexpr const char* kReadCaption = "Read/Write System Register";
constexpr const char* kWriteCaption = "Write System Register";
constexpr std::size_t kEntryLimit = 16;

std::optional<std::string> Ask(const char* prompt, const std::string& text) {
  return platform::CurrentPrompter().InputText({kReadCaption, prompt, text, kEntryLimit});
}

// A register id or value as typed: a 16-bit word in hex, or nothing after
// the message that refuses it (under `caption`).
std::optional<std::uint16_t> HexWord(const std::string& text, const char* caption) {
  // The cast below relies on this check having held the entry to 16 bits.
  const TypedEntry typed = ReadHexWordEntry(text);
  if (!typed.value) {
    Tell(typed.refusal, caption, platform::MB_ICONEXCLAMATION);
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(*typed.value);
}

}  // namespace

void SystemRegisterCommand::CmWriteSystemReg() {
  korvaneV2Comms& comms = context.comms;
  const auto idEntry = Ask("Enter System Register Id (in hex): ", idText);
  if (!idEntry) return;
  // Stored before the check, so even a refused id is shown again at the next run.
  idText = *idEntry;
  const std::optional<std::uint16_t> id = HexWord(idText, kReadCaption);
  if (!id) return;
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);

  RtuRequest read = DirectRequest(comms, GetMultiData::kCode);
  read.Add8(1);
  read.Add16(*id);
  std::uint8_t reply[kMaxFrameSize] = {};
  // No reply and a reply with another code both end in the else branch, since an empty optional
  // equals no code. `valueText` then keeps its earlier text, and the value question still follows.
  if (Exchange(comms, read, 0, reply) == SendMultiData::kCode) {
    char text[8];
    // The register's value follows the count byte and the two id bytes, so it starts at data byte
    // 3. A word has at most four hex digits, which fit `text`.
    std::snprintf(text, sizeof text, "%X", unsigned{ReplyDataWord(reply, kMaxFrameSize, 7 + 3)});
    valueText = text;
  } else {
    Tell("Could not read system registers.", kReadCaption, platform::MB_ICONSTOP);
    KLOG_WARN("Could not read system registers.");
  }

  const auto valueEntry = Ask("Value (in hex): ", valueText);
  // Cancel here writes nothing, but the value just read stays in `valueText`.
  if (!valueEntry) return;
  valueText = *valueEntry;
  const std::optional<std::uint16_t> value = HexWord(valueText, kWriteCaption);
  if (!value) return;
  RtuRequest write = DirectRequest(comms, SetMultiData::kCode);
  write.Add8(1);
  // Uses the id checked before the read, so the write goes to the register whose value was asked
  // for.
  write.Add16(*id);
  write.Add16(*value);
  if (Exchange(comms, write, 0) == SimpleAck::kCode) {
    char text[64];
    std::snprintf(text, sizeof text, "Value %X written to SysReg %X.", unsigned{*value}, unsigned{*id});
    Tell(text, kWriteCaption, platform::MB_ICONINFORMATION);
    KLOG_INFO(text);
  } else {
    Tell("Could not write system register.", kWriteCaption, platform::MB_ICONSTOP);
    KLOG_WARN("Could not write system register.");
  }
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
