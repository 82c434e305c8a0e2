/*
 * Converts Intel HEX text into a padded binary image and computes the checksum stored in its last
 * two bytes. ReadHexImage goes over the text twice: the first pass checks the records and measures
 * the range, the second copies the data into a buffer of that size filled with 0xFF.
 * ConvertHexToBinary joins reading, conversion, checksum and writing, and writes no file unless
 * the whole text was accepted.
 */
#include "rtutools/FirmwareImage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "shell/FileSizeLimits.h"
#include "shell/NumberText.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"

namespace Korvane32 {

namespace {

// Lies above the highest base a segment record can give, 0xFFFF * 16 = 0xFFFF0, so it marks that
// no segment has been seen yet.
constexpr std::uint32_t kNoBase = 0x100000;
constexpr std::uint32_t kMaxSpan = 0x80000;
constexpr std::size_t kMaxLineLength = 127;

std::uint16_t SwapBytes(std::uint16_t value) { return static_cast<std::uint16_t>((value << 8) | (value >> 8)); }

struct HexRecord {
  std::uint8_t type = 0;
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data;
};

enum class LineResult { Ok, BadLine, BadChecksum };

// One record line without its line end.
LineResult ParseRecord(std::string_view line, HexRecord& record) {
  if (line.empty() || line.size() > kMaxLineLength || line.front() != ':') return LineResult::BadLine;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
    const DigitRun pair = ReadDigits(line.substr(i, 2), 0xFF, 16);
    if (pair.length < 2) break;
    bytes.push_back(static_cast<std::uint8_t>(pair.value));
  }
  // Five bytes are the least a record has: the count, two address bytes, the type and the
  // checksum.
  if (bytes.size() < 5) return LineResult::BadLine;
  const std::size_t count = bytes[0];
  if (bytes.size() < count + 5) return LineResult::BadLine;
  // The checksum byte makes the sum of the record 0 modulo 256. For ":02000002E0001C" the bytes
  // 02, 02, E0 and 1C add up to 0x100, which leaves 0. Bytes beyond the announced count are not
  // looked at.
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count + 5; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
  if (sum != 0) return LineResult::BadChecksum;
  record.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
  record.type = bytes[3];
  record.data.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(count));
  // RunPass reads both data bytes of a segment record without a check of its own, so the length
  // has to be settled here.
  if (record.type == 2 && record.data.size() != 2) return LineResult::BadLine;
  return LineResult::Ok;
}

// The padded end for a first pass that found data from `lowest` up to `end`.
std::uint32_t PaddedEnd(std::uint32_t lowest, std::uint32_t end) {
  // A span of 0x10000 grows to 0x18000, and 0x19000 to 0x20000. An exact multiple gains a whole
  // block, so 0x20000 becomes 0x28000. From 0x40000 on, the image is the full 0x80000.
  const std::uint32_t span = end - lowest;
  if (span <= 0x18000) return lowest + 0x18000;
  if (span < 0x40000) return lowest + (span / 0x8000 + 1) * 0x8000;
  return lowest + kMaxSpan;
}

// The first pass fills in the range. ReadHexImage then pads the end and sets the image pointer,
// which switches RunPass from measuring to copying.
struct PassState {
  std::uint32_t lowest = kNoBase;
  std::uint32_t end = 0;
  std::vector<std::uint8_t>* image = nullptr;  // null in the first pass
};

// One pass over the text; fills `result.error`/`line` on failure.
bool RunPass(std::string_view text, PassState& state, HexImage& result) {
  std::uint32_t base = 0;  // each pass starts without a segment
  std::size_t lineNumber = 0;
  std::size_t position = 0;
  HexRecord record;
  while (position < text.size()) {
    const std::size_t newline = text.find('\n', position);
    const bool terminated = newline != std::string_view::npos;
    std::string_view line = text.substr(position, terminated ? newline - position : std::string_view::npos);
    position = terminated ? newline + 1 : text.size();
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const LineResult parsed = ParseRecord(line, record);
    if (parsed != LineResult::Ok) {
      result.error = parsed == LineResult::BadLine ? HexImageError::BadLine : HexImageError::BadChecksum;
      result.line = lineNumber;
      return false;
    }
    if (record.type == 1) {
      // An end record that is the file's very last bytes counts as the end of the file reached.
      if (terminated) return true;
      break;
    }
    if (record.type == 2) {
      base = (static_cast<std::uint32_t>(record.data[0]) << 8 | record.data[1]) * 16;
      // The lower bound comes from segment records alone, not from data addresses. Segment 0xE000
      // sets it to 0xE0000 even when the first data byte lies higher.
      if (!state.image) state.lowest = std::min(state.lowest, base);
      continue;
    }
    // Record types other than data, end and segment are skipped once their checksum has passed.
    if (record.type != 0 || record.data.empty()) continue;
    const std::uint32_t first = base + record.address;
    const std::uint32_t last = first + static_cast<std::uint32_t>(record.data.size());
    if (!state.image) {
      state.end = std::max(state.end, last);
      continue;
    }
    // Data ahead of the first segment record has base 0 and is caught here, for example address
    // 0x0100 against a lower bound of 0xE0000. The test must come before the copy, whose offset
    // would otherwise wrap around.
    if (first < state.lowest || last > state.lowest + state.image->size()) {
      result.error = HexImageError::OutsideImage;
      result.line = lineNumber;
      return false;
    }
    std::copy(record.data.begin(), record.data.end(), state.image->begin() + (first - state.lowest));
  }
  result.error = HexImageError::NoEndRecord;
  return false;
}

bool CheckSpan(const PassState& state, HexImage& result) {
  // The first comparison guards the unsigned subtraction in the second. It also catches a text
  // without a segment record, where the lower bound is still 0x100000.
  if (state.lowest > state.end || state.end - state.lowest > kMaxSpan) {
    result.error = HexImageError::BadSpan;
    return false;
  }
  if (state.lowest != 0x80000 && state.lowest != 0xE0000) {
    result.error = HexImageError::BadBase;
    return false;
  }
  return true;
}

}  // namespace

// The register is kept with its two bytes exchanged between steps. Byte 0x00 on 0xFFFF gives
// 0x40BF in the usual order and 0xBF40 here, and FirmwareCrc's final inversion makes that 0x40BF.
std::uint16_t FirmwareCrcStep(std::uint8_t byte, std::uint16_t crc) {
  // The reflected CRC-16 step on the register with its bytes exchanged.
  std::uint16_t reflected = static_cast<std::uint16_t>(SwapBytes(crc) ^ byte);
  for (int bit = 0; bit < 8; ++bit)
    reflected = (reflected & 1) ? static_cast<std::uint16_t>((reflected >> 1) ^ 0xA001)
                                : static_cast<std::uint16_t>(reflected >> 1);
  return SwapBytes(reflected);
}

std::uint16_t FirmwareCrc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) crc = FirmwareCrcStep(byte, crc);
  return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

std::uint32_t FirmwareFileCrc(std::istream* file) {
  if (!file) return 0;
  // A stream that was read to its end refuses to seek until its flags are cleared. The last short
  // block sets them again, yet gcount still reports its bytes, so they are counted before the loop
  // ends.
  file->clear();
  file->seekg(0, std::ios::beg);
  std::uint16_t crc = 0xFFFF;
  char buffer[4096];
  while (*file) {
    file->read(buffer, sizeof buffer);
    for (std::streamsize i = 0; i < file->gcount(); ++i)
      crc = FirmwareCrcStep(static_cast<std::uint8_t>(buffer[i]), crc);
  }
  return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

HexImage ReadHexImage(std::string_view text) {
  HexImage result;
  PassState state;
  if (!RunPass(text, state, result) || !CheckSpan(state, result)) return result;
  state.end = PaddedEnd(state.lowest, state.end);
  result.bytes.assign(state.end - state.lowest, 0xFF);
  state.image = &result.bytes;
  // A failure in the second pass empties the buffer, so a half-filled image does not leave with
  // the error.
  if (!RunPass(text, state, result)) result.bytes.clear();
  return result;
}

std::vector<std::uint8_t> WithCrcTail(std::vector<std::uint8_t> image) {
  if (image.size() < 2) return image;
  const std::size_t body = image.size() - 2;
  // The checksum is written only where the second-last byte is 0xFF, as the padding leaves it, or
  // 0xFE; otherwise the image is returned unchanged. In a 0x18000-byte image the sum covers
  // 0x17FFE bytes and its low byte comes first.
  if (image[body] != 0xFF && image[body] != 0xFE) return image;
  const std::uint16_t crc = FirmwareCrc(std::span(image.data(), body));
  image[body] = static_cast<std::uint8_t>(crc & 0xFF);
  image[body + 1] = static_cast<std::uint8_t>(crc >> 8);
  return image;
}

// Rounds up to whole 16-byte units: 0 gives 0, 16 gives 1 and 17 gives 2.
std::uint32_t Paragraphs(std::uint64_t size) { return static_cast<std::uint32_t>((size + 15) / 16); }

int ConvertHexToBinary(const std::string& hexPath, const std::string& binPath) {
  std::error_code ignored;
  // Never remove the file being converted when both names are the same.
  if (std::filesystem::equivalent(hexPath, binPath, ignored)) return 1;
  // The old binary goes before the hex file is read, so that a conversion that fails later does
  // not leave an earlier image to be taken for the new one.
  std::filesystem::remove(binPath, ignored);
  const std::optional<std::string> text = ReadWholeFile(hexPath, FileSizeLimits::kIntelHexFile);
  if (!text) return 1;
  const HexImage image = ReadHexImage(*text);
  if (image.error != HexImageError::None) return 1;
  const std::vector<std::uint8_t> bytes = WithCrcTail(image.bytes);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return WriteFileSafely(binPath, view) == 0 ? 0 : 1;
}

}  // namespace Korvane32
