#pragma once
// The compiled logic file (".LLO"): an entry jump and a 105-byte header, the
// code from byte 105 (x86) or 106 (Hitachi), checksum B after the code, zero
// padding to a 16-byte boundary and the data segment. Multi-byte header
// values are big-endian. These helpers lay out the header and finish a file
// whose code and data have been written; the compiler's driver uses them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CompiledLogicFile {

// Offsets of the header fields.
inline constexpr std::size_t kFileNameAt = 5;
inline constexpr std::size_t kFileNameSize = 16;
inline constexpr std::size_t kVersionAt = 21;
inline constexpr std::size_t kVersionSize = 8;
inline constexpr std::size_t kLengthTextAt = 29;
inline constexpr std::size_t kLengthTextSize = 8;
inline constexpr std::size_t kCompileTimeAt = 37;
inline constexpr std::size_t kMinFirmwareAt = 41;
inline constexpr std::size_t kMaxFirmwareAt = 43;
inline constexpr std::size_t kFeatureAAt = 45;
inline constexpr std::size_t kMinFeatureAt = 47;
inline constexpr std::size_t kMaxFeatureAt = 63;
inline constexpr std::size_t kFeatureNameSize = 16;
inline constexpr std::size_t kFeatureBAt = 79;
inline constexpr std::size_t kFeatureCAt = 81;
inline constexpr std::size_t kCodeLengthLowAt = 83;
inline constexpr std::size_t kDataLengthLowAt = 85;
inline constexpr std::size_t kCodeLengthHighAt = 87;
inline constexpr std::size_t kDataLengthHighAt = 89;
inline constexpr std::size_t kCodeBaseAt = 91;
inline constexpr std::size_t kChecksumAAt = 93;
// Header fields written by the header writer: offsets 5 to 94.
inline constexpr std::size_t kHeaderFieldsAt = 5;
inline constexpr std::size_t kHeaderFieldsEnd = 95;
// Checksum A covers the file from here to its end.
inline constexpr std::size_t kChecksumAFrom = 105;
inline constexpr std::size_t kParagraph = 16;
inline constexpr const char* kProgramVersion = "2.5";

// What the header writer stores at offsets 5 to 94 (the lengths at 83-90 and
// checksum A at 93-94 are stored later, when the file is finished).
struct HeaderFields {
  std::string fileName;     // cut to 16 characters
  std::uint64_t totalLength = 0;  // shown as decimal text, its first 8 digits
  std::uint32_t compileTime = 0;  // seconds since 1970 UTC, low 32 bits
  int minFirmware = 0;
  int maxFirmware = 0xFFFF;
  int featureFlagsA = 0;
  int featureFlagsB = 0;
  int featureFlagsC = 0;
  std::string minFeature;  // cut to 16 characters
  std::string maxFeature;  // cut to 16 characters
  int codeBase = 0;
};

// The bytes of offsets 5 to 94 (index 0 is offset 5).
std::vector<std::uint8_t> FormatHeaderFields(const HeaderFields& fields);

// The checksum accumulator after stepping `crc_calc` from 0xFFFF over `bytes`.
std::uint32_t ChecksumAccumulator(std::span<const std::uint8_t> bytes);

// The places the driver knows once code and data are in the file.
struct Layout {
  std::size_t codeEnd = 0;     // C: offset of checksum B
  std::size_t dataStart = 0;   // D: a multiple of 16
  std::size_t fileEnd = 0;     // E: the file's length
};

enum class DataPointerForm {
  BigEndianOffset,     // Hitachi: 4 bytes, D - P + 2, high byte first
  LittleEndianOffset,  // 32-bit x86: 4 bytes, D - P + 2, low byte first
  Paragraphs,          // 16-bit x86: 2 bytes, D / 16, low byte first
};

// Stores the data pointer at `slot`; false when the slot does not lie in the
// code (nothing is written then).
bool StoreDataPointer(std::vector<std::uint8_t>& file, std::size_t slot, DataPointerForm form, const Layout& layout);
// Stores the code length (C + 2) and the data length (E - D) at 83-90.
void StoreLengths(std::vector<std::uint8_t>& file, const Layout& layout);
// Checksum A over 105 .. E-1 at 93-94, then checksum B over 0 .. C-1 at C
// and C+1. Returns the accumulator of checksum A (bits 16-31 are the value
// shown as "Checksum: %04X").
std::uint32_t StoreChecksums(std::vector<std::uint8_t>& file, const Layout& layout);

// The name that compiled file names are made from: the text after the last
// ':', '\' or '/' of a path, or the whole text when it has none.
std::string_view FileNamePart(std::string_view path);

}  // namespace CompiledLogicFile
