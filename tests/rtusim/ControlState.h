#pragma once
// What the simulated RTU keeps of the direct commands: restarts, CPU swaps,
// port unlocks and the weekday its clock was set with.
#include <cstdint>
#include <string>

namespace rtusim {

struct ControlState {
  int coldStarts = 0;
  int masterSwaps = 0;
  std::uint8_t weekday = 0;  // 1-7 as the last Set Real Time Clock sent it
  // Port unlock: the user the security driver knows, and what it answers a
  // request for another (1 Negative Ack as data code, 2 access denied, ...).
  std::string unlockUser = "engineer";
  std::string unlockCredential = "s3cret";
  std::uint8_t refusedUnlockCode = 2;
  bool portUnlocked = false;
  int unlockLevel = -1;  // the access level the last unlock request carried
};

}  // namespace rtusim
