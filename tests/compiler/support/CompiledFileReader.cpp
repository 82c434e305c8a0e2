/*
 * Decodes a compiled logic file for tests and recomputes its two checksums. ReadCompiledFile hands
 * the file to the corpus, loads it and takes the header fields from fixed offsets, then derives
 * where the code ends and the data starts. The checksum functions work on bytes and a code end, so
 * a test can compare their results with what the file stores.
 */
#include "CompiledFileReader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CompileCorpus.h"

namespace compilertest {
namespace {

std::string Text(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t size) {
  std::string text;
  for (std::size_t i = at; i < at + size && i < b.size() && b[i] != 0; ++i) text.push_back(static_cast<char>(b[i]));
  return text;
}

// Words are stored high byte first: 12 34 reads as 0x1234. Both bytes must exist, which
// ReadCompiledFile ensures by testing the size first.
int Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

}  // namespace

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

CompiledFile ReadCompiledFile(const std::string& path) {
  testsupport::KeepCompiledFile(path);
  CompiledFile f;
  f.bytes = ReadBytes(path);
  const auto& b = f.bytes;
  // A shorter file returns with only its bytes filled in, so tailIsZero keeps its default of true.
  if (b.size() < 105) return f;
  f.fileName = Text(b, 5, 16);
  f.version = Text(b, 21, 8);
  f.lengthText = Text(b, 29, 8);
  f.compileTime = static_cast<std::uint32_t>(Word(b, 37)) << 16 | static_cast<std::uint32_t>(Word(b, 39));
  f.minFirmware = Word(b, 41);
  f.maxFirmware = Word(b, 43);
  f.featureA = Word(b, 45);
  f.minFeature = Text(b, 47, 16);
  f.maxFeature = Text(b, 63, 16);
  f.featureB = Word(b, 79);
  f.featureC = Word(b, 81);
  // The 32-bit lengths are split, low words at 83 and 85, high words at 87 and 89: 00 01 at 87 and
  // 23 45 at 83 give 0x12345.
  f.codeLength = static_cast<std::uint32_t>(Word(b, 87)) << 16 | static_cast<std::uint32_t>(Word(b, 83));
  f.dataLength = static_cast<std::uint32_t>(Word(b, 89)) << 16 | static_cast<std::uint32_t>(Word(b, 85));
  f.codeBase = Word(b, 91);
  f.checksumA = Word(b, 93);
  for (std::size_t i = 95; i < 105; ++i) f.tailIsZero = f.tailIsZero && b[i] == 0;
  f.codeEnd = f.codeLength >= 2 ? f.codeLength - 2 : 0;
  f.dataStart = b.size() >= f.dataLength ? b.size() - f.dataLength : 0;
  return f;
}

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

int ExpectedChecksumA(std::vector<std::uint8_t> file, std::size_t codeEnd) {
  file[codeEnd] = file[codeEnd + 1] = 0;  // checksum A is taken before checksum B is stored
  const std::size_t n = file.size() - 105;
  const std::uint8_t* from = file.data() + 105;
  const int older = n >= 2 ? Crc16(from, n - 2) & 0xFF : 0;
  const int newer = n >= 1 ? Crc16(from, n - 1) & 0xFF : 0;
  return older << 8 | newer;
}

std::vector<std::uint8_t> ExpectedChecksumB(const std::vector<std::uint8_t>& file, std::size_t codeEnd) {
  // The range starts at offset 0 and takes in the header, so checksum A at 93-94 must already be
  // stored.
  const std::uint16_t register16 = Crc16(file.data(), codeEnd) ^ 0xFFFF;
  return {static_cast<std::uint8_t>(register16 >> 8), static_cast<std::uint8_t>(register16)};
}

}  // namespace compilertest
