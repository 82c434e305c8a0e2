/*
 * Turns dotted IPv4 text into a 32-bit value and checks such values against the rules of an
 * address's role. ParseDotted serves both public text functions, and Number takes single fields
 * back out for the IsValid checks.
 */
#include "comms/IpAddressTypes.h"

#include <bit>
#include <algorithm>
#include <optional>
#include <string_view>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

std::uint32_t Number(std::uint32_t address, int index) { return (address >> (8 * index)) & 0xFF; }

// Four dot-separated fields of digits only, each 0 to 255.
std::optional<std::uint32_t> ParseDotted(std::string_view text) {
  std::uint32_t value = 0;
  for (int field = 0; field < 4; ++field) {
    // The fourth field takes all the rest, so an extra dot lands in it and fails the length check.
    const std::size_t dot = field < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    const DigitRun number = ReadDigits(digits, 256);
    if (number.length == 0 || number.length != digits.size() || number.value > 255) return std::nullopt;
    value |= static_cast<std::uint32_t>(number.value) << (8 * field);
    text.remove_prefix(std::min(dot + 1, text.size()));
  }
  return value;
}

}  // namespace

std::uint32_t ParseIpAddress(const std::string& text) { return ParseDotted(text).value_or(0); }

bool IsIpAddressText(const std::string& text) { return ParseDotted(text).has_value(); }

std::string ToStdString(const char* text) { return text ? std::string(text) : std::string(); }

bool IpAddressType::IsValid(std::uint32_t address) const {
  return address == 0 || Number(address, 3) != 0;
}

bool SubnetAddressType::IsValid(std::uint32_t address) const {
  // Also stops the mask 0, whose 0 ones and 32 zeros would pass the sum below.
  if (Number(address, 0) < 128) return false;
  const std::uint32_t mask = Number(address, 0) << 24 | Number(address, 1) << 16 |
                             Number(address, 2) << 8 | Number(address, 3);
  return std::countl_one(mask) + std::countr_zero(mask) == 32;
}

bool PcIpAddressType::IsValid(std::uint32_t address) const {
  return Number(address, 0) != 0 && Number(address, 3) != 0;
}

}  // namespace Korvane32
