// Floats on the x87 stack: loads and stores of float operands, conversions
// between integers, longs and floats, and the double-precision service call.
// 16-bit code reaches the x87 through the emulator interrupts: INT 34h+n for
// escape opcode D8h+n, INT 3Ch for an escape with a segment override.
#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

constexpr int kFloatToIntFirmware = 0x128A;
constexpr int kFloatToIntFirmware32 = 0x141B;
constexpr int kServiceFloatToInt = 0x40;
constexpr int kServiceDoubleFunction = 0x4C;

}  // namespace

bool LadderX86Compiler::emit_load_float(PARAMETER* p) {
  PARAMETER work = *p;
  switch (type_check(&work, kTypeNone)) {
    case kTypeInteger: return load_operand(&work) && emit_int_to_float();
    case kTypeLong: return load_operand(&work) && emit_long_to_float();
    case kTypeFloat: break;
    default: return false;
  }
  if (work.kind == kParamFloatConst) {
    // Two word stores to the frame's scratch, then fld dword [bp-4].
    const int low = work.sub1 | (work.sub2 << 8);
    const int high = work.value & 0xFFFF;
    PutWordForm(MovMemImm16(AtBp(-4), low));
    PutWordForm(MovMemImm16(AtBp(-2), high));
    return PutFloat(FldDword(AtBp(-4)));
  }
  int d = 0;
  if (!resolve_operand(&work, &d)) return false;
  return PutFloat(FldDword(AtBx(d)));
}

bool LadderX86Compiler::PutFloat(const x86::Instruction& x87) { return Put({Is32Bit() ? x87 : Emulated(x87)}); }

bool LadderX86Compiler::emit_store_float(PARAMETER* p) {
  PARAMETER work = *p;
  switch (type_check(&work, kTypeNone)) {
    case kTypeInteger:
    case kTypeLong: return emit_float_to_long() && store_operand(p);
    case kTypeFloat: break;
    default: return false;
  }
  if (!is_writable(p)) return false;
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  return PutFloat(FstpDword(AtBx(d)));
}

bool LadderX86Compiler::emit_int_to_float() {
  // The integer is signed: fild word of the frame's scratch word.
  return PutWordForm(MovMemReg(AtBp(-2), AX)) && PutFloat(FildWord(AtBp(-2)));
}

// The long through the frame's scratch dword: EAX, or DX:AX.
bool LadderX86Compiler::emit_long_to_float() {
  Put({MovMemReg(AtBp(-4), AX)});
  if (!Is32Bit()) Put({MovMemReg(AtBp(-2), DX)});
  return PutFloat(FildDword(AtBp(-4)));
}

bool LadderX86Compiler::emit_float_to_long() {
  if (Is32Bit()) {
    RaiseMinFirmware(kFloatToIntFirmware32, "Float-Int func");
  } else {
    if (TargetFirmware() < kFloatToIntFirmware) {
      message_out("  Float-to-Integer func requires firmware 1.28a or later");
      return false;
    }
    RaiseMinFirmware(kFloatToIntFirmware, "Float-Int func");
  }
  emit_call_service(kServiceFloatToInt);
  return !EmitFailed();
}

bool LadderX86Compiler::emit_extend_long() {
  return Put({Is32Bit() ? AndAxImm(Bits32, 0xFFFF) : Cwd()});
}

void LadderX86Compiler::emit_service_call(int) {
  // sub sp,8; fstp qword [esp] / ss:[si-8]; the service; add sp,8
  Put({SubRegImm8(SP, 8)});
  Put({Is32Bit() ? FstpQwordEsp() : Emulated(FstpQword(Mem{Bits16, SI, -8, Disp::kByte, SS}))});
  emit_call_service(kServiceDoubleFunction);
  Put({AddRegImm8(SP, 8)});
}
