#pragma once
// The simulated RTU's answers to the live windows: Get Data Frame (10) with
// a slot's words from MonitorState, and Get Multi Data (16) with register
// values from the registers that Set Multi Data (20) keeps in
// RtuState::config.words (unset registers read 0).
#include <vector>

#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kGetDataFrame = 10;
constexpr std::uint8_t kSendDataFrame = 11;
constexpr std::uint8_t kGetMultiData = 16;
constexpr std::uint8_t kSendMultiData = 17;

void AddMonitorHandlers(HandlerTable& table);

// A module of `type` and `version` in every slot of `modules` (slot 1 first),
// in the module list and with a data frame; `moving` makes its I/O values
// change at every read: input bits walk, counters count, analogue values
// swing between 0 and full scale (32640).
struct SlotModule {
  std::uint8_t type = 0;
  std::uint8_t version = 0;
};
void PutModules(RtuState& state, const std::vector<SlotModule>& modules, bool moving);
// The words of a moving slot after `reads` reads.
std::vector<std::uint16_t> MovingWords(std::uint8_t type, int reads);
// The modules `rtusim --modules all` puts in: one of each kind of page.
std::vector<SlotModule> ModulesOfEveryPage();

}  // namespace rtusim
