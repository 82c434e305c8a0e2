/*
 * Compiles ladder cells that a target is expected to refuse, one cell per program, and compares
 * what the compile reports with the exact lines expected. One shared formatter builds the line
 * that names page, row, column and element, so the input and output forms differ only in their
 * wording. The table check picks the rung's shape from the element's side, then cuts the output
 * down to what the second phase said, so lines printed before it do not affect the comparison.
 */
#include "RefusedCell.h"

#include <algorithm>

#include "compiler/LadderCompilerBase.h"
#include "ladder/ElementCodes.h"

namespace compilertest {

namespace {

std::string CellLine(const char* what, std::uint8_t code, ShownCell at) {
  return "  ERROR: Page " + std::to_string(at.page) + " Row " + std::to_string(at.row) + " " + what + " (Col " +
         std::to_string(at.col) + ", " + LadderCompilerBase::ElementName(code) + ")";
}

// What the second phase of a compile said after the line naming its ladder
// file.
std::vector<std::string> SaidInPhase2(const std::vector<std::string>& lines) {
  const auto phase = std::find(lines.begin(), lines.end(), "Phase 2 : Compiling Logic");
  // A compile that stopped before this phase, or right at its heading, gives one placeholder line;
  // the test also keeps phase + 2 from passing the end.
  if (phase == lines.end() || phase + 1 == lines.end()) return {"(no ladder file compiled)"};
  return {phase + 2, lines.end()};  // after the line naming the file
}

}  // namespace

std::string RefusedOutputLine(std::uint8_t code, ShownCell at) { return CellLine("Cannot compile output block", code, at); }

std::string RefusedInputLine(std::uint8_t code, ShownCell at) { return CellLine("Cannot Compile Input", code, at); }

std::vector<std::string> RefusedOutput(const std::string& reason, std::uint8_t code, ShownCell at) {
  return {reason, RefusedOutputLine(code, at)};
}

void ExpectEachRefused(const CaseCompile& compile, std::span<const RefusedCase> cases) {
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ElementInfo* row = FindElement(c.cell.code);
    // A code without a table row is placed as an output.
    const bool input = row && row->side == ElementSide::In;
    const Page page = {input ? RungRow({c.cell}, Coil(5)) : RungRow({}, c.cell)};
    const CompileRun run = compile({page}, c.firmware, c.rtuType);
    std::vector<std::string> expected;
    if (!c.reason.empty()) expected.push_back(c.reason);
    // The input stands in column 1 ahead of the coil; the output uses the default place, column 6.
    expected.push_back(input ? RefusedInputLine(c.cell.code, {1, 1, 1}) : RefusedOutputLine(c.cell.code));
    EXPECT_NE(run.result, 0);
    EXPECT_EQ(SaidInPhase2(run.lines), expected) << testing::PrintToString(run.lines);
  }
}

}  // namespace compilertest
