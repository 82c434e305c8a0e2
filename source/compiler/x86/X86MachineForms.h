#pragma once
// The register and stack forms of x86 instructions the x86 generator
// emits, one function per machine form with its operands (memory forms
// that address an operand are the emitters of LadderX86Compiler). The same
// bytes mean 16-bit operands in 16-bit code and 32-bit operands in 32-bit
// code; OperandSize() before a form switches 32-bit code to 16-bit
// operands. Each form's bytes are checked one line each against ndisasm.
#include <array>
#include <cstdint>

namespace x86 {

// General registers by their field value: AX/EAX .. DI/EDI.
enum Reg : std::uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
// Short-jump conditions by their opcode's low nibble.
enum Cond : std::uint8_t { kB = 0x2, kE = 0x4, kNe = 0x5, kA = 0x7, kNs = 0x9, kG = 0xF };
// x87 operations on st(1), st(0) that pop (the second byte of DE xx).
enum FloatOp : std::uint8_t { kFaddp = 0xC1, kFmulp = 0xC9, kFsubp = 0xE9, kFdivp = 0xF9 };

struct Instruction {
  std::array<std::uint8_t, 12> bytes{};
  std::uint8_t size = 0;
};

Instruction OperandSize();  // 66

// ---- stack ----
Instruction Push(Reg r);
Instruction Pop(Reg r);
Instruction PushCs();
Instruction AddRegImm8(Reg r, int value);  // 83 /0 ib
Instruction SubRegImm8(Reg r, int value);  // 83 /5 ib

// ---- register to register (8B / 03 ... forms: `to` in ModR/M reg) ----
Instruction MovRegReg(Reg to, Reg from);     // 8B /r
Instruction MovRegRegAlt(Reg to, Reg from);  // 89 /r: the same move, encoded the other way
Instruction AddRegReg(Reg to, Reg from);     // 03 /r
Instruction AdcRegReg(Reg to, Reg from);     // 13 /r
Instruction SubRegReg(Reg to, Reg from);     // 2B /r
Instruction SbbRegReg(Reg to, Reg from);     // 1B /r
Instruction CmpRegReg(Reg to, Reg from);     // 3B /r
Instruction OrRegReg(Reg to, Reg from);      // 0B /r
Instruction AndRegReg(Reg to, Reg from);     // 23 /r
Instruction XorRegReg(Reg to, Reg from);     // 33 /r
Instruction XorRegRegAlt(Reg to, Reg from);  // 31 /r
Instruction MovsxWord(Reg to, Reg from);     // 0F BF /r

// ---- one register ----
Instruction Imul(Reg r);        // F7 /5: DX:AX = AX * r
Instruction Idiv(Reg r);        // F7 /7
Instruction Neg(Reg r);         // F7 /3
Instruction Not(Reg r);         // F7 /2
Instruction Inc(Reg r);         // 40+r
Instruction Rcl1(Reg r);        // D1 /2
Instruction Shl(Reg r, int n);  // C1 /4 ib
Instruction Cwd();              // 99 (cdq in 32-bit code)
Instruction Cbw();              // 98 (cwde in 32-bit code)

// ---- immediates (16-bit: written in 16-bit code, or after OperandSize()) ----
Instruction MovRegImm16(Reg r, int value);  // B8+r iw
Instruction CmpAxImm16(int value);          // 3D iw
Instruction AddAxImm16(int value);          // 05 iw
Instruction AdcRegImm16(Reg r, int value);  // 81 /2 iw
Instruction CmpRegImm8(Reg r, int value);   // 83 /7 ib

// ---- jumps and calls ----
Instruction Jcc(Cond cond, int displacement);  // 7x d8
Instruction JmpShort(int displacement);        // EB d8
Instruction CallNear16(int displacement);      // E8 d16 (16-bit code)

// ---- x87 ----
Instruction FloatPop(FloatOp op);               // DE op
Instruction FstpQwordEsp();                     // DD 1C 24
// The 16-bit emulator's interrupt forms: INT 3Ah for DE op; INT 3Ch with
// the SS override for fstp qword ss:[si+d8].
Instruction EmulatedFloatPop(FloatOp op);       // CD 3A op
Instruction EmulatedFstpQwordSsSi(int displacement);  // CD 3C 5D 5C d8

// ---- byte order ----
Instruction XchgAlAh();         // 86 E0: swaps AX's bytes
Instruction Shr(Reg r, int n);  // C1 /5 ib

}  // namespace x86
