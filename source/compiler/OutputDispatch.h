#pragma once
// What a target does with an output cell's element code is in the code's row
// of the element table (ladder/ElementCodes.h): its generator kind, and per
// target whether the target's handler of that kind generates it, nothing is
// compiled, or a rule refuses it with one of the lines below.
#include <string>

#include "ladder/ElementCodes.h"

// The line a refusing rule sends for a site of RTU type `rtuType`; empty
// for Generate and Nothing.
std::string RuleRefusalLine(CompileRule rule, int rtuType);

inline constexpr const char* kOutputNotSupported = "Output function not supported by Pico/ZN31/32/33 compiler";
inline constexpr const char* kOutputNotValid = "Not a valid output function";
// Names the site's RTU type, the one the 32-bit code is compiled for.
inline constexpr const char* kNotSupportedByRtu = "ERROR: This function not yet supported by %s compiler";
