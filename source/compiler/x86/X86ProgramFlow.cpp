// Program flow across rungs: jumps to labels, calls of labels and their
// returns. The target is written into the placeholder by the linker.
#include "compiler/x86/LadderX86Compiler.h"

#include "compiler/OutputDispatch.h"

namespace {

constexpr std::uint8_t kCodePid = 112;

}  // namespace

bool LadderX86Compiler::CompileTransfer(int row, std::uint8_t opcode16, std::uint8_t opcode32) {
  Put({Is32Bit() ? opcode32 : opcode16});
  const std::string_view text = CellText(OutputCell(row));
  const int target = FindUserJump(text);
  if (target < 0 || text.size() >= kUserJumpNameSize) {
    Report("  Error: Label %.*s not found", static_cast<int>(text.size()), text.data());
    return false;
  }
  const int at = static_cast<int>(CodeSize());
  if (!AddJumpRef(target, at + 4, at)) return false;
  return PutDword(0);
}

bool LadderX86Compiler::compile_jump(int row) { return CompileTransfer(row, 0xEA, 0xE9); }

bool LadderX86Compiler::compile_call(int row) { return CompileTransfer(row, 0x9A, 0xE8); }

bool LadderX86Compiler::compile_return(int) { return Put({static_cast<std::uint8_t>(Is32Bit() ? 0xC3 : 0xCB)}); }

bool LadderX86Compiler::compile_target_output(int row, bool inputcond) {
  // PID has no 32-bit form.
  if (Is32Bit() && OutputCell(row).code == kCodePid) {
    message_out(kNotSupportedBy32Bit);
    return false;
  }
  return LadderCompilerBase::compile_target_output(row, inputcond);
}
