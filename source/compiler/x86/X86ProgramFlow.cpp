// Program flow across rungs: jumps to labels, calls of labels and their
// returns, and function blocks (start, call, return). Targets are written
// into the placeholders by the linker.
//
// A function block receives one ParamRef per non-empty actual parameter,
// pushed last first, so formal %k sits at [si + 6 + 14(k-1)] (16-bit, after
// push si and the far return address) or [esi + 8 + 20(k-1)] (32-bit); the
// caller removes them after the call. A BOOLEAN block answers in AX.
#include "compiler/x86/LadderX86Compiler.h"

#include "site/TextField.h"

using namespace x86;

namespace {

constexpr int kFbParams = 32;
constexpr int kParamRef16 = 14;
constexpr int kParamRef32 = 20;
constexpr int kMaxFbCallRefs = 998;
constexpr int kReturnNone = 0;
constexpr int kReturnTrue = 1;
constexpr int kReturnFalse = 2;
constexpr int kResultBoolean = 1;
// A linked address: far offset and paragraph, or a 32-bit displacement.
constexpr int kLinkedAddressSize = 4;

}  // namespace

bool LadderX86Compiler::CompileTransfer(int row, const Instruction& far16, const Instruction& near32) {
  Put({Is32Bit() ? near32 : far16});
  const std::string_view text = CellText(OutputCell(row));
  const int target = FindUserJump(text);
  if (target < 0 || text.size() >= kUserJumpNameSize) {
    Report("  Error: Label %.*s not found", static_cast<int>(text.size()), text.data());
    return false;
  }
  const int at = static_cast<int>(CodeSize()) - kLinkedAddressSize;
  return AddJumpRef(target, at + kLinkedAddressSize, at) && !EmitFailed();
}

bool LadderX86Compiler::compile_jump(int row) { return CompileTransfer(row, JmpFar(0, 0), JmpNear32(0)); }

bool LadderX86Compiler::compile_call(int row) { return CompileTransfer(row, CallFar(0, 0), CallNear32(0)); }

bool LadderX86Compiler::compile_return(int) { return Put({Is32Bit() ? Ret() : RetFar()}); }

bool LadderX86Compiler::compile_fb_start(int) {
  // push si; mov si,sp (push esi; mov esi,esp): the frame of the formals.
  if (!Put({Push(SI), MovRegRegAlt(SI, SP)})) return false;
  if (InFunctionBlock()) {
    message_out("  Function Block unterminated");
    return false;
  }
  SetInFunctionBlock(true);
  return true;
}

bool LadderX86Compiler::compile_fb_call(int row, int col) {
  if (row < 0 || row >= kGridRows || col < 0 || col >= columns) return false;
  FUNCTYPE& cell = CellAt(row, col);
  const std::string_view name = CellName(cell);
  const int block = name.size() < kUserJumpNameSize ? FindUserJump(name) : -1;
  const int shown = static_cast<int>(name.size());
  if (block < 0) {
    Report("  Function Block %.*s not found", shown, name.data());
    return false;
  }
  const std::uint8_t* types = FbParamTypes(block);
  int count = 0;
  for (int j = 1; j <= kFbParams; ++j) {
    // An integer constant takes the formal's type in the cell.
    if (type_check(&cell.param[j - 1], types[j]) != types[j]) {
      Report("  Type checking error in call to '%.*s'", shown, name.data());
      return false;
    }
    if (cell.param[j - 1].kind != kParamNone) ++count;
  }
  const bool inOutputColumn = col == columns - 1;
  const int result = types[0];
  if ((result != 0 && inOutputColumn) || (result != kResultBoolean && !inOutputColumn)) {
    Report("  Return type error in call to '%.*s'", shown, name.data());
    return false;
  }
  for (int j = kFbParams; j >= 1; --j)
    if (cell.param[j - 1].kind != kParamNone && !emit_push_fb_argument(&cell.param[j - 1])) return false;
  Put({Is32Bit() ? CallNear32(0) : CallFar(0, 0)});
  if (JumpRefCount() > kMaxFbCallRefs) {
    message_out("  Error: Compil_fbcall. Too many function blocks");
    return false;
  }
  const int at = static_cast<int>(CodeSize()) - kLinkedAddressSize;
  if (!AddJumpRef(block, at + kLinkedAddressSize, at) || EmitFailed()) return false;
  // The caller drops the ParamRefs.
  const int size = count * (Is32Bit() ? kParamRef32 : kParamRef16);
  return Put({size < 128 ? AddRegImm8(SP, size) : AddRegImm(CodeBits(), SP, size)});
}

bool LadderX86Compiler::compile_fb_return(int row, bool inputcond) {
  if (MainOpen()) {
    message_out("  Cannot Return from main loop");
    return false;
  }
  const int result = FbParamTypes(CurrentFb())[0];
  const std::int32_t value = OutputCell(row).param[0].value;
  if ((result != 0 && value == kReturnNone) || (result == 0 && value != kReturnNone)) {
    const std::string_view block = UserJumpName(CurrentFb());
    Report("  Return type error in function '%.*s'", static_cast<int>(block.size()), block.data());
    return false;
  }
  if (!inputcond) SetInFunctionBlock(false);
  if (value == kReturnTrue || value == kReturnFalse) {
    if (!Put({MovRegImm(CodeBits(), AX, value == kReturnTrue ? 1 : 0)})) return false;
  } else if (value != kReturnNone) {
    return false;
  }
  return Put({Pop(SI), Is32Bit() ? Ret() : RetFar()});
}
