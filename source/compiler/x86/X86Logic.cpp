// The word-logic output functions (one's complement, AND, OR, NAND, NOR,
// XOR), the two 16-bit rotations and the two four-digit BCD conversions. All
// work on 16-bit integers: parameter 0 the destination, parameters 1 and 2
// the operands. The logic and rotations have both code sizes (the same
// bytes, the rotation with the operand-size prefix in 32-bit code); the BCD
// conversions are 16-bit code only, the dispatch refuses them for RTU type 3.
#include <iterator>

#include "compiler/OutputDispatch.h"
#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr const char* kLogicRefusal = "  Logic Func: parameter type checking error";
constexpr const char* kShiftRefusal = "  Bit Shift Func: parameter type checking error";
constexpr const char* kBcdToBinaryRefusal = "  BCD-Bin Func: can only accept integer parameters";
constexpr const char* kBinaryToBcdRefusal = "  Bin-BCD Func: can only accept integer parameters";

// AX (four BCD digits) -> AX (their value). Each nibble is weighted 1000, 100,
// 10 or 1 and summed in BX; a nibble above 9 counts with its own value.
constexpr std::uint8_t kBcdToBinary[] = {
    0x50,              // push ax
    0xB1, 0x0C,        // mov cl,12
    0xD3, 0xC8,        // ror ax,cl
    0x25, 0x0F, 0x00,  // and ax,0x000F
    0xB9, 0xE8, 0x03,  // mov cx,1000
    0xF7, 0xE1,        // mul cx
    0x89, 0xC3,        // mov bx,ax: thousands
    0x58,              // pop ax
    0x50,              // push ax
    0x86, 0xE0,        // xchg ah,al
    0x25, 0x0F, 0x00,  // and ax,0x000F
    0xB9, 0x64, 0x00,  // mov cx,100
    0xF7, 0xE1,        // mul cx
    0x01, 0xC3,        // add bx,ax: hundreds
    0x58,              // pop ax
    0x50,              // push ax
    0xB1, 0x04,        // mov cl,4
    0xD3, 0xC8,        // ror ax,cl
    0x25, 0x0F, 0x00,  // and ax,0x000F
    0xB9, 0x0A, 0x00,  // mov cx,10
    0xF7, 0xE1,        // mul cx
    0x01, 0xC3,        // add bx,ax: tens
    0x58,              // pop ax
    0x25, 0x0F, 0x00,  // and ax,0x000F
    0x01, 0xD8,        // add ax,bx: units
};

// AX (unsigned) -> AX (four BCD digits). Above 9999 the top digit holds the
// thousands count modulo 16; the divisions cannot overflow.
constexpr std::uint8_t kBinaryToBcd[] = {
    0xBA, 0x00, 0x00,  // mov dx,0
    0xB9, 0xE8, 0x03,  // mov cx,1000
    0xF7, 0xF1,        // div cx: thousands in AX, the rest in DX
    0xB1, 0x0C,        // mov cl,12
    0xD3, 0xC0,        // rol ax,cl
    0x89, 0xC3,        // mov bx,ax: thousands digit in bits 12-15
    0x89, 0xD0,        // mov ax,dx
    0xB1, 0x64,        // mov cl,100
    0xF6, 0xF1,        // div cl: hundreds in AL, the rest in AH
    0x08, 0xC7,        // or bh,al
    0x88, 0xE0,        // mov al,ah
    0xB4, 0x00,        // mov ah,0
    0xB1, 0x0A,        // mov cl,10
    0xF6, 0xF1,        // div cl: tens in AL, units in AH
    0x86, 0xE3,        // xchg bl,ah
    0xB1, 0x04,        // mov cl,4
    0xD3, 0xC0,        // rol ax,cl
    0x08, 0xC3,        // or bl,al
    0x89, 0xD8,        // mov ax,bx
};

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

bool LadderX86Compiler::LogicFunction(int row, std::initializer_list<x86::Instruction> op) {
  FUNCTYPE& cell = OutputCell(row);
  // load p2; push ax; load p1; pop dx; <op>; store p0
  return WordOperands(cell, 2, kLogicRefusal) && IntegerArithmetic(cell, op);
}

bool LadderX86Compiler::Rotate(int row, std::uint8_t modrm) {
  FUNCTYPE& cell = OutputCell(row);
  // load p2 (the count); push ax; load p1; pop cx; [66] rol/ror ax,cl; store p0
  return WordOperands(cell, 2, kShiftRefusal) && load_operand(&cell.param[2]) && Put({0x50}) &&
         load_operand(&cell.param[1]) && Put({0x59}) && PutOperandSizePrefix() && Put({0xD3, modrm}) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::BcdConversion(int row, const char* typeRefusal, const std::uint8_t* sequence,
                                      std::size_t length) {
  // The sequences are real-mode code: in 32-bit code their word immediates
  // would be read as dwords.
  if (Is32Bit()) {
    message_out(kNotSupportedBy32Bit);
    return false;
  }
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  if (type_check(&cell.param[0], kTypeInteger) != kTypeInteger) {
    message_out(typeRefusal);
    return false;
  }
  // The source's type is not asked: its first word is taken as it is.
  if (!load_operand(&cell.param[1])) return false;
  if (!EmitCode(sequence, length)) {
    emitFailed = true;
    return false;
  }
  return store_operand(&cell.param[0]);
}

// ---- one's complement and the two-operand logic ----

bool LadderX86Compiler::compile_invert(int row) {
  FUNCTYPE& cell = OutputCell(row);
  // load p1; not ax; store p0
  return WordOperands(cell, 1, kLogicRefusal) && load_operand(&cell.param[1]) && Put({0xF7, 0xD0}) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::compile_and(int row) { return LogicFunction(row, {x86::AndRegReg(x86::AX, x86::DX)}); }

bool LadderX86Compiler::compile_or(int row) { return LogicFunction(row, {x86::OrRegReg(x86::AX, x86::DX)}); }

bool LadderX86Compiler::compile_nand(int row) {
  return LogicFunction(row, {x86::AndRegReg(x86::AX, x86::DX), x86::Not(x86::AX)});
}

bool LadderX86Compiler::compile_nor(int row) {
  return LogicFunction(row, {x86::OrRegReg(x86::AX, x86::DX), x86::Not(x86::AX)});
}

bool LadderX86Compiler::compile_xor(int row) { return LogicFunction(row, {x86::XorRegReg(x86::AX, x86::DX)}); }

// ---- rotations: the count modulo 16, as the 16-bit rotation takes it ----

bool LadderX86Compiler::compile_rol(int row) { return Rotate(row, 0xC0); }  // rol ax,cl

bool LadderX86Compiler::compile_ror(int row) { return Rotate(row, 0xC8); }  // ror ax,cl

// ---- BCD ----

bool LadderX86Compiler::compile_bcd_to_bin(int row) {
  return BcdConversion(row, kBcdToBinaryRefusal, kBcdToBinary, std::size(kBcdToBinary));
}

bool LadderX86Compiler::compile_bin_to_bcd(int row) {
  return BcdConversion(row, kBinaryToBcdRefusal, kBinaryToBcd, std::size(kBinaryToBcd));
}
