#pragma once
// The operand checks of the process calculations (AGA-8 gross and detail,
// steam flow), the same for both targets: each answers true, or reports the
// refusal of the first operand of the wrong type and answers false. Types are
// asked as an integer request, so a constant that fits 16 bits is an integer.
#include "ladder/LadderRecords.h"

class LadderCompilerBase;

namespace process_calc {

// Header feature bits the calculations need from the firmware.
inline constexpr int kFeatureAga8Gross = 0x2000;   // featureFlagsA
inline constexpr int kFeatureSteamFlow = 0x8000;   // featureFlagsA
inline constexpr int kFeatureAga8Detail = 0x0002;  // featureFlagsC

bool CheckAga8Gross(LadderCompilerBase& compiler, FUNCTYPE& cell);
bool CheckAga8Detail(LadderCompilerBase& compiler, FUNCTYPE& cell);
bool CheckSteamFlow(LadderCompilerBase& compiler, FUNCTYPE& cell);

}  // namespace process_calc
