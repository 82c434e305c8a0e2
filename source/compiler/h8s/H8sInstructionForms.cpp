// The H8S/2600 instruction forms: each builds one instruction's bytes.
#include "compiler/h8s/H8sInstructionForms.h"

#include <initializer_list>

namespace h8s {
namespace {

// Each value is cut to its low byte, so callers may pass negative or wider ints. Nothing checks
// the count against the 10-byte array; the longest forms below take 8. `size` is what callers add
// up for branch distances.
Instruction Bytes(std::initializer_list<int> bytes) {
  Instruction out;
  for (int b : bytes) out.bytes[out.size++] = static_cast<std::uint8_t>(b & 0xFF);
  return out;
}

// Works for negative displacements too: -6 gives FF here and FA from Lo, the two's complement
// halves in big-endian order.
int Hi(int value) { return (value >> 8) & 0xFF; }
int Lo(int value) { return value & 0xFF; }
// Two register fields in one byte.
int Pair(int high, int low) { return ((high & 0xF) << 4) | (low & 0xF); }
// ERs,ERd forms: 1sss 0ddd.
int LongPair(Reg32 from, Reg32 to) { return 0x80 | (from << 4) | to; }

}  // namespace

// The displacement counts from the end of the branch and must be even and within -128..127; a
// larger one is cut without notice. The loop in Shift has a 4-byte body, so it branches back by 4
// plus its own 2 bytes: Bcc(kNe, -6) is 46 FA.
Instruction Bcc(Cond cond, int d) { return Bytes({0x40 | cond, Lo(d)}); }
// The displacement fills the last two bytes, so JumpForm can take the first two as the opcode and
// treat the rest as a 16-bit big-endian field.
Instruction Bcc16(Cond cond, int d) { return Bytes({0x58, cond << 4, Hi(d), Lo(d)}); }
Instruction Bra(int d) { return Bcc(kAlways, d); }
Instruction Bra16(int d) { return Bcc16(kAlways, d); }
Instruction Bsr(int d) { return Bytes({0x55, Lo(d)}); }
Instruction Jsr(Reg32 at) { return Bytes({0x5D, at << 4}); }
Instruction Jmp(Reg32 at) { return Bytes({0x59, at << 4}); }
Instruction Rts() { return Bytes({0x54, 0x70}); }

Instruction MovB(Reg8 from, Reg8 to) { return Bytes({0x0C, Pair(from, to)}); }
Instruction MovW(Reg16 from, Reg16 to) { return Bytes({0x0D, Pair(from, to)}); }
// Bit 7, set by LongPair, marks the register pair as 32-bit. It matters where an opcode is shared:
// 1A is SubL with the bit set and DecB with it clear.
Instruction MovL(Reg32 from, Reg32 to) { return Bytes({0x0F, LongPair(from, to)}); }
Instruction AddW(Reg16 from, Reg16 to) { return Bytes({0x09, Pair(from, to)}); }
Instruction AddL(Reg32 from, Reg32 to) { return Bytes({0x0A, LongPair(from, to)}); }
Instruction SubB(Reg8 from, Reg8 to) { return Bytes({0x18, Pair(from, to)}); }
Instruction SubW(Reg16 from, Reg16 to) { return Bytes({0x19, Pair(from, to)}); }
Instruction SubL(Reg32 from, Reg32 to) { return Bytes({0x1A, LongPair(from, to)}); }
Instruction CmpW(Reg16 from, Reg16 to) { return Bytes({0x1D, Pair(from, to)}); }
Instruction CmpL(Reg32 from, Reg32 to) { return Bytes({0x1F, LongPair(from, to)}); }
Instruction AndW(Reg16 from, Reg16 to) { return Bytes({0x66, Pair(from, to)}); }
Instruction OrB(Reg8 from, Reg8 to) { return Bytes({0x14, Pair(from, to)}); }
Instruction OrW(Reg16 from, Reg16 to) { return Bytes({0x64, Pair(from, to)}); }
Instruction XorW(Reg16 from, Reg16 to) { return Bytes({0x65, Pair(from, to)}); }
// Only the low word of `to` is multiplied, but the product overwrites all 32 bits, so whatever its
// E half held is lost.
Instruction MulxuW(Reg16 from, Reg32 to) { return Bytes({0x52, Pair(from, to)}); }
Instruction MulxsW(Reg16 from, Reg32 to) { return Bytes({0x01, 0xC0, 0x52, Pair(from, to)}); }
// The quotient has just 8 bits of room. In compile_bin_to_bcd the dividend is by then at most 655
// (65535 / 100), so dividing by 10 gives 65 at most and fits.
Instruction DivxuB(Reg8 from, Reg16 to) { return Bytes({0x51, Pair(from, to)}); }
// The dividend is the whole of `to`, so the E half must be cleared first. With E0 = 0 and R0 =
// 1234, dividing by 10 leaves R0 = 123 and E0 = 4.
Instruction DivxuW(Reg16 from, Reg32 to) { return Bytes({0x53, Pair(from, to)}); }
// The dividend must be sign-extended to 32 bits first, as ExtsL does. The remainder takes the
// dividend's sign: -7 / 2 leaves -3 in the low word and -1 in the high.
Instruction DivxsW(Reg16 from, Reg32 to) { return Bytes({0x01, 0xD0, 0x53, Pair(from, to)}); }

Instruction ExtuW(Reg16 r) { return Bytes({0x17, 0x50 | r}); }
Instruction ExtuL(Reg32 r) { return Bytes({0x17, 0x70 | r}); }
Instruction ExtsL(Reg32 r) { return Bytes({0x17, 0xF0 | r}); }
Instruction NotW(Reg16 r) { return Bytes({0x17, 0x10 | r}); }
Instruction DecB(Reg8 r) { return Bytes({0x1A, r}); }
// Sets the zero flag, which the loop branch in Shift reads; no instruction that changes flags may
// come between them.
Instruction DecW1(Reg16 r) { return Bytes({0x1B, 0x50 | r}); }
Instruction IncL1(Reg32 r) { return Bytes({0x0B, 0x70 | r}); }
// Any n other than 2 or 4 encodes #1. ADDS leaves the flags alone, unlike IncL1.
Instruction AddsL(int n, Reg32 r) { return Bytes({0x0B, (n == 4 ? 0x90 : n == 2 ? 0x80 : 0x00) | r}); }
Instruction ShllW(Reg16 r) { return Bytes({0x10, 0x10 | r}); }
Instruction ShllB2(Reg8 r) { return Bytes({0x10, 0x40 | r}); }
// Bits leaving the low word enter the E half. Two of these move one BCD digit: 0x1234 with E0 = 0
// becomes E0 = 1, R0 = 0x2340.
Instruction ShllL2(Reg32 r) { return Bytes({0x10, 0x70 | r}); }
Instruction SharW2(Reg16 r) { return Bytes({0x11, 0xD0 | r}); }

Instruction MovBImm(int value, Reg8 to) { return Bytes({0xF0 | to, Lo(value)}); }
Instruction AddBImm(int value, Reg8 to) { return Bytes({0x80 | to, Lo(value)}); }
Instruction AndBImm(int value, Reg8 to) { return Bytes({0xE0 | to, Lo(value)}); }
Instruction OrBImm(int value, Reg8 to) { return Bytes({0xC0 | to, Lo(value)}); }
Instruction MovWImm(int value, Reg16 to) { return Bytes({0x79, 0x00 | to, Hi(value), Lo(value)}); }
Instruction AddWImm(int value, Reg16 to) { return Bytes({0x79, 0x10 | to, Hi(value), Lo(value)}); }
Instruction CmpWImm(int value, Reg16 to) { return Bytes({0x79, 0x20 | to, Hi(value), Lo(value)}); }
Instruction SubWImm(int value, Reg16 to) { return Bytes({0x79, 0x30 | to, Hi(value), Lo(value)}); }
Instruction AndWImm(int value, Reg16 to) { return Bytes({0x79, 0x60 | to, Hi(value), Lo(value)}); }
Instruction MovLImm(std::uint32_t value, Reg32 to) {
  // The shifted values still carry higher bits; Bytes masks them off.
  return Bytes({0x7A, 0x00 | to, static_cast<int>(value >> 24), static_cast<int>(value >> 16),
                static_cast<int>(value >> 8), static_cast<int>(value)});
}
Instruction AddLImm(std::uint32_t value, Reg32 to) {
  // The sum wraps at 32 bits, so a negative offset converted to unsigned subtracts.
  return Bytes({0x7A, 0x10 | to, static_cast<int>(value >> 24), static_cast<int>(value >> 16),
                static_cast<int>(value >> 8), static_cast<int>(value)});
}

// The bit must be 0-7, within one byte register. Bit 11 of R0 is therefore bit 3 of R0H: 70 30.
Instruction BsetImm(int bit, Reg8 r) { return Bytes({0x70, Pair(bit, r)}); }
Instruction BclrImm(int bit, Reg8 r) { return Bytes({0x72, Pair(bit, r)}); }
// The zero flag becomes the inverse of the bit, so kEq branches when the bit is clear.
Instruction BtstImm(int bit, Reg8 r) { return Bytes({0x73, Pair(bit, r)}); }
Instruction BsetReg(Reg8 bit, Reg8 r) { return Bytes({0x60, Pair(bit, r)}); }
Instruction BclrReg(Reg8 bit, Reg8 r) { return Bytes({0x62, Pair(bit, r)}); }
Instruction BtstReg(Reg8 bit, Reg8 r) { return Bytes({0x63, Pair(bit, r)}); }

Instruction LoadB(Reg32 base, int d, Reg8 to) { return Bytes({0x6E, Pair(base, to), Hi(d), Lo(d)}); }
// Same opcode as LoadB; bit 7 of the second byte turns the load into a store. StoreB(R0L, ER3, 8)
// is 6E B8 00 08. The CPU sign-extends the 16-bit displacement, so it reaches -32768..32767.
Instruction StoreB(Reg8 from, Reg32 base, int d) { return Bytes({0x6E, 0x80 | Pair(base, from), Hi(d), Lo(d)}); }
Instruction StoreBFar(Reg8 from, Reg32 base, int d) {
  // The upper half of the 32-bit displacement is fixed at zero, so this form reaches 0..65535
  // above the base. 0x8000 means +32768 here, but -32768 in StoreB; a negative d would land above
  // the base.
  return Bytes({0x78, base << 4, 0x6A, 0xA0 | from, 0x00, 0x00, Hi(d), Lo(d)});
}
Instruction LoadW(Reg32 base, int d, Reg16 to) { return Bytes({0x6F, Pair(base, to), Hi(d), Lo(d)}); }
Instruction StoreW(Reg16 from, Reg32 base, int d) { return Bytes({0x6F, 0x80 | Pair(base, from), Hi(d), Lo(d)}); }
Instruction LoadWFar(Reg32 base, int d, Reg16 to) {
  return Bytes({0x78, base << 4, 0x6B, 0x20 | to, 0x00, 0x00, Hi(d), Lo(d)});
}
Instruction StoreWFar(Reg16 from, Reg32 base, int d) {
  return Bytes({0x78, base << 4, 0x6B, 0xA0 | from, 0x00, 0x00, Hi(d), Lo(d)});
}
// The 01 00 prefix widens the word form to 32 bits, making it 6 bytes long. The E half lies at the
// lower address.
Instruction LoadL(Reg32 base, int d, Reg32 to) { return Bytes({0x01, 0x00, 0x6F, Pair(base, to), Hi(d), Lo(d)}); }
Instruction StoreL(Reg32 from, Reg32 base, int d) {
  return Bytes({0x01, 0x00, 0x6F, 0x80 | Pair(base, from), Hi(d), Lo(d)});
}
Instruction LoadWAt(Reg32 base, Reg16 to) { return Bytes({0x69, Pair(base, to)}); }
Instruction StoreWAt(Reg16 from, Reg32 base) { return Bytes({0x69, 0x80 | Pair(base, from)}); }
Instruction StoreLAt(Reg32 from, Reg32 base) { return Bytes({0x01, 0x00, 0x69, 0x80 | Pair(base, from)}); }
// The base moves on by 2 after the read, and by 4 in LoadLInc.
Instruction LoadWInc(Reg32 base, Reg16 to) { return Bytes({0x6D, Pair(base, to)}); }
Instruction LoadLInc(Reg32 base, Reg32 to) { return Bytes({0x01, 0x00, 0x6D, Pair(base, to)}); }

Instruction PushW(Reg16 r) { return Bytes({0x6D, 0xF0 | r}); }
// The same bytes as LoadWInc with ER7 as the base: a pop is a post-increment load from the stack
// pointer.
Instruction PopW(Reg16 r) { return Bytes({0x6D, 0x70 | r}); }
Instruction PushL(Reg32 r) { return Bytes({0x01, 0x00, 0x6D, 0xF0 | r}); }
Instruction PopL(Reg32 r) { return Bytes({0x01, 0x00, 0x6D, 0x70 | r}); }
Instruction StmL(Reg32 first, int count) { return Bytes({0x01, (count - 1) << 4, 0x6D, 0xF0 | first}); }
// StmL names the first register and LdmL the last, since the registers come off the stack in
// reverse. For three from ER4 the final bytes are F4 and 76. The count goes in less one and is not
// checked.
Instruction LdmL(Reg32 first, int count) { return Bytes({0x01, (count - 1) << 4, 0x6D, 0x70 | (first + count - 1)}); }

Instruction LoadBInc(Reg32 base, Reg8 to) { return Bytes({0x6C, Pair(base, to)}); }
// The base does not move, unlike in LoadBInc, so a copy loop has to advance the destination
// itself.
Instruction StoreBAt(Reg8 from, Reg32 base) { return Bytes({0x68, 0x80 | Pair(base, from)}); }
Instruction IncW1(Reg16 r) { return Bytes({0x0B, 0x50 | r}); }
Instruction DecL1(Reg32 r) { return Bytes({0x1B, 0x70 | r}); }
Instruction ShlrW(Reg16 r) { return Bytes({0x11, 0x10 | r}); }
Instruction ShllW2(Reg16 r) { return Bytes({0x10, 0x50 | r}); }

}  // namespace h8s
