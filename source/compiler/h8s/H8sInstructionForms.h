#pragma once
// The H8S/2600 instruction forms the Hitachi generator emits, one function
// per machine form with its operands (advanced mode, big-endian). Operands
// are written in the assembler's order, source first. Each form's bytes are
// checked one line each against h8300-hms-objdump in the tests.
#include <array>
#include <cstdint>

namespace h8s {

// 16-bit registers (R0-R7, E0-E7), 8-bit registers (R0H-R7H, R0L-R7L) and
// 32-bit registers (ER0-ER7, ER7 the stack pointer), by their field value.
enum Reg16 : std::uint8_t { R0, R1, R2, R3, R4, R5, R6, R7, E0, E1, E2, E3, E4, E5, E6, E7 };
enum Reg8 : std::uint8_t { R0H, R1H, R2H, R3H, R4H, R5H, R6H, R7H, R0L, R1L, R2L, R3L, R4L, R5L, R6L, R7L };
enum Reg32 : std::uint8_t { ER0, ER1, ER2, ER3, ER4, ER5, ER6, ER7 };
// Branch conditions by their field value.
enum Cond : std::uint8_t { kAlways = 0x0, kHi = 0x2, kLs = 0x3, kCc = 0x4, kCs = 0x5, kNe = 0x6, kEq = 0x7, kMi = 0xB };

// One instruction's bytes.
struct Instruction {
  std::array<std::uint8_t, 10> bytes{};
  std::uint8_t size = 0;
};

// ---- branches and calls ----
Instruction Bcc(Cond cond, int displacement);    // Bcc d:8
Instruction Bcc16(Cond cond, int displacement);  // Bcc d:16
Instruction Bra(int displacement);               // BRA d:8
Instruction Bra16(int displacement);             // BRA d:16
Instruction Bsr(int displacement);               // BSR d:8
Instruction Jsr(Reg32 at);                       // JSR @ERn
Instruction Jmp(Reg32 at);                       // JMP @ERn
Instruction Rts();

// ---- register to register ----
Instruction MovB(Reg8 from, Reg8 to);
Instruction MovW(Reg16 from, Reg16 to);
Instruction MovL(Reg32 from, Reg32 to);
Instruction AddW(Reg16 from, Reg16 to);
Instruction AddL(Reg32 from, Reg32 to);
Instruction SubB(Reg8 from, Reg8 to);
Instruction SubW(Reg16 from, Reg16 to);
Instruction SubL(Reg32 from, Reg32 to);
Instruction CmpW(Reg16 from, Reg16 to);
Instruction CmpL(Reg32 from, Reg32 to);
Instruction AndW(Reg16 from, Reg16 to);
Instruction OrB(Reg8 from, Reg8 to);
Instruction OrW(Reg16 from, Reg16 to);
Instruction XorW(Reg16 from, Reg16 to);
Instruction MulxuW(Reg16 from, Reg32 to);
Instruction MulxsW(Reg16 from, Reg32 to);
// Divisions of `to` by `from`: quotient in the low half, remainder in the high.
Instruction DivxuB(Reg8 from, Reg16 to);
Instruction DivxuW(Reg16 from, Reg32 to);
Instruction DivxsW(Reg16 from, Reg32 to);

// ---- one register ----
Instruction ExtuW(Reg16 r);
Instruction ExtuL(Reg32 r);
Instruction ExtsL(Reg32 r);
Instruction NotW(Reg16 r);
Instruction DecB(Reg8 r);
Instruction DecW1(Reg16 r);         // DEC.W #1
Instruction IncL1(Reg32 r);         // INC.L #1
Instruction AddsL(int n, Reg32 r);  // ADDS #1, #2 or #4
Instruction ShllW(Reg16 r);         // SHLL.W #1
Instruction ShllB2(Reg8 r);         // SHLL.B #2
Instruction ShllL2(Reg32 r);        // SHLL.L #2
Instruction SharW2(Reg16 r);        // SHAR.W #2

// ---- immediates ----
Instruction MovBImm(int value, Reg8 to);
Instruction AddBImm(int value, Reg8 to);
Instruction AndBImm(int value, Reg8 to);
Instruction OrBImm(int value, Reg8 to);
Instruction MovWImm(int value, Reg16 to);
Instruction AddWImm(int value, Reg16 to);
Instruction SubWImm(int value, Reg16 to);
Instruction CmpWImm(int value, Reg16 to);
Instruction AndWImm(int value, Reg16 to);
Instruction MovLImm(std::uint32_t value, Reg32 to);
Instruction AddLImm(std::uint32_t value, Reg32 to);

// ---- bits ----
Instruction BsetImm(int bit, Reg8 r);
Instruction BclrImm(int bit, Reg8 r);
Instruction BtstImm(int bit, Reg8 r);
Instruction BsetReg(Reg8 bit, Reg8 r);
Instruction BclrReg(Reg8 bit, Reg8 r);
Instruction BtstReg(Reg8 bit, Reg8 r);

// ---- memory: @(d:16,ERn), @(d:32,ERn), @ERn, @ERn+ ----
Instruction LoadB(Reg32 base, int displacement, Reg8 to);
Instruction StoreB(Reg8 from, Reg32 base, int displacement);
Instruction StoreBFar(Reg8 from, Reg32 base, int displacement);
Instruction LoadW(Reg32 base, int displacement, Reg16 to);
Instruction StoreW(Reg16 from, Reg32 base, int displacement);
Instruction LoadWFar(Reg32 base, int displacement, Reg16 to);
Instruction StoreWFar(Reg16 from, Reg32 base, int displacement);
Instruction LoadL(Reg32 base, int displacement, Reg32 to);
Instruction StoreL(Reg32 from, Reg32 base, int displacement);
Instruction LoadWAt(Reg32 base, Reg16 to);
Instruction StoreWAt(Reg16 from, Reg32 base);
Instruction StoreLAt(Reg32 from, Reg32 base);
Instruction LoadWInc(Reg32 base, Reg16 to);
Instruction LoadLInc(Reg32 base, Reg32 to);

// ---- stack (ER7) ----
Instruction PushW(Reg16 r);
Instruction PopW(Reg16 r);
Instruction PushL(Reg32 r);
Instruction PopL(Reg32 r);
// STM.L / LDM.L of `count` (2-4) registers from `first`.
Instruction StmL(Reg32 first, int count);
Instruction LdmL(Reg32 first, int count);

// ---- byte copies and counting (string copy, event-log bit numbers) ----
Instruction LoadBInc(Reg32 base, Reg8 to);    // MOV.B @ERs+,Rd
Instruction StoreBAt(Reg8 from, Reg32 base);  // MOV.B Rs,@ERd
Instruction IncW1(Reg16 r);                   // INC.W #1
Instruction DecL1(Reg32 r);                   // DEC.L #1
Instruction ShlrW(Reg16 r);                   // SHLR.W #1
Instruction ShllW2(Reg16 r);                  // SHLL.W #2

}  // namespace h8s
