#pragma once
// The firmware range the next compilations serve: one record of four
// radio-button states for the whole program run, shared by every site window
// and not saved. The first state that is set picks the target firmware word.
#include <cstdint>

struct CompileTargetChoiceRecord {
  std::uint16_t states[4] = {1, 0, 0, 0};
};

// The program's one choice; the target dialog reads and writes it on the GUI thread.
extern CompileTargetChoiceRecord CompileTargetChoice;

// The firmware word of each state: 0x143A, 0x129F, 0x127B, 0x121D.
inline constexpr int kTargetFirmwareWords[4] = {0x143A, 0x129F, 0x127B, 0x121D};

// The word of the first set state; 0x143A when none is set.
int TargetFirmwareWord(const CompileTargetChoiceRecord& choice);
