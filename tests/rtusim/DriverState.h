#pragma once
// The firmware drivers the simulated RTU reports as loaded (Request driver info).
#include <cstdint>
#include <string>
#include <vector>

namespace rtusim {

struct LoadedDriver {
  std::uint16_t address = 0;  // load address in 16-byte paragraphs
  std::string name;           // up to 13 characters are sent
  bool released = true;       // false: a beta release
  std::uint8_t version = 0;
  std::uint16_t sizeBytes = 0;
  std::uint16_t storedChecksum = 0;
  std::uint16_t computedChecksum = 0;
};

struct DriverState {
  std::vector<LoadedDriver> drivers;  // driver number k is drivers[k - 1]
};

}  // namespace rtusim
