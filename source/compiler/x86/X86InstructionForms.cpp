// The operand emitters of the x86 generator, in 16-bit (ES-relative, real
// mode) and 32-bit (flat) code, built from the machine forms.
#include "compiler/x86/LadderX86Compiler.h"

#include <vector>

using namespace x86;

namespace {

// The header the driver writes is data in the code; the prologue steps over it.
constexpr int kHeaderSize = 100;

}  // namespace

bool LadderX86Compiler::Put(std::initializer_list<Instruction> instructions) {
  for (const Instruction& in : instructions)
    if (!EmitCode(in.bytes.data(), in.size)) MarkEmitFailed();
  return !EmitFailed();
}

bool LadderX86Compiler::PutOperandSizePrefix() { return Is32Bit() ? Put({OperandSize()}) : !EmitFailed(); }

bool LadderX86Compiler::PutWordForm(const Instruction& in) { return PutOperandSizePrefix() && Put({in}); }

bool LadderX86Compiler::PushByteValue(int value) { return Put({MovReg8Imm(AL, value), Push(AX)}); }

Mem LadderX86Compiler::AtBx(int d, Disp disp) const { return Mem{CodeBits(), BX, d, disp, Is32Bit() ? kNoSegment : ES}; }

Mem LadderX86Compiler::AtSi(int d) const { return Mem{CodeBits(), SI, d, Disp::kWide, Is32Bit() ? kNoSegment : SS}; }

Mem LadderX86Compiler::AtBp(int d) const { return Mem{CodeBits(), BP, d, Disp::kByte}; }

int LadderX86Compiler::AreaFrameOffset(int area) const { return (Is32Bit() ? 8 : 6) + 4 * (area - 1); }

// les bx,[bp+o] / mov ebx,[ebp+o]
void LadderX86Compiler::emit_load_area(int frameOffset) {
  Put({Is32Bit() ? MovRegMem(BX, AtBp(frameOffset)) : LoadFarPointer(BX, AtBp(frameOffset))});
}

void LadderX86Compiler::emit_load_system_area() { emit_load_area(AreaFrameOffset(1)); }

// call far es:[bx+s] / call [ebx+s]
void LadderX86Compiler::emit_call_service(int service) {
  emit_load_system_area();
  const Mem at = AtBx(service, Disp::kShortest);
  Put({Is32Bit() ? CallNearMem(at) : CallFarMem(at)});
}

// A 16-bit operand is read as a word in both modes: a dword read of the last
// register of an area would reach past it. 32-bit code widens it as
// `emit_extend_long` does, with zeros.
void LadderX86Compiler::emit_load_ax(int d) {
  if (Is32Bit()) {
    Put({MovzxWordMem(AX, AtBx(d))});
    return;
  }
  Put({MovRegMem(AX, AtBx(d, d == 0 ? Disp::kShortest : Disp::kWide))});
}

void LadderX86Compiler::emit_load_eax(int d) { Put({MovRegMem(AX, AtBx(d))}); }

void LadderX86Compiler::emit_load_dx(int d) {
  Put({MovRegMem(DX, AtBx(d, d == 0 && !Is32Bit() ? Disp::kShortest : Disp::kWide))});
}

void LadderX86Compiler::emit_load_byte(int d) { Put({MovReg8Mem(AL, AtBx(d)), MovReg8Imm(AH, 0)}); }

// Word operands: the operand-size prefix in 32-bit code.
void LadderX86Compiler::emit_store_ax(int d) { PutOperandSizePrefix(), Put({MovMemReg(AtBx(d), AX)}); }

void LadderX86Compiler::emit_mov_mem_imm16(int d, int imm) { PutOperandSizePrefix(), Put({MovMemImm16(AtBx(d), imm)}); }

void LadderX86Compiler::emit_mov_mem_imm8(int d, int imm) { Put({MovMemImm8(AtBx(d), imm)}); }

void LadderX86Compiler::emit_test_mem_imm16(int d, int imm) { PutOperandSizePrefix(), Put({TestMemImm16(AtBx(d), imm)}); }

void LadderX86Compiler::emit_and_mem_imm16(int d, int imm) { PutOperandSizePrefix(), Put({AndMemImm16(AtBx(d), imm)}); }

void LadderX86Compiler::emit_or_mem_imm16(int d, int imm) { PutOperandSizePrefix(), Put({OrMemImm16(AtBx(d), imm)}); }

void LadderX86Compiler::emit_test_ax_imm(int imm) { Put({TestAxImm(CodeBits(), imm)}); }

void LadderX86Compiler::emit_cmp_ax_mem(int d) { PutOperandSizePrefix(), Put({CmpRegMem(AX, AtBx(d))}); }

// les bx,[bp-8] / mov ebx,[ebp-8]
void LadderX86Compiler::emit_load_data_segment() { emit_load_area(-8); }

void LadderX86Compiler::emit_store_data_byte(int k) {
  emit_load_data_segment();
  Put({MovMemReg8(AtBx(DataOffset() + k), AL)});
}

void LadderX86Compiler::emit_store_data_word(int k) {
  emit_load_data_segment();
  PutOperandSizePrefix(), Put({MovMemReg(AtBx(DataOffset() + k), AX)});
}

// push es; push offset / push ebx after adding the offset.
void LadderX86Compiler::emit_push_data_address() {
  emit_load_data_segment();
  if (Is32Bit()) {
    Put({AddRegImm(Bits32, BX, DataOffset()), Push(BX)});
    return;
  }
  Put({PushSeg(ES), MovRegImm(Bits16, AX, DataOffset()), Push(AX)});
}

void LadderX86Compiler::emit_beq(int displacement) { Put({Jcc(kE, displacement)}); }

void LadderX86Compiler::emit_bne(int displacement) { Put({Jcc(kNe, displacement)}); }

void LadderX86Compiler::emit_prologue(std::uint8_t** dataPointerSlot) {
  Put({Push(BP), MovRegReg(BP, SP), JmpShort(kHeaderSize)});
  NoteDataInCode(kHeaderSize);
  const std::vector<std::uint8_t> header(kHeaderSize, 0);
  if (!EmitCode(header.data(), header.size())) MarkEmitFailed();
  if (Is32Bit()) {
    // push eax (scratch); call next; pop eax; add eax,data; push eax;
    // push esi; push edi; mov si,sp
    Put({Push(AX), CallNear32(0), Pop(AX), AddAxImm(Bits32, 0)});
    *dataPointerSlot = CodeCursor() - 4;
    Put({Push(AX), Push(SI), Push(DI), OperandSize(), MovRegRegAlt(SI, SP)});
    return;
  }
  // push ax; push ax (scratch); mov ax,cs; add ax,data paragraphs; push ax
  // (data segment); xor ax,ax; push ax (offset 0); push si; push di; mov si,sp
  Put({Push(AX), Push(AX), MovRegSeg(AX, CS), AddAxImm(Bits16, 0)});
  *dataPointerSlot = CodeCursor() - 2;
  Put({Push(AX), XorRegRegAlt(AX, AX), Push(AX), Push(SI), Push(DI), MovRegRegAlt(SI, SP)});
}

void LadderX86Compiler::emit_epilogue() {
  if (Is32Bit())
    Put({Pop(DI), Pop(SI), Pop(AX), Pop(AX), Pop(BP), Ret()});
  else
    Put({Pop(DI), Pop(SI), Pop(AX), Pop(AX), Pop(AX), Pop(AX), Pop(BP), RetFar()});
}

bool LadderX86Compiler::PushRecordInCode(const std::uint8_t* record, std::size_t size) {
  Put({PushSeg(CS), CallNear16(static_cast<int>(size))});
  NoteDataInCode(static_cast<int>(size));
  if (!EmitCode(record, size)) MarkEmitFailed();
  return !EmitFailed();
}

void LadderX86Compiler::NoteDataInCode(int length) {
  dataInCode.push_back({Paragraph(), static_cast<int>(CodeSize()), length});
}
