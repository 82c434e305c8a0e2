/*
 * Turns raw RTU bytes into the text lines of a drivers list. ReadDriverInfoRecord decodes one
 * reply, and DriverInfoLine joins that record with the type code and RAM area, using
 * DriverAddressText for the place and PadLineToWidth for the columns. No state is kept between
 * calls.
 */
#include "rtutools/DriversInfo.h"

#include <cstdio>

namespace Korvane32 {

namespace {

constexpr std::size_t kNameWidth = 13;
constexpr std::size_t kMaxLine = 255;

// High byte first: 0x12, 0x34 reads as 0x1234. The caller must have checked that both bytes exist.
std::uint16_t Word(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

}  // namespace

std::optional<int> DriversInfoTypeCode(std::uint8_t statusLow) {
  // The mask keeps the top three bits and bit 0, so 0x7E is looked up as 0x60 and gives 2.
  switch (statusLow & 0xE1) {
    case 0x00: return 0;
    case 0x01: return 4;
    case 0x20: case 0x21: return 1;
    case 0x40: case 0x41: return std::nullopt;
    case 0x60: case 0x61: return 2;
    case 0x80: case 0x81: return 10;
    case 0xA0: return 5;
    case 0xA1: return 7;
    case 0xC0: return 6;
    case 0xC1: return 8;
    default: return 9;  // 0xE0, 0xE1
  }
}

std::optional<DriverInfoRecord> ReadDriverInfoRecord(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  DriverInfoRecord record;
  if (data[0] == 0) return record;
  // The last word read starts at byte 25, hence 27 bytes. An end mark needs only its first byte,
  // so it is tested earlier.
  if (data.size() < 27) return std::nullopt;
  record.present = true;
  record.loadAddress = Word(data, 1);
  for (std::size_t i = 3; i < 3 + kNameWidth && data[i] != 0; ++i) record.name += static_cast<char>(data[i]);
  record.released = data[16] != 0;
  record.version = data[17];
  record.sizeBytes = Word(data, 19);
  record.storedChecksum = Word(data, 23);
  record.computedChecksum = Word(data, 25);
  return record;
}

std::string DriverAddressText(std::uint16_t loadAddress, int typeCode, std::uint32_t ramStart, std::uint32_t ramSize) {
  const unsigned k = loadAddress;
  // A paragraph is 16 bytes, so 64 of them make 1K: 0xF840 shows as 1K. The flash ranges are
  // tested before RAM and win where they overlap.
  if ((typeCode == 9 || typeCode == 1) && k >= 0xF800) return Format("Offset FLASH: %uK", (k - 0xF800) / 64);
  if (typeCode == 2 && k >= 0xC000) return Format("Offset FLASH: %uK", (k - 0xC000) / 64);
  if (ramStart <= k && k < ramStart + ramSize) return Format("Offset RAM: %uK", (k - ramStart) / 64);
  if (typeCode == 6) return Format("Offset: %2u", k);
  return Format("Address: 0x%04x", k);
}

void PadLineToWidth(std::string& text, int targetWidth, const TextWidthFunction& textWidth) {
  while (text.size() < kMaxLine + 1 && textWidth(text) < targetWidth) text += ' ';
}

std::string DriverInfoLine(const DriverInfoRecord& record, int typeCode, std::uint32_t ramStart,
                           std::uint32_t ramSize, const TextWidthFunction& textWidth) {
  std::string name = Padded(record.name, kNameWidth);
  if (name == Padded("HB31 DRIVER", kNameWidth)) name = Padded("HBx DRIVER", kNameWidth);
  std::string line = name;
  int width = textWidth("ALLEN BRADLEY");
  // Each column starts at the summed widths of the widest sample texts plus a gap, measured from
  // the line's start, so a short field does not shift later ones.
  PadLineToWidth(line, width + 10, textWidth);
  line += DriverAddressText(record.loadAddress, typeCode, ramStart, ramSize);
  width += textWidth("Offset FLASH: 888K");
  PadLineToWidth(line, width + 30, textWidth);
  line += record.released ? Format("Version: %x", unsigned{record.version}) : Format("BETA: %x", unsigned{record.version});
  width += textWidth("Version: 888");
  PadLineToWidth(line, width + 40, textWidth);
  line += Format("Size: %uK", unsigned{record.sizeBytes} / 1024);
  PadLineToWidth(line, width + textWidth("Size: 888") + 50, textWidth);
  // The cut comes before the verdict is added, so a long line still ends with its CRC result.
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  if (record.storedChecksum == record.computedChecksum) return line + "CRC OK\n";
  if (name == Padded("AGA8_DETAIL", kNameWidth)) return line + "CRC N/A\n";
  return line + "CRC FAIL\n";
}

}  // namespace Korvane32
