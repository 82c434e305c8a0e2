/*
 * Checks the byte layout of a compiled file by calling the format functions on buffers in memory,
 * without running a compile. The header fields form a 90-byte block placed at offset 5, while the
 * lengths, data pointer and checksums are stored into the buffer of the whole file. These calls
 * share a layout of three offsets: the code end, the data start and the file's end. Expected
 * checksums and the header read back come from the same independent reader the driver's tests use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CompiledFileReader.h"
#include "compiler/CompiledLogicFile.h"

namespace {

using namespace CompiledLogicFile;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(CompiledLogicFile, ChecksumsOfAbcAre7EA9AndA8B6) {
  const std::uint32_t a = ChecksumAccumulator(Of("abc"));
  EXPECT_EQ(a, 0x7EA94957u);
  // Checksum A takes bits 24-31 and 16-23; checksum B the complement of the
  // low 16 bits, low byte first.
  EXPECT_EQ(a >> 24, 0x7Eu);
  EXPECT_EQ((a >> 16) & 0xFF, 0xA9u);
  // The low half is 0x4957 and its complement 0xB6A8, stored as A8 and then B6.
  const std::uint32_t b = a ^ 0xFFFF;
  EXPECT_EQ(b & 0xFF, 0xA8u);
  EXPECT_EQ((b >> 8) & 0xFF, 0xB6u);
}

// Both stored checksums agree with a plain bitwise CRC-16 of the ranges
// they cover: A over 105 to the end (B still zero), B over 0 to C - 1.
TEST(CompiledLogicFile, StoredChecksumsMatchAPlainCrcOverEveryLength) {
  for (std::size_t extra : {0u, 1u, 2u, 3u, 17u, 200u}) {
    // The buffer is 105 bytes of header, the code and two zero bytes for checksum B. With no data,
    // the data start and the file's end are both the buffer's size. An extra of 0 covers the case
    // without any code after the header.
    Bytes file(105 + extra + 2, 0);
    for (std::size_t i = 0; i < extra; ++i) file[105 + i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::size_t codeEnd = 105 + extra;
    // Checksum A lies at 93 and 94, inside the range of checksum B, so B is right only if A is
    // already in place.
    StoreChecksums(file, {codeEnd, file.size(), file.size()});
    EXPECT_EQ(file[93] << 8 | file[94], compilertest::ExpectedChecksumA(file, codeEnd)) << extra;
    EXPECT_EQ(Bytes(file.begin() + codeEnd, file.begin() + codeEnd + 2), compilertest::ExpectedChecksumB(file, codeEnd))
        << extra;
  }
}

TEST(CompiledLogicFile, HeaderFieldsAreLaidOutBigEndianWithTextsCut) {
  HeaderFields fields;
  fields.fileName = "ABCDEFGHIJKLMNOPQ.LLO";  // longer than 16
  fields.totalLength = 1234567890;            // 10 digits: the first 8 are kept
  fields.compileTime = 0x11223344;
  fields.minFirmware = 0x1210;
  fields.maxFirmware = 0x129F;
  fields.featureFlagsA = 0x12345;  // the low 16 bits only
  fields.featureFlagsB = 0x0080;
  fields.featureFlagsC = 0x0400;
  fields.minFeature = "0123456789ABCDEF";  // exactly 16: no terminator
  fields.maxFeature = "Old sqrt";
  fields.codeBase = 0x4100;
  // The filler 0xEE differs from the zeros the writer uses for padding, so bytes it did not touch
  // stay recognisable.
  Bytes file(105, 0xEE);
  const Bytes header = FormatHeaderFields(fields);
  ASSERT_EQ(header.size(), 90u);
  // Ninety bytes from offset 5 cover 5 to 94.
  std::copy(header.begin(), header.end(), file.begin() + 5);
  const std::string path = testing::TempDir() + "/header.bin";
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  const compilertest::CompiledFile read = compilertest::ReadCompiledFile(path);
  EXPECT_EQ(read.fileName, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(read.version, "2.5");
  EXPECT_EQ(read.lengthText, "12345678");
  EXPECT_EQ(read.compileTime, 0x11223344u);
  EXPECT_EQ(read.minFirmware, 0x1210);
  EXPECT_EQ(read.maxFirmware, 0x129F);
  EXPECT_EQ(read.featureA, 0x2345);
  EXPECT_EQ(read.minFeature, "0123456789ABCDEF");
  // The minimum feature fills all 16 bytes from 47 to 62, so a reader must stop at the field's
  // width and not look for a terminator.
  EXPECT_EQ(file[63], 'O');  // the maximum feature follows the full minimum feature directly
  EXPECT_EQ(read.maxFeature, "Old sqrt");
  EXPECT_EQ(read.featureB, 0x0080);
  EXPECT_EQ(read.featureC, 0x0400);
  EXPECT_EQ(read.codeBase, 0x4100);
  EXPECT_EQ(read.codeLength, 0u);  // lengths and checksum A come later
  EXPECT_EQ(read.checksumA, 0);
  EXPECT_EQ(file[24], 0);  // "2.5" is zero-padded
  EXPECT_EQ(file[104], 0xEE);  // the writer stops at offset 94
}

TEST(CompiledLogicFile, DataPointerForms) {
  const Layout layout{200, 208, 300};
  struct Case {
    DataPointerForm form;
    Bytes expected;
  };
  const Case cases[] = {
      {DataPointerForm::BigEndianOffset, {0x00, 0x00, 0x00, 0x5A}},    // 208 - 120 + 2 = 90
      {DataPointerForm::LittleEndianOffset, {0x5A, 0x00, 0x00, 0x00}},
      {DataPointerForm::Paragraphs, {13, 0x00, 0xEE, 0xEE}},            // 208 / 16
  };
  for (const Case& c : cases) {
    Bytes file(300, 0xEE);
    // The paragraph form writes two bytes, so the last two of the four compared keep the filler.
    ASSERT_TRUE(StoreDataPointer(file, 120, c.form, layout));
    EXPECT_EQ(Bytes(file.begin() + 120, file.begin() + 124), c.expected);
  }
  Bytes file(300, 0);
  // The four bytes would cover 198 to 201, but the code ends at 200.
  EXPECT_FALSE(StoreDataPointer(file, 198, DataPointerForm::BigEndianOffset, layout)) << "a slot past the code";
}

TEST(CompiledLogicFile, LengthsSplitIntoLowAndHighWords) {
  Bytes file(105, 0);
  // The code length includes checksum B: 0x12340 + 2 = 0x12342. The data length is 0x32350 -
  // 0x12350 = 0x20000. Both low words come first, 0x2342 and 0x0000, then both high words, 1 and
  // 2.
  StoreLengths(file, {0x12340, 0x12350, 0x32350});
  EXPECT_EQ(Bytes(file.begin() + 83, file.begin() + 91), (Bytes{0x23, 0x42, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02}));
}

TEST(CompiledLogicFile, FileNamePartTakesTheTextAfterTheLastSeparator) {
  EXPECT_EQ(FileNamePart("C:\\sites\\pump.sdb"), "pump.sdb");
  // A drive colon counts as a separator even with no backslash after it.
  EXPECT_EQ(FileNamePart("C:pump.sdb"), "pump.sdb");
  EXPECT_EQ(FileNamePart("/home/eng/sites/pump.sdb"), "pump.sdb");
  EXPECT_EQ(FileNamePart("pump.sdb"), "pump.sdb");
}

}  // namespace
