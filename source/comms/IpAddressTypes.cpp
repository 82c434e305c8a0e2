#include "comms/IpAddressTypes.h"

#include <bit>
#include <optional>

namespace Korvane32 {

namespace {

std::uint32_t Number(std::uint32_t address, int index) { return (address >> (8 * index)) & 0xFF; }

std::optional<std::uint32_t> ParseDotted(const std::string& text) {
  std::uint32_t value = 0;
  int field = 0;
  std::uint32_t number = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == '.') {
      if (digits == 0 || field == 3) return std::nullopt;
      value |= number << (8 * field++);
      number = 0;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      number = number * 10 + static_cast<std::uint32_t>(c - '0');
      if (number > 255) return std::nullopt;  // also stops any field too long for 32 bits
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || field != 3) return std::nullopt;
  return value | number << 24;
}

}  // namespace

std::uint32_t ParseIpAddress(const std::string& text) { return ParseDotted(text).value_or(0); }

bool IsIpAddressText(const std::string& text) { return ParseDotted(text).has_value(); }

std::string ToStdString(const char* text) { return text ? std::string(text) : std::string(); }

bool IpAddressType::IsValid(std::uint32_t address) const {
  return address == 0 || Number(address, 3) != 0;
}

bool SubnetAddressType::IsValid(std::uint32_t address) const {
  if (Number(address, 0) < 128) return false;
  const std::uint32_t mask = Number(address, 0) << 24 | Number(address, 1) << 16 |
                             Number(address, 2) << 8 | Number(address, 3);
  return std::countl_one(mask) + std::countr_zero(mask) == 32;
}

bool PcIpAddressType::IsValid(std::uint32_t address) const {
  return Number(address, 0) != 0 && Number(address, 3) != 0;
}

}  // namespace Korvane32
