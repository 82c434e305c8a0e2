#pragma once
// What the simulated RTU knows of the module commands the pages send: every
// I/O Module Message received, and the setting each slot's module reports
// to the setting query (a temperature range, a battery size).
#include <cstdint>
#include <map>
#include <vector>

#include "SimFrame.h"

namespace rtusim {

struct ModuleSettingWords {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

struct ModuleCommandState {
  std::vector<Bytes> commands;  // the data bytes of each I/O Module Message, in order
  std::map<int, ModuleSettingWords> settings;  // by slot 1-64; a channel 0 sub-command 3 sets it
  std::uint8_t commandReply = 0;  // function code answering a module command (0 Simple Ack)
  bool shortSettingReply = false;  // the setting reply without its values
};

}  // namespace rtusim
