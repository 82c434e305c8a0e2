// The word-logic output functions (one's complement, AND, OR, NAND, NOR,
// XOR), the two 16-bit rotations and the two four-digit BCD conversions. All
// work on 16-bit integers: parameter 0 the destination, parameters 1 and 2
// the operands. The logic and rotations have both code sizes (the same
// bytes, the rotation with the operand-size prefix in 32-bit code); the BCD
// conversions are 16-bit code only: their element rows refuse 32-bit code
// (NotOn32Bit).
#include <vector>

#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

constexpr const char* kLogicRefusal = "  Logic Func: parameter type checking error";
constexpr const char* kShiftRefusal = "  Bit Shift Func: parameter type checking error";
constexpr const char* kBcdToBinaryRefusal = "  BCD-Bin Func: can only accept integer parameters";
constexpr const char* kBinaryToBcdRefusal = "  Bin-BCD Func: can only accept integer parameters";

// AX (four BCD digits) -> AX (their value). Each nibble is weighted 1000, 100,
// 10 or 1 and summed in BX; a nibble above 9 counts with its own value.
std::vector<Instruction> BcdToBinary() {
  return {Push(AX), MovReg8Imm(CL, 12), RorCl(AX), AndAxImm(Bits16, 0x000F), MovRegImm(Bits16, CX, 1000), Mul(CX),
          MovRegRegAlt(BX, AX), Pop(AX),  // the thousands
          Push(AX), XchgReg8(AH, AL), AndAxImm(Bits16, 0x000F), MovRegImm(Bits16, CX, 100), Mul(CX),
          AddRegRegAlt(BX, AX), Pop(AX),  // the hundreds
          Push(AX), MovReg8Imm(CL, 4), RorCl(AX), AndAxImm(Bits16, 0x000F), MovRegImm(Bits16, CX, 10), Mul(CX),
          AddRegRegAlt(BX, AX), Pop(AX),                     // the tens
          AndAxImm(Bits16, 0x000F), AddRegRegAlt(AX, BX)};  // the units
}

// AX (unsigned) -> AX (four BCD digits). Above 9999 the top digit holds the
// thousands count modulo 16; the divisions cannot overflow.
std::vector<Instruction> BinaryToBcd() {
  return {MovRegImm(Bits16, DX, 0), MovRegImm(Bits16, CX, 1000), Div(CX),  // thousands in AX, the rest in DX
          MovReg8Imm(CL, 12), RolCl(AX), MovRegRegAlt(BX, AX),             // the thousands digit in bits 12-15
          MovRegRegAlt(AX, DX), MovReg8Imm(CL, 100), Div8(CL),             // hundreds in AL, the rest in AH
          OrReg8Reg8(BH, AL), MovReg8Reg8Alt(AL, AH), MovReg8Imm(AH, 0),
          MovReg8Imm(CL, 10), Div8(CL),                                    // tens in AL, units in AH
          XchgReg8(AH, BL), MovReg8Imm(CL, 4), RolCl(AX), OrReg8Reg8(BL, AL), MovRegRegAlt(AX, BX)};
}

}  // namespace

// ---- shared steps ----

bool LadderX86Compiler::WordOperands(FUNCTYPE& cell, int operands, const char* refusal) {
  // The types are asked of the cell itself: a long constant that fits in a
  // word becomes the integer constant that is then loaded.
  bool ok = is_writable(&cell.param[0]);
  for (int i = 0; ok && i <= operands; ++i) ok = type_check(&cell.param[i], kTypeInteger) == kTypeInteger;
  if (!ok) message_out(refusal);
  return ok;
}

bool LadderX86Compiler::LogicFunction(int row, std::initializer_list<Instruction> op) {
  FUNCTYPE& cell = OutputCell(row);
  // load p2; push ax; load p1; pop dx; <op>; store p0
  return WordOperands(cell, 2, kLogicRefusal) && IntegerArithmetic(cell, op);
}

bool LadderX86Compiler::Rotate(int row, const Instruction& rotation) {
  FUNCTYPE& cell = OutputCell(row);
  // load p2 (the count); push ax; load p1; pop cx; [66] rol/ror ax,cl; store p0
  return WordOperands(cell, 2, kShiftRefusal) && load_operand(&cell.param[2]) && Put({Push(AX)}) &&
         load_operand(&cell.param[1]) && Put({Pop(CX)}) && PutWordForm(rotation) && store_operand(&cell.param[0]);
}

// The sequences are real-mode code (in 32-bit code their word immediates
// would be read as dwords), which the rows' rule keeps them to.
bool LadderX86Compiler::BcdConversion(int row, const char* typeRefusal, const std::vector<Instruction>& sequence) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  if (type_check(&cell.param[0], kTypeInteger) != kTypeInteger) {
    message_out(typeRefusal);
    return false;
  }
  // The source's type is not asked: its first word is taken as it is.
  if (!load_operand(&cell.param[1])) return false;
  for (const Instruction& in : sequence) Put({in});
  return !EmitFailed() && store_operand(&cell.param[0]);
}

// ---- one's complement and the two-operand logic ----

bool LadderX86Compiler::compile_invert(int row) {
  FUNCTYPE& cell = OutputCell(row);
  // load p1; not ax; store p0
  return WordOperands(cell, 1, kLogicRefusal) && load_operand(&cell.param[1]) && Put({Not(AX)}) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::compile_word_logic(int row, WordLogicOp op) {
  switch (op) {
    case WordLogicOp::And: return LogicFunction(row, {AndRegReg(AX, DX)});
    case WordLogicOp::Or: return LogicFunction(row, {OrRegReg(AX, DX)});
    case WordLogicOp::Nand: return LogicFunction(row, {AndRegReg(AX, DX), Not(AX)});
    case WordLogicOp::Nor: return LogicFunction(row, {OrRegReg(AX, DX), Not(AX)});
    case WordLogicOp::Invert: return compile_invert(row);
    case WordLogicOp::Xor: break;
  }
  return LogicFunction(row, {XorRegReg(AX, DX)});
}

// ---- rotations: the count modulo 16, as the 16-bit rotation takes it ----

bool LadderX86Compiler::compile_rotate(int row, RotateDirection direction) {
  return Rotate(row, direction == RotateDirection::Left ? RolCl(AX) : RorCl(AX));
}

// ---- BCD ----

bool LadderX86Compiler::compile_bcd_to_bin(int row) {
  return BcdConversion(row, kBcdToBinaryRefusal, BcdToBinary());
}

bool LadderX86Compiler::compile_bin_to_bcd(int row) {
  return BcdConversion(row, kBinaryToBcdRefusal, BinaryToBcd());
}
