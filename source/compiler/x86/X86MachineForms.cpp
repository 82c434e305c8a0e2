// The x86 instruction forms: each builds one instruction's bytes.
#include "compiler/x86/X86MachineForms.h"

#include <initializer_list>

namespace x86 {
namespace {

// Keeps the low eight bits of each int, so callers pass `value >> 8` unmasked and negative values
// come out in two's complement: -8 becomes F8. The size isn't checked against the 12-byte array.
// The longest form built here takes 9: segment prefix, opcode, ModR/M, four displacement bytes and
// a word immediate.
Instruction Bytes(std::initializer_list<int> bytes) {
  Instruction out;
  for (int b : bytes) out.bytes[out.size++] = static_cast<std::uint8_t>(b & 0xFF);
  return out;
}

void Append(Instruction& in, std::initializer_list<int> bytes) {
  for (int b : bytes) in.bytes[in.size++] = static_cast<std::uint8_t>(b & 0xFF);
}

// An immediate of width `w`.
Instruction WithImm(Instruction in, Bits w, int value) {
  // Low byte first: 1000 (0x03E8) gives E8 03, and Bits32 adds 00 00. A negative value fills the
  // upper bytes with its sign.
  Append(in, {value, value >> 8});
  if (w == Bits32) Append(in, {value >> 16, value >> 24});
  return in;
}

// ModR/M of two registers: mod 11.
int RegReg(int reg, int rm) { return 0xC0 | ((reg & 7) << 3) | (rm & 7); }

// The r/m field of a base register: 16-bit addressing has its own table.
int BaseField(const Mem& m) {
  // 32-bit addressing uses the register number itself, so BX is 3 here but 7 in the 16-bit table.
  if (m.bits == Bits32) return m.base;
  switch (m.base) {
    case SI: return 4;
    case DI: return 5;
    case BP: return 6;
    default: return 7;  // BX
  }
}

// [segment override] opcode bytes, ModR/M with `reg` and the displacement.
Instruction MemForm(std::initializer_list<int> opcode, int reg, const Mem& m) {
  Instruction in;
  // The prefix has to precede the opcode. Seg order gives 26, 2E, 36 and 3E for ES, CS, SS and DS.
  if (m.segment != kNoSegment) Append(in, {0x26 + 8 * m.segment});
  for (int b : opcode) Append(in, {b});
  // `reg` is either a register or the digit that selects an operation within an opcode group.
  const int field = ((reg & 7) << 3) | BaseField(m);
  const bool noDisplacement = m.disp == Disp::kShortest && m.d == 0;
  // The processor sign-extends a byte displacement, so kShortest stops at 127: 0x80 would address
  // 128 bytes below the base. Negative values take this form only when the caller asks for kByte.
  const bool byteDisplacement = m.disp == Disp::kByte || (m.disp == Disp::kShortest && m.d > 0 && m.d < 0x80);
  if (noDisplacement) {
    Append(in, {field});
  } else if (byteDisplacement) {
    // Mod 01. With base SI, d = -8 and reg 3 the field is 0x1C, giving 5C F8.
    Append(in, {0x40 | field, m.d});
  } else {
    Append(in, {0x80 | field, m.d, m.d >> 8});
    // Mod 10 takes four displacement bytes in 32-bit code; the upper two are zero, whatever the
    // sign of d.
    if (m.bits == Bits32) Append(in, {0, 0});
  }
  return in;
}

// The immediate follows the displacement and stays two bytes in either code size. Without
// OperandSize() before it, 32-bit code would take the next instruction's first two bytes as part
// of the immediate.
Instruction MemImm16(std::initializer_list<int> opcode, int reg, const Mem& m, int value) {
  Instruction in = MemForm(opcode, reg, m);
  Append(in, {value, value >> 8});
  return in;
}

Instruction MemImm8(std::initializer_list<int> opcode, int reg, const Mem& m, int value) {
  Instruction in = MemForm(opcode, reg, m);
  Append(in, {value});
  return in;
}

// Offset word first, then paragraph: offset 0x0010 with paragraph 0x1234 gives 10 00 34 12.
Instruction FarAddress(int opcode, int offset, int paragraph) {
  return Bytes({opcode, offset, offset >> 8, paragraph, paragraph >> 8});
}

// The displacement counts from the end of this five-byte instruction.
Instruction Rel32(int opcode, int displacement) {
  return Bytes({opcode, displacement, displacement >> 8, displacement >> 16, displacement >> 24});
}

}  // namespace

// A separate one-byte Instruction that affects only the instruction emitted right after it. Jumps
// across the pair must count it: Divisor32ThenDivide skips 66 40 with a distance of 2.
Instruction OperandSize() { return Bytes({0x66}); }

Instruction Push(Reg r) { return Bytes({0x50 + r}); }
Instruction Pop(Reg r) { return Bytes({0x58 + r}); }
Instruction PushSeg(Seg s) { return Bytes({0x06 + 8 * s}); }
// Not for CS: the formula would give 0F, which introduces two-byte opcodes.
Instruction PopSeg(Seg s) { return Bytes({0x07 + 8 * s}); }
// The processor sign-extends the byte, so the range is -128 to 127; PushStackDouble reserves eight
// bytes by adding -8.
Instruction AddRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(0, r), value}); }
Instruction SubRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(5, r), value}); }

Instruction MovRegReg(Reg to, Reg from) { return Bytes({0x8B, RegReg(to, from)}); }
// Swaps the ModR/M fields to match the opcode's direction: BX from AX is 89 C3 here and 8B D8 in
// MovRegReg.
Instruction MovRegRegAlt(Reg to, Reg from) { return Bytes({0x89, RegReg(from, to)}); }
Instruction AddRegReg(Reg to, Reg from) { return Bytes({0x03, RegReg(to, from)}); }
// Consumes the carry of the low-word addition. Only instructions that preserve flags, such as mov
// and pop, may stand between the two.
Instruction AdcRegReg(Reg to, Reg from) { return Bytes({0x13, RegReg(to, from)}); }
Instruction SubRegReg(Reg to, Reg from) { return Bytes({0x2B, RegReg(to, from)}); }
Instruction SbbRegReg(Reg to, Reg from) { return Bytes({0x1B, RegReg(to, from)}); }
Instruction CmpRegReg(Reg to, Reg from) { return Bytes({0x3B, RegReg(to, from)}); }
Instruction OrRegReg(Reg to, Reg from) { return Bytes({0x0B, RegReg(to, from)}); }
Instruction AndRegReg(Reg to, Reg from) { return Bytes({0x23, RegReg(to, from)}); }
Instruction XorRegReg(Reg to, Reg from) { return Bytes({0x33, RegReg(to, from)}); }
Instruction XorRegRegAlt(Reg to, Reg from) { return Bytes({0x31, RegReg(from, to)}); }
Instruction MovsxWord(Reg to, Reg from) { return Bytes({0x0F, 0xBF, RegReg(to, from)}); }
Instruction MovzxWord(Reg to, Reg from) { return Bytes({0x0F, 0xB7, RegReg(to, from)}); }
Instruction XchgAx(Reg r) { return Bytes({0x90 + r}); }
Instruction MovSegReg(Seg to, Reg from) { return Bytes({0x8E, RegReg(to, from)}); }
Instruction MovRegSeg(Reg to, Seg from) { return Bytes({0x8C, RegReg(from, to)}); }

Instruction MovReg8Imm(Reg8 r, int value) { return Bytes({0xB0 + r, value}); }
Instruction MovReg8Reg8(Reg8 to, Reg8 from) { return Bytes({0x8A, RegReg(to, from)}); }
Instruction MovReg8Reg8Alt(Reg8 to, Reg8 from) { return Bytes({0x88, RegReg(from, to)}); }
// Opcode 08 puts the destination in r/m, so the arguments swap here although the name has no Alt:
// BH from AL is 08 C7.
Instruction OrReg8Reg8(Reg8 to, Reg8 from) { return Bytes({0x08, RegReg(from, to)}); }
Instruction XchgReg8(Reg8 a, Reg8 b) { return Bytes({0x86, RegReg(a, b)}); }
Instruction AndAlImm(int value) { return Bytes({0x24, value}); }
Instruction AddAlImm(int value) { return Bytes({0x04, value}); }
Instruction IncReg8(Reg8 r) { return Bytes({0xFE, RegReg(0, r)}); }
Instruction Mul8(Reg8 r) { return Bytes({0xF6, RegReg(4, r)}); }
// Divides AX, leaving the quotient in AL and the remainder in AH. It faults if the quotient
// exceeds 255; BinaryToBcd divides at most 999 by 100, giving 9 and 99.
Instruction Div8(Reg8 r) { return Bytes({0xF6, RegReg(6, r)}); }

Instruction Imul(Reg r) { return Bytes({0xF7, RegReg(5, r)}); }
// The dividend is DX:AX, so Cwd() must extend the sign into DX first.
Instruction Idiv(Reg r) { return Bytes({0xF7, RegReg(7, r)}); }
Instruction Neg(Reg r) { return Bytes({0xF7, RegReg(3, r)}); }
Instruction Not(Reg r) { return Bytes({0xF7, RegReg(2, r)}); }
Instruction Mul(Reg r) { return Bytes({0xF7, RegReg(4, r)}); }
Instruction Div(Reg r) { return Bytes({0xF7, RegReg(6, r)}); }
Instruction Inc(Reg r) { return Bytes({0x40 + r}); }
Instruction Dec(Reg r) { return Bytes({0x48 + r}); }
// Rotates through the carry, so two of these pass a bit between words. In compile_muldiv, product
// 0x00018000 puts bit 15 of the low word into the carry, and the high word 1 becomes 3.
Instruction Rcl1(Reg r) { return Bytes({0xD1, RegReg(2, r)}); }
Instruction Ror1(Reg r) { return Bytes({0xD1, RegReg(1, r)}); }
Instruction RolCl(Reg r) { return Bytes({0xD3, RegReg(0, r)}); }
Instruction RorCl(Reg r) { return Bytes({0xD3, RegReg(1, r)}); }
Instruction Shl(Reg r, int n) { return Bytes({0xC1, RegReg(4, r), n}); }
Instruction Shr(Reg r, int n) { return Bytes({0xC1, RegReg(5, r), n}); }
Instruction Cwd() { return Bytes({0x99}); }
Instruction Cbw() { return Bytes({0x98}); }

// `w` must match the operand size in force, or the processor misjudges where the instruction ends.
// The length also enters hand-counted jumps: OverflowMark32 skips 66 B8 00 80 with a distance of
// 4.
Instruction MovRegImm(Bits w, Reg r, int value) { return WithImm(Bytes({0xB8 + r}), w, value); }
Instruction AddRegImm(Bits w, Reg r, int value) { return WithImm(Bytes({0x81, RegReg(0, r)}), w, value); }
Instruction AdcRegImm(Bits w, Reg r, int value) { return WithImm(Bytes({0x81, RegReg(2, r)}), w, value); }
Instruction AddAxImm(Bits w, int value) { return WithImm(Bytes({0x05}), w, value); }
Instruction SubAxImm(Bits w, int value) { return WithImm(Bytes({0x2D}), w, value); }
Instruction AndAxImm(Bits w, int value) { return WithImm(Bytes({0x25}), w, value); }
Instruction OrAxImm(Bits w, int value) { return WithImm(Bytes({0x0D}), w, value); }
// Three bytes with Bits16; together with the two-byte je after it, this makes the distance of 5 in
// Divide's zero test.
Instruction CmpAxImm(Bits w, int value) { return WithImm(Bytes({0x3D}), w, value); }
Instruction TestAxImm(Bits w, int value) { return WithImm(Bytes({0xA9}), w, value); }
Instruction CmpRegImm8(Reg r, int value) { return Bytes({0x83, RegReg(7, r), value}); }

Instruction MovRegMem(Reg to, const Mem& m) { return MemForm({0x8B}, to, m); }
Instruction MovMemReg(const Mem& m, Reg from) { return MemForm({0x89}, from, m); }
Instruction MovReg8Mem(Reg8 to, const Mem& m) { return MemForm({0x8A}, to, m); }
Instruction MovMemReg8(const Mem& m, Reg8 from) { return MemForm({0x88}, from, m); }
Instruction MovzxWordMem(Reg to, const Mem& m) { return MemForm({0x0F, 0xB7}, to, m); }
// Also overwrites ES with the pointer's segment part.
Instruction LoadFarPointer(Reg to, const Mem& m) { return MemForm({0xC4}, to, m); }
Instruction CmpRegMem(Reg to, const Mem& m) { return MemForm({0x3B}, to, m); }
Instruction OrMemReg(const Mem& m, Reg from) { return MemForm({0x09}, from, m); }
Instruction AndMemReg(const Mem& m, Reg from) { return MemForm({0x21}, from, m); }
Instruction TestMemReg(const Mem& m, Reg from) { return MemForm({0x85}, from, m); }
Instruction IncMem(const Mem& m) { return MemForm({0xFF}, 0, m); }
Instruction DecMem(const Mem& m) { return MemForm({0xFF}, 1, m); }
Instruction CallNearMem(const Mem& m) { return MemForm({0xFF}, 2, m); }
Instruction CallFarMem(const Mem& m) { return MemForm({0xFF}, 3, m); }
Instruction MovMemImm16(const Mem& m, int value) { return MemImm16({0xC7}, 0, m, value); }
Instruction OrMemImm16(const Mem& m, int value) { return MemImm16({0x81}, 1, m, value); }
Instruction AndMemImm16(const Mem& m, int value) { return MemImm16({0x81}, 4, m, value); }
Instruction TestMemImm16(const Mem& m, int value) { return MemImm16({0xF7}, 0, m, value); }
Instruction MovMemImm8(const Mem& m, int value) { return MemImm8({0xC6}, 0, m, value); }
Instruction AddMemImm8(const Mem& m, int value) { return MemImm8({0x83}, 0, m, value); }
// Passes a carry into the high word: for 0x0000FFFF plus 1, the low word wraps to 0 and adding 0
// with carry makes the high word 1. The low word needs add, since inc leaves the carry alone.
Instruction AdcMemImm8(const Mem& m, int value) { return MemImm8({0x83}, 2, m, value); }
Instruction SbbMemImm8(const Mem& m, int value) { return MemImm8({0x83}, 3, m, value); }
Instruction SubMemImm8(const Mem& m, int value) { return MemImm8({0x83}, 5, m, value); }

Instruction Lodsb() { return Bytes({0xAC}); }
Instruction Stosb() { return Bytes({0xAA}); }
Instruction Cld() { return Bytes({0xFC}); }
Instruction Sahf() { return Bytes({0x9E}); }
Instruction Nop() { return Bytes({0x90}); }

Instruction AddRegRegAlt(Reg to, Reg from) { return Bytes({0x01, RegReg(from, to)}); }
Instruction CmpRegRegAlt(Reg to, Reg from) { return Bytes({0x39, RegReg(from, to)}); }
Instruction TestRegReg(Reg a, Reg b) { return Bytes({0x85, RegReg(a, b)}); }
Instruction OrRegRegAlt(Reg to, Reg from) { return Bytes({0x09, RegReg(from, to)}); }
Instruction AndRegRegAlt(Reg to, Reg from) { return Bytes({0x21, RegReg(from, to)}); }

// Counts from the end of the two-byte jump, -128 to 127. In GuardedDivide, 4 skips a two-byte neg
// and a two-byte jmp.
Instruction Jcc(Cond cond, int displacement) { return Bytes({ShortJumpOpcode(cond), displacement}); }
Instruction JmpShort(int displacement) { return Bytes({kJmpShortOpcode, displacement}); }
// The call pushes the address of the byte after it; compile_sqrt uses a distance of 4 to step over
// its descriptor and leave that address as an argument.
Instruction CallNear16(int displacement) { return Bytes({0xE8, displacement, displacement >> 8}); }
Instruction CallNear32(int displacement) { return Rel32(0xE8, displacement); }
Instruction CallFar(int offset, int paragraph) { return FarAddress(0x9A, offset, paragraph); }
Instruction JmpFar(int offset, int paragraph) { return FarAddress(0xEA, offset, paragraph); }
Instruction JmpNear32(int displacement) { return Rel32(0xE9, displacement); }
Instruction Ret() { return Bytes({0xC3}); }
Instruction RetFar() { return Bytes({0xCB}); }

// Computes st(1) op st(0), so the left operand must be loaded first for subtraction and division.
Instruction FloatPop(FloatOp op) { return Bytes({0xDE, op}); }
// An ESP base needs a SIB byte, which MemForm doesn't produce, so the bytes are fixed.
Instruction FstpQwordEsp() { return Bytes({0xDD, 0x1C, 0x24}); }
Instruction FldDword(const Mem& m) { return MemForm({0xD9}, 0, m); }
Instruction FstpDword(const Mem& m) { return MemForm({0xD9}, 3, m); }
Instruction FcompDword(const Mem& m) { return MemForm({0xD8}, 3, m); }
Instruction FildWord(const Mem& m) { return MemForm({0xDF}, 0, m); }
Instruction FildDword(const Mem& m) { return MemForm({0xDB}, 0, m); }
Instruction FstpQword(const Mem& m) { return MemForm({0xDD}, 3, m); }
Instruction FnstswMem(const Mem& m) { return MemForm({0xDD}, 7, m); }
Instruction Fwait() { return Bytes({0x9B}); }

// Expects an x87 opcode D8-DF, optionally after one segment prefix. The result is one byte longer
// than the input either way, which matters to any jump across it.
Instruction Emulated(const Instruction& x87) {
  // The emulator's segment numbering: DS 0, SS 1, CS 2, ES 3.
  static constexpr int kEmulatorSegment[] = {3, 2, 1, 0};
  const int first = x87.bytes[0];
  Instruction out;
  int from = 1;
  if (first >= 0xD8 && first <= 0xDF) {
    // The opcode becomes the interrupt number: DE C1 turns into CD 38 C1.
    Append(out, {0xCD, 0x34 + (first - 0xD8)});
  } else {
    const int segment = (first - 0x26) / 8;
    // The prefix and opcode merge into one byte. For 36 DD 5C F8, SS has index 2 and emulator
    // number 1, so 0x40 | 0x1D gives CD 3C 5D, and 5C F8 follow unchanged.
    Append(out, {0xCD, 0x3C, (kEmulatorSegment[segment & 3] << 6) | (x87.bytes[1] & 0x3F)});
    from = 2;
  }
  for (int i = from; i < x87.size; ++i) Append(out, {x87.bytes[i]});
  return out;
}

}  // namespace x86
