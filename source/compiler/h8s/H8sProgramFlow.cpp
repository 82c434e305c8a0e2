// Hitachi JUMP: a position-independent jump to a label, which the link
// phase completes once every chunk's place in the file is known.
#include "compiler/h8s/LadderHitachiCompiler.h"

bool LadderHitachiCompiler::compile_jump(int row) {
  const std::string_view label = CellText(OutputCell(row));
  const int target = FindUserJump(label);
  if (target < 0 || label.empty()) {
    Report("  Error: Label %.*s not found", static_cast<int>(label.size()), label.data());
    return false;
  }
  // BSR .+0 pushes its own end; ER4 = that address + the linked distance.
  Put({h8s::Bsr(0)});
  const int base = static_cast<int>(CodeSize());
  if (!AddJumpRef(target, base, base + 6)) return false;
  Put({h8s::PopL(h8s::ER4), h8s::AddLImm(0, h8s::ER4), h8s::Jmp(h8s::ER4)});
  return !emitFailed;
}
