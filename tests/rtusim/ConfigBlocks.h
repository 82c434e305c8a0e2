#pragma once
// The configuration a PC has downloaded into the simulated RTU, kept as the
// RTU would hold it, so that tests can compare it with the site it came from.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SimFrame.h"

namespace rtusim {

struct PstnSettings {
  std::array<std::uint16_t, 4> values{};
  std::string modemString;
};

struct TmrPortSettings {
  std::uint8_t port = 0;
  std::uint16_t inactivity = 0;
  std::uint16_t hangUp = 0;
};

struct PhoneNumbers {
  std::uint8_t rtu = 0;
  std::string primary;
  std::string secondary;
};

struct TmrDirectoryRecord {
  std::uint8_t rtu = 0;
  std::uint8_t prefix = 0;
  std::uint16_t identity = 0;
};

struct EthernetSettings {
  std::array<std::uint8_t, 4> ipAddress{};
  std::array<std::uint8_t, 4> gateway{};
  std::array<std::uint8_t, 4> subnetMask{};
  std::uint8_t ipType = 0;
};

inline constexpr int kPagerSteps = 15;  // five sequences of three calls

struct PagerSettings {
  bool newForm = false;
  std::uint8_t pagerType = 0;
  std::vector<std::string> numberTexts{};    // newer form
  std::vector<std::uint32_t> numberValues{}; // older form
  std::array<std::uint16_t, kPagerSteps> groups{};
  std::array<std::uint8_t, kPagerSteps> waits{};
  std::string password{};
};

struct ConfigBlocks {
  // Set Multi Data: '$' parameter items and the module, port and network tables.
  std::map<std::uint16_t, std::uint16_t> words;
  // Set Data Block: the 16-bit words of each block, by block number.
  std::map<std::uint8_t, std::vector<std::uint16_t>> dataBlocks;
  std::map<std::uint8_t, PstnSettings> pstn;  // by port index
  std::vector<TmrPortSettings> tmrPorts;      // as the last TMR request set them
  std::map<int, PhoneNumbers> phoneDirectory;  // newer form, by entry index
  std::vector<PhoneNumbers> phoneNumbers;      // older form, in the order received
  std::vector<TmrDirectoryRecord> tmrDirectory;  // in the order received
  std::map<std::uint8_t, EthernetSettings> ethernet;  // by port index
  std::optional<PagerSettings> pager;
};

}  // namespace rtusim
