/*
 * Works out the texts of the memory usage summary from a partition and the RTU's status.
 * AskRtuMemoryStatus gets the status, UsesZn31Summary tells which of two summaries fits, and the
 * matching text function fills a table keyed by row id. The matching layout function lists the
 * same ids in groups with their captions, so texts and layout must be taken from the same pair.
 * Sizes are added up in kB as 64-bit numbers and compared with the user memory of the processor.
 */
#include "config/MemoryUsage.h"

#include <cstdio>

#include "comms/KorvaneV2Comms.h"
#include "site/SiteMemoryFigures.h"

namespace Korvane32 {

namespace {

// The ids are the keys of the texts and the link to the layouts. kVideo and the kExp rows occur
// only in the ZN-31 summary.
enum Row : int {
  kProcessor = 40200,
  kRam = 40201,
  kVersion = 40202,
  kEventLogs = 40203,
  kNetwork = 40204,
  kImage = 40205,
  kLogic = 40206,
  kLadder = 40207,
  kPhone = 40208,
  kDnp3 = 40209,
  kTotal = 40210,
  kAvailable = 40211,
  kDrivers = 40212,
  kExpVideo = 40213,
  kExpEventLogs = 40214,
  kExpImage = 40215,
  kExpTotal = 40216,
  kExpAvailable = 40217,
  kVideo = 40218,
};

constexpr int kStatusReplySize = 256;
// These four are positions in the status reply, not values.
constexpr std::uint8_t kByteRamFlags = 16;
constexpr std::uint8_t kByteCpu = 17;
constexpr std::uint8_t kByteFwLow = 7;
constexpr std::uint8_t kByteFwHigh = 8;
// Compared with FirmwareVersionWord's result: below it a log takes 10 bytes and each definition
// 18, from it on a log takes 12.
constexpr int kOldEventLogLayout = 0x30A;
constexpr int kRtuTypeZn31 = 6;
constexpr std::uint64_t kZn31MainKb = 384;
constexpr std::uint64_t kZn31ExpansionKb = 4096;
constexpr std::uint64_t kZn31MainVideoKb = 81;
constexpr std::uint64_t kZn31ExpansionVideoKb = 128;

// The values pass through C varargs, so each must have exactly the type its format names; this is
// why the callers cast. Text beyond 127 characters is cut.
std::string Printed(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Kb(std::uint64_t kb) { return Printed("%4llu kB", static_cast<unsigned long long>(kb)); }
std::string KbOrBlank(std::uint64_t kb) { return kb == 0 ? std::string() : Kb(kb); }

// The comparison comes first because the unsigned difference would wrap: 500 kB used of 448
// reports 52 kB over-allocated, while an exact fit shows 0 kB available.
std::string Available(std::uint64_t total, std::uint64_t user) {
  if (total > user)
    return Printed("%4llu kB OVER-ALLOCATED. Reduce memory usage !", static_cast<unsigned long long>(total - user));
  return Kb(user - total);
}

// Widening a negative word straight to 64 bits would extend its sign; through 32 bits, -1 counts
// as 4294967295.
std::uint32_t U(std::int32_t word) { return static_cast<std::uint32_t>(word); }

// The processor's name, its RAM text and its user memory (0: not known).
struct Processor {
  std::string name;
  std::string ram;
  std::uint64_t userKb = 0;
};

// `ramFormat` must hold exactly one %u. The same number goes into the text and into userKb, so the
// RAM row and the available memory agree.
Processor WithUserMemory(const char* name, const char* ramFormat, std::uint64_t userKb) {
  return {name, Printed(ramFormat, static_cast<unsigned>(userKb)), userKb};
}

// No version: the processor and memory follow the site's RTU type.
Processor ProcessorOfRtuType(int cpu) {
  switch (cpu) {
    case 0: return {"VK-31", "????", 0};
    case 1: return {"RW-31", "????", 0};
    case 2:
    case 9: return WithUserMemory("VK-40/41/42", "1024 kB  (user memory = %u kB)", 448);
    case 3: return WithUserMemory("VK-51", "2048 kB  (user memory = %u kB)", 1344);
    case 4: return {"TJX", "????", 0};
    case 5:
    case 6:
    case 7:
    case 8: return {"Pico-x RTU", "512 kB", 384};
    case 10: return {"*Unknown*", "????", 0};
    default: return {};
  }
}

// The flags are tested from the largest memory down, so the highest bit wins: 0x60 means 768 kB,
// and none of the three bits means 128 kB.
Processor SmallRam(const char* name, std::uint8_t ramFlags) {
  if (ramFlags & 0x40) return WithUserMemory(name, "768 kB  (user memory = %u kB)", 704);
  if (ramFlags & 0x20) return WithUserMemory(name, "512 kB  (user memory = %u kB)", 448);
  if (ramFlags & 0x10) return WithUserMemory(name, "256 kB  (user memory = %u kB)", 192);
  return WithUserMemory(name, "128 kB  (user memory = %u kB)", 64);
}

// Bit 0x20 changes only the RAM size shown; the user memory is 448 kB either way.
Processor LargeRam(const char* name, std::uint8_t ramFlags) {
  return WithUserMemory(name, (ramFlags & 0x20) ? "2048 kB  (user memory = %u kB)" : "1024 kB  (user memory = %u kB)",
                        448);
}

Processor ProcessorOfStatus(int cpu, std::uint8_t ramFlags) {
  // The mask keeps the top three bits and the lowest one, so 0x4E is handled as 0x40. The lowest
  // bit makes a difference only in the first group, where it separates VK-31 from TJX.
  switch (cpu & 0xE1) {
    case 0x00: return SmallRam("VK-31", ramFlags);
    case 0x01: return SmallRam("TJX", ramFlags);
    case 0x20:
    case 0x21: return SmallRam("RW-31", ramFlags);
    case 0x40:
    case 0x41:
      return (ramFlags & 0x20) ? WithUserMemory("VK-51", "2048 kB  (user memory = %u kB)", 1344)
                               : WithUserMemory("VK-51", "1024 kB  (user memory = %u kB)", 320);
    case 0x80:
    case 0x81: return LargeRam("HB-40/41/42", ramFlags);
    case 0xA0:
    case 0xA1:
    case 0xC0:
    case 0xC1: return {"Pico-x RTU", "512 kB", 384};
    default: return LargeRam("VK-40/41/42", ramFlags);  // 0x60, 0x61, 0xE0, 0xE1
  }
}

std::string PhoneText(std::int64_t kb, std::uint32_t entries) {
  return Printed("%4u kB    (%u phone directory entries)", static_cast<unsigned>(kb), entries);
}

std::string EventLogText(const char* format, std::uint32_t kb, std::uint64_t logs) {
  return Printed(format, kb, static_cast<unsigned long>(logs));
}

}  // namespace

RtuMemoryStatus AskRtuMemoryStatus(korvaneV2Comms& link, int rtuType) {
  RtuMemoryStatus status;
  // Stays in place when the RTU does not answer. `cpu` thus holds either the site's type number or
  // the processor byte of the reply, two different numberings.
  status.cpu = rtuType;
  link.ReDetectPort(link.RtuAddress() == 0);
  std::uint8_t reply[kStatusReplySize] = {};
  if (link.RequestRtuStatus(link.RtuAddress(), reply)) {
    status.cpu = reply[kByteCpu];
    status.ramFlags = reply[kByteRamFlags];
    status.fwLow = reply[kByteFwLow];
    status.fwHigh = reply[kByteFwHigh];
  }
  return status;
}

// Leaves out the low four bits of fwLow, which FirmwareVersionText prints as the first digit. With
// fwHigh 0x25 and fwLow 0x12 the word is 0x251 and the text "2.251".
int FirmwareVersionWord(const RtuMemoryStatus& status) { return status.fwHigh * 16 + (status.fwLow >> 4); }

std::string FirmwareVersionText(const RtuMemoryStatus& status) {
  return Printed("%1x.%02x%1x", unsigned{status.fwLow & 0xFu}, unsigned{status.fwHigh}, unsigned{status.fwLow} >> 4u);
}

// `logCount` matters only in the old layout, where the definitions share the area with the logs.
// For 64 kB (65536 bytes) and 10 definitions that gives (65536 - 180 - 4) / 10 = 6535 logs; the
// newer layout gives 65532 / 12 = 5461.
std::uint64_t EventLogCapacity(std::uint32_t eventLogKb, std::uint32_t logCount, int versionWord) {
  const std::uint64_t bytes = std::uint64_t{eventLogKb} * 1024;
  if (versionWord < kOldEventLogLayout) {
    const std::uint64_t definitions = 18 * std::uint64_t{logCount};
    // Also 0 when fewer than 4 bytes are left, where an unsigned sum would wrap round.
    return bytes >= definitions + 4 ? (bytes - definitions - 4) / 10 : 0;
  }
  // An area of 0 kB is handled apart because 0 - 4 would wrap round.
  return eventLogKb != 0 ? (bytes - 4) / 12 : 0;
}

// Takes the whole word, flag included, since the flag chooses the formula. Each kB gives 8 blocks,
// less one block for every 4 kB begun: 64 kB give 512 - 16 = 496.
std::uint64_t NetworkBlockCapacity(std::uint32_t networkWord) {
  if (networkWord & MemoryConfig::kFlagBit) {
    const std::uint64_t n = networkWord & MemoryConfig::kSizeMask;
    // With the flag, 16 kB come off first and the same rule applies to the rest: 64 kB give 48 * 8
    // - 12 = 372. Below 16 kB the subtraction would wrap, so the answer is 0.
    return n >= 16 ? (n - 16) * 8 - (n - 13) / 4 : 0;
  }
  const std::uint64_t n = networkWord;
  return n * 8 - (n + 3) / 4;
}

// 0xFF fails the first test, as 0xFF & 0xE1 is 0xE1, so such a status counts only when the site's
// own type is kRtuTypeZn31.
bool UsesZn31Summary(const RtuMemoryStatus& status, int rtuType) {
  return (status.cpu & 0xE1) == 0xC0 || (status.cpu == 0xFF && rtuType == kRtuTypeZn31);
}

UsageTexts MemoryUsageTexts(const MemoryConfig& m, const RtuMemoryStatus& status) {
  UsageTexts texts;
  const int version = FirmwareVersionWord(status);
  texts[kVersion] = FirmwareVersionText(status);
  Processor processor;
  // The version decides how `cpu` is read: without one it is an RTU type number, with one it is
  // the processor byte of a status reply. Using the wrong table would name another processor.
  if (version == kNoFirmwareVersion) {
    if (status.cpu != 9) texts[kVersion] = "??????";
    processor = ProcessorOfRtuType(status.cpu);
  } else {
    processor = ProcessorOfStatus(status.cpu, status.ramFlags);
  }
  texts[kProcessor] = processor.name;
  texts[kRam] = processor.ram;

  const std::uint32_t e = U(m.eventLogSize);
  // The masked size is for display and the total; the capacity below gets the unmasked word.
  const std::uint32_t n = U(m.networkSize) & MemoryConfig::kSizeMask;
  const std::uint32_t p = U(m.phoneEntries);
  const std::int64_t phoneKb = PhoneDirectoryKb(p);
  texts[kEventLogs] = EventLogText("%4u kB    (max number of logs = %lu)", e, EventLogCapacity(e, U(m.item14), version));
  texts[kNetwork] = Printed("%4u kB    (max network blocks = %u)", n,
                            static_cast<unsigned>(NetworkBlockCapacity(U(m.networkSize))));
  texts[kImage] = Kb(U(m.imageSize));
  texts[kDrivers] = Kb(U(m.driversSize));
  texts[kLogic] = Kb(U(m.logicSize));
  texts[kLadder] = Kb(U(m.sourceSize));
  texts[kPhone] = PhoneText(phoneKb, p);
  texts[kDnp3] = Kb(U(m.dnp3Size));
  // The first term is 64 bits wide, which makes the whole sum 64-bit, so large words cannot wrap
  // the total and hide an over-allocation.
  const std::uint64_t total = std::uint64_t{n} + U(m.dnp3Size) + U(m.imageSize) + e + U(m.driversSize) +
                              static_cast<std::uint64_t>(phoneKb) + U(m.logicSize) + U(m.sourceSize);
  texts[kTotal] = Kb(total);
  texts[kAvailable] = processor.userKb == 0 ? "????" : Available(total, processor.userKb);
  return texts;
}

// Splits the usage over two memories, 384 kB base and 4096 kB expansion, each with its own total.
// The flags in the start words decide which of them the event logs and the image buffer count
// against; everything else counts as base. Unused areas mostly show a blank row instead of 0 kB.
UsageTexts Zn31MemoryUsageTexts(const MemoryConfig& m, const RtuMemoryStatus& status) {
  UsageTexts texts;
  const int version = FirmwareVersionWord(status);
  texts[kVersion] = FirmwareVersionText(status);
  // For this status the three RTU rows together carry a notice in place of real values.
  if (status.cpu == 0xFF) {
    texts[kProcessor] = "*Unknown*";
    texts[kRam] = "*   Memory usage shown will be correct";
    texts[kVersion] = "*   for a ZN-31 with latest firmware";
  } else {
    texts[kProcessor] = "ZN-31/32/33 RTU";
    texts[kRam] = "512 kB";
  }

  const std::uint32_t e = U(m.eventLogSize);
  const std::uint32_t picture = U(m.imageSize);
  const bool eventsExpanded = (m.eventLogStart & MemoryConfig::kFlagBit) != 0;
  const bool picturesExpanded = (m.imageStart & MemoryConfig::kFlagBit) != 0;
  const std::uint32_t n = U(m.networkSize) & MemoryConfig::kSizeMask;
  const bool optimised = (m.networkSize & MemoryConfig::kFlagBit) != 0;

  // Collects only the parts that can move to expansion memory; the fixed ones join in the total
  // below.
  std::uint64_t base = 0;
  texts[kEventLogs] = texts[kNetwork] = texts[kVideo] = texts[kImage] = texts[kPhone] = {};
  if (!eventsExpanded && e != 0) {
    texts[kEventLogs] = EventLogText("%4u kB  (maximum logs = %lu)", e, EventLogCapacity(e, U(m.item14), version));
    base += e;
  }
  // With the speed flag set the row appears even for a size of 0, showing 0 blocks.
  if (n != 0 || optimised)
    texts[kNetwork] = Printed("%4u kB    (max network blks = %u)", n,
                              static_cast<unsigned>(NetworkBlockCapacity(U(m.networkSize))));
  if (!picturesExpanded && picture != 0) {
    texts[kVideo] = "81 kB";
    texts[kImage] = Kb(picture);
    // The video driver is charged only along with an image buffer: 100 kB of images add 181 kB
    // here, or 228 kB in expansion memory.
    base += picture + kZn31MainVideoKb;
  }
  texts[kDrivers] = KbOrBlank(U(m.driversSize));
  texts[kLogic] = KbOrBlank(U(m.logicSize));
  texts[kLadder] = KbOrBlank(U(m.sourceSize));
  texts[kDnp3] = KbOrBlank(U(m.dnp3Size));
  const std::uint32_t p = U(m.phoneEntries);
  // An empty directory counts as 0 kB and leaves its row blank.
  const std::int64_t phoneKb = p == 0 ? 0 : PhoneDirectoryKb(p);
  if (p != 0) texts[kPhone] = PhoneText(phoneKb, p);
  const std::uint64_t total = std::uint64_t{n} + U(m.logicSize) + U(m.driversSize) + U(m.dnp3Size) +
                              static_cast<std::uint64_t>(phoneKb) + U(m.sourceSize) + base;
  texts[kTotal] = Kb(total);
  texts[kAvailable] = Available(total, kZn31MainKb);

  std::uint64_t expansion = 0;
  texts[kExpEventLogs] = texts[kExpVideo] = texts[kExpImage] = {};
  if (eventsExpanded && e != 0) {
    // Logs in expansion memory use the 12-byte size whatever the firmware version: 1024 kB hold
    // 1048572 / 12 = 87381. The test for e != 0 above keeps the subtraction from wrapping.
    texts[kExpEventLogs] = EventLogText("%4u kB (max. logs = %lu)", e, (std::uint64_t{e} * 1024 - 4) / 12);
    expansion = e;
  }
  if (picturesExpanded && picture != 0) {
    texts[kExpVideo] = "128 kB";
    texts[kExpImage] = Kb(picture);
    expansion += picture + kZn31ExpansionVideoKb;
  }
  texts[kExpTotal] = Kb(expansion);
  texts[kExpAvailable] = Available(expansion, kZn31ExpansionKb);
  return texts;
}

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference. A row added here also needs its text in MemoryUsageTexts.
const std::vector<UsageGroup>& MemoryUsageLayout() {
  static const std::vector<UsageGroup> layout = {
      {" RTU ", {{kProcessor, "RTU Processor Type:"}, {kRam, "RAM Size:"}, {kVersion, "Firmware Version:"}}},
      {" Memory Usage ",
       {{kEventLogs, "Event Logs:"},
        {kNetwork, "Network Registers:"},
        {kImage, "Image Buffer:"},
        {kDrivers, "Firmware Drivers:"},
        {kLogic, "Compiled Logic:"},
        {kLadder, "Ladder Logic (.LL) files:"},
        {kPhone, "Phone Directory:"},
        {kDnp3, "DNP3 Comms Ports:"},
        {kTotal, "Total Memory Usage:"},
        {kAvailable, "Available Memory:"}}},
  };
  return layout;
}

// Reuses the row ids of the other layout for the base memory and adds the video driver and the
// expansion group; Zn31MemoryUsageTexts supplies the text for each of these ids.
const std::vector<UsageGroup>& Zn31MemoryUsageLayout() {
  static const std::vector<UsageGroup> layout = {
      {" RTU ", {{kProcessor, "RTU Processor Type:"}, {kRam, "RAM Size:"}, {kVersion, "Firmware Version:"}}},
      {" Base Memory Usage ",
       {{kEventLogs, "Event Logs:"},
        {kNetwork, "Network Registers:"},
        {kVideo, "Video driver:"},
        {kImage, "Image Buffer:"},
        {kDrivers, "Firmware Drivers:"},
        {kLogic, "Compiled Logic:"},
        {kLadder, "Ladder Logic (.LL) files:"},
        {kPhone, "Phone Directory:"},
        {kDnp3, "DNP3 Comms Ports:"},
        {kTotal, "Total Memory Usage:"},
        {kAvailable, "Available Memory:"}}},
      {" Expanded Memory Usage ",
       {{kExpVideo, "Video driver:"},
        {kExpEventLogs, "Event Logs:"},
        {kExpImage, "Image Buffer:"},
        {kExpTotal, "Total Memory Usage:"},
        {kExpAvailable, "Available Memory:"}}},
  };
  return layout;
}

}  // namespace Korvane32
