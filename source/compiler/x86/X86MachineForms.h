#pragma once
// The x86 instructions the x86 generator emits, one function per machine
// form with its operands. The same bytes mean 16-bit operands in 16-bit
// code and 32-bit operands in 32-bit code; OperandSize() before a form
// switches 32-bit code to 16-bit operands. Each form's bytes are checked one
// line each against ndisasm.
//
// Displacements are 16-bit values; in 32-bit code they are zero-extended to
// a dword (the firmware's areas and the data segment stay below 64 KiB).
#include <array>
#include <cstdint>

namespace x86 {

// General registers by their field value: AX/EAX .. DI/EDI.
enum Reg : std::uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
// Byte registers by their field value.
enum Reg8 : std::uint8_t { AL, CL, DL, BL, AH, CH, DH, BH };
// Segment registers by their field value.
enum Seg : std::uint8_t { ES, CS, SS, DS, kNoSegment = 0xFF };
// The code's size: the width of its addresses and wide immediates.
enum Bits : std::uint8_t { Bits16, Bits32 };
// Short-jump conditions by their opcode's low nibble.
enum Cond : std::uint8_t { kB = 0x2, kAe = 0x3, kE = 0x4, kNe = 0x5, kBe = 0x6, kA = 0x7, kNs = 0x9, kG = 0xF };

// The opcode of a short jump whose displacement is landed later.
constexpr std::uint8_t ShortJumpOpcode(Cond cond) { return static_cast<std::uint8_t>(0x70 | cond); }
constexpr std::uint8_t kJmpShortOpcode = 0xEB;
constexpr std::uint8_t kLoopOpcode = 0xE2;  // loop: dec cx, jump while not zero

// A memory operand [base+d]: BX/EBX, SI/ESI, DI/EDI, BP/EBP (or EAX in
// 32-bit code), with an optional segment override. kShortest takes no
// displacement for 0 and a byte for 1..127; kByte always a signed byte;
// kWide always the code's width.
enum class Disp : std::uint8_t { kShortest, kByte, kWide };
struct Mem {
  Bits bits = Bits16;
  Reg base = BX;
  int d = 0;
  Disp disp = Disp::kWide;
  Seg segment = kNoSegment;
};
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
Instruction PushSeg(Seg s);  // 06 / 0E / 16 / 1E
Instruction PopSeg(Seg s);   // 07 / 17 / 1F
Instruction AddRegImm8(Reg r, int value);  // 83 /0 ib
Instruction SubRegImm8(Reg r, int value);  // 83 /5 ib

// ---- register to register (8B / 03 ... forms: `to` in ModR/M reg) ----
Instruction MovRegReg(Reg to, Reg from);     // 8B /r
Instruction MovRegRegAlt(Reg to, Reg from);  // 89 /r: the same move, encoded the other way
Instruction AddRegReg(Reg to, Reg from);     // 03 /r
Instruction AddRegRegAlt(Reg to, Reg from);  // 01 /r
Instruction AdcRegReg(Reg to, Reg from);     // 13 /r
Instruction SubRegReg(Reg to, Reg from);     // 2B /r
Instruction SbbRegReg(Reg to, Reg from);     // 1B /r
Instruction CmpRegReg(Reg to, Reg from);     // 3B /r
Instruction CmpRegRegAlt(Reg to, Reg from);  // 39 /r
Instruction TestRegReg(Reg a, Reg b);        // 85 /r
Instruction OrRegReg(Reg to, Reg from);      // 0B /r
Instruction OrRegRegAlt(Reg to, Reg from);   // 09 /r
Instruction AndRegReg(Reg to, Reg from);     // 23 /r
Instruction AndRegRegAlt(Reg to, Reg from);  // 21 /r
Instruction XorRegReg(Reg to, Reg from);     // 33 /r
Instruction XorRegRegAlt(Reg to, Reg from);  // 31 /r
Instruction MovsxWord(Reg to, Reg from);     // 0F BF /r
Instruction MovzxWord(Reg to, Reg from);     // 0F B7 /r
Instruction XchgAx(Reg r);                   // 90+r
Instruction MovSegReg(Seg to, Reg from);     // 8E /r
Instruction MovRegSeg(Reg to, Seg from);     // 8C /r

// ---- byte registers ----
Instruction MovReg8Imm(Reg8 r, int value);       // B0+r ib
Instruction MovReg8Reg8(Reg8 to, Reg8 from);     // 8A /r
Instruction MovReg8Reg8Alt(Reg8 to, Reg8 from);  // 88 /r
Instruction OrReg8Reg8(Reg8 to, Reg8 from);      // 08 /r
Instruction XchgReg8(Reg8 a, Reg8 b);            // 86 /r
Instruction AndAlImm(int value);                 // 24 ib
Instruction AddAlImm(int value);                 // 04 ib
Instruction IncReg8(Reg8 r);                     // FE /0
Instruction Mul8(Reg8 r);                        // F6 /4: AX = AL * r
Instruction Div8(Reg8 r);                        // F6 /6

// ---- one register ----
Instruction Imul(Reg r);        // F7 /5: DX:AX = AX * r
Instruction Idiv(Reg r);        // F7 /7
Instruction Neg(Reg r);         // F7 /3
Instruction Not(Reg r);         // F7 /2
Instruction Mul(Reg r);         // F7 /4
Instruction Div(Reg r);         // F7 /6
Instruction Inc(Reg r);         // 40+r
Instruction Dec(Reg r);         // 48+r
Instruction Rcl1(Reg r);        // D1 /2
Instruction Ror1(Reg r);        // D1 /1
Instruction RolCl(Reg r);       // D3 /0
Instruction RorCl(Reg r);       // D3 /1
Instruction Shl(Reg r, int n);  // C1 /4 ib
Instruction Shr(Reg r, int n);  // C1 /5 ib
Instruction Cwd();              // 99 (cdq in 32-bit code)
Instruction Cbw();              // 98 (cwde in 32-bit code)

// ---- immediates of the operand width: Bits16 in 16-bit code or after
// OperandSize(), Bits32 for 32-bit operands ----
Instruction MovRegImm(Bits w, Reg r, int value);  // B8+r iw/id
Instruction AddRegImm(Bits w, Reg r, int value);  // 81 /0 iw/id
Instruction AdcRegImm(Bits w, Reg r, int value);  // 81 /2 iw/id
Instruction AddAxImm(Bits w, int value);          // 05
Instruction SubAxImm(Bits w, int value);          // 2D
Instruction AndAxImm(Bits w, int value);          // 25
Instruction OrAxImm(Bits w, int value);           // 0D
Instruction CmpAxImm(Bits w, int value);          // 3D
Instruction TestAxImm(Bits w, int value);         // A9
Instruction CmpRegImm8(Reg r, int value);         // 83 /7 ib

// ---- memory ----
Instruction MovRegMem(Reg to, const Mem& m);       // 8B /r
Instruction MovMemReg(const Mem& m, Reg from);     // 89 /r
Instruction MovReg8Mem(Reg8 to, const Mem& m);     // 8A /r
Instruction MovMemReg8(const Mem& m, Reg8 from);   // 88 /r
Instruction MovzxWordMem(Reg to, const Mem& m);    // 0F B7 /r
Instruction LoadFarPointer(Reg to, const Mem& m);  // C4 /r: les
Instruction CmpRegMem(Reg to, const Mem& m);       // 3B /r
Instruction OrMemReg(const Mem& m, Reg from);      // 09 /r
Instruction AndMemReg(const Mem& m, Reg from);     // 21 /r
Instruction TestMemReg(const Mem& m, Reg from);    // 85 /r
Instruction IncMem(const Mem& m);                  // FF /0
Instruction DecMem(const Mem& m);                  // FF /1
Instruction CallNearMem(const Mem& m);             // FF /2
Instruction CallFarMem(const Mem& m);              // FF /3
// Word immediates (after OperandSize() in 32-bit code) and byte ones.
Instruction MovMemImm16(const Mem& m, int value);  // C7 /0 iw
Instruction OrMemImm16(const Mem& m, int value);   // 81 /1 iw
Instruction AndMemImm16(const Mem& m, int value);  // 81 /4 iw
Instruction TestMemImm16(const Mem& m, int value); // F7 /0 iw
Instruction MovMemImm8(const Mem& m, int value);   // C6 /0 ib
Instruction AddMemImm8(const Mem& m, int value);   // 83 /0 ib
Instruction AdcMemImm8(const Mem& m, int value);   // 83 /2 ib
Instruction SbbMemImm8(const Mem& m, int value);   // 83 /3 ib
Instruction SubMemImm8(const Mem& m, int value);   // 83 /5 ib

// ---- strings and flags ----
Instruction Lodsb();  // AC
Instruction Stosb();  // AA
Instruction Cld();    // FC
Instruction Sahf();   // 9E
Instruction Nop();    // 90

// ---- jumps and calls ----
Instruction Jcc(Cond cond, int displacement);  // 7x d8
Instruction JmpShort(int displacement);        // EB d8
Instruction CallNear16(int displacement);      // E8 d16 (16-bit code)
Instruction CallNear32(int displacement);      // E8 d32 (32-bit code)
// The far forms' address is linked later: offset, then paragraph.
Instruction CallFar(int offset, int paragraph);  // 9A
Instruction JmpFar(int offset, int paragraph);   // EA
Instruction JmpNear32(int displacement);         // E9 d32
Instruction Ret();                               // C3
Instruction RetFar();                            // CB

// ---- x87 ----
Instruction FloatPop(FloatOp op);              // DE op
Instruction FstpQwordEsp();                    // DD 1C 24
Instruction FldDword(const Mem& m);            // D9 /0
Instruction FstpDword(const Mem& m);           // D9 /3
Instruction FcompDword(const Mem& m);          // D8 /3
Instruction FildWord(const Mem& m);            // DF /0
Instruction FildDword(const Mem& m);           // DB /0
Instruction FstpQword(const Mem& m);           // DD /3
Instruction FnstswMem(const Mem& m);           // DD /7
Instruction Fwait();                           // 9B
// The 16-bit floating-point emulator's interrupt form of an x87
// instruction: INT 34h-3Bh for D8-DF; INT 3Ch for one with a segment
// override, the segment in the top bits of the opcode byte.
Instruction Emulated(const Instruction& x87);

}  // namespace x86
