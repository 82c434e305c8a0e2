// The x86 register and stack forms: each builds one instruction's bytes.
#include "compiler/x86/X86MachineForms.h"

#include <initializer_list>

namespace x86 {
namespace {

Instruction Bytes(std::initializer_list<int> bytes) {
  Instruction out;
  for (int b : bytes) out.bytes[out.size++] = static_cast<std::uint8_t>(b & 0xFF);
  return out;
}

// ModR/M of two registers: mod 11.
int RegReg(int reg, int rm) { return 0xC0 | ((reg & 7) << 3) | (rm & 7); }

}  // namespace

Instruction OperandSize() { return Bytes({0x66}); }

Instruction Push(Reg r) { return Bytes({0x50 + r}); }
Instruction Pop(Reg r) { return Bytes({0x58 + r}); }
Instruction PushCs() { return Bytes({0x0E}); }
Instruction AddRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(0, r), value}); }
Instruction SubRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(5, r), value}); }

Instruction MovRegReg(Reg to, Reg from) { return Bytes({0x8B, RegReg(to, from)}); }
Instruction MovRegRegAlt(Reg to, Reg from) { return Bytes({0x89, RegReg(from, to)}); }
Instruction AddRegReg(Reg to, Reg from) { return Bytes({0x03, RegReg(to, from)}); }
Instruction AdcRegReg(Reg to, Reg from) { return Bytes({0x13, RegReg(to, from)}); }
Instruction SubRegReg(Reg to, Reg from) { return Bytes({0x2B, RegReg(to, from)}); }
Instruction SbbRegReg(Reg to, Reg from) { return Bytes({0x1B, RegReg(to, from)}); }
Instruction CmpRegReg(Reg to, Reg from) { return Bytes({0x3B, RegReg(to, from)}); }
Instruction OrRegReg(Reg to, Reg from) { return Bytes({0x0B, RegReg(to, from)}); }
Instruction AndRegReg(Reg to, Reg from) { return Bytes({0x23, RegReg(to, from)}); }
Instruction XorRegReg(Reg to, Reg from) { return Bytes({0x33, RegReg(to, from)}); }
Instruction XorRegRegAlt(Reg to, Reg from) { return Bytes({0x31, RegReg(from, to)}); }
Instruction MovsxWord(Reg to, Reg from) { return Bytes({0x0F, 0xBF, RegReg(to, from)}); }

Instruction Imul(Reg r) { return Bytes({0xF7, RegReg(5, r)}); }
Instruction Idiv(Reg r) { return Bytes({0xF7, RegReg(7, r)}); }
Instruction Neg(Reg r) { return Bytes({0xF7, RegReg(3, r)}); }
Instruction Not(Reg r) { return Bytes({0xF7, RegReg(2, r)}); }
Instruction Inc(Reg r) { return Bytes({0x40 + r}); }
Instruction Rcl1(Reg r) { return Bytes({0xD1, RegReg(2, r)}); }
Instruction Shl(Reg r, int n) { return Bytes({0xC1, RegReg(4, r), n}); }
Instruction Cwd() { return Bytes({0x99}); }
Instruction Cbw() { return Bytes({0x98}); }

Instruction MovRegImm16(Reg r, int value) { return Bytes({0xB8 + r, value, value >> 8}); }
Instruction CmpAxImm16(int value) { return Bytes({0x3D, value, value >> 8}); }
Instruction AddAxImm16(int value) { return Bytes({0x05, value, value >> 8}); }
Instruction AdcRegImm16(Reg r, int value) { return Bytes({0x81, RegReg(2, r), value, value >> 8}); }
Instruction CmpRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(7, r), value}); }

Instruction Jcc(Cond cond, int displacement) { return Bytes({0x70 | cond, displacement}); }
Instruction JmpShort(int displacement) { return Bytes({0xEB, displacement}); }
Instruction CallNear16(int displacement) { return Bytes({0xE8, displacement, displacement >> 8}); }

Instruction FloatPop(FloatOp op) { return Bytes({0xDE, op}); }
Instruction FstpQwordEsp() { return Bytes({0xDD, 0x1C, 0x24}); }
Instruction EmulatedFloatPop(FloatOp op) { return Bytes({0xCD, 0x3A, op}); }
Instruction EmulatedFstpQwordSsSi(int displacement) { return Bytes({0xCD, 0x3C, 0x5D, 0x5C, displacement}); }

Instruction XchgAlAh() { return Bytes({0x86, 0xE0}); }
Instruction Shr(Reg r, int n) { return Bytes({0xC1, RegReg(5, r), n}); }

}  // namespace x86
