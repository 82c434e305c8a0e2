// Rung conditions and the coils that follow them: horizontal bars, normally
// open and closed contacts; coils and negated coils.
#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr std::uint8_t kCodeBar = 17;
constexpr std::uint8_t kCodeContactNO = 18;
constexpr std::uint8_t kCodeContactNC = 19;
constexpr std::uint8_t kJnz = 0x75;
constexpr std::uint8_t kJz = 0x74;

}  // namespace

bool LadderX86Compiler::compile_input_cell(int row, int col, bool* inputcond) {
  *inputcond = false;
  SetCell(row, col);
  FUNCTYPE& cell = grid[row][col];
  PARAMETER* p0 = &cell.param[0];
  switch (cell.code) {
    case kCodeBar: return true;
    case kCodeContactNO:
    case kCodeContactNC: {
      PARAMETER work = *p0;
      if (type_check(&work, kTypeBit) != kTypeBit) {
        message_out("  Contact: parameter type checking error");
        return false;
      }
      if (!test_bit(p0) || !emit_condition(cell.code == kCodeContactNO ? kJnz : kJz)) return false;
      *inputcond = true;
      return true;
    }
    default: return false;
  }
}

bool LadderX86Compiler::CompileCoil(int row, int whenTrue) {
  PARAMETER* coil = &OutputCell(row).param[0];
  PARAMETER work = *coil;
  if (type_check(&work, kTypeBit) != kTypeBit || !is_writable(coil)) {
    message_out("  Coil: parameter type checking error");
    return false;
  }
  if (!write_bit(whenTrue, coil)) return false;
  Put({0xEB, 0x00});  // over the else branch
  std::uint8_t* over = codeCursor - 1;
  // The rung's false exit lands on the else branch.
  SetLatestJumpTarget(codeCursor);
  if (!write_bit(whenTrue ? 0 : 1, coil)) return false;
  // A jump to the next instruction that keeps the table's last entry free
  // for compile_output to point after the output.
  Put({0xE9});
  std::uint8_t* patch = codeCursor;
  if (!(Is32Bit() ? PutDword(0) : PutWord(0)) || !AddCompilerJump(patch)) return false;
  const std::ptrdiff_t distance = codeCursor - (over + 1);
  if (distance > 127) return false;
  *over = static_cast<std::uint8_t>(distance);
  return true;
}

bool LadderX86Compiler::compile_coil(int row) { return CompileCoil(row, 1); }

bool LadderX86Compiler::compile_negated_coil(int row) { return CompileCoil(row, 0); }
