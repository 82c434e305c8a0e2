// The x86 register and stack forms: their exact bytes, one line per form,
// and ndisasm's reading of them in the mode they are emitted in.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "HexText.h"
#include "Ndisasm.h"
#include "compiler/x86/X86MachineForms.h"

namespace {

using namespace x86;

// One row of the table below. The forms are laid end to end and the result is checked twice: as
// hexadecimal against bytes, and through ndisasm against text. The rows are brace-initialised by
// position, so changing the order of these fields means changing the rows with them.
struct MachineFormCase {
  // Label printed when a check of the row fails. It is plain text that nothing compares with
  // forms, and it need not be unique: the two Cwd() rows share a label and differ in bits32.
  const char* call;
  // The mode ndisasm decodes in. It does not reach the form builders, so one encoding can have two
  // readings: 99 is cwd when this is false and cdq when it is true. A row with a memory operand
  // also names its address size inside Mem, and the two have to agree or the displacement is
  // decoded at the wrong width.
  bool bits32;
  // A list because a prefix is a form of its own. In 32-bit mode a 16-bit operation needs
  // OperandSize() in front: 66 followed by B8 01 00 reads as mov ax,0x1, while without the 66 the
  // B8 would expect a four-byte immediate.
  std::vector<Instruction> forms;
  // Compared as a string, so the spelling counts as well as the values: two upper-case digits per
  // byte, one blank between bytes and none at the ends.
  const char* bytes;  // hexadecimal, blank-separated
  // One form can give several instructions here. The Emulated rows replace the x87 opcode byte
  // with an interrupt, and ndisasm does not know that the bytes after it are operands: CD 35 46 FC
  // reads as int 0x35, then 46 as inc si and FC as cld. Those readings are expected, not
  // meaningful code.
  const char* text;   // ndisasm, instructions joined by "; ", jump targets left out
};

// Joins the forms in list order into the byte run that both checks use. Order matters because a
// prefix acts on the instruction that follows it. An empty list gives an empty vector.
std::vector<std::uint8_t> MachineBytes(const std::vector<Instruction>& forms) {
  std::vector<std::uint8_t> bytes;
  // The copy ends at in.size, not at the end of in.bytes, so storage beyond the instruction's
  // length does not get into the result. OperandSize() contributes one byte and MovRegImm(Bits16,
  // AX, 1) three, which makes the four bytes of the first row.
  for (const Instruction& in : forms) bytes.insert(bytes.end(), in.bytes.begin(), in.bytes.begin() + in.size);
  return bytes;
}

// ndisasm's text without a relative jump's absolute target (far and memory
// targets are kept).
std::string WithoutJumpTarget(std::string text) {
  // The letter j is enough for jmp and the conditional jumps, but call needs its whole name, since
  // cmp, cwd, cld and others also start with c. An empty text is harmless here: text[0] is then
  // the terminating null character.
  const bool jump = text[0] == 'j' || text.rfind("call", 0) == 0;
  // The last blank-separated word. When the text has no blank, rfind returns npos, adding one
  // wraps it to 0, and the whole text becomes the target, as for cwd.
  const std::string target = text.substr(text.rfind(' ') + 1);
  // Only a bare number is cut. In call 0x20:0x10 the colon keeps the far address, and in call
  // [ebx+0x3c] the operand does not start with 0x. Cutting at the blank turns jmp short plus its
  // target into jmp short. The blank is sure to exist at this point: without one, target would be
  // the whole text, which starts with j or call and so fails the 0x test. The displacement that is
  // dropped here is still covered by the row's bytes.
  if (jump && target.rfind("0x", 0) == 0 && target.find(':') == std::string::npos) text.resize(text.rfind(' '));
  return text;
}

// Neither check replaces the other. Many register operations have two encodings that ndisasm
// prints alike: MovRegReg(CX, AX) is 8B C8, with the destination in the reg field, while
// MovRegRegAlt(AX, BX) is 89 D8, with the source there. Only the bytes tell which one was emitted.
// The disassembly in turn shows that the expected bytes mean what the row says, including operand
// order and signs: 83 C4 F8 has to read as adding -0x8.
TEST(X86MachineForms, EachFormHasItsBytesAndNdisasmsReading) {
  // For memory operands the rows pin the displacement width. With kShortest, 0 takes no byte (26
  // 8B 07), 0x0D takes one and 0x100 takes two. kWide keeps the full width even for a small value,
  // so 4 becomes 04 00, and a Mem that names no Disp gets the full width too. A segment puts its
  // prefix first: 26 for ES, 2E for CS, 3E for DS. Emulated turns D9 into CD 35 and DE into CD 3A;
  // with a segment it emits CD 3C and a byte carrying both segment and opcode, 5D for SS with DD.
  const std::vector<MachineFormCase> cases = {
      {"OperandSize(), MovRegImm(Bits16, AX, 1)", true, {OperandSize(), MovRegImm(Bits16, AX, 1)}, "66 B8 01 00", "mov ax,0x1"},
      {"Push(DX)", false, {Push(DX)}, "52", "push dx"},
      {"Pop(BX)", false, {Pop(BX)}, "5B", "pop bx"},
      {"PushSeg(CS)", false, {PushSeg(CS)}, "0E", "push cs"},
      {"PushSeg(DS)", false, {PushSeg(DS)}, "1E", "push ds"},
      {"PopSeg(ES)", false, {PopSeg(ES)}, "07", "pop es"},
      {"AddRegImm8(SP, -8)", true, {AddRegImm8(SP, -8)}, "83 C4 F8", "add esp,byte -0x8"},
      {"SubRegImm8(SP, 8)", false, {SubRegImm8(SP, 8)}, "83 EC 08", "sub sp,byte +0x8"},
      {"MovRegReg(CX, AX)", false, {MovRegReg(CX, AX)}, "8B C8", "mov cx,ax"},
      {"MovRegRegAlt(AX, BX)", false, {MovRegRegAlt(AX, BX)}, "89 D8", "mov ax,bx"},
      {"MovRegRegAlt(CX, AX)", true, {MovRegRegAlt(CX, AX)}, "89 C1", "mov ecx,eax"},
      {"AddRegReg(AX, CX)", false, {AddRegReg(AX, CX)}, "03 C1", "add ax,cx"},
      {"AddRegRegAlt(AX, BX)", false, {AddRegRegAlt(AX, BX)}, "01 D8", "add ax,bx"},
      {"AdcRegReg(AX, DX)", false, {AdcRegReg(AX, DX)}, "13 C2", "adc ax,dx"},
      {"SubRegReg(AX, DX)", false, {SubRegReg(AX, DX)}, "2B C2", "sub ax,dx"},
      {"SbbRegReg(AX, DX)", false, {SbbRegReg(AX, DX)}, "1B C2", "sbb ax,dx"},
      {"CmpRegReg(DX, AX)", true, {CmpRegReg(DX, AX)}, "3B D0", "cmp edx,eax"},
      {"OrRegReg(CX, CX)", false, {OrRegReg(CX, CX)}, "0B C9", "or cx,cx"},
      {"AndRegReg(AX, DX)", false, {AndRegReg(AX, DX)}, "23 C2", "and ax,dx"},
      {"CmpRegRegAlt(AX, DX)", false, {CmpRegRegAlt(AX, DX)}, "39 D0", "cmp ax,dx"},
      {"TestRegReg(AX, BX)", false, {TestRegReg(AX, BX)}, "85 C3", "test bx,ax"},
      {"OrRegRegAlt(DX, DX)", true, {OrRegRegAlt(DX, DX)}, "09 D2", "or edx,edx"},
      {"AndRegRegAlt(AX, DX)", false, {AndRegRegAlt(AX, DX)}, "21 D0", "and ax,dx"},
      {"XorRegReg(AX, DX)", false, {XorRegReg(AX, DX)}, "33 C2", "xor ax,dx"},
      {"XorRegRegAlt(AX, AX)", false, {XorRegRegAlt(AX, AX)}, "31 C0", "xor ax,ax"},
      {"MovsxWord(DX, AX)", true, {MovsxWord(DX, AX)}, "0F BF D0", "movsx edx,ax"},
      {"MovzxWord(AX, AX)", true, {MovzxWord(AX, AX)}, "0F B7 C0", "movzx eax,ax"},
      {"XchgAx(BX)", false, {XchgAx(BX)}, "93", "xchg ax,bx"},
      {"MovSegReg(DS, AX)", false, {MovSegReg(DS, AX)}, "8E D8", "mov ds,ax"},
      {"MovRegSeg(AX, CS)", false, {MovRegSeg(AX, CS)}, "8C C8", "mov ax,cs"},
      {"MovReg8Imm(CL, 12)", false, {MovReg8Imm(CL, 12)}, "B1 0C", "mov cl,0xc"},
      {"MovReg8Reg8(CL, AL)", false, {MovReg8Reg8(CL, AL)}, "8A C8", "mov cl,al"},
      {"MovReg8Reg8Alt(AL, AH)", false, {MovReg8Reg8Alt(AL, AH)}, "88 E0", "mov al,ah"},
      {"OrReg8Reg8(BH, AL)", false, {OrReg8Reg8(BH, AL)}, "08 C7", "or bh,al"},
      {"XchgReg8(AH, AL)", false, {XchgReg8(AH, AL)}, "86 E0", "xchg ah,al"},
      {"AndAlImm(15)", false, {AndAlImm(15)}, "24 0F", "and al,0xf"},
      {"AddAlImm(0x40)", false, {AddAlImm(0x40)}, "04 40", "add al,0x40"},
      {"IncReg8(AL)", false, {IncReg8(AL)}, "FE C0", "inc al"},
      {"Mul8(CL)", false, {Mul8(CL)}, "F6 E1", "mul cl"},
      {"Div8(CL)", false, {Div8(CL)}, "F6 F1", "div cl"},
      {"Imul(DX)", false, {Imul(DX)}, "F7 EA", "imul dx"},
      {"Idiv(CX)", false, {Idiv(CX)}, "F7 F9", "idiv cx"},
      {"Neg(AX)", false, {Neg(AX)}, "F7 D8", "neg ax"},
      {"Not(DX)", false, {Not(DX)}, "F7 D2", "not dx"},
      {"Mul(CX)", false, {Mul(CX)}, "F7 E1", "mul cx"},
      {"Div(CX)", false, {Div(CX)}, "F7 F1", "div cx"},
      {"Dec(AX)", false, {Dec(AX)}, "48", "dec ax"},
      {"Ror1(DX)", false, {Ror1(DX)}, "D1 CA", "ror dx,1"},
      {"RolCl(AX)", false, {RolCl(AX)}, "D3 C0", "rol ax,cl"},
      {"RorCl(AX)", true, {RorCl(AX)}, "D3 C8", "ror eax,cl"},
      {"OperandSize(), Inc(AX)", true, {OperandSize(), Inc(AX)}, "66 40", "inc ax"},
      {"Rcl1(AX)", false, {Rcl1(AX)}, "D1 D0", "rcl ax,1"},
      {"Shl(DX, 16)", true, {Shl(DX, 16)}, "C1 E2 10", "shl edx,byte 0x10"},
      {"Cwd()", false, {Cwd()}, "99", "cwd"},
      {"Cwd()", true, {Cwd()}, "99", "cdq"},
      {"Cbw()", true, {Cbw()}, "98", "cwde"},
      {"MovRegImm(Bits16, CX, 0x1234)", false, {MovRegImm(Bits16, CX, 0x1234)}, "B9 34 12", "mov cx,0x1234"},
      {"MovRegImm(Bits32, AX, 0x12345678)", true, {MovRegImm(Bits32, AX, 0x12345678)}, "B8 78 56 34 12", "mov eax,0x12345678"},
      {"AddRegImm(Bits16, BX, 0x80)", false, {AddRegImm(Bits16, BX, 0x80)}, "81 C3 80 00", "add bx,0x80"},
      {"AddRegImm(Bits32, SP, 20)", true, {AddRegImm(Bits32, SP, 20)}, "81 C4 14 00 00 00", "add esp,0x14"},
      {"AdcRegImm(Bits16, DX, 0)", false, {AdcRegImm(Bits16, DX, 0)}, "81 D2 00 00", "adc dx,0x0"},
      {"AddAxImm(Bits16, 1)", false, {AddAxImm(Bits16, 1)}, "05 01 00", "add ax,0x1"},
      {"SubAxImm(Bits16, 2)", false, {SubAxImm(Bits16, 2)}, "2D 02 00", "sub ax,0x2"},
      {"AndAxImm(Bits32, 0xFFFF)", true, {AndAxImm(Bits32, 0xFFFF)}, "25 FF FF 00 00", "and eax,0xffff"},
      {"OrAxImm(Bits16, 0x8000)", false, {OrAxImm(Bits16, 0x8000)}, "0D 00 80", "or ax,0x8000"},
      {"CmpAxImm(Bits16, 0)", false, {CmpAxImm(Bits16, 0)}, "3D 00 00", "cmp ax,0x0"},
      {"TestAxImm(Bits32, 4)", true, {TestAxImm(Bits32, 4)}, "A9 04 00 00 00", "test eax,0x4"},
      {"CmpRegImm8(CX, -1)", true, {CmpRegImm8(CX, -1)}, "83 F9 FF", "cmp ecx,byte -0x1"},
      {"Jcc(kB, 7)", false, {Jcc(kB, 7)}, "72 07", "jc"},
      {"Jcc(kE, 4)", false, {Jcc(kE, 4)}, "74 04", "jz"},
      {"Jcc(kNe, 5)", false, {Jcc(kNe, 5)}, "75 05", "jnz"},
      {"Jcc(kNs, 11)", false, {Jcc(kNs, 11)}, "79 0B", "jns"},
      {"Jcc(kA, 2)", false, {Jcc(kA, 2)}, "77 02", "ja"},
      {"Jcc(kG, 2)", false, {Jcc(kG, 2)}, "7F 02", "jg"},
      {"JmpShort(4)", false, {JmpShort(4)}, "EB 04", "jmp short"},
      {"CallNear16(4)", false, {CallNear16(4)}, "E8 04 00", "call"},
      {"CallNear32(0)", true, {CallNear32(0)}, "E8 00 00 00 00", "call"},
      {"CallFar(0x10, 0x20)", false, {CallFar(0x10, 0x20)}, "9A 10 00 20 00", "call 0x20:0x10"},
      {"JmpFar(0, 0x123)", false, {JmpFar(0, 0x123)}, "EA 00 00 23 01", "jmp 0x123:0x0"},
      {"JmpNear32(0)", true, {JmpNear32(0)}, "E9 00 00 00 00", "jmp"},
      {"Jcc(kAe, -6)", false, {Jcc(kAe, -6)}, "73 FA", "jnc"},
      {"Jcc(kBe, 2)", false, {Jcc(kBe, 2)}, "76 02", "jna"},
      {"Ret()", true, {Ret()}, "C3", "ret"},
      {"RetFar()", false, {RetFar()}, "CB", "retf"},
      {"MovRegMem(AX, Mem{Bits16, BX, 0, Disp::kShortest, ES})", false, {MovRegMem(AX, Mem{Bits16, BX, 0, Disp::kShortest, ES})}, "26 8B 07", "mov ax,[es:bx]"},
      {"MovRegMem(DX, Mem{Bits16, BX, 4, Disp::kWide, ES})", false, {MovRegMem(DX, Mem{Bits16, BX, 4, Disp::kWide, ES})}, "26 8B 97 04 00", "mov dx,[es:bx+0x4]"},
      {"MovRegMem(BX, Mem{Bits32, SI, 8})", true, {MovRegMem(BX, Mem{Bits32, SI, 8})}, "8B 9E 08 00 00 00", "mov ebx,[esi+0x8]"},
      {"MovRegMem(AX, Mem{Bits32, BP, -2, Disp::kByte})", true, {OperandSize(), MovRegMem(AX, Mem{Bits32, BP, -2, Disp::kByte})}, "66 8B 45 FE", "mov ax,[ebp-0x2]"},
      {"MovMemReg(Mem{Bits16, DI, 0, Disp::kShortest, DS}, AX)", false, {MovMemReg(Mem{Bits16, DI, 0, Disp::kShortest, DS}, AX)}, "3E 89 05", "mov [ds:di],ax"},
      {"MovMemReg(Mem{Bits16, BP, -2, Disp::kByte}, AX)", false, {MovMemReg(Mem{Bits16, BP, -2, Disp::kByte}, AX)}, "89 46 FE", "mov [bp-0x2],ax"},
      {"MovReg8Mem(DL, Mem{Bits32, AX, 0, Disp::kShortest})", true, {MovReg8Mem(DL, Mem{Bits32, AX, 0, Disp::kShortest})}, "8A 10", "mov dl,[eax]"},
      {"MovMemReg8(Mem{Bits16, BX, 0x0D, Disp::kShortest, CS}, AH)", false, {MovMemReg8(Mem{Bits16, BX, 0x0D, Disp::kShortest, CS}, AH)}, "2E 88 67 0D", "mov [cs:bx+0xd],ah"},
      {"MovzxWordMem(AX, Mem{Bits32, BX, 6})", true, {MovzxWordMem(AX, Mem{Bits32, BX, 6})}, "0F B7 83 06 00 00 00", "movzx eax,word [ebx+0x6]"},
      {"LoadFarPointer(BX, Mem{Bits16, BP, -8, Disp::kByte})", false, {LoadFarPointer(BX, Mem{Bits16, BP, -8, Disp::kByte})}, "C4 5E F8", "les bx,[bp-0x8]"},
      {"CmpRegMem(AX, Mem{Bits16, BX, 2, Disp::kWide, ES})", false, {CmpRegMem(AX, Mem{Bits16, BX, 2, Disp::kWide, ES})}, "26 3B 87 02 00", "cmp ax,[es:bx+0x2]"},
      {"OrMemReg(Mem{Bits32, BX, 0, Disp::kShortest}, AX)", true, {OperandSize(), OrMemReg(Mem{Bits32, BX, 0, Disp::kShortest}, AX)}, "66 09 03", "or [ebx],ax"},
      {"AndMemReg(Mem{Bits16, BX, 2, Disp::kShortest, ES}, AX)", false, {AndMemReg(Mem{Bits16, BX, 2, Disp::kShortest, ES}, AX)}, "26 21 47 02", "and [es:bx+0x2],ax"},
      {"TestMemReg(Mem{Bits16, BX, 0x100, Disp::kShortest, ES}, AX)", false, {TestMemReg(Mem{Bits16, BX, 0x100, Disp::kShortest, ES}, AX)}, "26 85 87 00 01", "test [es:bx+0x100],ax"},
      {"IncMem(Mem{Bits32, BX, 2})", true, {IncMem(Mem{Bits32, BX, 2})}, "FF 83 02 00 00 00", "inc dword [ebx+0x2]"},
      {"DecMem(Mem{Bits16, BX, 2, Disp::kShortest, ES})", false, {DecMem(Mem{Bits16, BX, 2, Disp::kShortest, ES})}, "26 FF 4F 02", "dec word [es:bx+0x2]"},
      {"CallNearMem(Mem{Bits32, BX, 0x3C, Disp::kShortest})", true, {CallNearMem(Mem{Bits32, BX, 0x3C, Disp::kShortest})}, "FF 53 3C", "call [ebx+0x3c]"},
      {"CallFarMem(Mem{Bits16, BX, 0x3C, Disp::kShortest, ES})", false, {CallFarMem(Mem{Bits16, BX, 0x3C, Disp::kShortest, ES})}, "26 FF 5F 3C", "call far [es:bx+0x3c]"},
      {"MovMemImm16(Mem{Bits16, BX, 2, Disp::kWide, ES}, 7)", false, {MovMemImm16(Mem{Bits16, BX, 2, Disp::kWide, ES}, 7)}, "26 C7 87 02 00 07 00", "mov word [es:bx+0x2],0x7"},
      {"OrMemImm16(Mem{Bits32, BX, 2})", true, {OperandSize(), OrMemImm16(Mem{Bits32, BX, 2}, 1)}, "66 81 8B 02 00 00 00 01 00", "or word [ebx+0x2],0x1"},
      {"AndMemImm16(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 0xFFFE)", false, {AndMemImm16(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 0xFFFE)}, "26 81 27 FE FF", "and word [es:bx],0xfffe"},
      {"TestMemImm16(Mem{Bits16, BX, 4, Disp::kShortest, ES}, 8)", false, {TestMemImm16(Mem{Bits16, BX, 4, Disp::kShortest, ES}, 8)}, "26 F7 47 04 08 00", "test word [es:bx+0x4],0x8"},
      {"MovMemImm8(Mem{Bits16, BX, 1, Disp::kWide, ES}, 3)", false, {MovMemImm8(Mem{Bits16, BX, 1, Disp::kWide, ES}, 3)}, "26 C6 87 01 00 03", "mov byte [es:bx+0x1],0x3"},
      {"AddMemImm8(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 1)", false, {AddMemImm8(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 1)}, "26 83 07 01", "add word [es:bx],byte +0x1"},
      {"AdcMemImm8(Mem{Bits16, BX, 2, Disp::kShortest, ES}, 0)", false, {AdcMemImm8(Mem{Bits16, BX, 2, Disp::kShortest, ES}, 0)}, "26 83 57 02 00", "adc word [es:bx+0x2],byte +0x0"},
      {"SbbMemImm8(Mem{Bits16, BX, 2, Disp::kShortest, ES}, 0)", false, {SbbMemImm8(Mem{Bits16, BX, 2, Disp::kShortest, ES}, 0)}, "26 83 5F 02 00", "sbb word [es:bx+0x2],byte +0x0"},
      {"SubMemImm8(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 1)", false, {SubMemImm8(Mem{Bits16, BX, 0, Disp::kShortest, ES}, 1)}, "26 83 2F 01", "sub word [es:bx],byte +0x1"},
      {"Lodsb()", false, {Lodsb()}, "AC", "lodsb"},
      {"Stosb()", false, {Stosb()}, "AA", "stosb"},
      {"Cld()", false, {Cld()}, "FC", "cld"},
      {"Sahf()", false, {Sahf()}, "9E", "sahf"},
      {"Nop()", true, {Nop()}, "90", "nop"},
      {"FloatPop(kFaddp)", true, {FloatPop(kFaddp)}, "DE C1", "faddp st1"},
      {"FloatPop(kFsubp)", true, {FloatPop(kFsubp)}, "DE E9", "fsubp st1"},
      {"FloatPop(kFmulp)", true, {FloatPop(kFmulp)}, "DE C9", "fmulp st1"},
      {"FloatPop(kFdivp)", true, {FloatPop(kFdivp)}, "DE F9", "fdivp st1"},
      {"FstpQwordEsp()", true, {FstpQwordEsp()}, "DD 1C 24", "fstp qword [esp]"},
      {"Shr(AX, 16)", true, {Shr(AX, 16)}, "C1 E8 10", "shr eax,byte 0x10"},
      {"FldDword(Mem{Bits32, BX, 4})", true, {FldDword(Mem{Bits32, BX, 4})}, "D9 83 04 00 00 00", "fld dword [ebx+0x4]"},
      {"FstpDword(Mem{Bits16, BX, 4, Disp::kWide, ES})", false, {FstpDword(Mem{Bits16, BX, 4, Disp::kWide, ES})}, "26 D9 9F 04 00", "fstp dword [es:bx+0x4]"},
      {"FcompDword(Mem{Bits32, BX, 4})", true, {FcompDword(Mem{Bits32, BX, 4})}, "D8 9B 04 00 00 00", "fcomp dword [ebx+0x4]"},
      {"FildWord(Mem{Bits32, BP, -2, Disp::kByte})", true, {FildWord(Mem{Bits32, BP, -2, Disp::kByte})}, "DF 45 FE", "fild word [ebp-0x2]"},
      {"FildDword(Mem{Bits32, BP, -4, Disp::kByte})", true, {FildDword(Mem{Bits32, BP, -4, Disp::kByte})}, "DB 45 FC", "fild dword [ebp-0x4]"},
      {"FstpQword(Mem{Bits16, SI, -8, Disp::kByte})", false, {FstpQword(Mem{Bits16, SI, -8, Disp::kByte})}, "DD 5C F8", "fstp qword [si-0x8]"},
      {"FnstswMem(Mem{Bits32, BP, -2, Disp::kByte})", true, {FnstswMem(Mem{Bits32, BP, -2, Disp::kByte})}, "DD 7D FE", "fnstsw [ebp-0x2]"},
      {"Fwait()", true, {Fwait()}, "9B", "wait"},
      {"Emulated(FloatPop(kFaddp))", false, {Emulated(FloatPop(kFaddp))}, "CD 3A C1", "int 0x3a; db 0xc1"},
      {"Emulated(FldDword(Mem{Bits16, BP, -4, Disp::kByte}))", false, {Emulated(FldDword(Mem{Bits16, BP, -4, Disp::kByte}))}, "CD 35 46 FC", "int 0x35; inc si; cld"},
      {"Emulated(FstpQword(Mem{Bits16, SI, -8, Disp::kByte, SS}))", false, {Emulated(FstpQword(Mem{Bits16, SI, -8, Disp::kByte, SS}))}, "CD 3C 5D 5C F8", "int 0x3c; pop bp; pop sp; clc"},
      {"Emulated(FcompDword(Mem{Bits16, BX, 4, Disp::kShortest, ES}))", false, {Emulated(FcompDword(Mem{Bits16, BX, 4, Disp::kShortest, ES}))}, "CD 3C D8 5F 04", "int 0x3c; fcomp dword [bx+0x4]"},
  };
  // The checks in this loop are EXPECTs, so a failing row is reported by its label and the rows
  // after it still run.
  for (const MachineFormCase& c : cases) {
    // Built once and given to both checks, so the text that ndisasm returns belongs to exactly the
    // bytes compared with the row.
    const std::vector<std::uint8_t> bytes = MachineBytes(c.forms);
    // Fails on a different but equivalent encoding as well, which the reading below would accept.
    EXPECT_EQ(testsupport::Hex(bytes), c.bytes) << c.call;
    std::string text;
    // The whole run is decoded in one go, so that a prefix joins its instruction: 66 B8 01 00
    // gives one line, not two. The separator goes in front of each line except the first, which is
    // recognised by text still being empty.
    for (const x86test::DisassembledLine& line : x86test::Disassemble(bytes, c.bits32))
      text += (text.empty() ? "" : "; ") + WithoutJumpTarget(line.text);
    // An exact match on ndisasm's own spelling, such as byte +0x8 for a sign-extended immediate,
    // or test bx,ax for TestRegReg(AX, BX). No row expects an empty text, so a disassembly that
    // yields no lines fails too.
    EXPECT_EQ(text, c.text) << c.call;
  }
}

}  // namespace
