#include "comms/RtuFrame.h"

#include <array>

namespace Korvane32 {

namespace {

// The register after a byte of zeros shifted in, for each value of its high
// byte: the byte's data bits never reach the top within its eight shifts, so
// what the polynomial adds depends on the high byte alone.
constexpr std::array<std::uint16_t, 256> kByteSteps = [] {
  std::array<std::uint16_t, 256> steps{};
  for (int high = 0; high < 256; ++high) {
    std::uint16_t reg = static_cast<std::uint16_t>(high << 8);
    for (int bit = 0; bit < 8; ++bit) reg = static_cast<std::uint16_t>(reg & 0x8000 ? (reg << 1) ^ 0x1021 : reg << 1);
    steps[static_cast<std::size_t>(high)] = reg;
  }
  return steps;
}();

}  // namespace

// Each bit of the data is shifted in from the bottom, most significant first,
// the polynomial 0x1021 added whenever a one falls out of the top; no zeros
// are appended.
std::uint16_t Crc16(const std::uint8_t* data, int count) {
  std::uint16_t reg = 0;
  for (int i = 0; i < count; ++i)
    reg = static_cast<std::uint16_t>((reg << 8 | data[i]) ^ kByteSteps[reg >> 8]);
  return reg;
}

bool CheckCrc(const std::uint8_t* data, int count) {
  if (count < 0) return false;
  const std::uint16_t crc = Crc16(data, count);
  return data[count] == (crc >> 8) && data[count + 1] == (crc & 0xFF);
}

}  // namespace Korvane32
