// Floats on the x87 stack: loads and stores of float operands, conversions
// between integers, longs and floats, and the double-precision service call.
// 16-bit code reaches the x87 through the emulator interrupts: INT 34h+n for
// escape opcode D8h+n, INT 3Ch for an escape with a segment override.
#include "compiler/x86/LadderX86Compiler.h"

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
    const std::uint8_t b1 = work.sub1;
    const std::uint8_t b2 = work.sub2;
    const std::uint8_t b3 = static_cast<std::uint8_t>(work.value & 0xFF);
    const std::uint8_t b4 = static_cast<std::uint8_t>((work.value >> 8) & 0xFF);
    if (Is32Bit())
      return Put({0x66, 0xC7, 0x45, 0xFC, b1, b2, 0x66, 0xC7, 0x45, 0xFE, b3, b4, 0xD9, 0x45, 0xFC});
    return Put({0xC7, 0x46, 0xFC, b1, b2, 0xC7, 0x46, 0xFE, b3, b4, 0xCD, 0x35, 0x46, 0xFC});
  }
  int d = 0;
  if (!resolve_operand(&work, &d)) return false;
  if (Is32Bit()) return Put({0xD9}) && PutModRMWide(0, d);  // fld dword [ebx+d]
  return Put({0xCD, 0x3C, 0xD9}) && PutModRMWide(0, d);     // fld dword es:[bx+d]
}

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
  if (Is32Bit()) return Put({0xD9}) && PutModRMWide(3, d);  // fstp dword [ebx+d]
  return Put({0xCD, 0x3C, 0xD9}) && PutModRMWide(3, d);     // fstp dword es:[bx+d]
}

bool LadderX86Compiler::emit_int_to_float() {
  // The integer is signed: fild word of the frame's scratch word.
  if (Is32Bit()) return Put({0x66, 0x89, 0x45, 0xFE, 0xDF, 0x45, 0xFE});
  return Put({0x89, 0x46, 0xFE, 0xCD, 0x3B, 0x46, 0xFE});
}

bool LadderX86Compiler::emit_long_to_float() {
  if (Is32Bit()) return Put({0x89, 0x45, 0xFC, 0xDB, 0x45, 0xFC});
  return Put({0x89, 0x46, 0xFC, 0x89, 0x56, 0xFE, 0xCD, 0x37, 0x46, 0xFC});
}

bool LadderX86Compiler::emit_float_to_long() {
  if (Is32Bit()) {
    RaiseMinFirmware(kFloatToIntFirmware32, "Float-Int func");
  } else {
    if (targetFirmware < kFloatToIntFirmware) {
      message_out("  Float-to-Integer func requires firmware 1.28a or later");
      return false;
    }
    RaiseMinFirmware(kFloatToIntFirmware, "Float-Int func");
  }
  emit_call_service(kServiceFloatToInt);
  return !emitFailed;
}

bool LadderX86Compiler::emit_extend_long() {
  if (Is32Bit()) return Put({0x25, 0xFF, 0xFF, 0x00, 0x00});  // and eax,0xFFFF
  return Put({0x99});                                        // cwd
}

void LadderX86Compiler::emit_service_call(int) {
  if (Is32Bit()) {
    // sub esp,8; fstp qword [esp]; the service; add esp,8
    Put({0x83, 0xEC, 0x08, 0xDD, 0x1C, 0x24});
    emit_call_service(kServiceDoubleFunction);
    Put({0x83, 0xC4, 0x08});
    return;
  }
  // sub sp,8; fstp qword ss:[si-8]; call far es:[bx+0x4C]; add sp,8
  Put({0x83, 0xEC, 0x08, 0xCD, 0x3C, 0x5D, 0x5C, 0xF8});
  emit_call_service(kServiceDoubleFunction);
  Put({0x83, 0xC4, 0x08});
}
