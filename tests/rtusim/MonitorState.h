#pragma once
// What the simulated RTU shows the live windows: each module slot's data
// frame (Get Data Frame) and how it numbers its module block reply.
#include <cstdint>
#include <map>
#include <vector>

namespace rtusim {

struct ModuleSlot {
  bool present = true;  // false: reply data byte 0 is zero, no module answers
  std::vector<std::uint16_t> words;  // the slot's data words from word 0 (its block holds 16)
  // Moving values: every read of the slot steps them on (MoveModuleWords).
  bool moving = false;
  std::uint8_t type = 0;  // the module type the moving values suit
  int reads = 0;
};

struct MonitorState {
  std::map<int, ModuleSlot> moduleSlots;  // by slot number 1-64
  // The own message number in the module block reply's byte 5; not zero
  // asks the PC for a Simple Ack.
  std::uint8_t moduleBlockNumber = 0;
};

}  // namespace rtusim
