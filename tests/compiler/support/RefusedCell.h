#pragma once
// What a compile says of a cell it refuses: after the refusal's own line,
// the line of the cell's rung that names the element and its column; and
// the tables of cells that a target refuses, each compiled alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"

namespace compilertest {

// A cell as the compile window shows it: page, row and column from 1.
struct ShownCell {
  int page = 1;
  int row = 1;
  int col = 6;  // the output column
};

// "  ERROR: Page p Row r Cannot compile output block (Col 6, <element>)".
std::string RefusedOutputLine(std::uint8_t code, ShownCell at = {});
// "  ERROR: Page p Row r Cannot Compile Input (Col c, <element>)".
std::string RefusedInputLine(std::uint8_t code, ShownCell at = {});
// The refusal's line, then the output cell's line.
std::vector<std::string> RefusedOutput(const std::string& reason, std::uint8_t code, ShownCell at = {});

// What a whole compile gave: its result (0: compiled) and its lines.
struct CompileRun {
  int result = -1;
  std::vector<std::string> lines;
};

// A cell a compile refuses when it is the program's only element.
struct RefusedCase {
  std::string name;
  FUNCTYPE cell;
  // The refusal's own line; empty when the cell is refused without one.
  std::string reason;
  // The site's firmware and RTU type for this case; 0 keeps the compile's.
  int firmware = 0;
  int rtuType = 0;
};

// Compiles a program of one target with a case's firmware and RTU type.
using CaseCompile = std::function<CompileRun(const std::vector<Page>& pages, int firmware, int rtuType)>;

// Compiles each case's cell alone (an output as a rung of its own, an input
// ahead of a coil) and expects it refused: the compile fails, and all that
// its second phase says after naming the ladder file is the case's reason
// and the line naming the cell.
void ExpectEachRefused(const CaseCompile& compile, std::span<const RefusedCase> cases);
inline void ExpectRefused(const CaseCompile& compile, const RefusedCase& refused) {
  ExpectEachRefused(compile, {&refused, 1});
}

}  // namespace compilertest
