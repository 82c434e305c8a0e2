#pragma once
// What the RTU's status reply told the configuration download, as the
// port, directory and pager blocks need it to decide what the firmware can take.
#include <cstdint>
#include <optional>

struct DownloadRtuFacts {
  int firmware = 0;          // 12 bits: 0x32F is version 1.32f
  int rtuType = 0;           // RTU type code derived from the CPU kind
  std::uint8_t cpuKind = 0;  // status byte 17
  std::uint16_t optionWords[3] = {};  // driver and feature bits of the firmware
  // Status byte 30 (port 2's board in the high nibble, port 3's in the low
  // one) when the CPU carries option boards and the reply holds the byte.
  std::optional<std::uint8_t> optionBoards;

  bool OptionBit(int word, std::uint16_t bit) const { return (optionWords[word - 1] & bit) != 0; }
};
