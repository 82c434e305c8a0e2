#pragma once
// The fixed-size records of one site's RTU configuration. Their field widths
// are those the site files, the configuration dialogs and the RTU transfers
// rely on; texts are NUL-terminated 8-bit strings in fixed arrays. A record
// starts all zero; the site document puts the defaults of a new site in place.
#include <cstddef>
#include <cstdint>

inline constexpr int kPortCount = 16;
inline constexpr int kNetworkLinkCount = 256;
inline constexpr int kInactivityMonitorCount = 4;
inline constexpr int kPhoneDirectorySize = 256;
inline constexpr int kTmrDirectorySize = 30;
inline constexpr int kIoModuleCapacity = 64;
inline constexpr int kPagerSequenceCount = 5;
inline constexpr int kPagerCallsPerSequence = 3;
inline constexpr int kPagerNumberCount = 12;

// `PortRecord::portType` of a port that is not in use, and `port` of a side
// record (modem, TMR, Ethernet) that belongs to no port.
inline constexpr std::uint8_t kPortUnused = 0xFF;
inline constexpr std::uint8_t kSideRecordUnused = 0xFF;

// The network link and phone directory entries of this RTU address carry the
// route to the paging service and its phone number.
inline constexpr std::uint8_t kPagerRtu = 250;

struct PortRecord {
  std::uint8_t moduleCode = 0;  // module type in bits 0-5, port on module - 1 in bits 6-7
  std::uint8_t slot = 0;
  std::uint8_t portType = 0;  // kPortUnused: not in use
  std::uint32_t baudRate = 0;
  std::uint32_t preTxMs = 0;
  std::uint32_t postTxMs = 0;
  std::uint8_t protocol = 0;
  std::uint8_t protocolOptions[10] = {};  // o1 to o10
  std::uint8_t securityLevel = 0;  // 0 unlimited .. 5 no access
};

struct NetworkLinkEntry {
  std::uint8_t targetRtu = 0;  // 0: empty entry
  std::uint8_t direct = 0;     // 1 direct on a local port, 0 through another RTU
  std::uint8_t portOrVia = 0;
  std::uint8_t retries = 0;
  std::int32_t timeoutMs = 0;
  std::int32_t systemId = 0;
  std::int32_t ctcss = 0;  // bits 0-7 CtcssToneTable row, bit 8 wake-up
  std::uint8_t ipAddress[4] = {};  // most significant octet first
};
inline constexpr std::int32_t kCtcssToneMask = 0xFF;
inline constexpr std::int32_t kCtcssWakeUp = 0x100;

struct InactivityMonitorEntry {
  std::int32_t port = 0;  // 0: not in use
  std::uint32_t time = 0;
  std::int32_t units = 0;  // 0 seconds, 1 minutes, 2 hours
};

// Modem or radio settings of a port; the meaning of the values depends on the
// port's type (dial settings for PSTN and GPRS, attenuation for RADIO ...).
struct PortModemConfig {
  std::uint8_t port = 0;
  std::uint32_t value1 = 0;
  std::uint32_t value2 = 0;
  std::uint32_t value3 = 0;
  std::uint32_t value4 = 0;
  char initString[32] = {};
};

struct TmrPortConfig {
  std::uint8_t port = 0;
  std::int32_t inactivity = 0;  // seconds
  std::int32_t hangUp = 0;      // seconds
};

struct EthernetPortConfig {
  std::uint8_t port = 0;
  char ipAddress[32] = {};
  char gateway[32] = {};
  char subnetMask[32] = {};
  std::int32_t ipType = 0;  // 1 UDP/IP, anything else TCP/IP
};
inline constexpr std::int32_t kIpTypeUdp = 1;

struct PhoneDirectoryEntry {
  std::uint8_t rtu = 0;  // 0: empty entry
  char primary[30] = {};
  char secondary[30] = {};
};

struct TmrDirectoryEntry {
  std::uint8_t rtu = 0;  // 0: empty entry
  std::uint8_t prefix = 0;
  std::uint8_t reserved[2] = {};
  std::int32_t identity = 0;
};

// One call of a pager sequence: the group to page (pager numbers such as
// "1,3,12" or a register such as "#R5") and the minutes to wait for the
// acknowledgement.
struct PagerCall {
  char group[14] = {};
  std::uint8_t waitMinutes = 0;
};

struct PagerConfig {
  std::uint8_t pagerType = 0;  // 0: no pager
  std::uint8_t routing = 0;    // 0 direct on a port, 1 through another RTU
  std::uint8_t via = 0;        // port or RTU
  char phone[30] = {};
  PagerCall sequences[kPagerSequenceCount][kPagerCallsPerSequence] = {};
  char numbers[kPagerNumberCount][15] = {};
  char password[16] = {};
};

struct IOModuleRecord {
  std::uint8_t slot = 0;  // slot number - 1
  std::uint8_t moduleType = 0;
  std::uint8_t hardwareVersion = 0;  // as the RTU last reported it; not in the site file
  std::uint8_t scanPriority = 0;     // 0 high, 1 medium, 2 low
  std::uint8_t params[32] = {};      // layout by module type
};

// The RTU memory partition: 17 words, each the value of one RTU system item.
struct MemoryConfig {
  static constexpr int kWordCount = 17;
  static constexpr std::int32_t kFlagBit = 0x8000;  // expansion memory / optimise bits
  static constexpr std::int32_t kSizeMask = 0x7FFF;

  std::int32_t logicStart = 0;     // item 0x0B; the compiler's code base
  std::int32_t logicSize = 0;      // 0x0C, kB
  std::int32_t sourceStart = 0;    // 0x0D
  std::int32_t sourceSize = 0;     // 0x0E, kB; 0 = no source files in the RTU
  std::int32_t networkStart = 0;   // 0x0F
  std::int32_t networkSize = 0;    // 0x10, kB in bits 0-14, bit 15 optimise for speed
  std::int32_t eventLogStart = 0;  // 0x12, bit 15 expansion memory
  std::int32_t eventLogSize = 0;   // 0x13, kB
  std::int32_t item14 = 0;         // 0x14, kept and transferred as it stands
  std::int32_t driversStart = 0;   // 0x15
  std::int32_t driversSize = 0;    // 0x16, kB
  std::int32_t phoneStart = 0;     // 0x31
  std::int32_t phoneEntries = 0;   // 0x32
  std::int32_t imageStart = 0;     // 0x39, bit 15 expansion memory
  std::int32_t imageSize = 0;      // 0x3A, kB
  std::int32_t dnp3Start = 0;      // 0x3F
  std::int32_t dnp3Size = 0;       // 0x40, kB

  // Word `index` (0 to 16) in item order, for the transfers that walk them.
  std::int32_t& Word(int index) { return this->*kWords[index]; }
  std::int32_t Word(int index) const { return this->*kWords[index]; }
  // The RTU system item number of each word.
  static constexpr std::uint8_t kItems[kWordCount] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
                                                      0x12, 0x13, 0x14, 0x15, 0x16, 0x31,
                                                      0x32, 0x39, 0x3A, 0x3F, 0x40};

 private:
  static constexpr std::int32_t MemoryConfig::* kWords[kWordCount] = {
      &MemoryConfig::logicStart,   &MemoryConfig::logicSize,     &MemoryConfig::sourceStart,
      &MemoryConfig::sourceSize,   &MemoryConfig::networkStart,  &MemoryConfig::networkSize,
      &MemoryConfig::eventLogStart, &MemoryConfig::eventLogSize, &MemoryConfig::item14,
      &MemoryConfig::driversStart, &MemoryConfig::driversSize,   &MemoryConfig::phoneStart,
      &MemoryConfig::phoneEntries, &MemoryConfig::imageStart,    &MemoryConfig::imageSize,
      &MemoryConfig::dnp3Start,    &MemoryConfig::dnp3Size};
};

// The memory partition of a new site.
MemoryConfig DefaultMemoryConfig();
