// The maths output functions: increment and decrement, add, subtract,
// multiply, divide and modulus in integer, long and float forms, the
// multiply/divide with its 32-bit product, the square root (the old firmware
// form with its register descriptor, and the double-precision service), the
// exponential, logarithm, sine and tangent services.
//
// Divisions never fault: a zero divisor skips (or is taken as 1, as each form
// says) and a quotient the processor cannot hold (-32768 / -1, or the long
// -2147483648 / -1) is negated instead of divided, its remainder 0.
#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr int kServiceLongMultiply = 0x6C;
constexpr int kServiceLongDivide = 0x70;
constexpr int kServiceLongModulus = 0x74;
constexpr int kServiceSquareRoot = 0x44;
constexpr int kServiceSine = 0x48;
constexpr int kServiceTangent = 0x50;
constexpr int kServiceExponent = 0x64;
constexpr int kServiceLogarithm = 0x68;
constexpr int kServiceOldRootEarly = 0x24;
constexpr int kServiceOldRoot = 0x30;

constexpr int kLongMultiplyFirmware = 0x130F;
constexpr int kLongDivideFirmware = 0x130F;
constexpr int kLongModulusFirmware = 0x131B;
constexpr int kMulDivFirmware32 = 0x141F;
constexpr int kNewRootFirmware = 0x128A;
constexpr int kOldRootLastFirmware = 0x127B;
constexpr int kFuncIndexingLast = 0x121D;
constexpr int kFuncIndexingFirst = 0x121E;
constexpr int kTrigFirmware = 0x129A;
constexpr int kLogarithmFirmware = 0x130C;
constexpr int kRtuTypeNewRootOnly = 9;

// The old square root's register IDs, high byte first.
bool OldRootId(const PARAMETER& p, bool source, std::uint8_t id[2]) {
  const int n = p.value;
  switch (p.kind) {
    case kParamAnalogIn:
    case kParamAnalogOut:
      if (source != (p.kind == kParamAnalogIn)) return false;
      id[0] = static_cast<std::uint8_t>(((n * 16 + p.sub1) >> 8) & 0xFF);
      id[1] = static_cast<std::uint8_t>((n * 16 + p.sub1) & 0xFF);
      return true;
    case kParamDigitalInWord:
    case kParamDigitalOutWord:
      if (source != (p.kind == kParamDigitalInWord)) return false;
      id[0] = 0x08;
      id[1] = static_cast<std::uint8_t>(n & 0xFF);
      return true;
    case kParamRegister:
      id[0] = static_cast<std::uint8_t>(0x10 + ((n >> 8) & 0xFF));
      id[1] = static_cast<std::uint8_t>(n & 0xFF);
      return true;
    default: return false;
  }
}

}  // namespace

// ---- shared steps ----

bool LadderX86Compiler::CheckWritable(PARAMETER* p) {
  if (is_writable(p)) return true;
  message_out("  Error: Output is not writable");
  return false;
}

int LadderX86Compiler::ArithmeticForm(FUNCTYPE& cell) {
  int types[3] = {};
  for (int i = 0; i < 3; ++i) types[i] = type_check(&cell.param[i], kTypeInteger);
  for (int type : types) {
    if (type == kTypeBit) {
      message_out("  Error: Bit Type not allowed in Maths Functions");
      return kTypeNone;
    }
    if (type == kTypeNone) {
      message_out("  Maths Func: parameter type checking error");
      return kTypeNone;
    }
  }
  for (int type : types)
    if (type == kTypeFloat) return kTypeFloat;
  for (int type : types)
    if (type == kTypeLong) return kTypeLong;
  return kTypeInteger;
}

bool LadderX86Compiler::LoadWide(PARAMETER* p) {
  if (!load_operand(p)) return false;
  PARAMETER work = *p;
  return type_check(&work, kTypeInteger) == kTypeLong || emit_extend_long();
}

bool LadderX86Compiler::PushStackDouble(int below) {
  if (Is32Bit()) return Put({0x83, 0xC4, 0xF8, 0xDD, 0x1C, 0x24});  // add esp,-8; fstp qword [esp]
  // sub sp,8; fstp qword ss:[si-below]
  return Put({0x83, 0xEC, 0x08, 0xCD, 0x3C, 0x5D, 0x5C, static_cast<std::uint8_t>(0x100 - below)});
}

bool LadderX86Compiler::DoubleService(FUNCTYPE& cell, int service) {
  if (!emit_load_float(&cell.param[1]) || !PushStackDouble(8)) return false;
  emit_call_service(service);
  return Put({0x83, 0xC4, 0x08}) && emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::FirmwareAtLeast(int version, const char* refusal, const char* feature) {
  if (targetFirmware < version) {
    message_out(refusal);
    return false;
  }
  RaiseMinFirmware(version, feature);
  return true;
}

bool LadderX86Compiler::FloatOperands(FUNCTYPE& cell, int count, const char* refusal) {
  for (int i = 0; i < count; ++i) {
    if (type_check(&cell.param[i], kTypeFloat) != kTypeFloat) {
      message_out(refusal);
      return false;
    }
  }
  return true;
}

// ---- increment, decrement ----

bool LadderX86Compiler::IncrementBy(int row, bool up) {
  PARAMETER* p = &OutputCell(row).param[0];
  if (!CheckWritable(p)) return false;
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  if (type != kTypeInteger && type != kTypeLong) {
    message_out("  Maths Func: parameter type checking error");
    return false;
  }
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  if (type == kTypeInteger) {
    Put({static_cast<std::uint8_t>(Is32Bit() ? 0x66 : 0x26), 0xFF});  // inc / dec word
    PutModRM(up ? 0 : 1, d);
  } else if (Is32Bit()) {
    Put({0xFF});  // inc / dec dword
    PutModRM(up ? 0 : 1, d);
  } else {
    // add/sub word [d],1; adc/sbb word [d+2],0
    Put({0x26, 0x83}), PutModRM(up ? 0 : 5, d), Put({0x01});
    Put({0x26, 0x83}), PutModRM(up ? 2 : 3, d + 2), Put({0x00});
  }
  return !emitFailed && emit_mark_written(p);
}

bool LadderX86Compiler::compile_increment(int row) { return IncrementBy(row, true); }

bool LadderX86Compiler::compile_decrement(int row) { return IncrementBy(row, false); }

// ---- add, subtract, multiply ----

bool LadderX86Compiler::FloatArithmetic(FUNCTYPE& cell, std::uint8_t op16, std::uint8_t op32) {
  if (!emit_load_float(&cell.param[1]) || !emit_load_float(&cell.param[2])) return false;
  if (Is32Bit() ? !Put({0xDE, op32}) : !Put({0xCD, 0x3A, op16})) return false;
  return emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::IntegerArithmetic(FUNCTYPE& cell, std::initializer_list<std::uint8_t> op) {
  // load p2; push ax; load p1; pop dx; <op>
  return load_operand(&cell.param[2]) && Put({0x50}) && load_operand(&cell.param[1]) && Put({0x5A}) && Put(op) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::LongArithmetic32(FUNCTYPE& cell, std::initializer_list<std::uint8_t> op) {
  return LoadWide(&cell.param[2]) && Put({0x50}) && LoadWide(&cell.param[1]) && Put({0x5A}) && Put(op) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::compile_add(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {0x03, 0xC2});
    case kTypeFloat: return FloatArithmetic(cell, 0xC1, 0xC1);
    case kTypeLong:
      if (Is32Bit()) return LongArithmetic32(cell, {0x03, 0xC2});
      // low words added in CX, then the high words with the carry
      return LoadWide(&cell.param[2]) && Put({0x52, 0x50}) && LoadWide(&cell.param[1]) &&
             Put({0x8B, 0xC8, 0x58, 0x03, 0xC1, 0x8B, 0xC8, 0x58, 0x13, 0xC2, 0x8B, 0xD0, 0x8B, 0xC1}) &&
             store_operand(&cell.param[0]);
    default: return false;
  }
}

bool LadderX86Compiler::compile_subtract(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {0x2B, 0xC2});
    case kTypeFloat: return FloatArithmetic(cell, 0xE9, 0xE9);
    case kTypeLong:
      if (Is32Bit()) return LongArithmetic32(cell, {0x2B, 0xC2});
      return LoadWide(&cell.param[1]) && Put({0x52, 0x50}) && LoadWide(&cell.param[2]) &&
             Put({0x8B, 0xC8, 0x58, 0x2B, 0xC1, 0x8B, 0xC8, 0x58, 0x1B, 0xC2, 0x8B, 0xD0, 0x8B, 0xC1}) &&
             store_operand(&cell.param[0]);
    default: return false;
  }
}

bool LadderX86Compiler::compile_multiply(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {0xF7, 0xEA});
    case kTypeFloat: return FloatArithmetic(cell, 0xC9, 0xC9);
    case kTypeLong:
      if (!FirmwareAtLeast(kLongMultiplyFirmware, "  Long Multiply func requires firmware 1.30f or later",
                           "Long Mult func"))
        return false;
      if (Is32Bit()) return LongArithmetic32(cell, {0xF7, 0xEA});
      if (!LoadWide(&cell.param[2]) || !Put({0x52, 0x50}) || !LoadWide(&cell.param[1])) return false;
      emit_call_service(kServiceLongMultiply);
      return Put({0x5B, 0x59}) && store_operand(&cell.param[0]);
    default: return false;
  }
}

// ---- divide, modulus ----

bool LadderX86Compiler::GuardedDivide(bool remainder) {
  // A divisor of -1 negates (quotient) or gives 0 (remainder) instead of
  // dividing: the processor faults on the one quotient it cannot hold.
  // cmp cx,-1 (ecx in 32-bit code); jne idiv
  if (!Put({0x83, 0xF9, 0xFF, 0x75, 0x04})) return false;
  if (remainder) return Put({0x31, 0xC0, 0xEB, 0x04, 0xF7, 0xF9, 0x8B, 0xC2});  // xor ax,ax; jmp; idiv; mov ax,dx
  return Put({0xF7, 0xD8, 0xEB, 0x02, 0xF7, 0xF9});                            // neg ax; jmp; idiv
}

bool LadderX86Compiler::OverflowMark32() {
  // A quotient outside -32768..32767 is stored as 0x8000:
  // movsx edx,ax; cmp edx,eax; je +4; mov ax,0x8000
  return Put({0x0F, 0xBF, 0xD0, 0x3B, 0xD0, 0x74, 0x04, 0x66, 0xB8, 0x00, 0x80});
}

bool LadderX86Compiler::Divisor32ThenDivide() {
  // The 32-bit dividend is on the stack; a zero divisor is taken as 1.
  // cmp ax,0; jne +2; inc ax; cwde; mov ecx,eax; pop eax; cdq
  return Put({0x66, 0x3D, 0x00, 0x00, 0x75, 0x02, 0x66, 0x40, 0x98, 0x89, 0xC1, 0x58, 0x99}) && GuardedDivide(false) &&
         OverflowMark32();
}

bool LadderX86Compiler::Divide(int row, bool remainder) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  const int form = ArithmeticForm(cell);
  if (form == kTypeNone) return false;
  if (form == kTypeFloat) {
    if (remainder) {
      message_out("  Error: Float Type not allowed in Modulus Function");
      return false;
    }
    return FloatArithmetic(cell, 0xF9, 0xF9);
  }
  PARAMETER* dividend = &cell.param[1];
  PARAMETER* divisor = &cell.param[2];
  if (Is32Bit() && (form == kTypeLong || remainder)) {
    // load p2; widen; cmp eax,0; je L; push eax; load p1; widen; pop ecx; cdq; idiv ecx [mov eax,edx]; L:
    if (!LoadWide(divisor) || !Put({0x83, 0xF8, 0x00})) return false;
    std::uint8_t* toEnd = StartShortBranch(0x74);
    if (!Put({0x50}) || !LoadWide(dividend) || !Put({0x59, 0x99}) || !GuardedDivide(remainder)) return false;
    return LandShortBranch(toEnd) && store_operand(&cell.param[0]);
  }
  if (Is32Bit()) {
    // The dividend sign-extended through imul by 1, pushed as a dword.
    if (!Put({0x66, 0xB8, 0x01, 0x00, 0x50}) || !load_operand(dividend) ||
        !Put({0x5A, 0x66, 0xF7, 0xEA, 0xC1, 0xE2, 0x10, 0x66, 0x89, 0xC2, 0x52}) || !load_operand(divisor))
      return false;
    return Divisor32ThenDivide() && store_operand(&cell.param[0]);
  }
  if (form == kTypeLong) {
    const bool ok = remainder ? FirmwareAtLeast(kLongModulusFirmware, "  Long Modulus func requires firmware 1.31b or later",
                                                "Long Mod func")
                              : FirmwareAtLeast(kLongDivideFirmware, "  Long Divide func requires firmware 1.30f or later",
                                                "Long Div func");
    if (!ok) return false;
    // cmp dx,0; jne +5; cmp ax,0; je L: a zero divisor skips the service.
    if (!LoadWide(divisor) || !Put({0x83, 0xFA, 0x00, 0x75, 0x05, 0x3D, 0x00, 0x00})) return false;
    std::uint8_t* toEnd = StartShortBranch(0x74);
    if (!Put({0x52, 0x50}) || !LoadWide(dividend) || !Put({0x52, 0x50})) return false;
    emit_call_service(remainder ? kServiceLongModulus : kServiceLongDivide);
    return LandShortBranch(toEnd) && store_operand(&cell.param[0]);
  }
  // load p2; cmp ax,0; je L; mov cx,ax; push cx; load p1; pop cx; cwd; idiv cx [mov ax,dx]; L:
  if (!load_operand(divisor) || !Put({0x3D, 0x00, 0x00})) return false;
  std::uint8_t* toEnd = StartShortBranch(0x74);
  if (!Put({0x8B, 0xC8, 0x51}) || !load_operand(dividend) || !Put({0x59, 0x99}) || !GuardedDivide(remainder))
    return false;
  return LandShortBranch(toEnd) && store_operand(&cell.param[0]);
}

bool LadderX86Compiler::compile_divide(int row) { return Divide(row, false); }

bool LadderX86Compiler::compile_modulus(int row) { return Divide(row, true); }

// ---- multiply/divide ----

bool LadderX86Compiler::compile_muldiv(int row) {
  FUNCTYPE& cell = OutputCell(row);
  for (int i = 0; i < 4; ++i) {
    if (type_check(&cell.param[i], kTypeInteger) != kTypeInteger) {
      message_out("  Maths Func: parameter type checking error");
      return false;
    }
  }
  PARAMETER* divisor = &cell.param[3];
  if (Is32Bit()) {
    RaiseMinFirmware(kMulDivFirmware32, "MulDiv func");
    // The product of p1 and p2 in EDX, pushed.
    if (!load_operand(&cell.param[2]) || !Put({0x50}) || !load_operand(&cell.param[1]) ||
        !Put({0x5A, 0x66, 0xF7, 0xEA, 0xC1, 0xE2, 0x10, 0x66, 0x89, 0xC2, 0x52}) || !load_operand(divisor))
      return false;
    return Divisor32ThenDivide() && store_operand(&cell.param[0]);
  }
  // The product in DX:AX.
  if (!load_operand(&cell.param[2]) || !Put({0x8B, 0xD0, 0x52}) || !load_operand(&cell.param[1]) ||
      !Put({0x5A, 0xF7, 0xEA}))
    return false;
  std::uint8_t* zeroDivisor = nullptr;
  if (divisor->kind == kParamIntConst) {
    Put({0xB9}), PutWord(divisor->value), Put({0x50, 0x52});
  } else {
    if (!Put({0x50, 0x52}) || !load_operand(divisor) || !Put({0x5A, 0x5B, 0x3D, 0x00, 0x00})) return false;
    zeroDivisor = StartShortBranch(0x74);
    Put({0x53, 0x52, 0x8B, 0xC8, 0x89, 0xD8});
  }
  // The quotient fits when bits 15-30 of the product's magnitude are below
  // the divisor's magnitude.
  Put({0x0B, 0xC9, 0x79, 0x02, 0xF7, 0xD9});
  Put({0x0B, 0xD2, 0x79, 0x0B, 0xF7, 0xD0, 0xF7, 0xD2, 0x05, 0x01, 0x00, 0x81, 0xD2, 0x00, 0x00});
  Put({0xD1, 0xD0, 0x8B, 0xC2, 0xD1, 0xD0, 0x3B, 0xC1, 0x72, 0x07});
  Put({0xB8, 0x00, 0x80, 0x5A, 0x5B});
  std::uint8_t* overflowEnd = StartShortBranch(0xEB);
  if (!load_operand(divisor) || !Put({0x8B, 0xC8, 0x5A, 0x58, 0xF7, 0xF9})) return false;
  if (zeroDivisor && !LandShortBranch(zeroDivisor)) return false;
  return LandShortBranch(overflowEnd) && store_operand(&cell.param[0]);
}

// ---- square root ----

bool LadderX86Compiler::compile_sqrt(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  // The old form has no 32-bit variant: 32-bit code always takes the new one.
  if (targetFirmware < kNewRootFirmware && rtuType != kRtuTypeNewRootOnly && !Is32Bit()) {
    LowerMaxFirmware(kOldRootLastFirmware, "SquareRoot func");
    std::uint8_t descriptor[4] = {};
    if (!OldRootId(cell.param[1], true, descriptor) || !OldRootId(cell.param[0], false, descriptor + 2)) return false;
    // push cs; call over the descriptor: its far address is the argument.
    Put({0x0E, 0xE8, 0x04, 0x00});
    NoteDataInCode(4);
    if (!EmitCode(descriptor, 4)) return false;
    if (targetFirmware > kFuncIndexingLast) {
      RaiseMinFirmware(kFuncIndexingFirst, "Func Indexing");
      emit_call_service(kServiceOldRoot);
    } else {
      LowerMaxFirmware(kFuncIndexingLast, "Func Indexing");
      emit_call_service(kServiceOldRootEarly);
    }
    return Put({0x59, 0x59});
  }
  RaiseMinFirmware(kNewRootFirmware, "SquareRoot func");
  for (int i = 0; i < 2; ++i) {
    PARAMETER work = cell.param[i];
    if (type_check(&work, kTypeNone) == kTypeBit) {
      message_out("  Maths Func: parameter type checking error");
      return false;
    }
  }
  return DoubleService(cell, kServiceSquareRoot);
}

// ---- exponential, logarithm, sine, tangent ----

bool LadderX86Compiler::compile_exp(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0]) ||
      !FirmwareAtLeast(kTrigFirmware, "  Exponential function requires firmware 1.29a or later", "Exponent func") ||
      !FloatOperands(cell, 3, "  Exponent Func requires float parameters"))
    return false;
  // Operand 2 below operand 1 on the stack.
  if (!emit_load_float(&cell.param[2]) || !PushStackDouble(8) || !emit_load_float(&cell.param[1]) || !PushStackDouble(16))
    return false;
  emit_call_service(kServiceExponent);
  return Put({0x83, 0xC4, 0x10}) && emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::compile_log10(int row) {
  FUNCTYPE& cell = OutputCell(row);
  return CheckWritable(&cell.param[0]) &&
         FirmwareAtLeast(kLogarithmFirmware, "  Logarithm function requires firmware 1.30c or later", "Logarithm func") &&
         FloatOperands(cell, 2, "  Logarithm Func requires float parameters") && DoubleService(cell, kServiceLogarithm);
}

bool LadderX86Compiler::compile_sin(int row) {
  FUNCTYPE& cell = OutputCell(row);
  return CheckWritable(&cell.param[0]) &&
         FirmwareAtLeast(kTrigFirmware, "  Sine function requires firmware 1.29a or later", "Sine func") &&
         FloatOperands(cell, 2, "  Trigonometry Funcs require float parameters") && DoubleService(cell, kServiceSine);
}

bool LadderX86Compiler::compile_tan(int row) {
  FUNCTYPE& cell = OutputCell(row);
  return CheckWritable(&cell.param[0]) &&
         FirmwareAtLeast(kTrigFirmware, "  Tangent function requires firmware 1.29a or later", "Tangent func") &&
         FloatOperands(cell, 2, "  Trigonometry Funcs require float parameters") && DoubleService(cell, kServiceTangent);
}
