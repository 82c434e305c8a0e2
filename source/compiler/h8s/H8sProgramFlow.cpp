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
  Put({0x55, 0x00});
  const int base = static_cast<int>(CodeSize());
  if (!AddJumpRef(target, base, base + 6)) return false;
  Put({0x01, 0x00, 0x6D, 0x74, 0x7A, 0x14, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40});
  return !emitFailed;
}
