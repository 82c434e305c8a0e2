/*
 * Builds Intel-HEX lines as text, so that tests can join them into a firmware file. Record does
 * the formatting, and the segment and data helpers only choose the record type and the bytes. A
 * segment line belongs before the data it applies to, and the end line comes last.
 */
#pragma once
// Intel-HEX record lines for firmware file fixtures.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rtutoolstest {

// One record line with its checksum.
inline std::string Record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
  // The count is one byte, so data may hold at most 255 bytes.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  for (auto b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  // Makes all bytes add up to 0 modulo 256: segment 8000 sums to 0x84, giving 7C.
  bytes.push_back(static_cast<std::uint8_t>(-sum));
  std::string line = ":";
  char pair[3];
  for (auto b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  return line + "\r\n";
}
inline std::string Segment(std::uint16_t segment) {
  return Record(2, 0, {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment & 0xFF)});
}
inline std::string Data(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  return Record(0, address, data);
}
inline const std::string kEnd = ":00000001FF\r\n";

}  // namespace rtutoolstest
