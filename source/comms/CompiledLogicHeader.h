#pragma once
// The header of a compiled logic file (".LLO") as the ladder download reads
// it. Three forms, told apart by byte 0: 'X' and 'Z' are Hitachi code, any
// other byte x86 code (16-bit, or 32-bit when byte 106 is 0xE8). The fields
// lie at fixed offsets after the jump at the start; in the 'Z' form each
// lies one byte earlier. Words are high byte first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvane32 {

enum class LogicProcessor { kX86_16, kX86_32, kHitachi };

struct CompiledLogicHeaderOffsets {
  static constexpr int kLowestFirmware = 41;
  static constexpr int kHighestFirmware = 43;
  static constexpr int kDrivers1 = 45;
  static constexpr int kLowestText = 47;
  static constexpr int kHighestText = 63;
  static constexpr int kDrivers2 = 79;
  static constexpr int kDrivers3 = 81;
  static constexpr int kCodeBase = 91;
  static constexpr int kFormVersion = 104;  // 0 in a current file
  static constexpr int kX86Mode = 106;      // 0xE8: 32-bit x86 code
  static constexpr int kTextSize = 16;
  // Bytes an x86 header needs to hold every field.
  static constexpr int kSize = 107;
};

struct CompiledLogicHeader {
  static constexpr std::uint8_t kHitachiTag = 'X';
  static constexpr std::uint8_t kHitachiZTag = 'Z';
  static constexpr std::uint8_t kX86Tag = 0xEB;  // byte 3: the jump over the header

  bool zForm = false;
  LogicProcessor processor = LogicProcessor::kX86_16;
  // A tag of one of the three forms, a zero form-version byte and every field present.
  bool current = false;
  std::uint16_t lowestFirmware = 0;
  std::uint16_t highestFirmware = 0;
  std::array<std::uint16_t, 3> drivers{};
  std::string lowestText;   // what sets the lowest firmware, at most 16 characters
  std::string highestText;  // what sets the highest firmware
  std::uint16_t codeBase = 0;
};

// Reads the header from the first `count` bytes of a file. A file too short
// for its form's header is not current (its missing fields read as 0).
CompiledLogicHeader ReadCompiledLogicHeader(const std::uint8_t* bytes, std::size_t count);

}  // namespace Korvane32
