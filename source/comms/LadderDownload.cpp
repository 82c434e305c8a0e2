/*
 * Turns the RTU's status and partition replies into the values a ladder download is decided on,
 * and holds a compiled file's needs against them. LadderTargetOf comes first: the driver,
 * code-base and protocol checks all read the target it fills, and LogicPartitionOf needs the
 * download type found there. The tables are constant and nothing is kept between calls, so each
 * result depends on its arguments alone.
 */
#include "comms/LadderDownload.h"

#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"

namespace Korvane32 {

namespace {

constexpr int kStatusBufferSize = 256;

// One row per CPU kind. Kinds 0x40 and 0x41 are both RTU type 3 and differ only in download type,
// so the RTU type alone cannot stand in for the kind.
struct CpuKindRow {
  std::uint8_t kind;
  int rtuType;
  LogicProcessor processor;
  int downloadType;
};

constexpr CpuKindRow kCpuKinds[] = {
    {0x00, 0, LogicProcessor::kX86_16, 0},  {0x01, 4, LogicProcessor::kX86_16, 0},
    {0x20, 1, LogicProcessor::kX86_16, 0},  {0x21, 1, LogicProcessor::kX86_16, 0},
    {0x40, 3, LogicProcessor::kX86_32, 3},  {0x41, 3, LogicProcessor::kX86_32, 0},
    {0x60, 2, LogicProcessor::kX86_16, 0},  {0x61, 2, LogicProcessor::kX86_16, 0},
    {0x80, 10, LogicProcessor::kX86_16, 0}, {0x81, 10, LogicProcessor::kX86_16, 0},
    {0xA0, 5, LogicProcessor::kHitachi, 1}, {0xA1, 7, LogicProcessor::kHitachi, 2},
    {0xC0, 6, LogicProcessor::kHitachi, 2}, {0xC1, 8, LogicProcessor::kHitachi, 2},
    {0xE0, 9, LogicProcessor::kX86_16, 0},  {0xE1, 9, LogicProcessor::kX86_16, 0},
};

constexpr int kCurrentOptionsFirmware = 0x29B;
constexpr int kHostRtuType = 9;

// Indexed by option word, then by bit, lowest bit first. A null entry is a bit without a name,
// which MissingDriverNames passes over in silence.
constexpr const char* kDriverNames[3][16] = {
    {"Form 4C, ", "ADS, ", "TMR, ", "TMR_Ost, ", "Redundancy, ", "MAC800, ", "Microtran, ", "Minitran, ",
     "Inline, ", "Modem Sw, ", "Paging, ", "G&F Minitran, ", "Omron, ", "AGA-8 (Gross), ", "ShaftEncoder, ",
     "AGA-9 Steam, "},
    {"NEC DCU, ", "Allen Bradley, ", "Security, ", "HART, ", "MT2PC, ", "Modbus, ", "Vela I, ", "RxUpdate, ",
     "HB-x Driver, ", "TxUpdate, ", "MTran Host, ", "DV1000, ", "Report Prntr, ", "DNP-3, ", "Image Capture, ",
     "JZA, "},
    {"Genisys, ", "AGA-8 (Detail), ", "GE SNP-X, ", "IDEC FAx, ", "Tx Ascii, ", nullptr, nullptr, nullptr,
     "TRIO_Eseries, ", "User defined protocol, ", "SS RADIO protocol, ", "GPS NMEA protocol, ", nullptr, nullptr,
     nullptr, nullptr},
};

// Required driver bits the RTU's firmware provides without a driver of its own.
std::array<std::uint16_t, 3> BuiltInDrivers(const LadderTarget& t) {
  // These limits include the 0x1000 of versionWord. RTU type 2 with firmware 0x42B has V = 0x142B,
  // which is past 0x141C but reaches the next limit, so bit 14 of word 1 is set and bit 9 of word
  // 2 is not.
  const int v = t.versionWord;
  std::array<std::uint16_t, 3> bits{};
  if (v < 0x130F) bits[1] |= 1u << 6;
  if (v < 0x132A) bits[1] |= 1u << 9;
  if ((t.rtuType == 1 && v < 0x141B) || (t.rtuType == 2 && v < 0x141C) || t.rtuType == 3 || t.rtuType == 6)
    bits[2] |= 1u << 9;
  if ((t.rtuType == 2 && v >= 0x142B) || (t.rtuType == 3 && v >= 0x144E) || (t.rtuType == 6 && v >= 0x142C))
    bits[1] |= 1u << 14;
  return bits;
}

}  // namespace

LadderTarget LadderTargetOf(const std::uint8_t* reply) {
  auto byte = [reply](int index) { return ReplyDataByte(reply, kStatusBufferSize, index); };
  auto word = [reply](int index) { return ReplyDataWord(reply, kStatusBufferSize, index); };
  LadderTarget t;
  t.firmware = FirmwareVersionWord(byte(7), byte(8)) & 0xFFF;
  t.versionWord = 0x1000 + t.firmware;
  // The low four bits of byte 7 go above the 12-bit version: 1 with firmware 0x22A gives 0x122A.
  t.fullVersion = (byte(7) & 0x0F) << 12 | t.firmware;
  t.cpuKind = CpuKind(byte(17));
  for (const CpuKindRow& row : kCpuKinds) {
    if (row.kind != t.cpuKind) continue;
    t.rtuType = row.rtuType;
    t.processor = row.processor;
    t.downloadType = row.downloadType;
  }
  // Older firmware, except on the host type, yields a single option word from another place in the
  // reply. Words 1 and 2 are then zero, so a driver required there counts as missing unless it is
  // built in.
  if (t.firmware >= kCurrentOptionsFirmware || t.rtuType == kHostRtuType)
    t.options = {word(22), word(24), word(26)};
  else
    t.options = {word(28), 0, 0};
  return t;
}

LogicPartition LogicPartitionOf(const std::uint8_t* reply, int downloadType) {
  LogicPartition partition;
  const int frameEnd = FrameLength(reply) - 1;  // the last byte before the CRC
  const int items = reply[kFrameDataAt];
  // Each item takes four bytes: '$', an item code and a value with its high byte first. The loop
  // ends at the stated count or at the frame's end, whichever comes first, so a count too large
  // for the frame reads nothing beyond it.
  for (int i = 0, at = 8; i < items && at + 3 <= frameEnd; ++i, at += 4) {
    if (reply[at] != '$') continue;
    const std::uint32_t value = static_cast<std::uint32_t>(reply[at + 2] << 8 | reply[at + 3]);
    switch (reply[at + 1]) {
      case 0x0B: partition.logicStart = value; break;
      // Outside download type 3 the value is divided by 64, so 2048 becomes 32 KB.
      case 0x0C: partition.logicKb = downloadType == 3 ? value : value / 64; break;
      case 0x12: partition.eventLogStart = value; break;
      default: break;
    }
  }
  return partition;
}

std::string MissingDriverNames(const std::array<std::uint16_t, 3>& required, const LadderTarget& target) {
  const std::array<std::uint16_t, 3> builtIn = BuiltInDrivers(target);
  std::string names;
  for (int w = 0; w < 3; ++w) {
    // Leaves the bits that are required, not among the options and not built in: 0x0060 required
    // with 0x0020 present leaves 0x0040, bit 6.
    const unsigned missing = required[w] & ~target.options[w] & ~builtIn[w];
    for (int bit = 0; bit < 16; ++bit)
      if ((missing >> bit & 1) && kDriverNames[w][bit]) names += kDriverNames[w][bit];
  }
  return names;
}

bool CodeBaseMatches(const CompiledLogicHeader& header, const LadderTarget& target, std::uint32_t logicStart) {
  const std::uint32_t base = header.codeBase;
  if (header.zForm) {
    // The start is turned into 16-byte units, moved by a fixed amount and cut to 16 bits: a
    // logicStart of 0x10000 expects 0x9900 here and 0x5100 for type 2.
    if (target.downloadType == 1) return base == (((logicStart >> 4) + 0x8900) & 0xFFFF);
    if (target.downloadType == 2) return base == (((logicStart >> 4) + 0x4100) & 0xFFFF);
    return true;
  }
  // Only download type 0 is compared, and there a base of 0 fits any start.
  return target.downloadType != 0 || base == 0 || base == logicStart;
}

bool UsesProgramCode(const LadderTarget& target) {
  const int w = target.fullVersion;
  // Both ends of the second range are excluded, so 0x1000 and 0x122A themselves do not use program
  // code. The host type can qualify only through the first test.
  return w < 0x100 || (target.rtuType != kHostRtuType && w > 0x1000 && w < 0x122A);
}

}  // namespace Korvane32
