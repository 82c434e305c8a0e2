#include "rtutools/DriversInfoCommand.h"

#include <algorithm>
#include <span>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/RtuStatus.h"
#include "platform/Prompter.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;

constexpr const char* kCaption = "Read Driver Info";
constexpr const char* kNoReply = "Unable to communicate with RTU.";

// The RTU's system items $15 and $16: the start and size of its RAM area.
constexpr std::uint8_t kSystemItem = '$';
constexpr std::uint8_t kRamStartItem = 0x15;
constexpr std::uint8_t kRamSizeItem = 0x16;

// The data bytes a reply frame carries, bounded by its length byte.
std::span<const std::uint8_t> ReplyData(const std::uint8_t* reply) {
  const int count = std::clamp(FrameLength(reply) - 8, 0, kMaxFrameSize - 9);
  return {reply + 7, static_cast<std::size_t>(count)};
}

// Exchanges until a reply comes or the user gives up at the Abort, Retry,
// Ignore question; false when the user gave up.
bool ExchangeOrGiveUp(korvaneV2Comms& comms, RtuRequest& request, std::uint8_t* reply) {
  while (!Exchange(comms, request, 0, reply)) {
    KLOG_WARN(kNoReply);
    const int answer = platform::MessageBox("Could not communicate with RTU.", kCaption,
                                            platform::MB_ABORTRETRYIGNORE | MB_ICONSTOP | platform::MB_TASKMODAL);
    if (answer != platform::IDRETRY) {
      ShowPicture(comms, kGadgetIdle);
      return false;
    }
  }
  return true;
}

std::optional<RamArea> ReadRamArea(korvaneV2Comms& comms, std::uint8_t* reply) {
  RtuRequest request = RamAreaRequest(comms);
  if (!ExchangeOrGiveUp(comms, request, reply)) return std::nullopt;
  return RamAreaOfReply(reply);
}

// The lines of every driver the RTU lists; nothing when the user gave up.
std::optional<std::string> ReadDriverLines(korvaneV2Comms& comms, int typeCode, const RamArea& ram,
                                           const TextWidthFunction& textWidth, std::uint8_t* reply) {
  std::string lines;
  for (int k = 1; k <= kMaxDriverRecords; ++k) {
    RtuRequest request = DirectRequest(comms, Requestdriverinfo::kCode);
    request.Add8(static_cast<std::uint32_t>(k));
    if (!ExchangeOrGiveUp(comms, request, reply)) return std::nullopt;
    const auto record = ReadDriverInfoRecord(ReplyData(reply));
    // A record cut short cannot be shown; the list ends there as it would at its end mark.
    if (!record || !record->present) break;
    lines += DriverInfoLine(*record, typeCode, ram.start, ram.size, textWidth);
  }
  return lines;
}

}  // namespace

RtuRequest RamAreaRequest(const korvaneV2Comms& comms) {
  RtuRequest request = DirectRequest(comms, GetMultiData::kCode);
  request.Add8(2);
  for (const std::uint8_t item : {kRamStartItem, kRamSizeItem}) {
    request.Add8(kSystemItem);
    request.Add8(item);
  }
  return request;
}

RamArea RamAreaOfReply(const std::uint8_t* reply) {
  return {ReplyDataWord(reply, kMaxFrameSize, 7 + 3), ReplyDataWord(reply, kMaxFrameSize, 7 + 7)};
}

void CmReadDriversInfo(const RtuCommandContext& context, const TextWidthFunction& textWidth) {
  korvaneV2Comms& comms = context.comms;
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  std::uint8_t reply[kMaxFrameSize] = {};
  if (!comms.RequestRtuStatus(comms.RtuAddress(), reply)) {
    Tell(kNoReply, kCaption, MB_ICONSTOP);
    KLOG_WARN(kNoReply);
    return;
  }
  const auto typeCode = DriversInfoTypeCode(ReplyDataByte(reply, kMaxFrameSize, 7 + 10));
  if (!typeCode) {
    Tell("No drivers.", kCaption, MB_ICONINFORMATION);
    return;
  }
  KLOG_DEBUG("Read driver info. RTU type: " << *typeCode);
  LinkCheck(comms, context.noDocumentViews());
  ShowPicture(comms, kGadgetIdle);
  const auto ram = ReadRamArea(comms, reply);
  if (!ram) return;
  auto lines = ReadDriverLines(comms, *typeCode, *ram, textWidth, reply);
  if (!lines) return;
  if (lines->empty()) *lines = "No drivers found";
  Tell(*lines, "Driver Info", MB_ICONINFORMATION);
}

}  // namespace Korvane32
