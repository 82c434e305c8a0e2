/*
 * Converts site settings and the memory partition into address and value pairs for the RTU, and
 * converts memory item values back. The item builders cut values down to the item's width without
 * complaint, so SystemValuesOutOfRange and MemorySizeTooWide are the places where a value that
 * would be cut is reported. MultiDataSender gathers such pairs and sends them in batches. Sizes
 * are held in kB on the site side, while their scale on the RTU side depends on the RTU type and,
 * for event log and picture buffer, on where the area lies.
 */
#include "siteview/RtuParameterItems.h"

#include <algorithm>
#include <cstdio>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/IpAddressTypes.h"
#include "config/FieldRanges.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/SiteValueRanges.h"

namespace Korvane32 {

namespace {

constexpr int kRtuTypeByteUnits = 3;  // the RTU whose partition is counted in kB
constexpr int kRtuTypeExpansion = 6;  // the RTU with expansion memory
constexpr int kUnitsPerKb = 64;

// Drops everything above bit 15: 0x12345 becomes 0x2345 and -1 becomes 0xFFFF.
std::uint16_t Low16(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

bool InExpansion(std::int32_t startWord, int rtuType) {
  return rtuType == kRtuTypeExpansion && (startWord & MemoryConfig::kFlagBit) != 0;
}

// A kB size in the RTU's units.
std::uint16_t SizeToRtu(std::int32_t kb, int rtuType) {
  return rtuType == kRtuTypeByteUnits ? Low16(kb) : Low16(std::int64_t{kb} * kUnitsPerKb);
}

std::int32_t SizeFromRtu(std::uint16_t value, int rtuType) {
  // The division rounds down, so a value that is not a multiple of 64 loses its remainder: 100
  // reads back as 1 kB.
  return rtuType == kRtuTypeByteUnits ? value : value / kUnitsPerKb;
}

// Event log and picture buffer: expansion memory counts in 256-byte units.
std::uint16_t ExpandableSizeToRtu(std::int32_t kb, std::int32_t startWord, int rtuType) {
  if (rtuType == kRtuTypeByteUnits) return Low16(kb);
  // 10 kB goes out as 40 in expansion memory and as 640 elsewhere. The widening to 64 bits keeps
  // the product from overflowing before it is cut to 16 bits.
  return Low16(std::int64_t{kb} * (InExpansion(startWord, rtuType) ? 4 : kUnitsPerKb));
}

// Needs the same start word that the size was encoded with; 640 read as an expansion size would
// give 160 kB instead of 10.
std::int32_t ExpandableSizeFromRtu(std::uint16_t value, std::int32_t startWord, int rtuType) {
  if (rtuType == kRtuTypeByteUnits) return value;
  return value / (InExpansion(startWord, rtuType) ? 4 : kUnitsPerKb);
}

std::uint16_t NetworkSizeToRtu(std::int32_t word, int rtuType) {
  if (rtuType == kRtuTypeByteUnits) return Low16(word);
  // The flag shares the word with the size, so it is taken off before scaling and put back as bit
  // 15. A flagged 5 kB becomes 320 with bit 15 set, 0x8140. RTU type 3 gets the word unscaled.
  const std::uint16_t size = SizeToRtu(word & MemoryConfig::kSizeMask, rtuType);
  return (word & MemoryConfig::kFlagBit) ? static_cast<std::uint16_t>(size | 0x8000) : size;
}

std::int32_t NetworkSizeFromRtu(std::uint16_t value, int rtuType) {
  if (rtuType == kRtuTypeByteUnits) return value;
  // 0x7FC0 removes bit 15 and the six bits below a whole kB: 0x8140 leaves 0x140, which is 5 kB,
  // and the flag returns to its place in the site's word.
  if (value & 0x8000) return ((value & 0x7FC0) / kUnitsPerKb) | MemoryConfig::kFlagBit;
  return value / kUnitsPerKb;
}

// These are positions in MemoryConfig, not item numbers; MemoryConfig::kItems maps a position to
// its item. Positions without a name here are passed through without scaling.
enum MemoryWord { kLogicSize = 1, kSourceSize = 3, kNetworkSize = 5,
                  kEventLogSize = 7, kDriversSize = 10, kImageSize = 14,
                  kDnp3Size = 16 };

// Reads the eight bytes BuildIpAddressItems writes: two items, each an address and a value with
// the high byte first.
void AddIpItems(std::vector<MultiDataItem>& items, const std::uint8_t* built) {
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* item = built + 4 * i;
    items.push_back({static_cast<std::uint16_t>(item[0] << 8 | item[1]),
                     static_cast<std::uint16_t>(item[2] << 8 | item[3])});
  }
}

}  // namespace

MultiDataSender::MultiDataSender(ConfigDownloadContext& context, RtuRoute route,
                                 const StepFailure& failure, int batchSize)
    : context(context), route(route), failure(failure), batchSize(batchSize) {}

// Sends only when a batch is full, so the caller must end with Flush or the last items stay
// unsent. False means that the download was aborted, and from then on items are refused.
bool MultiDataSender::Add(std::uint16_t address, std::uint16_t value) {
  if (aborted) return false;
  pending.push_back({address, value});
  if (static_cast<int>(pending.size()) < batchSize) return true;
  return Flush();
}

bool MultiDataSender::Flush() {
  if (aborted) return false;
  if (pending.empty()) return true;
  RtuRequest request = BuildSetMultiData(route, context.comms.PcAddress(), pending);
  // Cleared whatever the outcome: a batch whose step fails without an abort is not queued again,
  // and the next Add starts a new one.
  pending.clear();
  aborted = RunDownloadStep(context, request, failure) == StepOutcome::kAborted;
  return !aborted;
}

// Writes eight bytes to `out` for the items `firstItem` and `firstItem` + 1, the low word of the
// address first. Returns -1 with `out` untouched when the text is no address or the checker
// rejects it. Empty text gives address 0, and so does RTU type 6, whose text is not even looked
// at.
int BuildIpAddressItems(std::uint8_t* out, int rtuType, std::uint8_t firstItem,
                        const IIpAddressType& checker, const std::string& text) {
  std::uint32_t address = 0;
  if (rtuType != kRtuTypeExpansion && !text.empty()) {
    if (!IsIpAddressText(text)) return -1;
    address = ParseIpAddress(text);
    if (!checker.IsValid(address)) return -1;
  }
  const std::uint16_t words[2] = {Low16(address), Low16(address >> 16)};
  for (int i = 0; i < 2; ++i) {
    out[4 * i] = kParameterItemPage;
    out[4 * i + 1] = static_cast<std::uint8_t>(firstItem + i);
    out[4 * i + 2] = static_cast<std::uint8_t>(words[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(words[i]);
  }
  return 0;
}

std::string IpAddressFromItems(std::uint16_t first, std::uint16_t second) {
  char text[16];
  // The low byte of each word comes first: 0xA8C0 and 0x0A01 give 192.168.1.10. The longest result
  // has 15 characters, which with the terminator just fills the buffer.
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", first & 0xFFu, first >> 8, second & 0xFFu,
                second >> 8);
  return text;
}

bool EthernetItemsApply(int rtuType, int firmware) {
  // Type 2 depends on its firmware: 0x39E takes these items, 0x39F does not.
  return rtuType == 3 || rtuType == 6 || rtuType == 9 || (rtuType == 2 && firmware < 0x39F);
}

namespace {

// The system parameters the download sends, by item: the name the site
// window gives each, the width of its item (a byte or 16 bits) and the range
// its dialog keeps it in, which a site file may have left.
struct SystemValue {
  std::uint8_t item;
  const char* name;
  // Applied as a bit mask when the item is built.
  std::int64_t width;
  const FieldRange* range;  // a local register's by its number; none: the register is 0
  std::int64_t (*read)(const korvaneSiteDocument&);
};

constexpr std::int64_t kByte = FieldRanges::kByte;
constexpr std::int64_t kWord = FieldRanges::kWord;
// Also a marker: SystemValuesOutOfRange compares a row's range pointer with this one to choose the
// register check, so a register row must use exactly this pointer.
constexpr const FieldRange* kRegister = &FieldRanges::kLocalRegister;

// The order of the rows is both the order the items are sent in and the order of the warnings.
constexpr SystemValue kSystemValues[] = {
    {0x00, "ADDRESS", kByte, &FieldRanges::kSiteAddress,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.siteAddress; }},
    {0x01, "COMMS PRIORITY", kByte, &FieldRanges::kCommsPriority,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.commsPriority; }},
    {0x02, "COMMS RETRIES", kByte, &FieldRanges::kCommsRetries,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.commsRetries; }},
    {0x03, "GLOBAL TIMEOUT", kWord, &FieldRanges::kCommsTimeout,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.commsTimeout; }},
    {0x04, "QUIET BEFORE Tx", kWord, &FieldRanges::kQuietBeforeTx,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.quietBeforeTx; }},
    {0x05, "SYSTEM ID", kWord, &FieldRanges::kSystemId,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.systemId; }},
    {0x19, "I/O SCAN INTERVAL", kWord, &FieldRanges::kIoScanInterval,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.ioScanInterval; }},
    {0x1B, "INTERVAL", kWord, &FieldRanges::kPowerInterval,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.powerSaving[0]; }},
    {0x1C, "WARMUP TIME", kWord, &FieldRanges::kWarmUpTime,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.powerSaving[1]; }},
    {0x1D, "SAMPLE TIME", kWord, &FieldRanges::kSampleTime,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.powerSaving[2]; }},
    {0x33, "UPDATE REG BLOCKS", kWord, &FieldRanges::kUpdateRegBlocks,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.updateRegBlocks; }},
    {0x34, "UPDATE H/W BLOCKS", kWord, &FieldRanges::kUpdateHwBlocks,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.updateHwBlocks; }},
    {0x35, "STATUS REGISTER", kWord, kRegister,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.statusRegister; }},
    {0x3B, "DNP3 BASE REGISTER", kWord, kRegister,
     [](const korvaneSiteDocument& s) -> std::int64_t { return s.dnp3BaseRegister; }},
};


}  // namespace

std::vector<std::string> SystemValuesOutOfRange(const korvaneSiteDocument& site) {
  std::vector<std::string> lines;
  for (const SystemValue& value : kSystemValues) {
    const std::int64_t number = value.read(site);
    if (value.range == kRegister) {
      // The range holds register numbers counted from kRegisterBase, so the base is subtracted
      // first. Zero stands for no register and passes.
      if (number == 0 || kRegister->Holds(number - kRegisterBase)) continue;
      lines.push_back(std::string(value.name) + " " + std::to_string(number) + " is no local register (none, or #R" +
             std::to_string(kRegister->lowest) + " to #R" + std::to_string(kRegister->highest) + ").");
    } else if (!value.range->Holds(number)) {
      lines.push_back(OutOfRangeLine(value.name, number, *value.range));
    }
  }
  return lines;
}

std::string SystemValueTooWide(const korvaneSiteDocument& site) {
  const std::vector<std::string> lines = SystemValuesOutOfRange(site);
  return lines.empty() ? std::string() : lines.front();
}

std::vector<MultiDataItem> SystemItems(const korvaneSiteDocument& site, int rtuType, int firmware) {
  std::vector<MultiDataItem> items;
  // No range is checked here; a value too wide for its item goes out with its upper bits removed.
  for (const SystemValue& value : kSystemValues)
    items.push_back({ParameterItem(value.item), Low16(value.read(site) & value.width)});
  if (!EthernetItemsApply(rtuType, firmware)) return items;
  const EthernetPortConfig& port2 = site.ethernetConfigs[1];
  const IpAddressType address;
  const SubnetAddressType mask;
  std::uint8_t built[3][8];
  // All three address pairs are built before one is added. If one fails, the system items are
  // returned alone, so the RTU does not get a new address with an old gateway or mask.
  if (BuildIpAddressItems(built[0], rtuType, 0x41, address, ToStdString(port2.ipAddress)) != 0 ||
      BuildIpAddressItems(built[1], rtuType, 0x4B, address, ToStdString(port2.gateway)) != 0 ||
      BuildIpAddressItems(built[2], rtuType, 0x4D, mask, ToStdString(port2.subnetMask)) != 0) {
    return items;
  }
  for (const auto& pair : built) AddIpItems(items, pair);
  return items;
}

namespace {

// The sizes of the partition: the name the memory dialog gives each, and the
// most kB its 16-bit item carries whole in the RTU's units.
struct MemorySize {
  int word;
  const char* name;
};

constexpr MemorySize kMemorySizes[] = {
    {kEventLogSize, "Event Logs"},   {kLogicSize, "Compiled Logic"},      {kNetworkSize, "Network Reg Blocks"},
    {kImageSize, "Image Buffer"},    {kDriversSize, "Firmware Drivers"},  {kSourceSize, "Ladder Source"},
    {kDnp3Size, "DNP3 Buffer"},
};

// For most sizes the limit is 65535 kB on RTU type 3 and 65535 / 64 = 1023 kB elsewhere. Event log
// and picture buffer in expansion memory reach 65535 / 4 = 16383 kB. The network size has less
// room because its flag occupies a bit of the same word.
std::int64_t HighestKb(int word, const MemoryConfig& memory, int rtuType) {
  constexpr std::int64_t kItem = 0xFFFF;
  if (word == kNetworkSize) return rtuType == kRtuTypeByteUnits ? MemoryConfig::kSizeMask
                                                                : MemoryConfig::kSizeMask / kUnitsPerKb;
  if (rtuType == kRtuTypeByteUnits) return kItem;
  const std::int32_t start = word == kEventLogSize ? memory.eventLogStart : memory.imageStart;
  if ((word == kEventLogSize || word == kImageSize) && InExpansion(start, rtuType)) return kItem / 4;
  return kItem / kUnitsPerKb;
}

}  // namespace

std::string MemorySizeTooWide(const MemoryConfig& memory, int rtuType, int eventLogSize) {
  for (const MemorySize& size : kMemorySizes) {
    // The event log is checked at the size passed in, which is the one MemoryItems sends, not at
    // the stored one.
    std::int64_t kb = size.word == kEventLogSize ? eventLogSize : memory.Word(size.word);
    // Without the mask the flag would count as part of the size.
    if (size.word == kNetworkSize) kb &= MemoryConfig::kSizeMask;
    const std::int64_t highest = HighestKb(size.word, memory, rtuType);
    if (kb < 0 || kb > highest)
      return std::string(size.name) + " " + std::to_string(kb) + " kB does not fit the RTU (0 to " +
             std::to_string(highest) + " kB).";
  }
  return {};
}

// Gives one item for each word of the partition, in word order. Start addresses and other unscaled
// words take the default branch and keep their low 16 bits.
std::vector<MultiDataItem> MemoryItems(const MemoryConfig& memory, int rtuType, int eventLogSize) {
  std::vector<MultiDataItem> items;
  for (int word = 0; word < MemoryConfig::kWordCount; ++word) {
    const std::int32_t stored = memory.Word(word);
    std::uint16_t value = Low16(stored);
    switch (word) {
      case kLogicSize:
      case kSourceSize:
      case kDriversSize:
      case kDnp3Size:
        value = SizeToRtu(stored, rtuType);
        break;
      case kNetworkSize:
        value = NetworkSizeToRtu(stored, rtuType);
        break;
      case kEventLogSize:
        value = ExpandableSizeToRtu(eventLogSize, memory.eventLogStart, rtuType);
        break;
      case kImageSize:
        value = ExpandableSizeToRtu(stored, memory.imageStart, rtuType);
        break;
      default:
        break;
    }
    items.push_back({ParameterItem(MemoryConfig::kItems[word]), value});
  }
  return items;
}

// Reverses MemoryItems for one word. The start words of event log and picture buffer must already
// be in `readSoFar` when their sizes are converted, because they decide between 4 and 64 units per
// kB.
std::int32_t MemoryWordFromItem(int word, std::uint16_t value, int rtuType,
                                const MemoryConfig& readSoFar) {
  switch (word) {
    case kLogicSize:
    case kSourceSize:
    case kDriversSize:
    case kDnp3Size:
      return SizeFromRtu(value, rtuType);
    case kNetworkSize:
      return NetworkSizeFromRtu(value, rtuType);
    case kEventLogSize:
      return ExpandableSizeFromRtu(value, readSoFar.eventLogStart, rtuType);
    case kImageSize:
      return ExpandableSizeFromRtu(value, readSoFar.imageStart, rtuType);
    default:
      return value;
  }
}

}  // namespace Korvane32
