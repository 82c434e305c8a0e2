// The instruction forms of the x86 generator: one small function per form,
// in 16-bit (ES-relative, real mode) and 32-bit (flat) encodings.
#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr std::uint8_t kEsPrefix = 0x26;
constexpr std::uint8_t kOperandSize = 0x66;
// Base register in the ModR/M r/m field: [BX] in 16-bit, [EBX] in 32-bit
// addressing; [SI] / [ESI].
constexpr int kRmBx16 = 7;
constexpr int kRmBx32 = 3;
constexpr int kRmSi16 = 4;
constexpr int kRmSi32 = 6;

std::uint8_t Lo(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t Hi(int value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

}  // namespace

bool LadderX86Compiler::Put(std::initializer_list<std::uint8_t> bytes) {
  if (!EmitCode(bytes)) emitFailed = true;
  return !emitFailed;
}

bool LadderX86Compiler::Put(std::initializer_list<x86::Instruction> instructions) {
  for (const x86::Instruction& in : instructions)
    if (!EmitCode(in.bytes.data(), in.size)) emitFailed = true;
  return !emitFailed;
}

bool LadderX86Compiler::PutWord(int value) { return Put({Lo(value), Hi(value)}); }

bool LadderX86Compiler::PutDword(std::uint32_t value) {
  return Put({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

bool LadderX86Compiler::PutOperandSizePrefix() { return Is32Bit() ? Put({kOperandSize}) : !emitFailed; }

bool LadderX86Compiler::PutWideImm(int value) {
  PutWord(value);
  return Is32Bit() ? Put({0x00, 0x00}) : !emitFailed;
}

// Displacements are taken as 16-bit values; a disp32 is the 16-bit value
// followed by 00 00, as the firmware's areas and data segment stay below 64 KiB.
bool LadderX86Compiler::PutModRM(int reg, int d) {
  const int rm = Is32Bit() ? kRmBx32 : kRmBx16;
  const std::uint8_t regBits = static_cast<std::uint8_t>((reg & 7) << 3);
  if (d == 0) return Put({static_cast<std::uint8_t>(regBits | rm)});
  if (d > 0 && d < 0x80) return Put({static_cast<std::uint8_t>(0x40 | regBits | rm), Lo(d)});
  return PutModRMWide(reg, d);
}

bool LadderX86Compiler::PutModRMWide(int reg, int d) {
  const int rm = Is32Bit() ? kRmBx32 : kRmBx16;
  Put({static_cast<std::uint8_t>(0x80 | ((reg & 7) << 3) | rm)});
  return PutWideImm(d);
}

bool LadderX86Compiler::PutSiModRM(int reg, int d) {
  const int rm = Is32Bit() ? kRmSi32 : kRmSi16;
  Put({static_cast<std::uint8_t>(0x80 | ((reg & 7) << 3) | rm)});
  return PutWideImm(d);
}

int LadderX86Compiler::AreaFrameOffset(int area) const { return (Is32Bit() ? 8 : 6) + 4 * (area - 1); }

void LadderX86Compiler::emit_load_area(int frameOffset) {
  // les bx,[bp+o] / mov ebx,[ebp+o]
  if (Is32Bit())
    Put({0x8B, 0x5D, Lo(frameOffset)});
  else
    Put({0xC4, 0x5E, Lo(frameOffset)});
}

void LadderX86Compiler::emit_load_system_area() { emit_load_area(AreaFrameOffset(1)); }

void LadderX86Compiler::emit_call_service(int service) {
  emit_load_system_area();
  // call far es:[bx+s] / call [ebx+s]
  if (Is32Bit()) {
    if (service == 0)
      Put({0xFF, 0x13});
    else if (service < 0x80)
      Put({0xFF, 0x53, Lo(service)});
    else
      Put({0xFF, 0x93}), PutDword(static_cast<std::uint32_t>(service));
    return;
  }
  if (service == 0)
    Put({kEsPrefix, 0xFF, 0x1F});
  else if (service < 0x80)
    Put({kEsPrefix, 0xFF, 0x5F, Lo(service)});
  else
    Put({kEsPrefix, 0xFF, 0x9F}), PutWord(service);
}

// A 16-bit operand is read as a word in both modes: a dword read of the last
// register of an area would reach past it. 32-bit code widens it as
// `emit_extend_long` does, with zeros.
void LadderX86Compiler::emit_load_ax(int d) {
  if (Is32Bit()) {
    Put({0x0F, 0xB7});  // movzx eax,word [ebx+d32]
    PutModRMWide(0, d);
    return;
  }
  Put({kEsPrefix, 0x8B});  // mov ax,es:[bx+d]
  if (d == 0)
    PutModRM(0, 0);
  else
    PutModRMWide(0, d);
}

void LadderX86Compiler::emit_load_eax(int d) {
  Put({0x8B});  // mov eax,[ebx+d32]
  PutModRMWide(0, d);
}

void LadderX86Compiler::emit_load_dx(int d) {
  if (!Is32Bit()) Put({kEsPrefix});
  Put({0x8B});  // mov dx,es:[bx+d] / mov edx,[ebx+d32]
  if (d == 0 && !Is32Bit())
    PutModRM(2, 0);
  else
    PutModRMWide(2, d);
}

void LadderX86Compiler::emit_load_byte(int d) {
  if (!Is32Bit()) Put({kEsPrefix});
  Put({0x8A});  // mov al,[bx+d]
  PutModRMWide(0, d);
  Put({0xB4, 0x00});  // mov ah,0
}

void LadderX86Compiler::emit_store_ax(int d) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0x89});  // mov [bx+d],ax
  PutModRMWide(0, d);
}

void LadderX86Compiler::emit_mov_mem_imm16(int d, int imm) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0xC7});  // mov word [bx+d],imm16
  PutModRMWide(0, d);
  PutWord(imm);
}

void LadderX86Compiler::emit_mov_mem_imm8(int d, int imm) {
  if (!Is32Bit()) Put({kEsPrefix});
  Put({0xC6});  // mov byte [bx+d],imm8
  PutModRMWide(0, d);
  Put({Lo(imm)});
}

void LadderX86Compiler::emit_test_mem_imm16(int d, int imm) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0xF7});  // test word [bx+d],imm16
  PutModRMWide(0, d);
  PutWord(imm);
}

void LadderX86Compiler::emit_and_mem_imm16(int d, int imm) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0x81});  // and word [bx+d],imm16
  PutModRMWide(4, d);
  PutWord(imm);
}

void LadderX86Compiler::emit_or_mem_imm16(int d, int imm) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0x81});  // or word [bx+d],imm16
  PutModRMWide(1, d);
  PutWord(imm);
}

void LadderX86Compiler::emit_test_ax_imm(int imm) {
  Put({0xA9});  // test ax,imm16 / test eax,imm32
  PutWideImm(imm);
}

void LadderX86Compiler::emit_cmp_ax_mem(int d) {
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0x3B});  // cmp ax,[bx+d]
  PutModRMWide(0, d);
}

void LadderX86Compiler::emit_load_data_segment() {
  // les bx,[bp-8] / mov ebx,[ebp-8]
  if (Is32Bit())
    Put({0x8B, 0x5D, 0xF8});
  else
    Put({0xC4, 0x5E, 0xF8});
}

void LadderX86Compiler::emit_store_data_byte(int k) {
  emit_load_data_segment();
  if (!Is32Bit()) Put({kEsPrefix});
  Put({0x88});  // mov [data+d],al
  PutModRMWide(0, dataOffset + k);
}

void LadderX86Compiler::emit_store_data_word(int k) {
  emit_load_data_segment();
  Put({Is32Bit() ? kOperandSize : kEsPrefix, 0x89});  // mov [data+d],ax
  PutModRMWide(0, dataOffset + k);
}

void LadderX86Compiler::emit_push_data_address() {
  emit_load_data_segment();
  if (Is32Bit()) {
    Put({0x81, 0xC3});  // add ebx,d32; push ebx
    PutWideImm(dataOffset);
    Put({0x53});
    return;
  }
  Put({0x06, 0xB8});  // push es; mov ax,d16; push ax
  PutWord(dataOffset);
  Put({0x50});
}

void LadderX86Compiler::emit_beq(int displacement) { Put({0x74, Lo(displacement)}); }

void LadderX86Compiler::emit_bne(int displacement) { Put({0x75, Lo(displacement)}); }

void LadderX86Compiler::emit_prologue(std::uint8_t** dataPointerSlot) {
  // push bp; mov bp,sp; jmp over the header the driver writes.
  Put({0x55, 0x8B, 0xEC, 0xEB, 0x64});
  NoteDataInCode(100);
  for (int i = 0; i < 100; ++i) Put({0x00});
  if (Is32Bit()) {
    // push eax (scratch); call next; pop eax; add eax,imm32; push eax (data);
    // push esi; push edi; mov si,sp
    Put({0x50, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x58, 0x05});
    *dataPointerSlot = codeCursor;
    Put({0x00, 0x00, 0x00, 0x00, 0x50, 0x56, 0x57, 0x66, 0x89, 0xE6});
    return;
  }
  // push ax; push ax (scratch); mov ax,cs; add ax,imm16; push ax (data
  // segment); xor ax,ax; push ax (offset 0); push si; push di; mov si,sp
  Put({0x50, 0x50, 0x8C, 0xC8, 0x05});
  *dataPointerSlot = codeCursor;
  Put({0x00, 0x00, 0x50, 0x31, 0xC0, 0x50, 0x56, 0x57, 0x89, 0xE6});
}

void LadderX86Compiler::emit_epilogue() {
  if (Is32Bit())
    Put({0x5F, 0x5E, 0x58, 0x58, 0x5D, 0xC3});
  else
    Put({0x5F, 0x5E, 0x58, 0x58, 0x58, 0x58, 0x5D, 0xCB});
}

void LadderX86Compiler::NoteDataInCode(int length) {
  dataInCode.push_back({paragraph, static_cast<int>(CodeSize()), length});
}
