#pragma once
// The RTU's status reply (function code 35) and what it tells: firmware
// version, CPU kind and the RTU type behind it, clock, RAM and fault bits,
// system flags and the firmware drivers loaded. The site window, the
// downloads and uploads and the RTU status window read replies through here.
//
// Two layouts: the short one of old firmware (length byte 26) and the long
// one (length byte 31 or more). In the long layout bytes 20-29 have a current
// and an older reading, chosen by the firmware version and the CPU kind.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comms/RtuRequest.h"

namespace Korvane32 {

inline constexpr std::uint8_t kStatusReplyCode = 35;
inline constexpr int kShortStatusLength = 26;
inline constexpr int kLongStatusLength = 31;
inline constexpr std::uint8_t kCpuKindMask = 0xE1;
inline constexpr std::uint8_t kSlaveCpuBit = 0x02;

// Request RTU Status to `rtu` from the PC at `pcAddress`.
RtuRequest RtuStatusRequest(int rtu, int pcAddress);

// Byte `index` of a reply frame, or 0 when the frame (without its CRC) ends
// before it or fewer bytes arrived. `received` is the count in the buffer.
std::uint8_t ReplyDataByte(const std::uint8_t* reply, int received, int index);
// Bytes `index` and `index` + 1, high first, each bounded as above.
std::uint16_t ReplyDataWord(const std::uint8_t* reply, int received, int index);

// "%1x.%02x%1x" of (byte 7 low nibble, byte 8, byte 7 high nibble): F1 32 is "1.32f".
std::string FirmwareVersionText(std::uint8_t byte7, std::uint8_t byte8);
// F: byte 8 x 16 + byte 7 high nibble, 12 bits ("1.32f" is 0x32F).
int FirmwareVersionWord(std::uint8_t byte7, std::uint8_t byte8);

constexpr std::uint8_t CpuKind(std::uint8_t byte17) { return byte17 & kCpuKindMask; }
// The CPU's display name from byte 17 (the slave bit included); empty for a
// kind without one.
std::string CpuName(std::uint8_t byte17);
// The site's RTU type code of a CPU kind; -1 for the kinds without one.
int RtuTypeOfCpuKind(std::uint8_t kind);
// The RAM the status display shows, in kB, from bytes 16 and 17.
int StatusRamKb(std::uint8_t byte16, std::uint8_t byte17);

// Whether bytes 20-29 of a long reply are read the current way.
bool UsesCurrentReading(int firmware, std::uint8_t cpuKind);
// The status display's words for the set bits of the system flags word.
std::vector<std::string> SystemFlagNames(std::uint16_t flags, std::uint8_t cpuKind);
// The names of the drivers whose bits are set in driver word `wordNumber` (1-3).
std::vector<std::string> DriverNames(int wordNumber, std::uint16_t word, bool olderReading);

struct RtuStatus {
  enum class Layout {
    kShort,    // length byte 26
    kPartial,  // 27 to 30: nothing past byte 17 is read
    kLong,     // 31 or more
  };
  Layout layout = Layout::kLong;
  int lengthByte = 0;
  int address = 0;  // the answering RTU (byte 3)
  std::string versionText;
  int firmware = 0;  // F
  // Clock: year - 1900, month, day, hour, minute, second, hundredths.
  std::array<std::uint8_t, 7> clock{};

  // Long layout (and kPartial for the first two).
  std::uint8_t memoryBits = 0;  // byte 16
  std::uint8_t cpuBits = 0;     // byte 17
  std::uint8_t cpuKind = 0;
  std::string cpuName;
  std::optional<int> rtuType;
  bool slaveCpu = false;
  bool programMode = false;
  bool ramFault = false;
  int ramKb = 0;
  bool currentReading = true;
  std::uint16_t systemFlags = 0;          // current reading only
  std::array<std::uint16_t, 3> drivers{};  // words 2 and 3 current reading only
  std::uint16_t scanRate = 0;             // current reading only

  // Both layouts.
  bool ioEnabled = false;
  bool logicEnabled = false;
  std::uint16_t networkBlocks = 0;
  // Short layout only: the CPU is a TJX board.
  bool tjxBoard = false;
  // Short layout and the older reading of the long one; -1 when not sent.
  int commsPriority = -1;
  int globalRetries = -1;
  int globalTimeoutMs = -1;
  int quietTimeMs = -1;
};

// Decodes a status reply of `received` bytes; nullopt when it is not one
// (another function code, a length byte below 26, or cut short).
std::optional<RtuStatus> DecodeRtuStatus(const std::uint8_t* reply, int received);

}  // namespace Korvane32
