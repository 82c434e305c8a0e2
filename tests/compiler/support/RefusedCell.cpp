#include "RefusedCell.h"

#include <algorithm>

#include "compiler/LadderCompilerBase.h"

namespace compilertest {

namespace {

std::string CellLine(const char* what, std::uint8_t code, ShownCell at) {
  return "  ERROR: Page " + std::to_string(at.page) + " Row " + std::to_string(at.row) + " " + what + " (Col " +
         std::to_string(at.col) + ", " + LadderCompilerBase::ElementName(code) + ")";
}

}  // namespace

std::string RefusedOutputLine(std::uint8_t code, ShownCell at) { return CellLine("Cannot compile output block", code, at); }

std::string RefusedInputLine(std::uint8_t code, ShownCell at) { return CellLine("Cannot Compile Input", code, at); }

std::vector<std::string> RefusedOutput(const std::string& reason, std::uint8_t code, ShownCell at) {
  return {reason, RefusedOutputLine(code, at)};
}

testing::AssertionResult SaysRefused(const std::vector<std::string>& lines, const std::string& reason,
                                     const std::string& cellLine) {
  const auto at = std::adjacent_find(lines.begin(), lines.end(), [&](const std::string& line, const std::string& next) {
    return line == reason && next == cellLine;
  });
  if (at != lines.end()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no \"" << reason << "\" followed by \"" << cellLine << "\" in "
                                     << testing::PrintToString(lines);
}

}  // namespace compilertest
