// The compile phases both generators share: the walk of a rung's AND/OR
// network with its false exits, the timer pre-pass, the rung pass over each
// block with chunking, and the link of label, call and function-block
// references. What each walk emits is the target's (the hooks in
// LadderCompilerBase.h).
#include <cstdio>
#include <memory>

#include "compiler/LadderCompilerBase.h"

namespace {

constexpr std::uint8_t kCodePeriodicTimer = 32;
constexpr std::uint8_t kCodeOnDelay = 33;
constexpr std::uint8_t kCodeOffDelay = 34;
constexpr int kMostUserJumps = 998;
constexpr int kMostPendingJumps = 995;

bool IsTimerCode(std::uint8_t code) { return code >= kCodePeriodicTimer && code <= kCodeOffDelay; }

}  // namespace

// ---- networks ----

bool LadderCompilerBase::compile_input(int row, int col, bool* inputcond) {
  *inputcond = false;
  if (col <= 0) return true;
  const int c = col - 1;
  int r = row;
  while (HasLink(r - 1, c)) --r;
  while (r < kGridRows && !IsElement(r, c)) ++r;
  if (r >= kGridRows) return true;
  bool condition = false;
  if (IsTimerCode(grid[r][c].code)) {
    // The timer's own network belongs to the pre-pass: test its output.
    if (!compile_input_cell(r, c, &condition)) return false;
  } else {
    bool left = false;
    if (!compile_input(r, c, &left)) return false;
    if (left) {
      if (!compile_chain(r, c)) return false;
      condition = true;
    } else if (!compile_input_cell(r, c, &condition)) {
      return false;
    }
  }
  if (!condition) return !emitFailed;
  while (HasLink(r, c) && r < kGridRows - 1) {
    ++r;
    if (IsElement(r, c) && !compile_branch(r, c)) return false;
  }
  *inputcond = true;
  return !emitFailed;
}

bool LadderCompilerBase::compile_chain(int row, int col) {
  const int before = compilerJumpCount;
  bool condition = false;
  if (!compile_input_cell(row, col, &condition)) return false;
  // A false condition anywhere leaves through this cell's false exit.
  if (condition && before > 0 && compilerJumpCount > before)
    compilerJumps[before - 1].target = compilerJumps[compilerJumpCount - 1].patch - FalseExitOpcodeSize();
  return !emitFailed;
}

bool LadderCompilerBase::compile_branch(int row, int col) {
  // The branches above, when true, skip this alternative.
  const int skip = compilerJumpCount;
  if (!EmitFalseExit()) return false;
  if (skip > 0) compilerJumps[skip - 1].target = codeCursor;
  std::uint8_t* alternative = codeCursor;
  bool left = false;
  if (!compile_input(row, col, &left)) return false;
  bool condition = false;
  if (left) {
    if (!compile_chain(row, col)) return false;
  } else if (!compile_input_cell(row, col, &condition)) {
    return false;
  }
  // An always-true alternative: a false exit that is never taken.
  if (codeCursor == alternative && !EmitNeverTakenFalseExit()) return false;
  compilerJumps[skip].target = codeCursor;
  return !emitFailed;
}
