#pragma once
// The generator that compiles an output cell, by its element code. What
// each target does with a code (generate, compile nothing, or refuse) is in
// the code's row of the element table (ladder/ElementCodes.h); the
// generators here call the target's generator slot of the code.
#include <cstdint>
#include <string>

#include "ladder/ElementCodes.h"

class LadderCompilerBase;

using OutputGenerator = bool (*)(LadderCompilerBase& compiler, int row, bool inputcond);

// The generator of an output code; null for a code that has none.
OutputGenerator OutputGeneratorOf(std::uint8_t code);
// The line a refusing rule sends for a site of RTU type `rtuType`; empty
// for Generate and Nothing.
std::string RefusalText(CompileRule rule, int rtuType);

inline constexpr const char* kOutputNotSupported = "Output function not supported by Pico/ZN31/32/33 compiler";
inline constexpr const char* kOutputNotValid = "Not a valid output function";
// Names the site's RTU type, the one the 32-bit code is compiled for.
inline constexpr const char* kNotSupportedByRtu = "ERROR: This function not yet supported by %s compiler";
// The end of the line that refuses an element whose generator the target
// lacks; the line starts with the cell and the element's editor name.
inline constexpr const char* kNotAvailable = " is not available in this compiler";
