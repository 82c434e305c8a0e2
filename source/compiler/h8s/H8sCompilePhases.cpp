// The phases of a Hitachi compile: the timer pre-compilation, the rung
// compilation with its AND/OR networks and false exits, chunking at block
// boundaries, compiler-jump resolution and threading, and the linking of
// labels and function blocks.
#include <cstdio>
#include <memory>

#include "compiler/CompilerRegistry.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "ladder/ElementCodes.h"

namespace {

constexpr std::uint8_t kCodePeriodicTimer = 32;
constexpr std::uint8_t kCodeOnDelay = 33;
constexpr std::uint8_t kCodeOffDelay = 34;
constexpr std::uint8_t kCodeOnDelayOutput = 81;
constexpr std::uint8_t kCodeOffDelayOutput = 82;
// BRA d:16: 58 00 followed by the displacement.
constexpr std::uint8_t kBraLong0 = 0x58;
constexpr std::uint8_t kBraLong1 = 0x00;
constexpr int kThreadHopLimit = 1000;

bool IsTimerCode(std::uint8_t code) { return code >= kCodePeriodicTimer && code <= kCodeOffDelay; }

}  // namespace

LadderHitachiCompiler::LadderHitachiCompiler(std::vector<std::string> names, CompileMessageCallback callback)
    : LadderCompilerBase(std::move(names), std::move(callback)) {}

void RegisterHitachiCompiler() {
  RegisterCompiler(CompilerTarget::Hitachi, [](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<LadderHitachiCompiler>(std::move(files), std::move(callback));
  });
}

// ---- false exits and compiler jumps ----

bool LadderHitachiCompiler::EmitFalseExitOr(const char* fullMessage) {
  if (!Put({kBraLong0, kBraLong1})) return false;
  std::uint8_t* patch = codeCursor;
  if (!PutWord(0)) return false;
  return AddCompilerJump(patch, fullMessage);
}

bool LadderHitachiCompiler::EmitNeverTakenFalseExit() {
  emit_bra(4);
  return EmitFalseExit();
}

void LadderHitachiCompiler::ResolveCompilerJumps() {
  auto write = [&](std::uint8_t* patch, std::uint8_t* target) {
    const std::ptrdiff_t displacement = target - patch - 2;
    if (displacement < -32768 || displacement > 32767) {
      message_out("  ERROR: Compiled code block too large");
      emitFailed = true;
      return;
    }
    patch[0] = static_cast<std::uint8_t>((displacement >> 8) & 0xFF);
    patch[1] = static_cast<std::uint8_t>(displacement & 0xFF);
  };
  for (int i = 0; i < compilerJumpCount; ++i)
    if (compilerJumps[i].target) write(compilerJumps[i].patch, compilerJumps[i].target);
  // A false exit that lands on another unconditional branch goes straight on.
  for (int i = 0; i < compilerJumpCount; ++i) {
    std::uint8_t* target = compilerJumps[i].target;
    if (!target) continue;
    for (int hops = 0; hops < kThreadHopLimit; ++hops) {
      if (target < codeStart || target + 4 > codeCursor || target[0] != kBraLong0 || target[1] != kBraLong1) break;
      const auto displacement = static_cast<std::int16_t>((target[2] << 8) | target[3]);
      std::uint8_t* next = target + 4 + displacement;
      if (next == target) break;
      target = next;
    }
    write(compilerJumps[i].patch, target);
  }
  compilerJumpCount = 0;
}

// ---- phase 1: timers ----

bool LadderHitachiCompiler::CompileTimerCell(int row, int col) {
  const std::uint8_t code = grid[row][col].code;
  bool condition = false;
  if (!compile_input(row, col, &condition) || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input", ShownPage(row), ShownRow(row));
    return false;
  }
  if (code != kCodePeriodicTimer && !condition) {
    Report("  ERROR: Page %d Row %d No Input Condition", ShownPage(row), ShownRow(row));
    return false;
  }
  timerHasInput = condition;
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

bool LadderHitachiCompiler::precompile_file() {
  rewind_stream();
  compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    for (int col = 0; col < kInputColumns; ++col) {
      for (int r = 0; r < kGridRows; ++r) {
        const std::uint8_t code = grid[r][col].code;
        if (IsTimerCode(code) && !CompileTimerCell(r, col)) return false;
        if (code != kCodeOnDelayOutput && code != kCodeOffDelayOutput) continue;
        // These run without a network of their own: no false target to set.
        timerHasInput = false;
        const bool compiled = code == kCodeOnDelayOutput ? compile_on_delay(r, col) : compile_off_delay(r, col);
        if (!compiled || emitFailed) {
          Report("  ERROR: Page %d Row %d Cannot Compile", ShownPage(r), ShownRow(r));
          return false;
        }
      }
    }
  }
  if (!CheckTimerUse()) return false;
  ResolveCompilerJumps();
  return !emitFailed;
}

// ---- phase 2: rungs ----

bool LadderHitachiCompiler::FinishChunkIfFull() {
  if (CodeSize() <= kChunkThreshold) return true;
  // The BRA lands on the next chunk, past this one's padding.
  const int padding = static_cast<int>((16 - (CodeSize() + 2) % 16) % 16);
  emit_bra(padding);
  if (emitFailed) return false;
  return flush_code();
}

bool LadderHitachiCompiler::CompileRung(int row) {
  bool condition = false;
  if (!compile_input(row, kGridColumns - 1, &condition) || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot Compile Input", ShownPage(row), ShownRow(row));
    return false;
  }
  // Power straight from the rail: the output still needs a false exit.
  if (!condition && !EmitNeverTakenFalseExit()) return false;
  if (!compile_output(row, condition) || emitFailed) {
    Report("  ERROR: Page %d Row %d Cannot compile output block", ShownPage(row), ShownRow(row));
    return false;
  }
  int r = row;
  for (int s = next_output_row(r); s > r; s = next_output_row(s)) {
    if (!compile_output(s, condition) || emitFailed) {
      Report("  ERROR: Page %d Row %d Cannot compile output block", ShownPage(s), ShownRow(s));
      return false;
    }
    r = s;
  }
  lastRungRow = r;
  return true;
}

bool LadderHitachiCompiler::compile_file() {
  rewind_stream();
  compilerJumpCount = 0;
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    if (!FinishChunkIfFull() || !EnterLabelsAndFunctionBlocks()) return false;
    for (int r = 0; r < kGridRows; ++r) {
      if (!HasOutputCell(r)) continue;
      if (!CompileRung(r)) return false;
      r = lastRungRow;
    }
    if (jumpRefCount > 998 || userJumpCount > 998) {
      message_out("  ERROR: Too many user jumps");
      return false;
    }
    if (jumpRefCount + compilerJumpCount > 995) {
      message_out("  ERROR: Compiled code has too many jumps");
      return false;
    }
    ResolveCompilerJumps();
    if (emitFailed) return false;
  }
  return true;
}

// ---- phase 3: links ----

bool LadderHitachiCompiler::link_program() {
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
    const auto distance =
        static_cast<std::uint32_t>((to.paragraph * 16 + to.offset) - (ref.paragraph * 16 + ref.base));
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(distance >> 24), static_cast<std::uint8_t>(distance >> 16),
                                   static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance)};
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
