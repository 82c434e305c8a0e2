// Hitachi program flow: JUMP to a label, and function blocks (start, call
// with its parameter descriptors, return). Every transfer is position
// independent: a BSR to the next instruction gives the code its own
// address, to which the link phase's distance is added.
//
// A block's formal parameters are read relative to the stack pointer,
// counting the bytes the block's own code has pushed since its entry
// (pushedBytes). ER4, which the call sequence and every firmware call
// overwrite, is never relied on: a block that calls another still reads its
// own parameters after the call.
#include "compiler/h8s/LadderHitachiCompiler.h"

#include "site/TextField.h"

namespace {

using namespace h8s;

constexpr int kFbParameters = 32;
// Each actual parameter: four long words on the stack.
constexpr int kDescriptorBytes = 16;
constexpr int kReturnNothing = 0;
constexpr int kReturnTrue = 1;
constexpr int kReturnFalse = 2;
constexpr int kResultTrueFalse = 1;

}  // namespace

// BSR .+0 pushes its own end; ER4 = that address + the linked distance.
bool LadderHitachiCompiler::EmitLinkedTransfer(int target, const h8s::Instruction& transfer) {
  Put({Bsr(0)});
  const int base = static_cast<int>(CodeSize());
  const Instruction pop = PopL(ER4);
  // The distance is the ADD.L's immediate, after its two opcode bytes.
  if (!AddJumpRef(target, base, base + pop.size + 2)) return false;
  return Put({pop, AddLImm(0, ER4), transfer});
}

bool LadderHitachiCompiler::compile_jump(int row) {
  const std::string_view label = CellText(OutputCell(row));
  const int target = FindUserJump(label);
  if (target < 0 || label.empty()) {
    Report("  Error: Label %.*s not found", static_cast<int>(label.size()), label.data());
    return false;
  }
  return EmitLinkedTransfer(target, Jmp(ER4));
}

bool LadderHitachiCompiler::compile_end(int row) {
  // Inside a function block the stack holds the block's frames and
  // parameters: back to the entry's stack (ER6) before returning to the
  // firmware, so that END ends the scan from there too.
  if (!MainOpen() && !Put({MovL(ER6, ER7)})) return false;
  return LadderCompilerBase::compile_end(row) && !EmitFailed();
}

bool LadderHitachiCompiler::compile_fb_start(int) {
  // ER4 is saved here and comes back at the return; it then holds the frame.
  if (!Put({PushL(ER4), MovL(ER7, ER4)})) return false;
  pushedBytes = 0;
  if (InFunctionBlock()) {
    message_out("  Function Block unterminated");
    return false;
  }
  SetInFunctionBlock(true);
  return true;
}

bool LadderHitachiCompiler::compile_fb_call(int row, int col) {
  if (row < 0 || row >= kGridRows || col < 0 || col >= columns) return false;
  FUNCTYPE& cell = CellAt(row, col);
  const std::string_view name = CellName(cell);
  const int shown = static_cast<int>(name.size());
  const int block = name.size() < static_cast<std::size_t>(kUserJumpNameSize) ? FindUserJump(name) : -1;
  if (block < 0) {
    Report("  Function Block %.*s not found", shown, name.data());
    return false;
  }
  const std::uint8_t* types = FbParamTypes(block);
  int count = 0;
  for (int j = 1; j <= kFbParameters; ++j) {
    PARAMETER* p = &cell.param[j - 1];
    if (p->kind == kParamClockRegister) {
      message_out(R"(  Time\Date variable cannot be sent as)");
      message_out("                     function block parameter in ZN-31 code.");
      return false;
    }
    // An integer constant takes the formal's type in the cell.
    if (type_check(p, types[j]) != types[j]) {
      Report("  Type checking error in call to '%.*s'", shown, name.data());
      return false;
    }
    if (p->kind != kParamNone) ++count;
  }
  const bool inOutputColumn = col == columns - 1;
  const int result = types[0];
  if ((result != 0 && inOutputColumn) || (result != kResultTrueFalse && !inOutputColumn)) {
    Report("  Return type error in call to '%.*s'", shown, name.data());
    return false;
  }
  // P1's descriptor ends on top.
  for (int j = kFbParameters; j >= 1; --j)
    if (cell.param[j - 1].kind != kParamNone && !emit_push_fb_argument(&cell.param[j - 1])) return false;
  if (!EmitLinkedTransfer(block, Jsr(ER4))) return false;
  const int size = kDescriptorBytes * count;
  pushedBytes -= size;
  return Put({AddLImm(static_cast<std::uint32_t>(size), ER7)});
}

bool LadderHitachiCompiler::compile_fb_return(int row, bool inputcond) {
  if (MainOpen()) {
    message_out("  Cannot Return from main loop");
    return false;
  }
  const int result = FbParamTypes(CurrentFb())[0];
  const std::int32_t value = OutputCell(row).param[0].value;
  if ((result == 0 && value != kReturnNothing) || (result != 0 && value == kReturnNothing)) {
    const std::string_view block = UserJumpName(CurrentFb());
    Report("  Return type error in function '%.*s'", static_cast<int>(block.size()), block.data());
    return false;
  }
  if (!inputcond) SetInFunctionBlock(false);
  if (value == kReturnTrue)
    Put({MovWImm(1, R0)});
  else if (value == kReturnFalse)
    Put({SubW(R0, R0)});
  else if (value != kReturnNothing)
    return false;
  return Put({PopL(ER4), Rts()});
}
