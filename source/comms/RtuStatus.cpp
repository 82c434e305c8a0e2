/*
 * Makes the status request and turns the reply into an RtuStatus. DecodeRtuStatus checks the
 * function code and lengths, reads what both layouts share, then lets the length byte choose
 * between DecodeShort and DecodeCpu with DecodeLong. DecodeCpu has to run before DecodeLong, which
 * picks its reading by the CPU kind. The name tables are indexed by bit number, so the position of
 * an entry is its meaning.
 */
#include "comms/RtuStatus.h"

#include <cstdio>

#include "comms/FunctionCode.h"
#include "comms/RtuFrame.h"

namespace Korvane32 {

RtuRequest RtuStatusRequest(int rtu, int pcAddress) { return RtuRequest({rtu, 0}, pcAddress, RequestRTUStatus::kCode); }

namespace {

struct CpuKindRow {
  std::uint8_t kind;
  const char* name;
  int rtuType;
};

// The kind mask 0xE1 leaves sixteen possible values and each has a row, so a lookup misses only
// for a byte that was not masked first.
constexpr CpuKindRow kCpuKinds[] = {
    {0x00, "VK-31", 0},       {0x01, "TJX", 4},    {0x20, "RW-31", 1},
    {0x21, "RW-31", 1},       {0x40, "VK-51", 3},  {0x41, "", 3},
    {0x60, "VK-40/41", 2},    {0x61, "", 2},       {0x80, "HB-4x", -1},
    {0x81, "", -1},           {0xA0, "OLM-RTU", 5}, {0xA1, "TJ-31", 7},
    {0xC0, "ZN-31/32/33", 6}, {0xC1, "pico34", 8}, {0xE0, "VK-42", 9},
    {0xE1, "VK-42", 9},
};

const CpuKindRow* FindKind(std::uint8_t kind) {
  for (const CpuKindRow& row : kCpuKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// Null marks a bit without a word; SystemFlagNames passes over it even when set.
constexpr const char* kSystemFlags[16] = {
    "Scan Overrun", "Driver Error", nullptr, nullptr, "Ladder Error", "Log Overrun",
    "Msg Buff Full", nullptr, "NetBlks Overrun", "Mem Alloc error", "Firmware Error",
    "Config Error", nullptr, nullptr, nullptr, nullptr};

constexpr const char* kDriverNames[3][16] = {
    {"Form 4C", "ADS", "TMR", "TMR_Ost", "Redundancy", "MAC800", "Microtran", "Minitran",
     "Inline", "Modem Sw Unit", "Paging", "G&F Minitran", "Omron", "AGA-8 (Gross)",
     "ShaftEncoder", "AGA-9 Steam"},
    {"NEC DCU", "Allen Bradley", "Security", "Hart", "MT2PC", "Modbus", "Vela I", "RxUpdate",
     "HBx Driver", "TxUpdate", "MTran Host", "DV1000", "Report Prntr", "DNP-3", "Image Capture",
     "JZA"},
    {"Genisys", "AGA-8 (Detail)", "GE SNP-X", "IDEC FAx", "ASCII", nullptr, "Datran slave", "GPRS",
     "TRIO Eseries", "User Defined", "SS_RADIO", "GPS_NMEA", "TT4030", "GPRS2", "Conitel",
     "Gen_Master"},
};

// At length byte 26 the CRC starts at byte 25, so the quiet time in bytes 23 and 24 is the last
// data.
void DecodeShort(const std::uint8_t* r, int n, RtuStatus& s) {
  const std::uint8_t bits = ReplyDataByte(r, n, 16);
  s.tjxBoard = bits & 0x01;
  s.logicEnabled = bits & 0x02;
  s.ioEnabled = bits & 0x08;
  s.networkBlocks = ReplyDataWord(r, n, 17);
  s.commsPriority = ReplyDataByte(r, n, 19);
  s.globalRetries = ReplyDataByte(r, n, 20);
  s.globalTimeoutMs = ReplyDataWord(r, n, 21);
  s.quietTimeMs = ReplyDataWord(r, n, 23);
}

void DecodeCpu(const std::uint8_t* r, int n, RtuStatus& s) {
  s.memoryBits = ReplyDataByte(r, n, 16);
  s.cpuBits = ReplyDataByte(r, n, 17);
  s.cpuKind = CpuKind(s.cpuBits);
  s.cpuName = CpuName(s.cpuBits);
  const int type = RtuTypeOfCpuKind(s.cpuKind);
  // A kind without a type leaves rtuType empty, because 0 is a real type code.
  if (type >= 0) s.rtuType = type;
  s.slaveCpu = s.cpuBits & kSlaveCpuBit;
  s.ioEnabled = s.cpuBits & 0x04;
  s.logicEnabled = s.cpuBits & 0x08;
  s.programMode = s.cpuBits & 0x10;
  s.ramFault = s.memoryBits & 0x80;
  s.ramKb = StatusRamKb(s.memoryBits, s.cpuBits);
}

// Needs firmware and cpuKind already set in `s`. Length byte 31 puts the CRC at byte 30, so the
// word at 28 just fits.
void DecodeLong(const std::uint8_t* r, int n, RtuStatus& s) {
  s.networkBlocks = ReplyDataWord(r, n, 18);
  s.currentReading = UsesCurrentReading(s.firmware, s.cpuKind);
  if (s.currentReading) {
    s.systemFlags = ReplyDataWord(r, n, 20);
    s.drivers = {ReplyDataWord(r, n, 22), ReplyDataWord(r, n, 24), ReplyDataWord(r, n, 26)};
    s.scanRate = ReplyDataWord(r, n, 28);
  } else {
    s.commsPriority = ReplyDataByte(r, n, 21);
    s.globalRetries = ReplyDataByte(r, n, 23);
    s.globalTimeoutMs = ReplyDataWord(r, n, 24);
    s.quietTimeMs = ReplyDataWord(r, n, 26);
    // This reading has one driver word; the other two stay 0 and so name no drivers.
    s.drivers = {ReplyDataWord(r, n, 28), 0, 0};
  }
}

}  // namespace

std::uint8_t ReplyDataByte(const std::uint8_t* reply, int received, int index) {
  // The length byte is at index 2, so fewer than three bytes cannot tell where the frame ends.
  if (received < 3 || index < 0 || index >= received) return 0;
  const int crcAt = FrameLength(reply) - 1;  // the frame's last two bytes are its CRC
  return index < crcAt ? reply[index] : 0;
}

// Each half is bounded by itself: if the data ends after a high byte 0x12, the result is 0x1200.
std::uint16_t ReplyDataWord(const std::uint8_t* reply, int received, int index) {
  return static_cast<std::uint16_t>(ReplyDataByte(reply, received, index) << 8 |
                                    ReplyDataByte(reply, received, index + 1));
}

std::string FirmwareVersionText(std::uint8_t byte7, std::uint8_t byte8) {
  char text[16];
  std::snprintf(text, sizeof text, "%1x.%02x%1x", byte7 & 0x0Fu, unsigned{byte8}, byte7 >> 4u);
  return text;
}

// The low nibble of byte 7 is left out, so "1.32f" and "2.32f" both give 0x32F.
int FirmwareVersionWord(std::uint8_t byte7, std::uint8_t byte8) {
  return (byte8 << 4 | byte7 >> 4) & 0xFFF;
}

std::string CpuName(std::uint8_t byte17) {
  const std::uint8_t kind = CpuKind(byte17);
  const bool slave = byte17 & kSlaveCpuBit;
  // Tested before the general slave case, since these kinds have a slave name of their own: 0x22
  // gives "RW-31-PS", while 0x42 gives "CPU SLAVE".
  if (kind == 0x20 || kind == 0x21) return slave ? "RW-31-PS" : "RW-31";
  if (slave) return "CPU SLAVE";
  const CpuKindRow* row = FindKind(kind);
  return row ? row->name : "";
}

int RtuTypeOfCpuKind(std::uint8_t kind) {
  const CpuKindRow* row = FindKind(kind);
  return row ? row->rtuType : -1;
}

// The order of the tests matters. The three top values answered first would also pass the 0xC0
// test, which is meant for 0x40, 0x60 and 0x80. For the rest the highest size bit wins: byte 16 of
// 0x30 gives 512, not 256.
int StatusRamKb(std::uint8_t byte16, std::uint8_t byte17) {
  const std::uint8_t top = byte17 & 0xE0;
  if (top == 0xA0 || top == 0xC0 || top == 0xE0) return 512;
  if (byte17 & 0xC0) return (byte16 & 0x20) ? 2048 : 1024;
  if (byte16 & 0x40) return 768;
  if (byte16 & 0x20) return 512;
  if (byte16 & 0x10) return 256;
  return 128;
}

bool UsesCurrentReading(int firmware, std::uint8_t cpuKind) {
  // 667 is 0x29B, the number of a version ending in ".29b"; the two listed kinds take the current
  // reading whatever their firmware.
  return firmware >= 667 || cpuKind == 0xE0 || cpuKind == 0xE1;
}

std::vector<std::string> SystemFlagNames(std::uint16_t flags, std::uint8_t cpuKind) {
  std::vector<std::string> names;
  for (int bit = 0; bit < 16; ++bit) {
    if (!(flags & (1u << bit)) || !kSystemFlags[bit]) continue;
    // Bit 9 has another meaning on these two kinds; `cpuKind` must be the masked value for the
    // comparison to hold.
    if (bit == 9 && (cpuKind == 0xA0 || cpuKind == 0xC0)) {
      names.emplace_back("DNP3 active");
    } else {
      names.emplace_back(kSystemFlags[bit]);
    }
  }
  return names;
}

std::vector<std::string> DriverNames(int wordNumber, std::uint16_t word, bool olderReading) {
  std::vector<std::string> names;
  // Guards the table index below; a word number outside 1 to 3 gives an empty list.
  if (wordNumber < 1 || wordNumber > 3) return names;
  for (int bit = 0; bit < 16; ++bit) {
    const char* name = kDriverNames[wordNumber - 1][bit];
    if (!(word & (1u << bit)) || !name) continue;
    // Word 1 of 0x2001 gives "Form 4C" and "AGA-8 (Gross)", or "AGA-8 Gas" as the second name in
    // the older reading.
    names.emplace_back(wordNumber == 1 && bit == 13 && olderReading ? "AGA-8 Gas" : name);
  }
  return names;
}

std::optional<RtuStatus> DecodeRtuStatus(const std::uint8_t* reply, int received) {
  if (received < kShortStatusLength + 1 || FrameCode(reply) != kStatusReplyCode) return std::nullopt;
  const int lengthByte = FrameLength(reply);
  // The length byte is the index of the last byte, so a whole frame has one byte more. Bytes
  // received beyond that are ignored.
  if (lengthByte < kShortStatusLength || received < lengthByte + 1) return std::nullopt;
  RtuStatus status;
  status.lengthByte = lengthByte;
  status.address = FrameSource(reply);
  status.versionText = FirmwareVersionText(reply[7], reply[8]);
  status.firmware = FirmwareVersionWord(reply[7], reply[8]);
  for (int i = 0; i < 7; ++i) status.clock[static_cast<std::size_t>(i)] = reply[9 + i];
  if (lengthByte == kShortStatusLength) {
    status.layout = RtuStatus::Layout::kShort;
    DecodeShort(reply, received, status);
    return status;
  }
  DecodeCpu(reply, received, status);
  // Fields that only DecodeLong sets keep their defaults here, currentReading being true among
  // them, so look at the layout before using them.
  if (lengthByte < kLongStatusLength) {
    status.layout = RtuStatus::Layout::kPartial;
    return status;
  }
  DecodeLong(reply, received, status);
  return status;
}

}  // namespace Korvane32
