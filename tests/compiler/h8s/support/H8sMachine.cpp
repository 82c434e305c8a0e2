/*
 * Runs H8S machine code on the host: a decoder turns bytes into an H8sInstruction, and the machine
 * executes one instruction at a time over a flat memory array, eight registers and the condition
 * flags. Load has to copy a program in before RunScan can call it. RunScan builds the stack frame,
 * then repeats Step until control reaches the return address it pushed. Firmware calls land on
 * reserved addresses, which Step catches and hands to C++ handlers. The first problem met is
 * recorded in fault, and that ends the scan.
 */
#include "H8sMachine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace h8stest {

namespace {

using Op = H8sInstruction::Op;

// Addresses are 24 bits wide. Read, Write and jumps through a register drop the top byte of the
// 32-bit value before using it.
constexpr std::uint32_t kAddressMask = 0xFFFFFF;
// Bound on the steps of a single RunScan, so that an endless loop ends in a fault and not in a
// hung test. A firmware call served by a handler counts as one step.
constexpr std::uint64_t kStepLimit = 20'000'000;
// The pool holds 0x40000 / 1024 = 256 blocks. PointAddress masks the descriptor to 8 bits, so its
// word offsets reach 510 at most and stay inside a block.
constexpr std::uint32_t kPointBlockSize = 1024;
constexpr std::uint32_t kPointPoolSize = 0x40000;
constexpr std::uint32_t kStackSize = 0x10000;
constexpr int kStackArguments = 7;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Register numbers run from 0 to 15 as encoded. For bytes, bit 3 picks the low half: 1 is r1h and
// 9 is r1l. For words it picks the upper 16 bits: 9 is e1. GetReg and SetReg split the number the
// same way, so the text and the execution must change together.
std::string ByteReg(int r) { return "r" + std::to_string(r & 7) + ((r & 8) ? "l" : "h"); }
std::string WordReg(int r) { return ((r & 8) ? "e" : "r") + std::to_string(r & 7); }
std::string LongReg(int r) { return "er" + std::to_string(r & 7); }
std::string Reg(int size, int r) { return size == 1 ? ByteReg(r) : size == 2 ? WordReg(r) : LongReg(r); }
const char* Suffix(int size) { return size == 1 ? ".b" : size == 2 ? ".w" : ".l"; }

// Indexed by the 4-bit condition field; the order has to agree with the cases of ConditionHolds.
const char* const kBranchNames[16] = {"bra", "brn", "bhi", "bls", "bcc", "bcs", "bne", "beq",
                                      "bvc", "bvs", "bpl", "bmi", "bge", "blt", "bgt", "ble"};

// Displacements count from the end of the instruction, hence the length in the sum. A 2-byte
// branch at 0x100 with disp -4 prints as ".-4 (0xfe)".
std::string BranchOperand(std::uint32_t address, int length, std::int32_t disp) {
  std::string text = disp == 0 ? ".0" : disp > 0 ? ".+" + std::to_string(disp) : ".-" + std::to_string(-disp);
  return text + " (" + Hex((address + static_cast<std::uint32_t>(length) + static_cast<std::uint32_t>(disp)) & kAddressMask) + ")";
}

// The 16-bit form shows the raw field: -2 prints as 0xfffe, where the sign-extended value would
// print as 0xfffffffe.
std::string DispOperand(std::int32_t disp, int bits, int base) {
  const std::uint32_t shown = bits == 16 ? static_cast<std::uint32_t>(disp) & 0xFFFF : static_cast<std::uint32_t>(disp);
  return "@(" + Hex(shown) + ":" + std::to_string(bits) + "," + LongReg(base) + ")";
}

// Register-to-register arithmetic and logic: opcode -> operation.
Op RegisterOp(std::uint8_t opcode) {
  switch (opcode) {
    case 0x09: return Op::Add;
    case 0x19: return Op::Sub;
    case 0x1D: return Op::Cmp;
    case 0x64: return Op::Or;
    case 0x65: return Op::Xor;
    case 0x66: return Op::And;
    default: return Op::Invalid;
  }
}

const char* OpName(Op op) {
  switch (op) {
    case Op::Add: case Op::AddImm: return "add";
    case Op::Sub: case Op::SubImm: return "sub";
    case Op::Cmp: case Op::CmpImm: return "cmp";
    case Op::And: case Op::AndImm: return "and";
    case Op::Or: case Op::OrImm: return "or";
    case Op::Xor: case Op::XorImm: return "xor";
    case Op::MovImm: return "mov";
    default: return "?";
  }
}

// The code is the high nibble of the second byte of the 79 and 7A instructions. From 7 up there is
// no operation here, and Run then leaves the instruction undecoded.
Op ImmediateOp(int code) {
  switch (code) {
    case 0: return Op::MovImm;
    case 1: return Op::AddImm;
    case 2: return Op::CmpImm;
    case 3: return Op::SubImm;
    case 4: return Op::OrImm;
    case 5: return Op::XorImm;
    case 6: return Op::AndImm;
    default: return Op::Invalid;
  }
}

// Decodes the single instruction at a fixed address. Run switches on the first byte, the Decode
// helpers fetch further bytes through At, and Set fills in op, length and text together. The
// memory is held by reference, so a Decoder must not outlive the vector; DecodeH8s uses it as a
// temporary.
class Decoder {
 public:
  Decoder(const std::vector<std::uint8_t>& memory, std::uint32_t address) : memory(memory), address(address) {}

  // A pattern that no case accepts never reaches Set: op and length stay as H8sInstruction starts
  // them and the text stays "(bad)". Registers or size may already be filled in by then, so they
  // are no sign that the decoding succeeded.
  H8sInstruction Run() {
    H8sInstruction in;
    in.text = "(bad)";
    const int b0 = At(0);
    const int b1 = At(1);
    const int hi = b1 >> 4;
    const int lo = b1 & 15;
    switch (b0) {
      case 0x00:
        if (b1 == 0) Set(in, Op::Nop, 2, "nop");
        break;
      case 0x01: DecodePrefixed(in); break;
      case 0x09: case 0x19: case 0x1D: case 0x64: case 0x65: case 0x66:
        in.size = 2;
        in.rs = hi;
        in.rd = lo;
        Set(in, RegisterOp(static_cast<std::uint8_t>(b0)), 2,
            std::string(OpName(RegisterOp(static_cast<std::uint8_t>(b0)))) + ".w\t" + WordReg(hi) + "," + WordReg(lo));
        break;
      case 0x0A: case 0x1A: case 0x1F:
        // Bit 7 of the second byte marks the long register form, with the source in bits 4 to 6
        // and the destination in bits 0 to 2: 0A 81 is add.l er0,er1.
        if (b1 & 0x80) {
          const Op op = b0 == 0x0A ? Op::Add : b0 == 0x1A ? Op::Sub : Op::Cmp;
          in.size = 4;
          in.rs = hi & 7;
          in.rd = lo & 7;
          Set(in, op, 2, std::string(OpName(op)) + ".l\t" + LongReg(in.rs) + "," + LongReg(in.rd));
        } else if (b0 == 0x1A && hi == 0) {
          in.size = 1;
          in.rd = lo;
          in.imm = 1;
          Set(in, Op::Dec, 2, "dec.b\t" + ByteReg(lo));
        }
        break;
      case 0x0B:
        // The high nibbles 0, 8 and 9 stand for steps of 1, 2 and 4. ADDS has an operation of its
        // own because Step must leave the flags alone for it, unlike INC. The test lo < 8 is
        // needed as 32-bit operands can name er0 to er7 only.
        if ((hi == 0 || hi == 8 || hi == 9) && lo < 8) {
          in.rd = lo;
          in.imm = hi == 0 ? 1 : hi == 8 ? 2 : 4;
          Set(in, Op::Adds, 2, "adds\t#" + std::to_string(in.imm) + "," + LongReg(lo));
        } else if (hi == 5 || (hi == 7 && lo < 8)) {
          in.size = hi == 5 ? 2 : 4;
          in.rd = lo;
          in.imm = 1;
          Set(in, Op::Inc, 2, std::string("inc") + Suffix(in.size) + "\t#1," + Reg(in.size, lo));
        }
        break;
      case 0x0C: case 0x0D:
        in.size = b0 == 0x0C ? 1 : 2;
        in.rs = hi;
        in.rd = lo;
        Set(in, Op::MovReg, 2, std::string("mov") + Suffix(in.size) + "\t" + Reg(in.size, hi) + "," + Reg(in.size, lo));
        break;
      case 0x0F:
        if (b1 & 0x80) {
          in.size = 4;
          in.rs = hi & 7;
          in.rd = lo & 7;
          Set(in, Op::MovReg, 2, "mov.l\t" + LongReg(in.rs) + "," + LongReg(in.rd));
        }
        break;
      case 0x10:
        // 1x: by one bit; 4x, 5x, 7x: by two (byte, word, long).
        if (hi == 1 || hi == 4 || hi == 5 || (hi == 7 && lo < 8)) {
          in.rd = lo;
          in.size = hi == 4 ? 1 : hi == 7 ? 4 : 2;
          in.imm = hi == 1 ? 1 : 2;
          Set(in, Op::Shll, 2,
              std::string("shll") + Suffix(in.size) + "\t" + (in.imm == 2 ? "#2," : "") + Reg(in.size, lo));
        }
        break;
      case 0x11:
        if (hi == 0xD) {
          in.rd = lo;
          Set(in, Op::Shar2, 2, "shar.w\t#2," + WordReg(lo));
        } else if (hi == 1) {
          in.rd = lo;
          in.imm = 1;
          Set(in, Op::Shlr, 2, "shlr.w\t" + WordReg(lo));
        }
        break;
      case 0x14: case 0x18:
        in.size = 1;
        in.rs = hi;
        in.rd = lo;
        Set(in, b0 == 0x14 ? Op::Or : Op::Sub, 2, std::string(b0 == 0x14 ? "or" : "sub") + ".b\t" + ByteReg(hi) + "," + ByteReg(lo));
        break;
      case 0x51:
        // Size 1 is how Step knows the byte divide; it treats any other size as the word form.
        in.size = 1;
        in.rs = hi;
        in.rd = lo;
        Set(in, Op::Divxu, 2, "divxu.b\t" + ByteReg(hi) + "," + WordReg(lo));
        break;
      case 0x53:
        if (lo < 8) {
          in.rs = hi;
          in.rd = lo;
          Set(in, Op::Divxu, 2, "divxu.w\t" + WordReg(hi) + "," + LongReg(lo));
        }
        break;
      case 0x17: DecodeExtend(in, hi, lo); break;
      case 0x1B:
        if (hi == 5 || (hi == 7 && lo < 8)) {
          in.size = hi == 5 ? 2 : 4;
          in.rd = lo;
          in.imm = 1;
          Set(in, Op::Dec, 2, std::string("dec") + Suffix(in.size) + "\t#1," + Reg(in.size, lo));
        }
        break;
      case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
      case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
        in.condition = b0 & 15;
        // The displacement byte is signed: 40 FE has disp -2 and so branches to itself.
        in.disp = static_cast<std::int8_t>(b1);
        Set(in, Op::Branch, 2, std::string(kBranchNames[b0 & 15]) + "\t" + BranchOperand(address, 2, in.disp));
        break;
      case 0x52:
        in.rs = hi;
        in.rd = lo & 7;
        Set(in, Op::Mulxu, 2, "mulxu.w\t" + WordReg(hi) + "," + LongReg(lo & 7));
        break;
      case 0x54:
        if (b1 == 0x70) Set(in, Op::Rts, 2, "rts");
        break;
      case 0x55:
        in.disp = static_cast<std::int8_t>(b1);
        Set(in, Op::Bsr, 2, "bsr\t" + BranchOperand(address, 2, in.disp));
        break;
      case 0x58:
        if (lo == 0) {
          in.condition = hi;
          in.disp = static_cast<std::int16_t>((At(2) << 8) | At(3));
          Set(in, Op::Branch, 4, std::string(kBranchNames[hi]) + "\t" + BranchOperand(address, 4, in.disp));
        }
        break;
      case 0x59: case 0x5D:
        if (lo == 0 && hi < 8) {
          in.base = hi;
          Set(in, b0 == 0x59 ? Op::Jmp : Op::Jsr, 2, std::string(b0 == 0x59 ? "jmp" : "jsr") + "\t@" + LongReg(hi));
        }
        break;
      case 0x60: case 0x62: case 0x63: {
        const Op op = b0 == 0x60 ? Op::BsetReg : b0 == 0x62 ? Op::BclrReg : Op::BtstReg;
        in.rs = hi;
        in.rd = lo;
        Set(in, op, 2, std::string(b0 == 0x60 ? "bset" : b0 == 0x62 ? "bclr" : "btst") + "\t" + ByteReg(hi) + "," + ByteReg(lo));
        break;
      }
      case 0x69: case 0x6D: case 0x6E: case 0x6F: DecodeMemory(in, b0, b1, b0 == 0x6E ? 1 : 2); break;
      case 0x68: DecodeMemory(in, 0x69, b1, 1); break;  // MOV.B @ERs / Rs,@ERd
      case 0x6C: DecodeMemory(in, 0x6D, b1, 1); break;  // MOV.B @ERs+ / Rs,@-ERd
      case 0x70: case 0x72: case 0x73:
        if (!(b1 & 0x80)) {
          const Op op = b0 == 0x70 ? Op::Bset : b0 == 0x72 ? Op::Bclr : Op::Btst;
          in.imm = (b1 >> 4) & 7;
          in.rd = lo;
          Set(in, op, 2, std::string(b0 == 0x70 ? "bset" : b0 == 0x72 ? "bclr" : "btst") + "\t#" + Hex(in.imm) + "," + ByteReg(lo));
        }
        break;
      case 0x78: DecodeLongDisplacement(in); break;
      case 0x79: case 0x7A: {
        const Op op = ImmediateOp(hi);
        if (op == Op::Invalid) break;
        in.size = b0 == 0x79 ? 2 : 4;
        in.rd = b0 == 0x79 ? lo : lo & 7;
        if (b0 == 0x7A && lo > 7) break;
        // A 16-bit immediate stays zero-extended, so FFFF gives 65535; Arith and SetNz cut it to
        // the operand size. In the 32-bit form the top byte is shifted as unsigned, because a
        // value of 0x80 or more would not fit a signed int after the shift.
        in.imm = in.size == 2 ? (At(2) << 8) | At(3)
                              : static_cast<std::int32_t>((static_cast<std::uint32_t>(At(2)) << 24) | (At(3) << 16) | (At(4) << 8) | At(5));
        Set(in, op, in.size == 2 ? 4 : 6,
            std::string(OpName(op)) + Suffix(in.size) + "\t#" + Hex(static_cast<std::uint32_t>(in.imm)) + "," + Reg(in.size, in.rd));
        break;
      }
      default:
        DecodeByteImmediate(in, b0, b1);
        break;
    }
    return in;
  }

 private:
  // The index counts from the start of the instruction. Bytes past the end of memory read as 0, so
  // the helpers can fetch operands near the top without bounds tests of their own.
  int At(int i) const {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    return a < memory.size() ? memory[a] : 0;
  }

  static void Set(H8sInstruction& in, Op op, int length, std::string text) {
    in.op = op;
    in.length = length;
    in.text = op == Op::Invalid ? "(bad)" : std::move(text);
  }

  // In these opcodes the high nibble is the operation and the low nibble the destination, which
  // leaves the whole second byte for the immediate: F8 05 is mov.b #0x5,r0l.
  void DecodeByteImmediate(H8sInstruction& in, int b0, int b1) {
    const int group = b0 >> 4;
    Op op = Op::Invalid;
    switch (group) {
      case 0x8: op = Op::AddImm; break;
      case 0xA: op = Op::CmpImm; break;
      case 0xC: op = Op::OrImm; break;
      case 0xD: op = Op::XorImm; break;
      case 0xE: op = Op::AndImm; break;
      case 0xF: op = Op::MovImm; break;
      default: return;
    }
    in.size = 1;
    in.rd = b0 & 15;
    in.imm = b1;
    Set(in, op, 2, std::string(OpName(op)) + ".b\t#" + Hex(static_cast<std::uint32_t>(b1)) + "," + ByteReg(in.rd));
  }

  // The size set here is the size of the result: 2 makes Step extend a byte to a word, 4 a word to
  // a long. Long forms with lo above 7 name no register and stay undecoded.
  void DecodeExtend(H8sInstruction& in, int hi, int lo) {
    in.rd = lo;
    switch (hi) {
      case 0x1: in.size = 2; Set(in, Op::Not, 2, "not.w\t" + WordReg(lo)); break;
      case 0x5: in.size = 2; Set(in, Op::Extu, 2, "extu.w\t" + WordReg(lo)); break;
      case 0x7: if (lo < 8) { in.size = 4; Set(in, Op::Extu, 2, "extu.l\t" + LongReg(lo)); } break;
      case 0xD: in.size = 2; Set(in, Op::Exts, 2, "exts.w\t" + WordReg(lo)); break;
      case 0xF: if (lo < 8) { in.size = 4; Set(in, Op::Exts, 2, "exts.l\t" + LongReg(lo)); } break;
      default: break;
    }
  }

  // 69 (@ERs), 6D (@ERs+ / @-ERd), 6E/6F (@(d:16,ERs)); `offset` is where
  // the form's second byte lies (1, or 3 after the 01 00 prefix).
  void DecodeMemory(H8sInstruction& in, int opcode, int b1, int size, int offset = 1) {
    const bool store = (b1 & 0x80) != 0;
    in.size = size;
    in.base = (b1 >> 4) & 7;
    const int reg = size == 4 ? b1 & 7 : b1 & 15;
    // Returning before Set leaves the instruction undecoded: with bit 3 set, the field names no
    // long register.
    if (size == 4 && (b1 & 8)) return;
    const std::string r = Reg(size, reg);
    const std::string m = std::string("mov") + Suffix(size) + "\t";
    // The same number of prefix bytes lengthens the instruction and moves the displacement. For 01
    // 00 6F 70 00 04 the offset is 3, so the displacement comes from bytes 4 and 5, the length is
    // 4 + 2 = 6 and the text is mov.l @(0x4:16,er7),er0.
    const int prefix = offset - 1;
    if (store) in.rs = reg; else in.rd = reg;
    switch (opcode) {
      case 0x69:
        Set(in, store ? Op::Store : Op::Load, 2 + prefix, store ? m + r + ",@" + LongReg(in.base) : m + "@" + LongReg(in.base) + "," + r);
        break;
      case 0x6D:
        Set(in, store ? Op::Push : Op::PostIncLoad, 2 + prefix,
            store ? m + r + ",@-" + LongReg(in.base) : m + "@" + LongReg(in.base) + "+," + r);
        break;
      default: {
        in.disp = static_cast<std::int16_t>((At(offset + 1) << 8) | At(offset + 2));
        const std::string mem = DispOperand(in.disp, 16, in.base);
        Set(in, store ? Op::Store : Op::Load, 4 + prefix, store ? m + r + "," + mem : m + mem + "," + r);
        break;
      }
    }
  }

  void DecodePrefixed(H8sInstruction& in) {
    const int b1 = At(1);
    const int b2 = At(2);
    const int b3 = At(3);
    if (b1 == 0x00 && (b2 == 0x69 || b2 == 0x6D || b2 == 0x6F)) {
      DecodeMemory(in, b2, b3, 4, 3);
      return;
    }
    if ((b1 == 0x10 || b1 == 0x20 || b1 == 0x30) && b2 == 0x6D) {
      // The second byte holds the register count less one: 10, 20 and 30 mean two, three and four.
      // STM encodes the first register of the list and LDM the last, so 01 30 6D F0 saves er0-er3
      // and 01 30 6D 73 restores them.
      const int count = (b1 >> 4) + 1;
      in.imm = count;
      if ((b3 & 0xF0) == 0xF0) {
        in.rs = b3 & 7;
        Set(in, Op::Stm, 4, "stm.l\t" + LongReg(in.rs) + "-" + LongReg(in.rs + count - 1) + ",@-sp");
      } else if ((b3 & 0xF0) == 0x70) {
        in.rd = b3 & 7;
        Set(in, Op::Ldm, 4, "ldm.l\t@sp+," + LongReg(in.rd - count + 1) + "-" + LongReg(in.rd));
      }
      return;
    }
    // The signed multiply and divide share the opcodes 52 and 53 with the unsigned ones; the
    // prefix bytes alone tell them apart.
    if (b1 == 0xC0 && b2 == 0x52) {
      in.rs = b3 >> 4;
      in.rd = b3 & 7;
      Set(in, Op::Mulxs, 4, "mulxs.w\t" + WordReg(in.rs) + "," + LongReg(in.rd));
    }
    if (b1 == 0xD0 && b2 == 0x53 && (b3 & 8) == 0) {
      in.rs = b3 >> 4;
      in.rd = b3 & 7;
      Set(in, Op::Divxs, 4, "divxs.w\t" + WordReg(in.rs) + "," + LongReg(in.rd));
    }
  }

  // 78 s0 6A/6B 2d/Ad disp32: MOV.B/W with a 32-bit displacement.
  void DecodeLongDisplacement(H8sInstruction& in) {
    const int b1 = At(1);
    const int b2 = At(2);
    const int b3 = At(3);
    // The fixed bits have to match before any field is taken. The base register sits in bits 4 to
    // 6 of the second byte, and bit 7 of the fourth selects a store: 78 10 6B 20 00 01 00 00 is
    // mov.w @(0x10000:32,er1),r0.
    if ((b1 & 0x8F) != 0 || (b2 != 0x6A && b2 != 0x6B) || ((b3 & 0x70) != 0x20)) return;
    in.size = b2 == 0x6A ? 1 : 2;
    in.base = b1 >> 4;
    const bool store = (b3 & 0x80) != 0;
    const int reg = b3 & 15;
    if (store) in.rs = reg; else in.rd = reg;
    in.disp = static_cast<std::int32_t>((static_cast<std::uint32_t>(At(4)) << 24) | (At(5) << 16) | (At(6) << 8) | At(7));
    const std::string mem = DispOperand(in.disp, 32, in.base);
    const std::string r = Reg(in.size, reg);
    const std::string m = std::string("mov") + Suffix(in.size) + "\t";
    Set(in, store ? Op::Store : Op::Load, 8, store ? m + r + "," + mem : m + mem + "," + r);
  }

  const std::vector<std::uint8_t>& memory;
  std::uint32_t address;
};

// Sizes are in bytes, and whatever is neither 1 nor 2 is taken as a long.
std::uint32_t Mask(int size) { return size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0xFFFFFFFF; }
std::uint32_t SignBit(int size) { return size == 1 ? 0x80 : size == 2 ? 0x8000 : 0x80000000; }

}  // namespace

// Works on the memory as it stands at the call. Step decodes afresh each time and caches nothing,
// so changed bytes take effect at once.
H8sInstruction DecodeH8s(const std::vector<std::uint8_t>& memory, std::uint32_t address) {
  return Decoder(memory, address).Run();
}

// Sets up what a program sees of the firmware: a table of entry addresses in the system area, the
// handlers behind them and the ranges it may write. RunScan passes kSystemArea in ER0, so the
// program finds the table through that register. Calling an address from the table brings pc to a
// value that Step recognises.
H8sMachine::H8sMachine() : memory(kMemorySize, 0) {
  SetValue32(kSystemArea, 0);
  // The system area's entries are longs in the H8S's own order.
  auto putLong = [&](std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) memory[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  putLong(kSystemArea + 60, kPointEntry);
  putLong(kSystemArea + 64, kServiceEntry);
  // The entries that take a record (ER0 its address): register lists and
  // network images for other RTUs, update requests, device requests and
  // images, the event log, Modbus, the pager, the gas and steam routines,
  // pack logs; the long multiply, divide and modulus (ER0 <- ER0 op ER1).
  for (const std::uint32_t entry : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u, 0x14u, 0x28u, 0x2Cu, 0x34u, 0x38u, 0x54u, 0x58u,
                                    0x60u, 0x6Cu, 0x70u, 0x74u, 0x78u})
    putLong(kSystemArea + entry, kRecordEntries + entry);
  // These three entries get their handlers here. A call to another record entry ends in a fault
  // from CallRecordEntry unless a handler has been put into entries.
  for (const int entry : {0x6C, 0x70, 0x74}) {
    entries[entry] = [entry](H8sMachine& m) {
      // The 64-bit operands keep 0x80000000 / -1 from overflowing: the quotient 2147483648 fits
      // and is cut back to 0x80000000. Division truncates toward zero, so -7 % 3 gives -1.
      const auto a = static_cast<std::int64_t>(static_cast<std::int32_t>(m.er[0]));
      const auto b = static_cast<std::int64_t>(static_cast<std::int32_t>(m.er[1]));
      // The firmware's answer to a zero divisor is its own; here 0.
      const std::int64_t result = entry == 0x6C ? a * b : b == 0 ? 0 : entry == 0x70 ? a / b : a % b;
      m.er[0] = static_cast<std::uint32_t>(result);
    };
  }
  // Pairs of first address and end, the end itself excluded. Load adds the data part of the
  // program. RunScan pushes its arguments through Write too, so the stack range has to be here
  // before a scan.
  writable = {{kIoImage, kClock + 0x100}, {kNetworkPoints, kNetworkPoints + kPointPoolSize},
              {kStackTop - kStackSize, kStackTop}};
  services[5] = [](H8sMachine& m) {
    float f;
    std::memcpy(&f, &m.er[0], 4);
    // The fraction is dropped toward zero and the result pinned to the int32 range: -2.7 gives -2
    // and 3e9 gives 2147483647. The limits are compared in double because a float cannot hold
    // 2147483647 exactly.
    const double t = std::trunc(static_cast<double>(f));
    const std::int32_t value = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(t);
    m.er[0] = static_cast<std::uint32_t>(value);
  };
  services[6] = [](H8sMachine& m) {
    // Values that need more than 24 significant bits are rounded: 16777217 becomes 16777216.
    const float f = static_cast<float>(static_cast<std::int32_t>(m.er[0]));
    std::memcpy(&m.er[0], &f, 4);
  };
  // Float arithmetic: ER0 <- ER1 op ER0; the maths functions of ER0 (the
  // exponential: ER0 raised to ER1).
  auto floatService = [this](int number, std::function<float(float, float)> op) {
    // The handler copies op, as it is called long after this lambda has returned. Registers hold
    // the raw bits of a float, hence memcpy and no conversion. With number 2, ER1 = 5.0 and ER0 =
    // 3.0 leave 2.0 in ER0. The one-operand functions ignore their first parameter.
    services[number] = [op](H8sMachine& m) {
      float first;
      float second;
      std::memcpy(&first, &m.er[1], 4);
      std::memcpy(&second, &m.er[0], 4);
      const float result = op(first, second);
      std::memcpy(&m.er[0], &result, 4);
    };
  };
  floatService(1, [](float a, float b) { return a + b; });
  floatService(2, [](float a, float b) { return a - b; });
  floatService(3, [](float a, float b) { return a * b; });
  floatService(4, [](float a, float b) { return a / b; });
  floatService(8, [](float a, float b) { return std::pow(b, a); });
  floatService(9, [](float, float b) { return std::sqrt(b); });
  floatService(10, [](float, float b) { return std::cos(b); });
  floatService(11, [](float, float b) { return std::sin(b); });
  floatService(12, [](float, float b) { return std::tan(b); });
  floatService(13, [](float, float b) { return std::log10(b); });
  // Comparison takes ER0 as its first operand, the reverse of the arithmetic handlers. The answer
  // is 1 for equal, 2 for greater and 4 for less, so 2.0 in ER0 against 3.0 in ER1 gives 4; a NaN
  // matches none and gives 0. Only the low byte of ER0 is replaced.
  services[7] = [](H8sMachine& m) {
    float first;
    float second;
    std::memcpy(&first, &m.er[0], 4);
    std::memcpy(&second, &m.er[1], 4);
    const int bits = (first == second ? 1 : 0) | (first > second ? 2 : 0) | (first < second ? 4 : 0);
    m.er[0] = (m.er[0] & 0xFFFFFF00u) | static_cast<std::uint32_t>(bits);
  };
}

// The image has to end at or below kSystemArea, or it would overwrite the entry table. dataStart
// is an offset into the file: bytes from there on become writable for the program, while a write
// to those before it is a fault. When false is returned, nothing has been changed.
bool H8sMachine::Load(const std::vector<std::uint8_t>& file, std::size_t dataStart) {
  if (kLoadAddress + file.size() > kSystemArea || dataStart > file.size()) return false;
  std::memcpy(memory.data() + kLoadAddress, file.data(), file.size());
  writable.push_back({kLoadAddress + static_cast<std::uint32_t>(dataStart), kLoadAddress + static_cast<std::uint32_t>(file.size())});
  loaded = true;
  return true;
}

int H8sMachine::EntryCalls(int entry) const {
  const auto it = entryCalls.find(entry);
  return it == entryCalls.end() ? 0 : it->second;
}

// Service -1 gives the number of point address calls, which CallStub counts under that key.
int H8sMachine::ServiceCalls(int service) const {
  const auto it = serviceCalls.find(service);
  return it == serviceCalls.end() ? 0 : it->second;
}

// Hands out a block the first time a combination of rtu, group and flag is seen and returns the
// same one afterwards, so a test and the program arrive at the same address. Descriptor 5 lies 10
// bytes into the block. The modulo keeps blocks inside the pool: the 257th combination shares the
// first block.
std::uint32_t H8sMachine::PointAddress(int rtu, int group, int descriptor, int flag) {
  const auto key = std::make_tuple(rtu, group, flag);
  auto it = pointBlocks.find(key);
  if (it == pointBlocks.end()) {
    const auto block = static_cast<std::uint32_t>(pointBlocks.size());
    it = pointBlocks.emplace(key, kNetworkPoints + (block % (kPointPoolSize / kPointBlockSize)) * kPointBlockSize).first;
  }
  return it->second + 2u * static_cast<std::uint32_t>(descriptor & 0xFF);
}

// The accessors from here to SetFloat index memory directly, with neither the 24-bit mask nor
// Check. The caller must keep the address in range, and may set areas that the program itself
// cannot write.
std::uint16_t H8sMachine::Word(std::uint32_t a) const { return static_cast<std::uint16_t>((memory[a] << 8) | memory[a + 1]); }

void H8sMachine::SetWord(std::uint32_t a, std::uint16_t value) {
  memory[a] = static_cast<std::uint8_t>(value >> 8);
  memory[a + 1] = static_cast<std::uint8_t>(value);
}

// The low word comes first, though each word is big-endian: 0x12345678 is stored as 56 78 12 34.
// Long reads the same four bytes high word first, so the two must not be mixed on one value.
std::uint32_t H8sMachine::Value32(std::uint32_t a) const { return Word(a) | (static_cast<std::uint32_t>(Word(a + 2)) << 16); }

void H8sMachine::SetValue32(std::uint32_t a, std::uint32_t value) {
  SetWord(a, static_cast<std::uint16_t>(value));
  SetWord(a + 2, static_cast<std::uint16_t>(value >> 16));
}

float H8sMachine::Float(std::uint32_t a) const {
  const std::uint32_t bits = Value32(a);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void H8sMachine::SetFloat(std::uint32_t a, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  SetValue32(a, bits);
}

// Only timers with bit 15 of their status word set advance. The count in the next word wraps from
// 65535 to 0. RunScan does not call this, so timers stand still unless the caller ticks them
// between scans.
void H8sMachine::TickTimers() {
  for (int t = 0; t < 64; ++t) {
    const std::uint32_t status = TimerStatus(t);
    if (Word(status) & 0x8000) SetWord(status + 2, static_cast<std::uint16_t>(Word(status + 2) + 1));
  }
}

// The first reason is kept, since later ones are often just its consequences. RunScan does not
// clear it, so a machine that has faulted fails its next scans as well.
void H8sMachine::Stop(const std::string& why) {
  if (fault.empty()) {
    char where[32];
    std::snprintf(where, sizeof where, " at pc 0x%x", pc);
    fault = why + where;
  }
}

// The bounds test comes first and cannot wrap, as Read and Write have already cut the address to
// 24 bits. Words and longs alike need an even address. A write must lie wholly inside one range;
// one that straddles two is refused.
bool H8sMachine::Check(std::uint32_t address, int size, bool write) {
  if (address + static_cast<std::uint32_t>(size) > kMemorySize) {
    Stop("access outside memory");
    return false;
  }
  if (size > 1 && (address & 1)) {
    Stop("odd word address " + Hex(address));
    return false;
  }
  if (!write) return true;
  for (const auto& range : writable)
    if (address >= range.first && address + static_cast<std::uint32_t>(size) <= range.second) return true;
  Stop("write outside the RTU areas at " + Hex(address));
  return false;
}

// After a failed check the value is 0 and the instruction carries on with it; the fault test at
// the end of Step is what ends the run. Bytes are put together most significant first.
std::uint32_t H8sMachine::Read(std::uint32_t address, int size) {
  address &= kAddressMask;
  if (!Check(address, size, false)) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | memory[address + static_cast<std::uint32_t>(i)];
  return value;
}

bool H8sMachine::Write(std::uint32_t address, int size, std::uint32_t value) {
  address &= kAddressMask;
  if (!Check(address, size, true)) return false;
  for (int i = 0; i < size; ++i) memory[address + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
  return true;
}

// With ER1 = 0x11223344, byte register 1 gives 0x33, byte register 9 gives 0x44, word register 1
// gives 0x3344 and word register 9 gives 0x1122.
std::uint32_t H8sMachine::GetReg(int size, int reg) const {
  if (size == 1) return (reg & 8) ? er[reg & 7] & 0xFF : (er[reg & 7] >> 8) & 0xFF;
  if (size == 2) return (reg & 8) ? er[reg & 7] >> 16 : er[reg & 7] & 0xFFFF;
  return er[reg & 7];
}

// Replaces only the addressed part and keeps the other bits of the register. The value is masked
// first, so callers may pass a sign-extended or inverted one.
void H8sMachine::SetReg(int size, int reg, std::uint32_t value) {
  std::uint32_t& r = er[reg & 7];
  if (size == 1) {
    if (reg & 8)
      r = (r & 0xFFFFFF00u) | (value & 0xFF);
    else
      r = (r & 0xFFFF00FFu) | ((value & 0xFF) << 8);
  } else if (size == 2) {
    if (reg & 8)
      r = (r & 0x0000FFFFu) | ((value & 0xFFFF) << 16);
    else
      r = (r & 0xFFFF0000u) | (value & 0xFFFF);
  } else {
    r = value;
  }
}

// Flags for moves and logic: N and Z follow the value at its size, V is cleared and C is left as
// it was.
void H8sMachine::SetNz(int size, std::uint32_t value) {
  value &= Mask(size);
  n = (value & SignBit(size)) != 0;
  z = value == 0;
  v = false;
}

// Works out the result in 64 bits, where an addition's carry appears just above the operand size;
// for a subtraction C is the borrow, a < b. V is set when the sign of the result cannot be right:
// the byte sum 0x7F + 1 = 0x80 sets V and N but not C. Compares call this for the flags and drop
// the result.
std::uint32_t H8sMachine::Arith(int size, std::uint32_t a, std::uint32_t b, bool subtract, bool setFlags) {
  const std::uint32_t mask = Mask(size);
  a &= mask;
  b &= mask;
  const std::uint64_t wide = subtract ? static_cast<std::uint64_t>(a) - b : static_cast<std::uint64_t>(a) + b;
  const std::uint32_t result = static_cast<std::uint32_t>(wide) & mask;
  if (setFlags) {
    const std::uint32_t sign = SignBit(size);
    c = subtract ? a < b : (wide >> (size * 8)) != 0;
    v = subtract ? ((a ^ b) & (a ^ result) & sign) != 0 : (~(a ^ b) & (a ^ result) & sign) != 0;
    n = (result & sign) != 0;
    z = result == 0;
  }
  return result;
}

// Conditions 2 to 5 read C and so compare unsigned values, while C to F use N against V for signed
// ones. Comparing byte 0x80 with 1 gives 0x7F with N clear and V set, so "less than" holds, as
// -128 < 1 requires.
bool H8sMachine::ConditionHolds(int condition) const {
  switch (condition) {
    case 0x0: return true;
    case 0x1: return false;
    case 0x2: return !(c || z);
    case 0x3: return c || z;
    case 0x4: return !c;
    case 0x5: return c;
    case 0x6: return !z;
    case 0x7: return z;
    case 0x8: return !v;
    case 0x9: return v;
    case 0xA: return !n;
    case 0xB: return n;
    case 0xC: return n == v;
    case 0xD: return n != v;
    case 0xE: return !z && n == v;
    default: return z || n != v;
  }
}

// Serves a call whose target is one of the two fixed firmware addresses. The return address is on
// top of the stack, so the service number pushed before the call lies 4 bytes up, and it must
// agree with R5. An unknown service stops the run and is not counted.
bool H8sMachine::CallStub(std::uint32_t entry) {
  if (entry == kServiceEntry) {
    // The service number: the word pushed before the call.
    const int service = static_cast<int>(Read(er[7] + 4, 2));
    if (service != R(5)) {
      Stop("service number on the stack differs from R5");
      return false;
    }
    const auto it = services.find(service);
    if (it == services.end()) {
      Stop("no firmware service " + std::to_string(service));
      return false;
    }
    ++serviceCalls[service];
    RunKeepingFirmwareRegisters(it->second);
  } else {
    // The four byte arguments arrive packed in two words: rtu in r0h, flag in r0l, descriptor in
    // r1h and group in r1l. The address found goes back in ER0.
    const int descriptor = static_cast<int>(GetReg(1, 1));
    const int group = static_cast<int>(GetReg(1, 9));
    const int rtu = static_cast<int>(GetReg(1, 0));
    const int flag = static_cast<int>(GetReg(1, 8));
    er[0] = PointAddress(rtu, group, descriptor, flag);
    ++serviceCalls[-1];
  }
  // Does the work of RTS, as no real code runs at the entry. The service number stays on the stack
  // for the calling program to remove.
  pc = Read(er[7], 4) & kAddressMask;
  er[7] += 4;
  return fault.empty();
}

// Puts ER1, ER3, ER5 and ER6 back after the handler, whatever it did to them. A result has to be
// returned in ER0; changes to ER2 and ER4 also remain visible to the program.
void H8sMachine::RunKeepingFirmwareRegisters(const Service& stub) {
  const std::uint32_t kept[4] = {er[1], er[3], er[5], er[6]};
  stub(*this);
  er[1] = kept[0];
  er[3] = kept[1];
  er[5] = kept[2];
  er[6] = kept[3];
}

// The entry is the offset into the firmware table, recovered by Step from pc. The call is counted
// once a handler is found, and the return address is then popped as RTS would do.
bool H8sMachine::CallRecordEntry(int entry) {
  const auto it = entries.find(entry);
  if (it == entries.end()) {
    Stop("no firmware entry " + std::to_string(entry));
    return false;
  }
  ++entryCalls[entry];
  RunKeepingFirmwareRegisters(it->second);
  pc = Read(er[7], 4) & kAddressMask;
  er[7] += 4;
  return fault.empty();
}

std::uint32_t H8sMachine::Long(std::uint32_t a) const {
  return (static_cast<std::uint32_t>(Word(a)) << 16) | Word(a + 2);
}

// Executes one instruction or one whole firmware call, and returns false once a fault is recorded.
// The firmware addresses are tested first, because there is no program code there to decode.
// Otherwise pc must be even and lie between the load address and the system area.
bool H8sMachine::Step() {
  if (pc == kServiceEntry || pc == kPointEntry) return CallStub(pc);
  if (pc >= kRecordEntries && pc < kRecordEntries + 0x100) return CallRecordEntry(static_cast<int>(pc - kRecordEntries));
  if (pc < kLoadAddress || pc >= kSystemArea || (pc & 1)) {
    Stop("execution outside the program");
    return false;
  }
  const H8sInstruction in = DecodeH8s(memory, pc);
  const std::uint32_t next = pc + static_cast<std::uint32_t>(in.length);
  const int size = in.size;
  // Advanced before execution, since branches and calls count from the next instruction. A fault
  // during a load or store therefore reports the address after the instruction.
  pc = next;
  switch (in.op) {
    // Moves pc back so that the fault names the undecodable instruction itself.
    case Op::Invalid: pc -= static_cast<std::uint32_t>(in.length); Stop("undecodable instruction"); return false;
    case Op::Nop: break;
    case Op::MovReg: SetReg(size, in.rd, GetReg(size, in.rs)); SetNz(size, GetReg(size, in.rd)); break;
    case Op::MovImm: SetReg(size, in.rd, static_cast<std::uint32_t>(in.imm)); SetNz(size, static_cast<std::uint32_t>(in.imm)); break;
    case Op::Load: {
      const std::uint32_t value = Read(er[in.base] + static_cast<std::uint32_t>(in.disp), size);
      SetReg(size, in.rd, value);
      SetNz(size, value);
      break;
    }
    case Op::Store:
      Write(er[in.base] + static_cast<std::uint32_t>(in.disp), size, GetReg(size, in.rs));
      SetNz(size, GetReg(size, in.rs));
      break;
    case Op::Push:
      er[in.base] -= static_cast<std::uint32_t>(size);
      Write(er[in.base], size, GetReg(size, in.rs));
      SetNz(size, GetReg(size, in.rs));
      break;
    case Op::PostIncLoad: {
      const std::uint32_t value = Read(er[in.base], size);
      // The base moves before the register is loaded, so the loaded value wins if both are the
      // same register.
      er[in.base] += static_cast<std::uint32_t>(size);
      SetReg(size, in.rd, value);
      SetNz(size, value);
      break;
    }
    case Op::Add: SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), GetReg(size, in.rs), false)); break;
    case Op::Sub: SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), GetReg(size, in.rs), true)); break;
    case Op::Cmp: Arith(size, GetReg(size, in.rd), GetReg(size, in.rs), true); break;
    case Op::AddImm: SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), static_cast<std::uint32_t>(in.imm), false)); break;
    case Op::SubImm: SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), static_cast<std::uint32_t>(in.imm), true)); break;
    case Op::CmpImm: Arith(size, GetReg(size, in.rd), static_cast<std::uint32_t>(in.imm), true); break;
    case Op::And: case Op::Or: case Op::Xor: case Op::AndImm: case Op::OrImm: case Op::XorImm: {
      const bool immediate = in.op == Op::AndImm || in.op == Op::OrImm || in.op == Op::XorImm;
      const std::uint32_t b = immediate ? static_cast<std::uint32_t>(in.imm) : GetReg(size, in.rs);
      const std::uint32_t a = GetReg(size, in.rd);
      const std::uint32_t result = (in.op == Op::And || in.op == Op::AndImm) ? a & b : (in.op == Op::Or || in.op == Op::OrImm) ? a | b : a ^ b;
      SetReg(size, in.rd, result);
      SetNz(size, result);
      break;
    }
    case Op::Inc: {
      // INC and DEC must not disturb C, which Arith overwrites, so it is saved and put back.
      // Without this, a loop counter would destroy the carry of a calculation in progress.
      const bool carry = c;
      SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), static_cast<std::uint32_t>(in.imm), false));
      c = carry;
      break;
    }
    case Op::Dec: {
      const bool carry = c;
      SetReg(size, in.rd, Arith(size, GetReg(size, in.rd), static_cast<std::uint32_t>(in.imm), true));
      c = carry;
      break;
    }
    case Op::Adds: er[in.rd] += static_cast<std::uint32_t>(in.imm); break;
    case Op::Not: SetReg(size, in.rd, ~GetReg(size, in.rd)); SetNz(size, GetReg(size, in.rd)); break;
    case Op::Extu:
      if (size == 2)
        SetReg(2, in.rd, GetReg(2, in.rd) & 0xFF);
      else
        er[in.rd] &= 0xFFFF;
      SetNz(size, GetReg(size, in.rd));
      break;
    // Copies the sign bit upward: word 0x0080 becomes 0xFF80, and long 0x00008000 becomes
    // 0xFFFF8000.
    case Op::Exts:
      if (size == 2)
        SetReg(2, in.rd, static_cast<std::uint32_t>(static_cast<std::int8_t>(GetReg(2, in.rd) & 0xFF)));
      else
        er[in.rd] = static_cast<std::uint32_t>(static_cast<std::int16_t>(er[in.rd] & 0xFFFF));
      SetNz(size, GetReg(size, in.rd));
      break;
    case Op::Shll: {
      const std::uint32_t value = GetReg(size, in.rd);
      const std::uint32_t result = (value << in.imm) & Mask(size);
      // C receives the last bit shifted out, so the value is shifted by one place less and its
      // sign bit tested. Byte 0x60 shifted by two gives 0x80 with C set.
      c = ((value << (in.imm - 1)) & SignBit(size)) != 0;
      SetReg(size, in.rd, result);
      SetNz(size, result);
      break;
    }
    case Op::Shlr: {
      const std::uint32_t value = GetReg(2, in.rd);
      c = (value & 1) != 0;
      SetReg(2, in.rd, value >> 1);
      SetNz(2, value >> 1);
      break;
    }
    case Op::Divxu: case Op::Divxs: {
      // A zero divisor sets Z and leaves an undefined result: the CPU has no
      // trap for it. This stand-in keeps the dividend.
      const bool byte = size == 1;
      const std::uint32_t divisor = GetReg(byte ? 1 : 2, in.rs);
      z = divisor == 0;
      if (divisor == 0) break;
      // A word dividend by a byte: the remainder goes to the upper byte and the quotient to the
      // lower. 1000 / 7 is 142 remainder 6, stored as 0x068E. The word forms do the same with the
      // halves of a long.
      if (byte) {
        const std::uint32_t dividend = GetReg(2, in.rd);
        SetReg(2, in.rd, (((dividend % divisor) & 0xFF) << 8) | ((dividend / divisor) & 0xFF));
        n = false;
      } else if (in.op == Op::Divxu) {
        const std::uint32_t dividend = er[in.rd];
        er[in.rd] = ((dividend % divisor) << 16) | ((dividend / divisor) & 0xFFFF);
        n = false;
      } else {
        // Signed operands are widened to 64 bits so that the lowest dividend divided by -1 cannot
        // overflow. The remainder takes the sign of the dividend: -7 / 2 gives -3 and -1, stored
        // as 0xFFFFFFFD.
        const auto dividend = static_cast<std::int64_t>(static_cast<std::int32_t>(er[in.rd]));
        const auto by = static_cast<std::int64_t>(static_cast<std::int16_t>(divisor));
        const std::int64_t quotient = dividend / by;
        const std::int64_t remainder = dividend % by;
        er[in.rd] = ((static_cast<std::uint32_t>(remainder) & 0xFFFF) << 16) | (static_cast<std::uint32_t>(quotient) & 0xFFFF);
        n = quotient < 0;
      }
      break;
    }
    case Op::Shar2: {
      // The signed type makes the shift keep the sign: -7 becomes -2, rounded down, where a
      // division by 4 would give -1. C is bit 1, the last one shifted out.
      const auto value = static_cast<std::int16_t>(GetReg(2, in.rd));
      c = ((value >> 1) & 1) != 0;
      SetReg(2, in.rd, static_cast<std::uint32_t>(value >> 2));
      SetNz(2, static_cast<std::uint32_t>(value >> 2));
      break;
    }
    // Only the low word of the destination is a factor; the product then fills the whole register.
    // The flags are left alone, unlike in the signed form.
    case Op::Mulxu: er[in.rd] = (er[in.rd] & 0xFFFF) * GetReg(2, in.rs); break;
    case Op::Mulxs: {
      const std::int32_t product = static_cast<std::int16_t>(er[in.rd] & 0xFFFF) * static_cast<std::int16_t>(GetReg(2, in.rs));
      er[in.rd] = static_cast<std::uint32_t>(product);
      n = product < 0;
      z = product == 0;
      break;
    }
    case Op::Btst: case Op::BtstReg: {
      // A bit number from a register is taken modulo 8. Only Z changes, and it is set when the bit
      // is 0.
      const int bit = in.op == Op::Btst ? in.imm : static_cast<int>(GetReg(1, in.rs) & 7);
      z = ((GetReg(1, in.rd) >> bit) & 1) == 0;
      break;
    }
    case Op::Bset: case Op::BsetReg: case Op::Bclr: case Op::BclrReg: {
      const bool fixed = in.op == Op::Bset || in.op == Op::Bclr;
      const int bit = fixed ? in.imm : static_cast<int>(GetReg(1, in.rs) & 7);
      const bool set = in.op == Op::Bset || in.op == Op::BsetReg;
      const std::uint32_t value = GetReg(1, in.rd);
      SetReg(1, in.rd, set ? value | (1u << bit) : value & ~(1u << bit));
      break;
    }
    case Op::Branch:
      if (ConditionHolds(in.condition)) pc = next + static_cast<std::uint32_t>(in.disp);
      break;
    case Op::Bsr:
      // The return address takes a full long on the stack, which Rts and the firmware stubs pop
      // again.
      er[7] -= 4;
      Write(er[7], 4, next);
      pc = next + static_cast<std::uint32_t>(in.disp);
      break;
    case Op::Jsr:
      er[7] -= 4;
      Write(er[7], 4, next);
      pc = er[in.base] & kAddressMask;
      break;
    case Op::Jmp: pc = er[in.base] & kAddressMask; break;
    case Op::Rts:
      pc = Read(er[7], 4) & kAddressMask;
      er[7] += 4;
      break;
    case Op::Stm:
      // Registers go down in ascending order and Ldm takes them back in descending order, so the
      // highest-numbered one lies at the lowest address. The two loops have to stay mirror images.
      for (int r = in.rs; r < in.rs + in.imm; ++r) {
        er[7] -= 4;
        Write(er[7], 4, er[r]);
      }
      break;
    case Op::Ldm:
      for (int r = in.rd; r > in.rd - in.imm; --r) {
        er[r] = Read(er[7], 4);
        er[7] += 4;
      }
      break;
  }
  return fault.empty();
}

// Calls the loaded program once, as the firmware would, and checks on return that it kept the
// calling rules. Memory is not reset, so data carries over from scan to scan. False means that
// fault holds the reason.
bool H8sMachine::RunScan() {
  if (!loaded) {
    fault = "no program loaded";
    return false;
  }
  const std::uint32_t areas[kStackArguments] = {kRegisters, kTimers, kSystemRegisters, kPorts, kLinks, 0, kClock};
  er[7] = kStackTop;
  // Pushed from last to first, so that areas[0] ends up nearest the return address. The seven
  // longs take 28 bytes.
  for (int i = kStackArguments - 1; i >= 0; --i) {
    er[7] -= 4;
    Write(er[7], 4, areas[i]);
  }
  const std::uint32_t argumentsAt = er[7];
  er[7] -= 4;
  Write(er[7], 4, kReturnToFirmware);
  er[0] = kSystemArea;
  er[1] = kIoImage;
  // Recognisable values in ER3 to ER6, which the program must hand back unchanged; the loop at the
  // end compares them.
  const std::uint32_t sentinels[4] = {0x13131313, 0x14141414, 0x15151515, 0x16161616};
  for (int i = 0; i < 4; ++i) er[3 + i] = sentinels[i];
  pc = kLoadAddress;
  std::uint64_t count = 0;
  // The return address is a marker and is never executed: the loop ends as soon as the program's
  // final RTS puts it into pc.
  while (pc != kReturnToFirmware) {
    if (!Step()) return false;
    if (++count > kStepLimit) {
      Stop("the program runs away");
      return false;
    }
  }
  steps += count;
  // The final RTS pops just the return address, so the stack pointer must be back at the first
  // argument. Another value means that the program pushed and popped unequal amounts.
  if (er[7] != argumentsAt) {
    Stop("stack not balanced on return");
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (er[3 + i] != sentinels[i]) {
      Stop("ER" + std::to_string(3 + i) + " not restored");
      return false;
    }
  }
  return true;
}

// Stops at the first scan that fails, leaving the machine as that scan left it. A count of 0 runs
// nothing and returns true.
bool H8sMachine::RunScans(int count) {
  for (int i = 0; i < count; ++i)
    if (!RunScan()) return false;
  return true;
}

}  // namespace h8stest
