/*
 * Runs the module part of the configuration download: it compares the site's module list with the
 * RTU's hardware, then sends the module table and the memory partition. The comparison also writes
 * the RTU's hardware versions into the site's module entries, and building the module table reads
 * those versions, so it has to run before the table is sent. Each step works on the shared
 * download context and returns false when the download must end. A step the user chose to ignore
 * counts as passed.
 */
#include "siteview/DownloadModuleBlocks.h"

#include <algorithm>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuStatus.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/MemoryPartition.h"

namespace Korvane32 {

// The answer depends on the type in the site's record, not on the type finally sent. A type 19
// module that goes out as type 0 therefore still has its parameter words sent.
bool HasParameterWords(std::uint8_t type) {
  switch (type) {
    case 1: case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 19: case 95:
      return true;
    default:
      return false;
  }
}

namespace {

constexpr int kNewModuleTableFirmware = 0x36F;  // above it: 16 words a slot, 10 parameter words
constexpr std::uint8_t kModuleTypeOff = 0;

// Old analogue modules are told their mode through the first parameter byte.
bool NeedsOldModuleMode(const IOModuleRecord& module) {
  return (module.moduleType == 1 || module.moduleType == 12 || module.moduleType == 14) &&
         module.hardwareVersion < 0x10;
}

// The two sides number some modules differently, so both are mapped to a common number before they
// are compared. Site type 60 matches RTU type 59, and site type 95 matches RTU type 31. Type 29
// becomes 30 on both sides, so 29 and 30 match in either direction.
std::uint8_t SiteSideType(std::uint8_t type) {
  switch (type) {
    case 60: return 59;
    case 29: return 30;
    case 95: return 31;
    default: return type;
  }
}

std::uint8_t RtuSideType(std::uint8_t type) { return type == 29 ? 30 : type; }

// Reply bytes of slot `slot` of block 0x84: type at 10 + 2s, version at 11 + 2s.
int HardwareByteIndex(int slot) { return 10 + 2 * slot; }

bool SlotInReply(const std::uint8_t* reply, int slot) {
  return HardwareByteIndex(slot) + 1 < FrameLength(reply) - 1;  // both bytes before the CRC
}

// A reply whose own number is 0 needs no acknowledgement. For any other, the number is sent back
// and a short wait follows before the download goes on.
void AcknowledgeNumberedReply(ConfigDownloadContext& context) {
  const int own = OwnNumber(context.reply);
  if (own == 0) return;
  context.comms.SendSimpleAck(context.first.destination, context.first.via, own);
  context.wait(100);
}

// Stores the RTU's versions; true when every listed module matches the RTU.
bool ModulesMatch(ConfigDownloadContext& context) {
  korvaneSiteDocument& site = context.site;
  const int count = std::clamp(site.ioModuleCount, 0, kIoModuleCapacity);
  for (int i = 0; i < count; ++i) {
    IOModuleRecord& module = site.ioModules[i];
    if (!SlotInReply(context.reply, module.slot)) return false;  // the RTU reports no such slot
    const int at = HardwareByteIndex(module.slot);
    // The version is stored before the types are compared, so the entry that fails the comparison
    // has the RTU's version too. ModuleItems needs it to recognise old analogue modules.
    module.hardwareVersion = context.reply[at + 1];
    if (!SameModuleType(module.moduleType, context.reply[at])) return false;
  }
  return true;
}

}  // namespace

RtuRequest BuildHardwareModulesRequest(RtuRoute route, int source) {
  RtuRequest request({route.destination, 0}, source, GetDataBlocks::kCode);
  request.Add8(0x01);
  request.Add8(0x00);
  request.Add8(kHardwareModuleBlock);
  return request;
}

bool SameModuleType(std::uint8_t siteType, std::uint8_t rtuType) {
  return SiteSideType(siteType) == RtuSideType(rtuType);
}

bool CompareHardwareModules(ConfigDownloadContext& context) {
  KLOG_DEBUG("Number of I/O modules: " << context.site.ioModuleCount);
  RtuRequest request = BuildHardwareModulesRequest(context.first, context.comms.PcAddress());
  const StepOutcome outcome =
      RunDownloadStep(context, request, kHardwareStepFailure, SendDataBlock::kCode);
  if (outcome == StepOutcome::kAborted) return false;
  if (outcome == StepOutcome::kIgnored) return true;  // no reply to compare with
  AcknowledgeNumberedReply(context);
  if (ModulesMatch(context)) return true;
  if (AskDownloadQuestion(
          "Configured I/O Modules List is not identical to RTU hardware.\nContinue with download anyway?")) {
    return true;
  }
  KLOG_WARN("DownloadConfig: Download cancelled. Modules lists not identical.");
  return false;
}

std::vector<MultiDataItem> ModuleItems(const IOModuleRecord& module, int firmware) {
  const bool newTable = firmware > kNewModuleTableFirmware;
  // Slot 2 starts at 0x0A20 in the newer table (16 words a slot) and at 0x0A10 in the older one (8
  // words a slot).
  const auto base = static_cast<std::uint16_t>(kModuleTableBase + (newTable ? 16 : 8) * module.slot);
  std::uint8_t type = module.moduleType;
  // A type 19 module with the low three bits of its first parameter byte all zero is sent as type
  // 0. Only the local copy of the type changes.
  if (type == 19 && (module.params[0] & 0x07) == 0) type = kModuleTypeOff;
  std::vector<MultiDataItem> items = {
      {base, static_cast<std::uint16_t>(type << 8 | module.scanPriority)}};
  if (!HasParameterWords(module.moduleType)) return items;
  std::uint8_t params[32];
  std::copy(std::begin(module.params), std::end(module.params), params);
  if (NeedsOldModuleMode(module)) params[0] = 0x40;  // sent so; the site keeps its own byte
  // In the older table the type word and 7 parameter words fill the 8-word slot exactly, so an
  // eighth would run into the next slot. The newer table uses 11 of its 16 words.
  const int words = newTable ? 10 : 7;
  for (int j = 0; j < words; ++j) {
    // The even byte goes into the high half of the word: bytes 0x40 and 0x12 are sent as 0x4012.
    items.push_back({static_cast<std::uint16_t>(base + 1 + j),
                     static_cast<std::uint16_t>(params[2 * j] << 8 | params[2 * j + 1])});
  }
  return items;
}

bool SendIoModules(ConfigDownloadContext& context) {
  const korvaneSiteDocument& site = context.site;
  KLOG_DEBUG("Send I/O Module Configuration.");
  MultiDataSender sender(context, context.later, kModulesStepFailure);
  const int count = std::clamp(site.ioModuleCount, 0, kIoModuleCapacity);
  for (int i = 0; i < count; ++i) {
    for (const MultiDataItem& item : ModuleItems(site.ioModules[i], context.firmware)) {
      if (!sender.Add(item.address, item.value)) return false;
    }
  }
  // The sender gathers items into requests, so the last ones may still be waiting here, and their
  // result decides the step.
  return sender.Flush();
}

bool SendMemoryConfig(ConfigDownloadContext& context) {
  const MemoryConfig& memory = context.site.memoryConfig;
  const int f = context.firmware;
  const int t = context.rtuType;
  KLOG_DEBUG("Send Memory Configuration.");
  if (const std::string tooWide = MemorySizeTooWide(memory, t, context.eventLogSize); !tooWide.empty()) {
    ShowDownloadError((tooWide + "\nDownload stopped.").c_str());
    StopDownload(context, ("DownloadConfig: " + tooWide).c_str());
    return false;
  }
  if (context.ramKb < MemoryNeedKb(memory, t, context.eventLogSize) &&
      !AskDownloadQuestion("Config memory size greater then RTU RAM.\nDownload anyway?", true)) {
    StopDownload(context, "Download cancelled. Config memory size greater then RTU RAM.");
    return false;
  }
  // The size counts units of 8 blocks, so the limit of 128 stands for the 1024 blocks named in the
  // message.
  if (f < 0x32B && memory.networkSize > 128) {
    ShowDownloadError("Memory Config Error.\nFirmware only supports up to 1024 Network Blocks");
    StopDownload(context, ": Firmware only supports up to 1024 Network Blocks.");
    return false;
  }
  const bool optimised = memory.networkSize & MemoryConfig::kFlagBit;
  // Type 2 needs firmware 0x38B and type 3 needs 0x42E, while type 9 passes with any firmware.
  // Type 3 at 0x42D is refused, and so is a type not listed here.
  if (optimised && !((t == 2 && f >= 0x38B) || (t == 3 && f >= 0x42E) || t == 9)) {
    ShowDownloadError("Memory Config Error.\nFirmware doesn't support optimized network registers");
    StopDownload(context, ": Firmware doesn't support optimized network registers.");
    return false;
  }
  RtuRequest request = BuildSetMultiData(
      context.later, context.comms.PcAddress(),
      MemoryItems(memory, context.site.rtuType, context.eventLogSize));
  return RunDownloadStep(context, request, kMemoryStepFailure) != StepOutcome::kAborted;
}

}  // namespace Korvane32
