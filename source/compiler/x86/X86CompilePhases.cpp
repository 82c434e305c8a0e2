// The phases of an x86 compile: the timer pre-pass, the rung compile with
// its AND/OR networks and false exits, chunking at block boundaries, jump
// patching and threading, and the linker of labels and function blocks.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "compiler/x86/LadderX86Compiler.h"
#include "compiler/CompilerRegistry.h"
#include "ladder/ElementCodes.h"
#include "site/TextField.h"

namespace {

constexpr std::uint8_t kCodePeriodicTimer = 32;
constexpr std::uint8_t kCodeOnDelay = 33;
constexpr std::uint8_t kCodeOffDelay = 34;
constexpr std::uint8_t kOpJmpNear = 0xE9;
constexpr std::uint8_t kOpJmpShort = 0xEB;
constexpr int kJumpThreadLimit = 1000;

bool IsTimerCode(std::uint8_t code) { return code >= kCodePeriodicTimer && code <= kCodeOffDelay; }

}  // namespace

LadderX86Compiler::LadderX86Compiler(std::vector<std::string> names, CompileMessageCallback callback)
    : LadderCompilerBase(std::move(names), std::move(callback)) {}

void RegisterX86Compiler() {
  RegisterCompiler(CompilerTarget::X86, [](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<LadderX86Compiler>(std::move(files), std::move(callback));
  });
}

// ---- conditions and compiler jumps ----

bool LadderX86Compiler::emit_condition(std::uint8_t jcc) {
  Put({jcc, static_cast<std::uint8_t>(Is32Bit() ? 5 : 3), kOpJmpNear});
  std::uint8_t* patch = codeCursor;
  if (!(Is32Bit() ? PutDword(0) : PutWord(0))) return false;
  return AddElementJump(patch);
}

bool LadderX86Compiler::AddElementJump(std::uint8_t* patch) {
  // An element's own jumps say so in the elements' words.
  if (compilerJumpCount >= kMaxCompilerJumps) {
    message_out("  Error: Too many compiler jumps.");
    return false;
  }
  return AddCompilerJump(patch);
}

void LadderX86Compiler::patch_compiler_jumps() {
  const int width = Is32Bit() ? 4 : 2;
  auto write = [&](std::uint8_t* patch, std::uint8_t* target) {
    const std::ptrdiff_t value = target - patch - width;
    for (int i = 0; i < width; ++i) patch[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
  };
  for (int i = 0; i < compilerJumpCount; ++i)
    if (compilerJumps[i].target) write(compilerJumps[i].patch, compilerJumps[i].target);
  if (!Is32Bit()) {
    // A false exit that lands on another false exit goes straight to where
    // the chain ends.
    for (int i = 0; i < compilerJumpCount; ++i) {
      std::uint8_t* target = compilerJumps[i].target;
      if (!target) continue;
      for (int hops = 0; hops < kJumpThreadLimit; ++hops) {
        if (target < codeStart || target + 3 > codeCursor || *target != kOpJmpNear) break;
        const auto displacement = static_cast<std::int16_t>(target[1] | (target[2] << 8));
        std::uint8_t* next = target + 3 + displacement;
        if (next == target) break;
        target = next;
      }
      write(compilerJumps[i].patch, target);
    }
  }
  compilerJumpCount = 0;
}

// ---- false exits of the shared network walk ----

bool LadderX86Compiler::EmitFalseExit() {
  Put({kOpJmpNear});
  std::uint8_t* patch = codeCursor;
  if (!(Is32Bit() ? PutDword(0) : PutWord(0))) return false;
  return AddCompilerJump(patch);
}

bool LadderX86Compiler::EmitNeverTakenFalseExit() {
  Put({kOpJmpShort, static_cast<std::uint8_t>(Is32Bit() ? 5 : 3)});
  return EmitFalseExit();
}

// ---- phase 1: timers ----

bool LadderX86Compiler::CompileTimerCell(int row, int col) {
  const std::uint8_t code = grid[row][col].code;
  bool condition = false;
  if (!compile_input(row, col, &condition)) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input", ShownPage(row), ShownRow(row));
    return false;
  }
  if (code != kCodePeriodicTimer && !condition) {
    Report("  ERROR: Page %d Row %d No Input Condition", ShownPage(row), ShownRow(row));
    return false;
  }
  SetCell(row, col);
  bool compiled = false;
  switch (code) {
    case kCodePeriodicTimer: compiled = compile_period_timer(row, col, condition); break;
    case kCodeOnDelay: compiled = compile_on_delay(row, col); break;
    default: compiled = compile_off_delay(row, col); break;
  }
  if (!compiled || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile", ShownPage(row), ShownRow(row));
    return false;
  }
  return true;
}

bool LadderX86Compiler::precompile_file() {
  rewind_stream();
  compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    for (int col = 0; col < kInputColumns; ++col)
      for (int r = 0; r < kGridRows; ++r)
        if (IsTimerCode(grid[r][col].code) && !CompileTimerCell(r, col)) return false;
  }
  for (int t = 0; t < kTimers; ++t) {
    if (timerUse[t] > 1) {
      Report("  ERROR: Timer %d used %d times", t + 1, timerUse[t]);
      return false;
    }
  }
  patch_compiler_jumps();
  return true;
}

// ---- phase 2: rungs ----

bool LadderX86Compiler::FinishChunkIfFull() {
  if (CodeSize() <= kChunkThreshold) return true;
  if (!Is32Bit()) {
    // jmp far to the next chunk, which starts at the paragraph after this
    // one's padding.
    const int size = static_cast<int>(CodeSize());
    const int next = paragraph + (size + 4) / 16 + 1;
    Put({0xEA, 0x00, 0x00});
    PutWord(next);
    if (emitFailed) return false;
  }
  return flush_code();
}

bool LadderX86Compiler::CompileRung(int row, bool* hasCondition) {
  bool& condition = *hasCondition;
  if (!compile_input(row, kGridColumns - 1, &condition) || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input", ShownPage(row), ShownRow(row));
    return false;
  }
  if (!condition && !EmitNeverTakenFalseExit()) return false;
  SetCell(row, kGridColumns - 1);
  if (!compile_output(row, condition) || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot compile output block", ShownPage(row), ShownRow(row));
    return false;
  }
  return true;
}

bool LadderX86Compiler::compile_file() {
  rewind_stream();
  compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  if (read_block(&page, &row) != 0) return true;
  for (;;) {
    if (!FinishChunkIfFull() || !EnterLabelsAndFunctionBlocks()) return false;
    for (int r = 0; r < kGridRows; ++r) {
      const std::uint8_t code = OutputCell(r).code;
      if (code == kCodeEmptyIn || code == kCodeEmptyOut) continue;
      bool condition = false;
      if (!CompileRung(r, &condition)) return false;
      for (int s = next_output_row(r); s > r; s = next_output_row(s)) {
        // Parallel outputs share the rung's condition.
        SetCell(s, kGridColumns - 1);
        if (!compile_output(s, condition) || emitFailed) {
          Report("  ERROR: Page %d Row %d Cannot compile output block", ShownPage(s), ShownRow(s));
          return false;
        }
        r = s;
      }
    }
    if (jumpRefCount > 998 || userJumpCount > 998) {
      message_out("  ERROR: Too many user jumps");
      return false;
    }
    if (jumpRefCount + compilerJumpCount > 995) {
      message_out("  ERROR: Compiled code has too many jumps");
      return false;
    }
    patch_compiler_jumps();
    if (read_block(&page, &row) != 0) return true;
  }
}

// ---- phase 3: links ----

bool LadderX86Compiler::link_program() {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(outputName.c_str(), "r+b"), std::fclose);
  if (!file) {
    message_out("ERROR writing compiled ladder file !");
    return false;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long length = std::ftell(file.get());
  for (int i = 0; i < jumpRefCount; ++i) {
    const JumpRef& ref = jumpRefs[i];
    const int target = jumpRefTargets[i];
    if (target < 0 || target >= kMaxUserJumps) continue;
    const UserJumpLocation& to = userJumpLocations[target];
    const long at = static_cast<long>(ref.paragraph - codeBase) * 16 + ref.patchOffset;
    if (at < 0 || at + 4 > length) {
      message_out("ERROR writing compiled ladder file !");
      return false;
    }
    std::uint8_t bytes[4];
    if (Is32Bit()) {
      const std::int32_t distance = (to.paragraph - ref.paragraph) * 16 + to.offset - ref.patchOffset - 4;
      for (int b = 0; b < 4; ++b) bytes[b] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(distance) >> (8 * b)) & 0xFF);
    } else {
      bytes[0] = static_cast<std::uint8_t>(to.offset & 0xFF);
      bytes[1] = static_cast<std::uint8_t>((to.offset >> 8) & 0xFF);
      bytes[2] = static_cast<std::uint8_t>(to.paragraph & 0xFF);
      bytes[3] = static_cast<std::uint8_t>((to.paragraph >> 8) & 0xFF);
    }
    if (std::fseek(file.get(), at, SEEK_SET) != 0 || std::fwrite(bytes, 1, 4, file.get()) != 4) {
      message_out("ERROR writing compiled ladder file !");
      return false;
    }
  }
  if (std::fflush(file.get()) != 0) {
    message_out("ERROR writing compiled ladder file !");
    return false;
  }
  Report("Code Size : %ld bytes", length);
  return true;
}
