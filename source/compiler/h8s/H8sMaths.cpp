// Hitachi maths outputs: increment and decrement, the four arithmetic
// operations in integer, long and float form, modulus, multiply/divide with
// its 32-bit product, the float functions of the firmware and the two BCD
// conversions.
//
// Integer and long arithmetic runs inline; floats go to the firmware's
// services, long multiply, divide and modulus to its routines in the system
// area. The CPU's divide instructions do not trap: a zero divisor leaves an
// undefined quotient in the destination and the scan goes on, so the
// integer divisions are not guarded.
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using namespace h8s;

constexpr int kServiceFloatAdd = 1;
constexpr int kServiceFloatSubtract = 2;
constexpr int kServiceFloatMultiply = 3;
constexpr int kServiceFloatDivide = 4;
constexpr int kServiceExponential = 8;
constexpr int kServiceSquareRoot = 9;
constexpr int kServiceSine = 11;
constexpr int kServiceTangent = 12;
constexpr int kServiceLogarithm = 13;

// System-area entries of the firmware's long routines: ER0 <- ER0 op ER1.
constexpr int kLongMultiplyEntry = 108;
constexpr int kLongDivideEntry = 112;
constexpr int kLongModulusEntry = 116;

constexpr const char* kMathsTypeError = "  Maths Func: parameter type checking error";

}  // namespace

// ---- shared steps ----

bool LadderHitachiCompiler::CheckWritable(PARAMETER* p) {
  if (is_writable(p)) return true;
  message_out("  Error: Output is not writable");
  return false;
}

int LadderHitachiCompiler::ArithmeticMode(FUNCTYPE& cell, bool modulus) {
  int types[3] = {};
  for (int i = 0; i < 3; ++i) types[i] = type_check(&cell.param[i], kTypeInteger);
  for (int type : types) {
    if (type == kTypeBit) {
      message_out("  Error: Bit Type not allowed in Maths Functions");
      return kTypeNone;
    }
  }
  for (int type : types) {
    if (type == kTypeFloat && modulus) {
      message_out("  Error: Float Type not allowed in Modulus Function");
      return kTypeNone;
    }
  }
  for (int type : types) {
    if (type != kTypeInteger && type != kTypeLong && type != kTypeFloat) {
      message_out("Variable type is not supported by Hitachi compiler");
      return kTypeNone;
    }
  }
  return PromotedType(types);
}

bool LadderHitachiCompiler::LoadAsLong(PARAMETER* p) {
  PARAMETER work = *p;
  const bool word = type_check(&work, kTypeInteger) == kTypeInteger;
  return emit_load_value(p) && (!word || Put({ExtsL(ER0)}));
}

bool LadderHitachiCompiler::LoadKeepingEr1(PARAMETER* p, bool asFloat) {
  // The address of a link register numbered by a register is computed in
  // R1; ER1 holds the other operand then.
  const bool usesR1 = (p->kind == kParamLinkRegister || p->kind == kParamLinkRegisterBit) && (p->value & kIndirectIndex);
  if (usesR1) {
    Put({PushL(ER1)});
    pushedBytes += 4;
  }
  const bool loaded = asFloat ? emit_load_float(p) : LoadAsLong(p);
  if (usesR1) {
    Put({PopL(ER1)});
    pushedBytes -= 4;
  }
  return loaded && !EmitFailed();
}

bool LadderHitachiCompiler::CallLongRoutine(int entry) {
  emit_load_system_area();
  return Put({LoadL(ER2, entry, ER4), Jsr(ER4)});
}

bool LadderHitachiCompiler::Arithmetic(int row, int floatService, std::initializer_list<h8s::Instruction> longOp,
                                       int longEntry, std::initializer_list<h8s::Instruction> wordOp, bool modulus) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* destination = &cell.param[0];
  PARAMETER* first = &cell.param[1];
  PARAMETER* second = &cell.param[2];
  if (!CheckWritable(destination)) return false;
  switch (ArithmeticMode(cell, modulus)) {
    case kTypeFloat:
      // ER1 = P2, ER0 = P3.
      if (!emit_load_float(first) || !Put({MovL(ER0, ER1)}) || !LoadKeepingEr1(second, true)) return false;
      emit_service_call(floatService);
      return !EmitFailed() && emit_store_float(destination);
    case kTypeLong:
      if (!LoadAsLong(second)) return false;
      if (longEntry == 0) {
        // ER0 = P2 op ER5 (P3).
        if (!Put({MovL(ER0, ER5)}) || !LoadAsLong(first) || !Put(longOp)) return false;
      } else {
        // ER0 = P2, ER1 = P3.
        if (!Put({MovL(ER0, ER1)}) || !LoadKeepingEr1(first, false) || !CallLongRoutine(longEntry)) return false;
      }
      return emit_store_value(destination);
    case kTypeInteger:
      return emit_load_value(second) && Put({MovW(R0, R5)}) && emit_load_value(first) && Put(wordOp) &&
             emit_store_value(destination);
    default:
      return false;
  }
}

// ---- increment, decrement ----

bool LadderHitachiCompiler::Step(int row, bool up) {
  PARAMETER* p = &OutputCell(row).param[0];
  if (!CheckWritable(p)) return false;
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  if (type != kTypeInteger && type != kTypeLong) {
    message_out(kMathsTypeError);
    return false;
  }
  if (!emit_load_value(p)) return false;
  if (type == kTypeInteger)
    Put({up ? IncW1(R0) : DecW1(R0)});
  else
    Put({up ? IncL1(ER0) : DecL1(ER0)});
  return !EmitFailed() && emit_store_value(p);
}

bool LadderHitachiCompiler::compile_increment(int row) { return Step(row, true); }
bool LadderHitachiCompiler::compile_decrement(int row) { return Step(row, false); }

// ---- the four operations and modulus ----

bool LadderHitachiCompiler::compile_add(int row) {
  return Arithmetic(row, kServiceFloatAdd, {AddL(ER5, ER0)}, 0, {AddW(R5, R0)});
}

bool LadderHitachiCompiler::compile_subtract(int row) {
  return Arithmetic(row, kServiceFloatSubtract, {SubL(ER5, ER0)}, 0, {SubW(R5, R0)});
}

bool LadderHitachiCompiler::compile_multiply(int row) {
  // The low word of the signed product.
  return Arithmetic(row, kServiceFloatMultiply, {}, kLongMultiplyEntry, {MulxsW(R5, ER0)});
}

bool LadderHitachiCompiler::compile_divide(int row) {
  return Arithmetic(row, kServiceFloatDivide, {}, kLongDivideEntry, {ExtsL(ER0), DivxsW(R5, ER0)});
}

bool LadderHitachiCompiler::compile_modulus(int row) {
  // The remainder is the high word of the division.
  return Arithmetic(row, 0, {}, kLongModulusEntry, {ExtsL(ER0), DivxsW(R5, ER0), MovW(E0, R0)}, true);
}

// ---- multiply/divide ----

bool LadderHitachiCompiler::compile_muldiv(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  int wanted = kTypeInteger;
  for (int i = 0; i < 4; ++i) {
    wanted = type_check(&cell.param[i], wanted);
    if (wanted != kTypeInteger) {
      message_out(kMathsTypeError);
      return false;
    }
  }
  // ER5 = P2 x P3 (32 bits), then R5 = ER5 / P4.
  return emit_load_value(&cell.param[2]) && Put({MovW(R0, R5)}) && emit_load_value(&cell.param[1]) &&
         Put({MulxsW(R0, ER5)}) && emit_load_value(&cell.param[3]) && Put({DivxsW(R0, ER5), MovW(R5, R0)}) &&
         emit_store_value(&cell.param[0]);
}

// ---- float functions ----

bool LadderHitachiCompiler::compile_sqrt(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  for (int i = 0; i < 2; ++i) {
    PARAMETER work = cell.param[i];
    if (type_check(&work, kTypeNone) == kTypeBit) {
      message_out(kMathsTypeError);
      return false;
    }
  }
  if (!emit_load_float(&cell.param[1])) return false;
  emit_service_call(kServiceSquareRoot);
  return !EmitFailed() && emit_store_float(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_exp(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (!CheckWritable(&cell.param[0])) return false;
  for (int i = 0; i < 3; ++i) {
    PARAMETER work = cell.param[i];
    if (type_check(&work, kTypeFloat) != kTypeFloat) {
      message_out("  Exponent Func requires float parameters");
      return false;
    }
  }
  // ER0 = P2, ER1 = P3.
  if (!emit_load_float(&cell.param[2]) || !Put({MovL(ER0, ER1)}) || !emit_load_float(&cell.param[1])) return false;
  emit_service_call(kServiceExponential);
  return !EmitFailed() && emit_store_float(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_log10(int row) {
  return CompileFloatFunction(row, kServiceLogarithm, "  Logarithm Func requires float parameters");
}

bool LadderHitachiCompiler::compile_sin(int row) {
  return CompileFloatFunction(row, kServiceSine, "  Trigonometry Funcs require float parameters");
}

bool LadderHitachiCompiler::compile_tan(int row) {
  return CompileFloatFunction(row, kServiceTangent, "  Trigonometry Funcs require float parameters");
}

// ---- BCD ----

bool LadderHitachiCompiler::compile_bcd_to_bin(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER work = cell.param[0];
  if (!CheckWritable(&cell.param[0])) return false;
  if (type_check(&work, kTypeInteger) != kTypeInteger) {
    message_out("  BCD-Bin Func: can only accept integer parameters");
    return false;
  }
  if (!emit_load_value(&cell.param[1])) return false;
  // Each digit, most significant first, shifted out of R0 into E0; R1 = R1 x
  // 10 + digit.
  Put({MovWImm(10, R5), SubW(E0, E0), ShllL2(ER0), ShllL2(ER0), MovW(E0, R1), MulxuW(R5, ER1)});
  for (int digit = 1; digit < 4; ++digit) {
    Put({SubW(E0, E0), ShllL2(ER0), ShllL2(ER0), AddW(E0, R1)});
    if (digit < 3) Put({MulxuW(R5, ER1)});
  }
  return Put({MovW(R1, R0)}) && emit_store_value(&cell.param[0]);
}

bool LadderHitachiCompiler::compile_bin_to_bcd(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER work = cell.param[0];
  if (!CheckWritable(&cell.param[0])) return false;
  if (type_check(&work, kTypeInteger) != kTypeInteger) {
    message_out("  Bin-BCD Func: can only accept integer parameters");
    return false;
  }
  if (!emit_load_value(&cell.param[1])) return false;
  // Units, then tens (into R1), then hundreds and thousands from the byte
  // division of what is left.
  return Put({SubW(E0, E0), MovWImm(10, R5), DivxuW(R5, ER0), MovW(E0, R1), SubW(E0, E0), DivxuW(R5, ER0),
              ShllW2(E0), ShllW2(E0), OrW(E0, R1), DivxuB(R5L, R0), ShllB2(R0L), ShllB2(R0L), OrB(R0L, R0H),
              SubB(R0L, R0L), OrW(R1, R0)}) &&
         emit_store_value(&cell.param[0]);
}
