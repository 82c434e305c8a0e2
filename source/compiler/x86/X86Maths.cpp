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

using namespace x86;

// Opcodes of the short jumps whose displacement is landed later.
constexpr std::uint8_t kJe = ShortJumpOpcode(kE);
constexpr std::uint8_t kJmpShort = kJmpShortOpcode;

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
  return PromotedType(types);
}

bool LadderX86Compiler::LoadWide(PARAMETER* p) {
  if (!load_operand(p)) return false;
  PARAMETER work = *p;
  return type_check(&work, kTypeInteger) == kTypeLong || emit_extend_long();
}

bool LadderX86Compiler::PushStackDouble(int below) {
  if (Is32Bit()) return Put({AddRegImm8(SP, -8), FstpQwordEsp()});
  return Put({SubRegImm8(SP, 8), Emulated(FstpQword(Mem{Bits16, SI, -below, Disp::kByte, SS}))});
}

bool LadderX86Compiler::DoubleService(FUNCTYPE& cell, int service) {
  if (!emit_load_float(&cell.param[1]) || !PushStackDouble(8)) return false;
  emit_call_service(service);
  return Put({AddRegImm8(SP, 8)}) && emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::FirmwareAtLeast(int version, const char* refusal, const char* feature) {
  if (TargetFirmware() < version) {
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
  const Mem low = AtBx(d, Disp::kShortest);
  if (type == kTypeInteger) {
    PutWordForm(up ? IncMem(low) : DecMem(low));
  } else if (Is32Bit()) {
    Put({up ? IncMem(low) : DecMem(low)});
  } else {
    // add/sub word [d],1; adc/sbb word [d+2],0
    const Mem high = AtBx(d + 2, Disp::kShortest);
    Put({up ? AddMemImm8(low, 1) : SubMemImm8(low, 1), up ? AdcMemImm8(high, 0) : SbbMemImm8(high, 0)});
  }
  return !EmitFailed() && emit_mark_written(p);
}

bool LadderX86Compiler::compile_increment(int row) { return IncrementBy(row, true); }

bool LadderX86Compiler::compile_decrement(int row) { return IncrementBy(row, false); }

// ---- add, subtract, multiply ----

bool LadderX86Compiler::FloatArithmetic(FUNCTYPE& cell, x86::FloatOp op) {
  if (!emit_load_float(&cell.param[1]) || !emit_load_float(&cell.param[2])) return false;
  if (!Put({Is32Bit() ? FloatPop(op) : Emulated(FloatPop(op))})) return false;
  return emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::IntegerArithmetic(FUNCTYPE& cell, std::initializer_list<x86::Instruction> op) {
  // p1 in AX, p2 in DX; op
  return load_operand(&cell.param[2]) && Put({Push(AX)}) && load_operand(&cell.param[1]) && Put({Pop(DX)}) && Put(op) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::LongArithmetic32(FUNCTYPE& cell, const x86::Instruction& op) {
  return LoadWide(&cell.param[2]) && Put({Push(AX)}) && LoadWide(&cell.param[1]) && Put({Pop(DX), op}) &&
         store_operand(&cell.param[0]);
}

bool LadderX86Compiler::compile_add(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {AddRegReg(AX, DX)});
    case kTypeFloat: return FloatArithmetic(cell, kFaddp);
    case kTypeLong:
      if (Is32Bit()) return LongArithmetic32(cell, AddRegReg(AX, DX));
      // low words added in CX, then the high words with the carry
      return LoadWide(&cell.param[2]) && Put({Push(DX), Push(AX)}) && LoadWide(&cell.param[1]) &&
             Put({MovRegReg(CX, AX), Pop(AX), AddRegReg(AX, CX), MovRegReg(CX, AX), Pop(AX), AdcRegReg(AX, DX),
                  MovRegReg(DX, AX), MovRegReg(AX, CX)}) &&
             store_operand(&cell.param[0]);
    default: return false;
  }
}

bool LadderX86Compiler::compile_subtract(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {SubRegReg(AX, DX)});
    case kTypeFloat: return FloatArithmetic(cell, kFsubp);
    case kTypeLong:
      if (Is32Bit()) return LongArithmetic32(cell, SubRegReg(AX, DX));
      return LoadWide(&cell.param[1]) && Put({Push(DX), Push(AX)}) && LoadWide(&cell.param[2]) &&
             Put({MovRegReg(CX, AX), Pop(AX), SubRegReg(AX, CX), MovRegReg(CX, AX), Pop(AX), SbbRegReg(AX, DX),
                  MovRegReg(DX, AX), MovRegReg(AX, CX)}) &&
             store_operand(&cell.param[0]);
    default: return false;
  }
}

bool LadderX86Compiler::compile_multiply(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  switch (ArithmeticForm(cell)) {
    case kTypeInteger: return IntegerArithmetic(cell, {Imul(DX)});
    case kTypeFloat: return FloatArithmetic(cell, kFmulp);
    case kTypeLong:
      if (!FirmwareAtLeast(kLongMultiplyFirmware, "  Long Multiply func requires firmware 1.30f or later",
                           "Long Mult func"))
        return false;
      if (Is32Bit()) return LongArithmetic32(cell, Imul(DX));
      if (!LoadWide(&cell.param[2]) || !Put({Push(DX), Push(AX)}) || !LoadWide(&cell.param[1])) return false;
      emit_call_service(kServiceLongMultiply);
      return Put({Pop(BX), Pop(CX)}) && store_operand(&cell.param[0]);
    default: return false;
  }
}

// ---- divide, modulus ----

bool LadderX86Compiler::GuardedDivide(bool remainder) {
  // A divisor of -1 negates (quotient) or gives 0 (remainder) instead of
  // dividing: the processor faults on the one quotient it cannot hold.
  if (!Put({CmpRegImm8(CX, -1), Jcc(kNe, 4)})) return false;
  if (remainder) return Put({XorRegRegAlt(AX, AX), JmpShort(4), Idiv(CX), MovRegReg(AX, DX)});
  return Put({Neg(AX), JmpShort(2), Idiv(CX)});
}

bool LadderX86Compiler::OverflowMark32() {
  // A quotient outside -32768..32767 is stored as 0x8000.
  return Put({MovsxWord(DX, AX), CmpRegReg(DX, AX), Jcc(kE, 4), OperandSize(), MovRegImm(Bits16, AX, 0x8000)});
}

bool LadderX86Compiler::PushProduct32() {
  // p1 * p2 (AX, and DX from the stack) as the dword EDX, pushed.
  return Put({Pop(DX), OperandSize(), Imul(DX), Shl(DX, 16), OperandSize(), MovRegRegAlt(DX, AX), Push(DX)});
}

bool LadderX86Compiler::Divisor32ThenDivide() {
  // The 32-bit dividend is on the stack; a zero divisor is taken as 1.
  return Put({OperandSize(), CmpAxImm(Bits16, 0), Jcc(kNe, 2), OperandSize(), Inc(AX), Cbw(), MovRegRegAlt(CX, AX),
              Pop(AX), Cwd()}) &&
         GuardedDivide(false) &&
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
    return FloatArithmetic(cell, kFdivp);
  }
  PARAMETER* dividend = &cell.param[1];
  PARAMETER* divisor = &cell.param[2];
  if (Is32Bit() && (form == kTypeLong || remainder)) {
    // load p2; widen; cmp eax,0; je L; push eax; load p1; widen; pop ecx; cdq; idiv ecx [mov eax,edx]; L:
    if (!LoadWide(divisor) || !Put({CmpRegImm8(AX, 0)})) return false;
    std::uint8_t* toEnd = StartShortBranch(kJe);
    if (!Put({Push(AX)}) || !LoadWide(dividend) || !Put({Pop(CX), Cwd()}) || !GuardedDivide(remainder)) return false;
    return LandShortBranch(toEnd) && store_operand(&cell.param[0]);
  }
  if (Is32Bit()) {
    // The dividend sign-extended through imul by 1, pushed as a dword.
    if (!Put({OperandSize(), MovRegImm(Bits16, AX, 1), Push(AX)}) || !load_operand(dividend) || !PushProduct32() ||
        !load_operand(divisor))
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
    if (!LoadWide(divisor) || !Put({CmpRegImm8(DX, 0), Jcc(kNe, 5), CmpAxImm(Bits16, 0)})) return false;
    std::uint8_t* toEnd = StartShortBranch(kJe);
    if (!Put({Push(DX), Push(AX)}) || !LoadWide(dividend) || !Put({Push(DX), Push(AX)})) return false;
    emit_call_service(remainder ? kServiceLongModulus : kServiceLongDivide);
    return LandShortBranch(toEnd) && store_operand(&cell.param[0]);
  }
  // load p2; cmp ax,0; je L; mov cx,ax; push cx; load p1; pop cx; cwd; idiv cx [mov ax,dx]; L:
  if (!load_operand(divisor) || !Put({CmpAxImm(Bits16, 0)})) return false;
  std::uint8_t* toEnd = StartShortBranch(kJe);
  if (!Put({MovRegReg(CX, AX), Push(CX)}) || !load_operand(dividend) || !Put({Pop(CX), Cwd()}) ||
      !GuardedDivide(remainder))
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
    if (!load_operand(&cell.param[2]) || !Put({Push(AX)}) || !load_operand(&cell.param[1]) || !PushProduct32() ||
        !load_operand(divisor))
      return false;
    return Divisor32ThenDivide() && store_operand(&cell.param[0]);
  }
  // The product in DX:AX.
  if (!load_operand(&cell.param[2]) || !Put({MovRegReg(DX, AX), Push(DX)}) || !load_operand(&cell.param[1]) ||
      !Put({Pop(DX), Imul(DX)}))
    return false;
  std::uint8_t* zeroDivisor = nullptr;
  if (divisor->kind == kParamIntConst) {
    Put({MovRegImm(Bits16, CX, divisor->value), Push(AX), Push(DX)});
  } else {
    if (!Put({Push(AX), Push(DX)}) || !load_operand(divisor) || !Put({Pop(DX), Pop(BX), CmpAxImm(Bits16, 0)})) return false;
    zeroDivisor = StartShortBranch(kJe);
    Put({Push(BX), Push(DX), MovRegReg(CX, AX), MovRegRegAlt(AX, BX)});
  }
  // The quotient fits when bits 15-30 of the product's magnitude are below
  // the divisor's magnitude.
  Put({OrRegReg(CX, CX), Jcc(kNs, 2), Neg(CX)});
  Put({OrRegReg(DX, DX), Jcc(kNs, 0x0B), Not(AX), Not(DX), AddAxImm(Bits16, 1), AdcRegImm(Bits16, DX, 0)});
  Put({Rcl1(AX), MovRegReg(AX, DX), Rcl1(AX), CmpRegReg(AX, CX), Jcc(kB, 7)});
  Put({MovRegImm(Bits16, AX, 0x8000), Pop(DX), Pop(BX)});
  std::uint8_t* overflowEnd = StartShortBranch(kJmpShort);
  if (!load_operand(divisor) || !Put({MovRegReg(CX, AX), Pop(DX), Pop(AX), Idiv(CX)})) return false;
  if (zeroDivisor && !LandShortBranch(zeroDivisor)) return false;
  return LandShortBranch(overflowEnd) && store_operand(&cell.param[0]);
}

// ---- square root ----

bool LadderX86Compiler::compile_sqrt(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  // The old form has no 32-bit variant: 32-bit code always takes the new one.
  if (TargetFirmware() < kNewRootFirmware && RtuType() != kRtuTypeNewRootOnly && !Is32Bit()) {
    LowerMaxFirmware(kOldRootLastFirmware, "SquareRoot func");
    std::uint8_t descriptor[4] = {};
    if (!OldRootId(cell.param[1], true, descriptor) || !OldRootId(cell.param[0], false, descriptor + 2)) return false;
    // push cs; call over the descriptor: its far address is the argument.
    Put({PushSeg(CS), CallNear16(4)});
    NoteDataInCode(4);
    if (!EmitCode(descriptor, 4)) return false;
    if (TargetFirmware() > kFuncIndexingLast) {
      RaiseMinFirmware(kFuncIndexingFirst, "Func Indexing");
      emit_call_service(kServiceOldRoot);
    } else {
      LowerMaxFirmware(kFuncIndexingLast, "Func Indexing");
      emit_call_service(kServiceOldRootEarly);
    }
    return Put({Pop(CX), Pop(CX)});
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
  return Put({AddRegImm8(SP, 16)}) && emit_store_float(&cell.param[0]);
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
