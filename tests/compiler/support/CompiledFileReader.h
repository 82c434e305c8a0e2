#pragma once
// An independent reading of a compiled logic file for the tests: every header
// field, the layout the lengths give, and both checksums recomputed with a
// plain bitwise CRC-16 (initial 0xFFFF, reflected polynomial 0xA001).
#include <cstdint>
#include <string>
#include <vector>

namespace compilertest {

struct CompiledFile {
  std::vector<std::uint8_t> bytes;
  std::string fileName;     // offset 5, up to 16 characters
  std::string version;      // offset 21
  std::string lengthText;   // offset 29
  std::uint32_t compileTime = 0;
  int minFirmware = 0;
  int maxFirmware = 0;
  int featureA = 0;
  std::string minFeature;
  std::string maxFeature;
  int featureB = 0;
  int featureC = 0;
  std::uint32_t codeLength = 0;  // C + 2
  std::uint32_t dataLength = 0;
  int codeBase = 0;
  int checksumA = 0;  // offsets 93-94, high byte first
  std::size_t codeEnd = 0;    // C
  std::size_t dataStart = 0;  // D
  bool tailIsZero = true;     // offsets 95-104
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
CompiledFile ReadCompiledFile(const std::string& path);

// The plain CRC-16 register of `bytes` (initial 0xFFFF, reflected 0xA001).
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count);
// Checksum A as the file must hold it: over offsets 105 to the end with
// checksum B still zero, the low bytes of the register after all but the last
// two bytes and after all but the last one.
int ExpectedChecksumA(std::vector<std::uint8_t> file, std::size_t codeEnd);
// Checksum B as two bytes, complement of the register, high byte first.
std::vector<std::uint8_t> ExpectedChecksumB(const std::vector<std::uint8_t>& file, std::size_t codeEnd);

}  // namespace compilertest
