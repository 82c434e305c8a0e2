/*
 * Advances a byte-swapped CRC-16 by one byte, using a table built at compile time.
 */
#include "ladder/CrcCalc.h"

#include <array>

namespace {

// The CRC-16/ARC table (reflected polynomial 0xA001), each entry byte-swapped.
constexpr std::array<std::uint16_t, 256> BuildSwappedTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ 0xA001 : entry >> 1;
    // Entry 1 works out as 0xC0C1 and is stored as 0xC1C0, to match the swapped register.
    table[i] = static_cast<std::uint16_t>(((entry & 0xFF) << 8) | (entry >> 8));
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kSwappedTable = BuildSwappedTable();

}  // namespace

std::uint32_t crc_calc(unsigned byte, std::uint32_t crc) {
  const unsigned index = ((crc >> 8) ^ byte) & 0xFF;
  return (crc << 8) ^ kSwappedTable[index];
}
