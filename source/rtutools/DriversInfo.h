#pragma once
// The drivers list of an RTU as text: the RTU type code, one driver record of
// the Send driver info reply, and its line with columns padded to pixel widths
// by a text measurer (the window's font in the program, a fixed-width one in tests).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Korvane32 {

// The RTU type code from the low byte of the RTU status word; nothing for a
// CPU without drivers (VK-51).
std::optional<int> DriversInfoTypeCode(std::uint8_t statusLow);

struct DriverInfoRecord {
  bool present = false;            // false: the end of the list
  std::uint16_t loadAddress = 0;   // in paragraphs
  std::string name;                // up to 13 characters
  bool released = false;           // false: a beta release
  std::uint8_t version = 0;
  std::uint16_t sizeBytes = 0;
  std::uint16_t storedChecksum = 0;
  std::uint16_t computedChecksum = 0;
};
// Reads a record from the reply's data bytes; nothing when the reply is too
// short for the bytes a present driver needs.
std::optional<DriverInfoRecord> ReadDriverInfoRecord(std::span<const std::uint8_t> data);

// "Offset FLASH: 1K", "Offset RAM: 64K", "Offset:  5" or "Address: 0x0abc".
std::string DriverAddressText(std::uint16_t loadAddress, int typeCode, std::uint32_t ramStart, std::uint32_t ramSize);

using TextWidthFunction = std::function<int(std::string_view)>;

// Appends blanks until the text measures at least `targetWidth` or holds 256 characters.
void PadLineToWidth(std::string& text, int targetWidth, const TextWidthFunction& textWidth);

// The driver's whole line with its CRC verdict and line end.
std::string DriverInfoLine(const DriverInfoRecord& record, int typeCode, std::uint32_t ramStart,
                           std::uint32_t ramSize, const TextWidthFunction& textWidth);

}  // namespace Korvane32
