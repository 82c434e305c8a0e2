#pragma once
// Which generator compiles an output cell, by its element code, for each
// target: the dispatch of compile_output, with the codes each target refuses
// and those that compile to nothing. One row per code; both targets share
// the generators and differ only in their rules.
#include <cstdint>

class LadderCompilerBase;

enum class OutputRule : std::uint8_t {
  Generate,      // the generator of the row compiles the cell
  Nothing,       // nothing is compiled, success
  NotSupported,  // refused: "Output function not supported by Pico/ZN31/32/33 compiler"
  NotValid,      // refused: "Not a valid output function"
  TargetOwn,     // the target's own generator (compile_target_output)
};

using OutputGenerator = bool (*)(LadderCompilerBase& compiler, int row, bool inputcond);

struct OutputDispatch {
  OutputRule rule = OutputRule::Nothing;
  OutputGenerator generator = nullptr;  // set for Generate
};

const OutputDispatch& HitachiOutputDispatch(std::uint8_t code);
const OutputDispatch& X86OutputDispatch(std::uint8_t code);
// Codes the 32-bit x86 compiler (RTU type 3) refuses before dispatching.
bool RefusedBy32BitX86(std::uint8_t code);

inline constexpr const char* kOutputNotSupported = "Output function not supported by Pico/ZN31/32/33 compiler";
inline constexpr const char* kOutputNotValid = "Not a valid output function";
inline constexpr const char* kNotSupportedBy32Bit = "ERROR: This function not yet supported by VK-50 compiler";
