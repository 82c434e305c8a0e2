// What the x86 target emits for the shared compile phases
// (LadderCompilePhases.cpp): element and false-exit jumps, jump patching and
// threading, the far jump between chunks, and the linked references.
#include <cstdint>
#include <memory>

#include "compiler/x86/LadderX86Compiler.h"
#include "compiler/CompilerRegistry.h"

namespace {

constexpr std::uint8_t kOpJmpNear = 0xE9;

}  // namespace

LadderX86Compiler::LadderX86Compiler(std::vector<std::string> names, CompileMessageCallback callback)
    : LadderCompilerBase(std::move(names), std::move(callback)) {}

void RegisterX86Compiler() {
  RegisterCompiler(CompilerTarget::X86, [](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<LadderX86Compiler>(std::move(files), std::move(callback));
  });
}

// ---- conditions and compiler jumps ----

CompilerJumpForm LadderX86Compiler::JumpForm() const {
  CompilerJumpForm form;
  form.opcode[0] = kOpJmpNear;
  form.opcodeSize = 1;
  form.width = Is32Bit() ? 4 : 2;
  form.bigEndian = false;
  // 32-bit code: a signed 32-bit displacement. 16-bit code: IP wraps
  // within the chunk's 64 KiB segment, so the displacement reaches all of
  // it and nothing beyond.
  form.least = INT32_MIN;
  form.most = INT32_MAX;
  form.segment = Is32Bit() ? 0 : 0x10000;
  // 32-bit code keeps its chains of false exits.
  form.threads = !Is32Bit();
  form.shortJump = x86::kJmpShortOpcode;
  return form;
}

bool LadderX86Compiler::emit_condition(x86::Cond holds) {
  // Over the false exit when the element holds.
  const CompilerJumpForm form = JumpForm();
  return Put({x86::Jcc(holds, form.opcodeSize + form.width)}) && EmitFalseExit(kTooManyElementJumps);
}

// ---- phase 2: chunks ----

bool LadderX86Compiler::EmitJumpToNextChunk() {
  if (Is32Bit()) return true;
  const int size = static_cast<int>(CodeSize());
  const int next = Paragraph() + (size + 4) / 16 + 1;
  return Put({x86::JmpFar(0, next)});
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
