#include "RefusedCell.h"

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

}  // namespace compilertest
