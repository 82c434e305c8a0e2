// What the x86 target emits for the shared compile phases
// (LadderCompilePhases.cpp): element and false-exit jumps, jump patching and
// threading, the far jump between chunks, and the linked references.
#include <memory>

#include "compiler/x86/LadderX86Compiler.h"
#include "compiler/CompilerRegistry.h"

namespace {

constexpr std::uint8_t kOpJmpNear = 0xE9;
constexpr std::uint8_t kOpJmpShort = 0xEB;
constexpr std::uint8_t kOpJmpFar = 0xEA;
constexpr int kJumpThreadLimit = 1000;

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

// ---- phase 2: chunks ----

bool LadderX86Compiler::EmitJumpToNextChunk() {
  if (Is32Bit()) return true;
  const int size = static_cast<int>(CodeSize());
  const int next = paragraph + (size + 4) / 16 + 1;
  Put({kOpJmpFar, 0x00, 0x00});
  PutWord(next);
  return !emitFailed;
}

// ---- phase 3: links ----

LadderCompilerBase::JumpRefBytes LadderX86Compiler::LinkedJumpRef(const JumpRef& ref,
                                                                  const UserJumpLocation& to) const {
  if (!Is32Bit()) {
    // A far address: offset, then paragraph.
    return {static_cast<std::uint8_t>(to.offset & 0xFF), static_cast<std::uint8_t>((to.offset >> 8) & 0xFF),
            static_cast<std::uint8_t>(to.paragraph & 0xFF), static_cast<std::uint8_t>((to.paragraph >> 8) & 0xFF)};
  }
  const auto distance =
      static_cast<std::uint32_t>((to.paragraph - ref.paragraph) * 16 + to.offset - ref.patchOffset - 4);
  return {static_cast<std::uint8_t>(distance), static_cast<std::uint8_t>(distance >> 8),
          static_cast<std::uint8_t>(distance >> 16), static_cast<std::uint8_t>(distance >> 24)};
}
