#pragma once
// What a compile says of a cell it refuses: after the refusal's own line,
// the line of the cell's rung that names the element and its column.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
// Whether `lines` hold the refusal's line directly followed by `cellLine`.
testing::AssertionResult SaysRefused(const std::vector<std::string>& lines, const std::string& reason,
                                     const std::string& cellLine);

}  // namespace compilertest
