/*
 * Defines the header that stands before the ladder source file in the RTU and works out where
 * header and data lie. Building and parsing use the same offsets, so a field must keep its place
 * for headers already stored to stay readable. Text fields have a fixed width and are filled up
 * with zeros, while the two times are 32-bit numbers. The data address is derived from the header
 * address, so both follow the same download type.
 */
#include "comms/LadderSourceArea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

constexpr int kNameAt = 0;
constexpr int kNameWidth = 16;
constexpr int kVersionAt = 16;
constexpr int kVersionWidth = 8;
constexpr int kSizeAt = 24;
constexpr int kSizeWidth = 8;
constexpr int kFileTimeAt = 32;
constexpr int kDownloadTimeAt = 36;

// Writes no end mark and no padding: a shorter text relies on the buffer being zeroed beforehand,
// and a longer one is cut at the width.
void PutText(std::uint8_t* at, const std::string& text, int width) {
  std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(width)));
}

// High byte first whatever the PC's own order: 0x12345678 is stored as 12 34 56 78. Get32 reverses
// this.
void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t Get32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

}  // namespace

bool LadderSourceHeader::HoldsFile() const {
  // A version such as "2.1" marks a stored file. A zeroed area gives an empty version, and the
  // length test keeps both index reads within the text.
  return version.size() >= 2 && IsDigit(version[0]) && version[1] == '.';
}

int SourceAreaDownloadType(int rtuType) {
  switch (rtuType) {
    case 5: return 1;
    case 6: case 7: case 8: return 2;
    case 3: return 3;
    default: return 0;
  }
}

MemoryAddress SourceHeaderAddress(std::uint32_t areaStart, int rtuType) {
  return FileTransferAddress(areaStart, SourceAreaDownloadType(rtuType));
}

MemoryAddress SourceDataAddress(std::uint32_t areaStart, int rtuType) {
  MemoryAddress at = SourceHeaderAddress(areaStart, rtuType);
  // Real-mode paragraphs keep the segment of the area and an offset of 64.
  if (at.paragraphs) at.offset = kSourceHeaderSize;
  else at.Advance(kSourceHeaderSize);
  return at;
}

std::uint32_t MaxSourceFileBytes(int rtuType) {
  // Type 3 counts in KB and the others in 64ths of a KB, so their limit is 1023 KB: 1047552 bytes
  // less the 64 of the header is 1047488.
  const std::uint32_t kb = rtuType == 3 ? 0xFFFF : 0xFFFF / 64;
  return kb * 1024 - kSourceHeaderSize;
}

std::array<std::uint8_t, kSourceHeaderSize> BuildLadderSourceHeader(const std::string& name, std::uint32_t size,
                                                                     std::uint32_t fileTime,
                                                                     std::uint32_t downloadTime) {
  std::array<std::uint8_t, kSourceHeaderSize> header{};
  PutText(&header[kNameAt], name, kNameWidth);
  PutText(&header[kVersionAt], kSourceWriterVersion, kVersionWidth);
  // The size is stored as decimal text. The largest size allowed for type 3, 67107776, just fills
  // the eight digits.
  PutText(&header[kSizeAt], std::to_string(size), kSizeWidth);
  Put32(&header[kFileTimeAt], fileTime);
  Put32(&header[kDownloadTimeAt], downloadTime);
  return header;
}

LadderSourceHeader ParseLadderSourceHeader(const std::uint8_t* header) {
  LadderSourceHeader parsed;
  parsed.name = FixedText(header + kNameAt, kNameWidth);
  parsed.version = FixedText(header + kVersionAt, kVersionWidth);
  parsed.size = LeadingDecimal(FixedText(header + kSizeAt, kSizeWidth));
  parsed.fileTime = Get32(header + kFileTimeAt);
  parsed.downloadTime = Get32(header + kDownloadTimeAt);
  return parsed;
}

std::string FixedText(const std::uint8_t* bytes, int width) {
  // A field filled to its full width has no zero, and the search then ends at the width.
  const auto* end = std::find(bytes, bytes + width, 0);
  return std::string(bytes, end);
}

std::uint32_t LeadingDecimal(const std::string& text) {
  return static_cast<std::uint32_t>(ReadDigits(text, std::numeric_limits<std::uint32_t>::max()).value);
}

std::string LocalTimeText(std::time_t time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // A time that cannot be converted still gives the line break that callers build their text
  // around.
  if (!localtime_r(&time, &local)) return "\n";
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return text;
}

}  // namespace Korvane32
