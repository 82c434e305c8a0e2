// The x86 register and stack forms: their exact bytes, one line per form,
// and ndisasm's reading of them in the mode they are emitted in.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "Ndisasm.h"
#include "compiler/x86/X86MachineForms.h"

namespace {

using namespace x86;

struct MachineFormCase {
  const char* call;
  bool bits32;
  std::vector<Instruction> forms;
  const char* bytes;  // hexadecimal, blank-separated
  const char* text;   // ndisasm, instructions joined by "; ", jump targets left out
};

std::vector<std::uint8_t> MachineBytes(const std::vector<Instruction>& forms) {
  std::vector<std::uint8_t> bytes;
  for (const Instruction& in : forms) bytes.insert(bytes.end(), in.bytes.begin(), in.bytes.begin() + in.size);
  return bytes;
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char cell[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    text += cell;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// ndisasm's text without a jump's absolute target.
std::string WithoutJumpTarget(std::string text) {
  if (text[0] == 'j' || text.rfind("call", 0) == 0) text = text.substr(0, text.rfind(' '));
  return text;
}

TEST(X86MachineForms, EachFormHasItsBytesAndNdisasmsReading) {
  const std::vector<MachineFormCase> cases = {
      {"OperandSize(), MovRegImm16(AX, 1)", true, {OperandSize(), MovRegImm16(AX, 1)}, "66 B8 01 00", "mov ax,0x1"},
      {"Push(DX)", false, {Push(DX)}, "52", "push dx"},
      {"Pop(BX)", false, {Pop(BX)}, "5B", "pop bx"},
      {"PushCs()", false, {PushCs()}, "0E", "push cs"},
      {"AddRegImm8(SP, -8)", true, {AddRegImm8(SP, -8)}, "83 C4 F8", "add esp,byte -0x8"},
      {"SubRegImm8(SP, 8)", false, {SubRegImm8(SP, 8)}, "83 EC 08", "sub sp,byte +0x8"},
      {"MovRegReg(CX, AX)", false, {MovRegReg(CX, AX)}, "8B C8", "mov cx,ax"},
      {"MovRegRegAlt(AX, BX)", false, {MovRegRegAlt(AX, BX)}, "89 D8", "mov ax,bx"},
      {"MovRegRegAlt(CX, AX)", true, {MovRegRegAlt(CX, AX)}, "89 C1", "mov ecx,eax"},
      {"AddRegReg(AX, CX)", false, {AddRegReg(AX, CX)}, "03 C1", "add ax,cx"},
      {"AdcRegReg(AX, DX)", false, {AdcRegReg(AX, DX)}, "13 C2", "adc ax,dx"},
      {"SubRegReg(AX, DX)", false, {SubRegReg(AX, DX)}, "2B C2", "sub ax,dx"},
      {"SbbRegReg(AX, DX)", false, {SbbRegReg(AX, DX)}, "1B C2", "sbb ax,dx"},
      {"CmpRegReg(DX, AX)", true, {CmpRegReg(DX, AX)}, "3B D0", "cmp edx,eax"},
      {"OrRegReg(CX, CX)", false, {OrRegReg(CX, CX)}, "0B C9", "or cx,cx"},
      {"AndRegReg(AX, DX)", false, {AndRegReg(AX, DX)}, "23 C2", "and ax,dx"},
      {"XorRegReg(AX, DX)", false, {XorRegReg(AX, DX)}, "33 C2", "xor ax,dx"},
      {"XorRegRegAlt(AX, AX)", false, {XorRegRegAlt(AX, AX)}, "31 C0", "xor ax,ax"},
      {"MovsxWord(DX, AX)", true, {MovsxWord(DX, AX)}, "0F BF D0", "movsx edx,ax"},
      {"Imul(DX)", false, {Imul(DX)}, "F7 EA", "imul dx"},
      {"Idiv(CX)", false, {Idiv(CX)}, "F7 F9", "idiv cx"},
      {"Neg(AX)", false, {Neg(AX)}, "F7 D8", "neg ax"},
      {"Not(DX)", false, {Not(DX)}, "F7 D2", "not dx"},
      {"OperandSize(), Inc(AX)", true, {OperandSize(), Inc(AX)}, "66 40", "inc ax"},
      {"Rcl1(AX)", false, {Rcl1(AX)}, "D1 D0", "rcl ax,1"},
      {"Shl(DX, 16)", true, {Shl(DX, 16)}, "C1 E2 10", "shl edx,byte 0x10"},
      {"Cwd()", false, {Cwd()}, "99", "cwd"},
      {"Cwd()", true, {Cwd()}, "99", "cdq"},
      {"Cbw()", true, {Cbw()}, "98", "cwde"},
      {"MovRegImm16(CX, 0x1234)", false, {MovRegImm16(CX, 0x1234)}, "B9 34 12", "mov cx,0x1234"},
      {"CmpAxImm16(0)", false, {CmpAxImm16(0)}, "3D 00 00", "cmp ax,0x0"},
      {"AddAxImm16(1)", false, {AddAxImm16(1)}, "05 01 00", "add ax,0x1"},
      {"AdcRegImm16(DX, 0)", false, {AdcRegImm16(DX, 0)}, "81 D2 00 00", "adc dx,0x0"},
      {"CmpRegImm8(CX, -1)", true, {CmpRegImm8(CX, -1)}, "83 F9 FF", "cmp ecx,byte -0x1"},
      {"Jcc(kB, 7)", false, {Jcc(kB, 7)}, "72 07", "jc"},
      {"Jcc(kE, 4)", false, {Jcc(kE, 4)}, "74 04", "jz"},
      {"Jcc(kNe, 5)", false, {Jcc(kNe, 5)}, "75 05", "jnz"},
      {"Jcc(kNs, 11)", false, {Jcc(kNs, 11)}, "79 0B", "jns"},
      {"Jcc(kA, 2)", false, {Jcc(kA, 2)}, "77 02", "ja"},
      {"Jcc(kG, 2)", false, {Jcc(kG, 2)}, "7F 02", "jg"},
      {"JmpShort(4)", false, {JmpShort(4)}, "EB 04", "jmp short"},
      {"CallNear16(4)", false, {CallNear16(4)}, "E8 04 00", "call"},
      {"FloatPop(kFaddp)", true, {FloatPop(kFaddp)}, "DE C1", "faddp st1"},
      {"FloatPop(kFsubp)", true, {FloatPop(kFsubp)}, "DE E9", "fsubp st1"},
      {"FloatPop(kFmulp)", true, {FloatPop(kFmulp)}, "DE C9", "fmulp st1"},
      {"FloatPop(kFdivp)", true, {FloatPop(kFdivp)}, "DE F9", "fdivp st1"},
      {"FstpQwordEsp()", true, {FstpQwordEsp()}, "DD 1C 24", "fstp qword [esp]"},
      {"EmulatedFloatPop(kFaddp)", false, {EmulatedFloatPop(kFaddp)}, "CD 3A C1", "int 0x3a; db 0xc1"},
      {"XchgAlAh()", false, {XchgAlAh()}, "86 E0", "xchg ah,al"},
      {"Shr(AX, 16)", true, {Shr(AX, 16)}, "C1 E8 10", "shr eax,byte 0x10"},
      {"EmulatedFstpQwordSsSi(-8)", false, {EmulatedFstpQwordSsSi(-8)}, "CD 3C 5D 5C F8", "int 0x3c; pop bp; pop sp; clc"},
  };
  for (const MachineFormCase& c : cases) {
    const std::vector<std::uint8_t> bytes = MachineBytes(c.forms);
    EXPECT_EQ(HexOf(bytes), c.bytes) << c.call;
    std::string text;
    for (const x86test::DisassembledLine& line : x86test::Disassemble(bytes, c.bits32))
      text += (text.empty() ? "" : "; ") + WithoutJumpTarget(line.text);
    EXPECT_EQ(text, c.text) << c.call;
  }
}

}  // namespace
