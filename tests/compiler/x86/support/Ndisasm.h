#pragma once
// The outside check of generated x86 code: ndisasm's reading of a byte
// range, one entry per instruction, with the ranges that hold data skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace x86test {

struct DisassembledLine {
  std::uint32_t offset = 0;
  std::string hex;   // the instruction's bytes as ndisasm prints them
  std::string text;  // mnemonic and operands
};

struct SkipRange {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// Disassembles `bytes` as 16- or 32-bit code. `syncPoints` are offsets
// where an instruction is known to start (ndisasm resynchronises there);
// `skip` ranges are data and produce no lines.
std::vector<DisassembledLine> Disassemble(const std::vector<std::uint8_t>& bytes, bool bits32,
                                          const std::vector<SkipRange>& skip = {},
                                          const std::vector<std::uint32_t>& syncPoints = {});

// The lines joined as "text; text; ..." for one-line comparisons.
std::string JoinText(const std::vector<DisassembledLine>& lines);

}  // namespace x86test
