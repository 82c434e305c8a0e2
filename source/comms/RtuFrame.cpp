#include "comms/RtuFrame.h"

namespace Korvane32 {

std::uint16_t Crc16(const std::uint8_t* data, int count) {
  std::uint16_t reg = 0;
  for (int i = 0; i < count; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool carry = reg & 0x8000;
      reg = static_cast<std::uint16_t>(reg << 1 | ((data[i] >> bit) & 1));
      if (carry) reg ^= 0x1021;
    }
  }
  return reg;
}

bool CheckCrc(const std::uint8_t* data, int count) {
  if (count < 0) return false;
  const std::uint16_t crc = Crc16(data, count);
  return data[count] == (crc >> 8) && data[count + 1] == (crc & 0xFF);
}

}  // namespace Korvane32
