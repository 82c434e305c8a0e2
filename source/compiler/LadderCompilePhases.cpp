// The compile phases both generators share: the walk of a rung's AND/OR
// network with its false exits, the timer pre-pass, the rung pass over each
// block with chunking, and the link of label, call and function-block
// references. What each walk emits is the target's (the hooks in
// LadderCompilerBase.h).
#include <algorithm>
#include <cstdio>
#include <memory>

#include "compiler/LadderCompilerBase.h"
#include "ladder/ElementCodes.h"

namespace {

// CheckJumpCounts compares these after each block: 998 user jumps still pass and 999 are refused.
constexpr int kMostUserJumps = 998;
constexpr int kMostPendingJumps = 995;

bool IsTimerCode(std::uint8_t code) { return code >= CodeByte(LadderFuncCode::PeriodicTimer) && code <= CodeByte(LadderFuncCode::OffDelay); }

}  // namespace

// ---- networks ----

bool LadderCompilerBase::compile_input(int row, int col, bool* inputcond) {
  *inputcond = false;
  // Column 0 hangs on the power rail, so there is nothing to test. An inputcond of false with a
  // true result means "no condition", not a failure.
  if (col <= 0) return true;
  const int c = col - 1;
  // Climb to the top of the cells linked in the column to the left, then come down to its first
  // element, so that the parallel branches are compiled from top to bottom.
  int r = row;
  while (HasLink(r - 1, c)) --r;
  while (r < kGridRows && !IsElement(r, c)) ++r;
  if (r >= kGridRows) return true;
  bool condition = false;
  if (IsTimerCode(state.grid[r][c].code)) {
    // The timer's own network belongs to the pre-pass: test its output.
    if (!CompileInputCell(r, c, &condition)) return false;
  } else {
    bool left = false;
    if (!compile_input(r, c, &left)) return false;
    if (left) {
      if (!compile_chain(r, c)) return false;
      condition = true;
    } else if (!CompileInputCell(r, c, &condition)) {
      return false;
    }
  }
  // Power that arrives without a condition makes the whole OR true, so the branches below it need
  // no code.
  if (!condition) return !state.emitFailed;
  while (HasLink(r, c) && r < kGridRows - 1) {
    ++r;
    if (IsElement(r, c) && !compile_branch(r, c)) return false;
  }
  *inputcond = true;
  return !state.emitFailed;
}

// Compiles the cell as an AND with the code already emitted on its left. The last open false exit
// of that code is aimed at the jump instruction this cell has just added, found by stepping back
// from its patch over the opcode. A cell that adds no jump, such as one without a condition,
// leaves the older exit open for the next cell to land.
bool LadderCompilerBase::compile_chain(int row, int col) {
  const int before = state.compilerJumpCount;
  bool condition = false;
  if (!CompileInputCell(row, col, &condition)) return false;
  // A false condition anywhere leaves through this cell's false exit.
  if (condition && before > 0 && state.compilerJumpCount > before)
    state.compilerJumps[before - 1].target = state.compilerJumps[state.compilerJumpCount - 1].patch - JumpForm().opcodeSize;
  return !state.emitFailed;
}

// Compiles the cell and all to its left as one more alternative of an OR. With one false exit per
// contact, A and B in series over C gives: jump 0 (A) goes to jump 1 (B), jump 1 to the start of
// C, jump 2 (the skip) behind C, and jump 3 (C) stays open. The newest entry in compilerJumps must
// be the network's open false exit, because that is the one later code lands.
bool LadderCompilerBase::compile_branch(int row, int col) {
  // The branches above, when true, skip this alternative.
  const int skip = state.compilerJumpCount;
  if (!EmitFalseExit()) return false;
  if (skip > 0) state.compilerJumps[skip - 1].target = state.codeCursor;
  std::uint8_t* alternative = state.codeCursor;
  bool left = false;
  if (!compile_input(row, col, &left)) return false;
  bool condition = false;
  if (left) {
    if (!compile_chain(row, col)) return false;
  } else if (!CompileInputCell(row, col, &condition)) {
    return false;
  }
  // An always-true alternative: a false exit that is never taken.
  if (state.codeCursor == alternative && !EmitNeverTakenFalseExit()) return false;
  state.compilerJumps[skip].target = state.codeCursor;
  return !state.emitFailed;
}

// ---- compiler jumps ----

namespace {

// Reads a signed displacement, most significant byte first whatever the byte order in the code.
// Little-endian FE FF gives 0xFFFE, whose top bit is set, so the upper bits are filled and the
// result is -2. At 64 bits there is nothing to extend, and the shift would be undefined.
std::int64_t ReadDisplacement(const CompilerJumpForm& form, const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 0; i < form.width; ++i) {
    const int byte = form.bigEndian ? i : form.width - 1 - i;
    value = (value << 8) | at[byte];
  }
  const int bits = 8 * form.width;
  if (bits < 64 && (value >> (bits - 1)) & 1) value |= ~std::uint64_t{0} << bits;
  return static_cast<std::int64_t>(value);
}

// Stores the low bytes of the value: 300 (0x012C) at width 2 becomes 2C 01 little-endian or 01 2C
// big-endian.
void WriteDisplacement(const CompilerJumpForm& form, std::uint8_t* at, std::int64_t value) {
  for (int i = 0; i < form.width; ++i) {
    const int shift = form.bigEndian ? 8 * (form.width - 1 - i) : 8 * i;
    at[i] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
  }
}

}  // namespace

// Emits a jump with a zero displacement and records where that displacement lies. Its target stays
// null until compile_chain, compile_branch or SetLatestJumpTarget sets it, and
// ResolveCompilerJumps writes the real distance.
bool LadderCompilerBase::EmitFalseExit(const char* fullMessage) {
  const CompilerJumpForm form = JumpForm();
  static constexpr std::uint8_t kOpenDisplacement[8] = {};
  if (!EmitCode(form.opcode, static_cast<std::size_t>(form.opcodeSize))) {
    state.emitFailed = true;
    return false;
  }
  std::uint8_t* patch = state.codeCursor;
  if (!EmitCode(kOpenDisplacement, static_cast<std::size_t>(form.width))) {
    state.emitFailed = true;
    return false;
  }
  return AddCompilerJump(patch, fullMessage);
}

// The short jump passes over the false exit behind it: 3 bytes for a one-byte opcode with a
// two-byte displacement. The exit is there so that the list has an open entry to land.
bool LadderCompilerBase::EmitNeverTakenFalseExit() {
  const CompilerJumpForm form = JumpForm();
  if (!EmitCode({form.shortJump, static_cast<std::uint8_t>(form.opcodeSize + form.width)})) {
    state.emitFailed = true;
    return false;
  }
  return EmitFalseExit();
}

// Writes the displacements of the pending jumps and empties the list, also when it fails. It has
// to run while the code is still in the buffer, since patches and targets are pointers into it.
bool LadderCompilerBase::ResolveCompilerJumps() {
  const CompilerJumpForm form = JumpForm();
  const int count = state.compilerJumpCount;
  state.compilerJumpCount = 0;
  auto distance = [&](const std::uint8_t* patch, const std::uint8_t* target) -> std::int64_t {
    return target - patch - form.width;
  };
  // With a segment, displacements wrap around, so any two places inside its first form.segment
  // bytes reach each other. Without one, the distance must lie between least and most.
  auto reaches = [&](const std::uint8_t* patch, const std::uint8_t* target) {
    if (form.segment) return target >= state.codeStart && target - state.codeStart < form.segment && patch + form.width - state.codeStart <= form.segment;
    const std::int64_t d = distance(patch, target);
    return d >= form.least && d <= form.most;
  };
  // Where the jump at `at` goes, as its displacement is written.
  const int jumpSize = form.opcodeSize + form.width;
  auto destination = [&](std::uint8_t* at) {
    // A wrapped displacement reads back negative. With a 65536-byte segment and a 3-byte jump at
    // offset 0, a distance of 40000 reads as -25536, the offset becomes -25533, and the modulo
    // brings it back to 40003.
    std::int64_t offset = at - state.codeStart + jumpSize + ReadDisplacement(form, at + form.opcodeSize);
    if (form.segment) offset = ((offset % form.segment) + form.segment) % form.segment;
    return state.codeStart + offset;
  };
  for (int i = 0; i < count; ++i) {
    const CompilerJump& jump = state.compilerJumps[i];
    // An exit that was not landed keeps its zero displacement and goes on with the next
    // instruction.
    if (!jump.target) continue;
    if (!reaches(jump.patch, jump.target)) {
      message_out(kJumpTooFar);
      state.emitFailed = true;
      return false;
    }
    WriteDisplacement(form, jump.patch, distance(jump.patch, jump.target));
  }
  if (!form.threads) return true;
  // A false exit that lands on another false exit goes straight on to where
  // the chain ends, as far as its displacement reaches.
  for (int i = 0; i < count; ++i) {
    const CompilerJump& jump = state.compilerJumps[i];
    std::uint8_t* target = jump.target;
    if (!target) continue;
    // The hop limit ends a ring of jumps that lead to each other. The loop relies on the pass
    // above having written the displacements, because it reads them back from the code.
    for (int hops = 0; hops < kMaxCompilerJumps; ++hops) {
      if (target < state.codeStart || target + jumpSize > state.codeCursor ||
          !std::equal(form.opcode, form.opcode + form.opcodeSize, target))
        break;
      std::uint8_t* next = destination(target);
      if (next == target || !reaches(jump.patch, next)) break;
      target = next;
    }
    WriteDisplacement(form, jump.patch, distance(jump.patch, target));
  }
  return true;
}

// Returns the address of the displacement byte for LandShortBranch to fill in, or null when the
// code did not fit, which LandShortBranch refuses.
std::uint8_t* LadderCompilerBase::StartShortBranch(std::uint8_t opcode) {
  if (!EmitCode({opcode, 0x00})) {
    state.emitFailed = true;
    return nullptr;
  }
  return state.codeCursor - 1;
}

bool LadderCompilerBase::LandShortBranch(std::uint8_t* displacement) {
  if (!displacement || state.emitFailed) return false;
  const std::ptrdiff_t d = state.codeCursor - (displacement + 1);
  if (d < -128 || d > 127) {
    message_out(kJumpTooFar);
    state.emitFailed = true;
    return false;
  }
  *displacement = static_cast<std::uint8_t>(d & 0xFF);
  return true;
}

// The distance counts from the end of this two-byte branch: a target 10 bytes before the cursor
// gives -12, stored as F4.
bool LadderCompilerBase::EmitShortBranchBack(std::uint8_t opcode, const std::uint8_t* target) {
  const std::ptrdiff_t d = target - (state.codeCursor + 2);
  if (d < -128 || d > 127) {
    message_out(kJumpTooFar);
    state.emitFailed = true;
    return false;
  }
  if (!EmitCode({opcode, static_cast<std::uint8_t>(d & 0xFF)})) state.emitFailed = true;
  return !state.emitFailed;
}

// ---- phase 1: timers ----

bool LadderCompilerBase::CompileTimerCell(int row, int col) {
  const std::uint8_t code = state.grid[row][col].code;
  bool condition = false;
  if (!compile_input(row, col, &condition) || state.emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input%s", ShownPage(row), ShownRow(row), NamedCell(row).c_str());
    return false;
  }
  SetCell(row, col);
  // A periodic timer may run straight from the rail; the other timers need a condition to time.
  if (code != LadderFuncCode::PeriodicTimer && !condition) {
    Report("  ERROR: Page %d Row %d No Input Condition%s", ShownPage(row), ShownRow(row), NamedCell(row).c_str());
    return false;
  }
  state.timerHasInput = condition;
  const bool compiled = Generate(GeneratorOf(code), {row, col, condition});
  if (!compiled || state.emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile%s", ShownPage(row), ShownRow(row), NamedCell(row).c_str());
    return false;
  }
  return true;
}

// Returns false only when the whole compile has stopped. A refused timer is counted, its code is
// taken back, and true is returned.
bool LadderCompilerBase::PrecompileCell(int row, int col) {
  if (!IsTimerCode(state.grid[row][col].code)) return true;
  const CodeMark mark = MarkCode();
  if (CompileTimerCell(row, col)) return true;
  if (Stopped()) return false;
  // A refused timer: its line is out; the cells after it are still checked.
  ++state.refusedCells;
  ReturnToMark(mark);
  return true;
}

bool LadderCompilerBase::precompile_file() {
  rewind_stream();
  state.compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    // Columns go from left to right so that a timer feeding another one in the same block is
    // emitted first; compile_input then only tests its output.
    for (int col = 0; col < kInputColumns; ++col)
      for (int r = 0; r < kGridRows; ++r)
        if (!PrecompileCell(r, col)) return false;
  }
  if (!CheckTimerUse()) return false;
  return ResolveCompilerJumps() && !state.emitFailed;
}

// ---- phase 2: rungs ----

bool LadderCompilerBase::FinishChunkIfFull() {
  // Chunks are cut between blocks, when ResolveCompilerJumps has emptied the list and no pending
  // jump points into the buffer.
  if (CodeSize() <= kChunkThreshold) return true;
  return EmitJumpToNextChunk() && flush_code();
}

bool LadderCompilerBase::CompileOutputOf(int row, bool inputcond) {
  SetCell(row, kGridColumns - 1);
  if (compile_output(row, inputcond) && !state.emitFailed) return true;
  Report("  ERROR: Page %d Row %d Cannot compile output block%s", ShownPage(row), ShownRow(row), NamedCell(row).c_str());
  ++state.refusedCells;
  // A refused unconditional return still ends its block as the ladder has
  // it, so that the next block start is not reported as well.
  if (OutputCell(row).code == LadderFuncCode::FbReturn && !inputcond) state.inFunctionBlock = 0;
  return false;
}

// Compiles one condition with the outputs it drives. With outputs on rows 2 and 4, next_output_row
// gives 4 and then nothing further down, so lastRow is 4 and the caller goes on at row 5.
bool LadderCompilerBase::CompileRung(int row, int* lastRow) {
  const CodeMark mark = MarkCode();
  const int refusedBefore = state.refusedCells;
  bool condition = false;
  const bool input = compile_input(row, kGridColumns - 1, &condition) && !state.emitFailed;
  if (!input) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input%s", ShownPage(row), ShownRow(row), NamedCell(row).c_str());
    ++state.refusedCells;
  }
  // Power straight from the rail: the output still needs a false exit.
  if (input && !condition && !EmitNeverTakenFalseExit()) return false;
  // Parallel outputs share the rung's condition. Each refused output has its
  // line, whether or not the condition compiled.
  int r = row;
  for (int s = row; !Stopped();) {
    CompileOutputOf(s, condition);
    r = s;
    s = next_output_row(s);
    if (s <= r) break;
  }
  *lastRow = r;
  if (Stopped()) return false;
  // One refused output takes the code of the whole rung back, including parallel outputs that
  // compiled.
  if (state.refusedCells != refusedBefore) ReturnToMark(mark);
  return true;
}

bool LadderCompilerBase::CheckJumpCounts() {
  if (state.jumpRefCount > kMostUserJumps || state.userJumpCount > kMostUserJumps) {
    message_out("  ERROR: Too many user jumps");
    return false;
  }
  // References and pending false exits share one limit: 600 and 396 make 996 and are refused. This
  // must run before ResolveCompilerJumps, which resets the pending count.
  if (state.jumpRefCount + state.compilerJumpCount > kMostPendingJumps) {
    message_out("  ERROR: Compiled code has too many jumps");
    return false;
  }
  return true;
}

bool LadderCompilerBase::compile_file() {
  rewind_stream();
  state.compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    // The chunk is closed before labels are entered, because a label's location records the
    // current paragraph and code size.
    if (!FinishChunkIfFull() || !EnterLabelsAndFunctionBlocks()) return false;
    for (int r = 0; r < kGridRows; ++r) {
      if (!HasOutputCell(r)) continue;
      if (!CompileRung(r, &r)) return false;  // on below the rung's last output; false only when stopped
    }
    if (!CheckJumpCounts() || !ResolveCompilerJumps() || state.emitFailed) return false;
  }
  return true;
}

// ---- phase 3: links ----

bool LadderCompilerBase::link_program() {
  // Patches the work file in place, so the chunks must already have been written to it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(workName.c_str(), "r+b"), std::fclose);
  if (!file) {
    message_out("ERROR writing compiled ladder file !");
    return false;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long length = std::ftell(file.get());
  for (int i = 0; i < state.jumpRefCount; ++i) {
    const JumpRef& ref = state.jumpRefs[i];
    const int target = state.jumpRefTargets[i];
    if (target < 0 || target >= kMaxUserJumps) continue;
    // A paragraph is 16 bytes: a reference 3 paragraphs after codeBase with patchOffset 5 lies at
    // byte 53. Four bytes are replaced there, hence the check against the length.
    const long at = static_cast<long>(ref.paragraph - state.codeBase) * 16 + ref.patchOffset;
    if (at < 0 || at + 4 > length) {
      message_out("ERROR writing compiled ladder file !");
      return false;
    }
    const JumpRefBytes bytes = LinkedJumpRef(ref, state.userJumpLocations[target]);
    if (std::fseek(file.get(), at, SEEK_SET) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != 4) {
      message_out("ERROR writing compiled ladder file !");
      return false;
    }
  }
  // Buffered writes may fail only here, so the flush comes before the size is reported.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    message_out("ERROR writing compiled ladder file !");
    return false;
  }
  Report("Code Size : %ld bytes", length);
  return true;
}
