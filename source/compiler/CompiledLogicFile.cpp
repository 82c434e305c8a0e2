/*
 * Lays out the header of a compiled logic file in a buffer of its own, then patches a finished
 * image in place with data pointers, lengths and two checksums. The patching helpers test the
 * buffer size first and write nothing when it is too short. StoreChecksums has to come last:
 * checksum A covers the code and data, and checksum B covers the header with its lengths and
 * checksum A.
 */
#include "compiler/CompiledLogicFile.h"

#include <algorithm>
#include <cstring>

#include "ladder/CrcCalc.h"

namespace CompiledLogicFile {
namespace {

void PutBigEndian16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

// A text field: at most `size` characters, the rest zero (no terminator when full).
void PutText(std::uint8_t* at, std::size_t size, std::string_view text) {
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

}  // namespace

std::vector<std::uint8_t> FormatHeaderFields(const HeaderFields& fields) {
  std::vector<std::uint8_t> bytes(kHeaderFieldsEnd - kHeaderFieldsAt, 0);
  // Turns a file offset into a place in this buffer, which starts at offset 5: the version at 21
  // lands at index 16. Fields not written here, such as the lengths, stay zero.
  auto at = [&bytes](std::size_t offset) { return bytes.data() + (offset - kHeaderFieldsAt); };
  PutText(at(kFileNameAt), kFileNameSize, fields.fileName);
  PutText(at(kVersionAt), kVersionSize, kProgramVersion);
  // Only the first 8 digits of a longer number fit.
  PutText(at(kLengthTextAt), kLengthTextSize, std::to_string(fields.totalLength));
  std::uint8_t* time = at(kCompileTimeAt);
  PutBigEndian16(time, fields.compileTime >> 16);
  PutBigEndian16(time + 2, fields.compileTime & 0xFFFF);
  PutBigEndian16(at(kMinFirmwareAt), fields.minFirmware & 0xFFFF);
  PutBigEndian16(at(kMaxFirmwareAt), fields.maxFirmware & 0xFFFF);
  PutBigEndian16(at(kFeatureAAt), fields.featureFlagsA & 0xFFFF);
  PutText(at(kMinFeatureAt), kFeatureNameSize, fields.minFeature);
  PutText(at(kMaxFeatureAt), kFeatureNameSize, fields.maxFeature);
  PutBigEndian16(at(kFeatureBAt), fields.featureFlagsB & 0xFFFF);
  PutBigEndian16(at(kFeatureCAt), fields.featureFlagsC & 0xFFFF);
  PutBigEndian16(at(kCodeBaseAt), fields.codeBase & 0xFFFF);
  return bytes;
}

std::uint32_t ChecksumAccumulator(std::span<const std::uint8_t> bytes) {
  std::uint32_t accumulator = 0xFFFF;
  for (std::uint8_t byte : bytes) accumulator = crc_calc(byte, accumulator);
  return accumulator;
}

bool StoreDataPointer(std::vector<std::uint8_t>& file, std::size_t slot, DataPointerForm form, const Layout& layout) {
  const std::size_t width = form == DataPointerForm::Paragraphs ? 2 : 4;
  if (slot + width > layout.codeEnd || layout.codeEnd > file.size()) return false;
  // With dataStart 512 and slot 128 the offset is 512 - 128 + 2 = 386 (0x182), stored as 00 00 01
  // 82 or 82 01 00 00. The paragraph form ignores the slot: 512 / 16 = 32, stored as 20 00.
  const std::uint32_t offset = static_cast<std::uint32_t>(layout.dataStart - slot + 2);
  std::uint8_t* at = file.data() + slot;
  switch (form) {
    case DataPointerForm::BigEndianOffset:
      for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
      break;
    case DataPointerForm::LittleEndianOffset:
      for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(offset >> (8 * i));
      break;
    case DataPointerForm::Paragraphs: {
      const std::uint32_t paragraphs = static_cast<std::uint32_t>(layout.dataStart / kParagraph);
      at[0] = static_cast<std::uint8_t>(paragraphs);
      at[1] = static_cast<std::uint8_t>(paragraphs >> 8);
      break;
    }
  }
  return true;
}

void StoreLengths(std::vector<std::uint8_t>& file, const Layout& layout) {
  if (file.size() < kHeaderFieldsEnd) return;
  // The 2 counts checksum B. Each length is split into halves that are not adjacent: 0x12345 puts
  // 0x2345 at 83 and 1 at 87.
  const std::uint32_t code = static_cast<std::uint32_t>(layout.codeEnd + 2);
  const std::uint32_t data = static_cast<std::uint32_t>(layout.fileEnd - layout.dataStart);
  PutBigEndian16(file.data() + kCodeLengthLowAt, code & 0xFFFF);
  PutBigEndian16(file.data() + kDataLengthLowAt, data & 0xFFFF);
  PutBigEndian16(file.data() + kCodeLengthHighAt, code >> 16);
  PutBigEndian16(file.data() + kDataLengthHighAt, data >> 16);
}

std::uint32_t StoreChecksums(std::vector<std::uint8_t>& file, const Layout& layout) {
  if (file.size() < kChecksumAFrom || layout.codeEnd + 2 > file.size() || layout.codeEnd < kChecksumAFrom)
    return 0;
  const std::span<const std::uint8_t> bytes(file);
  // Taken while the two bytes at codeEnd still hold what the caller left there, so a second run
  // over the same file can give another value.
  const std::uint32_t a = ChecksumAccumulator(bytes.subspan(kChecksumAFrom));
  file[kChecksumAAt] = static_cast<std::uint8_t>(a >> 24);
  file[kChecksumAAt + 1] = static_cast<std::uint8_t>(a >> 16);
  // Checksum B keeps the low 16 bits inverted, low byte first, whereas A keeps the high 16 bits,
  // high byte first.
  const std::uint32_t b = ChecksumAccumulator(bytes.first(layout.codeEnd)) ^ 0xFFFF;
  file[layout.codeEnd] = static_cast<std::uint8_t>(b);
  file[layout.codeEnd + 1] = static_cast<std::uint8_t>(b >> 8);
  return a;
}

std::string_view FileNamePart(std::string_view path) {
  // A path that ends in a separator gives an empty name.
  const std::size_t cut = path.find_last_of(":\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace CompiledLogicFile
