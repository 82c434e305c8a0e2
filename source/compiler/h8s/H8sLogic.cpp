// Hitachi word logic: invert, AND, OR, NAND, NOR, XOR, and the two shifts
// the ladder calls ROL and ROR. On this target they are logical shifts of
// the 16-bit word (zeros enter, the bits shifted out are lost), run P3 times
// in a count loop; stored programs rely on that.
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using namespace h8s;

constexpr const char* kLogicTypeError = "  Logic Func: parameter type checking error";
constexpr const char* kShiftTypeError = "  Bit Shift Func: parameter type checking error";

}  // namespace

bool LadderHitachiCompiler::LogicOperands(FUNCTYPE& cell, bool twoOperands, const char* refusal) {
  if (!is_writable(&cell.param[0])) {
    message_out(refusal);
    return false;
  }
  const int destination = type_check(&cell.param[0], kTypeInteger);
  const int first = destination == kTypeInteger ? type_check(&cell.param[1], destination) : kTypeNone;
  const int second = twoOperands && first == kTypeInteger ? type_check(&cell.param[2], first) : kTypeInteger;
  if (destination != kTypeInteger || first != kTypeInteger || second != kTypeInteger) {
    message_out(refusal);
    return false;
  }
  return true;
}

bool LadderHitachiCompiler::WordLogic(int row, std::initializer_list<h8s::Instruction> op) {
  FUNCTYPE& cell = OutputCell(row);
  if (!LogicOperands(cell, true, kLogicTypeError)) return false;
  // R0 = P2 op R5 (P3).
  return emit_load_value(&cell.param[2]) && Put({MovW(R0, R5)}) && emit_load_value(&cell.param[1]) && Put(op) &&
         emit_store_value(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_invert(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!LogicOperands(cell, false, kLogicTypeError)) return false;
  return emit_load_value(&cell.param[1]) && Put({NotW(R0)}) && emit_store_value(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_word_logic(int row, WordLogicOp op) {
  switch (op) {
    case WordLogicOp::And: return WordLogic(row, {AndW(R5, R0)});
    case WordLogicOp::Or: return WordLogic(row, {OrW(R5, R0)});
    case WordLogicOp::Nand: return WordLogic(row, {AndW(R5, R0), NotW(R0)});
    case WordLogicOp::Nor: return WordLogic(row, {OrW(R5, R0), NotW(R0)});
    case WordLogicOp::Invert: return compile_invert(row);
    case WordLogicOp::Xor: break;
  }
  return WordLogic(row, {XorW(R5, R0)});
}

bool LadderHitachiCompiler::Shift(int row, const h8s::Instruction& step) {
  FUNCTYPE& cell = OutputCell(row);
  if (!LogicOperands(cell, true, kShiftTypeError)) return false;
  if (!emit_load_value(&cell.param[2]) || !Put({MovW(R0, R5)}) || !emit_load_value(&cell.param[1])) return false;
  // R5 counts down; the first test takes its flags from the OR, so a count
  // of 0 shifts nothing.
  const Instruction loopBranch = Bcc(kNe, 0);
  const int body = step.size + DecW1(R5).size;
  if (!Put({OrW(R5, R5), Bra(body), step, DecW1(R5), Bcc(kNe, -(body + loopBranch.size))})) return false;
  return emit_store_value(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_rotate(int row, RotateDirection direction) {
  return Shift(row, direction == RotateDirection::Left ? ShllW(R0) : ShlrW(R0));
}
