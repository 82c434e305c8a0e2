// Rung conditions and the coils that follow them: horizontal bars, normally
// open and closed contacts, compares, logic masks, edge triggers, change
// detection; coils and negated coils.
#include "compiler/x86/LadderX86Compiler.h"

#include "ladder/ElementCodes.h"

using namespace x86;

namespace {

constexpr int kTimerOutput = 0x0040;

// The true condition of compares 20-24 (<, <=, =, >=, >) and 35 (<>):
// unsigned for integers, the flags of sahf for floats.
Cond CompareCondition(std::uint8_t code) {
  switch (static_cast<LadderFuncCode>(code)) {
    case LadderFuncCode::LessThan: return kB;
    case LadderFuncCode::LessOrEqual: return kBe;
    case LadderFuncCode::Equal: return kE;
    case LadderFuncCode::GreaterOrEqual: return kAe;
    case LadderFuncCode::GreaterThan: return kA;
    default: return kNe;
  }
}

bool IsCompare(std::uint8_t code) {
  return (code >= CodeByte(LadderFuncCode::LessThan) && code <= CodeByte(LadderFuncCode::GreaterThan)) ||
         code == LadderFuncCode::NotEqual;
}
bool IsMask(std::uint8_t code) {
  return code >= CodeByte(LadderFuncCode::MaskOr) && code <= CodeByte(LadderFuncCode::MaskNand);
}

}  // namespace

bool LadderX86Compiler::compile_input_cell(int row, int col, bool* inputcond) {
  *inputcond = false;
  SetCell(row, col);
  FUNCTYPE& cell = CellAt(row, col);
  PARAMETER* p0 = &cell.param[0];
  switch (static_cast<LadderFuncCode>(cell.code)) {
    case LadderFuncCode::Horizontal: return true;
    case LadderFuncCode::NormallyOpen:
    case LadderFuncCode::NormallyClosed: {
      PARAMETER work = *p0;
      if (type_check(&work, kTypeBit) != kTypeBit) {
        message_out("  Contact: parameter type checking error");
        return false;
      }
      if (!test_bit(p0) || !emit_condition(cell.code == LadderFuncCode::NormallyOpen ? kNe : kE)) return false;
      *inputcond = true;
      return true;
    }
    default:
      if (IsCompare(cell.code)) {
        if (!CompileCompare(cell)) return false;
      } else if (IsMask(cell.code)) {
        if (!CompileMask(cell)) return false;
      } else if (cell.code == LadderFuncCode::PositiveEdge || cell.code == LadderFuncCode::NegativeEdge) {
        if (!CompileEdge(cell)) return false;
      } else if (cell.code == LadderFuncCode::ChangeDetect) {
        if (!CompileChangeDetect(cell)) return false;
      } else if (cell.code >= CodeByte(LadderFuncCode::PeriodicTimer) && cell.code <= CodeByte(LadderFuncCode::OffDelay)) {
        if (!CompileTimerContact(cell)) return false;
      } else if (cell.code == LadderFuncCode::FbCall) {
        // or ax,ax: the block's result
        if (!compile_fb_call(row, col) || !Put({OrRegRegAlt(AX, AX)}) || !emit_condition(kNe)) return false;
      } else {
        return false;
      }
      *inputcond = true;
      return true;
  }
}

bool LadderX86Compiler::CompileCompare(FUNCTYPE& cell) {
  PARAMETER first = cell.param[0];
  PARAMETER second = cell.param[1];
  const int type = type_check(&first, kTypeNone);
  if (type != kTypeInteger && type != kTypeFloat && type != kTypeLong) {
    message_out("  Compare: parameter type checking error");
    return false;
  }
  if (type_check(&second, type) != type) {
    message_out("  Cannot compare parameters of different types");
    return false;
  }
  bool ok = false;
  if (type == kTypeFloat) {
    ok = CompareFloats(&first, &second);
  } else if (type == kTypeLong && !Is32Bit()) {
    // P1's low word in CX; the high words decide unless they are equal.
    ok = load_operand(&first) && Put({Push(AX), Push(DX)}) && load_operand(&second) &&
         Put({MovRegRegAlt(CX, AX), Pop(AX), CmpRegRegAlt(AX, DX), Pop(AX), Jcc(kNe, 2), CmpRegRegAlt(AX, CX)});
  } else {
    // pop dx; cmp ax,dx (cmp eax,edx for a 32-bit long)
    ok = load_operand(&second) && Put({Push(AX)}) && load_operand(&first) && Put({Pop(DX)}) &&
         (type == kTypeLong || PutOperandSizePrefix()) && Put({CmpRegReg(AX, DX)});
  }
  return ok && emit_condition(CompareCondition(cell.code));
}

bool LadderX86Compiler::CompareFloats(PARAMETER* first, PARAMETER* second) {
  int d = 0;
  if (!emit_load_float(first) || !resolve_operand(second, &d)) return false;
  // fcomp; the status word through [bp-2] into the flags.
  if (Is32Bit())
    return Put({FcompDword(AtBx(d)), Fwait(), FnstswMem(AtBp(-2)), OperandSize(), MovRegMem(AX, AtBp(-2)), Sahf()});
  return Put({Emulated(FcompDword(AtBx(d, Disp::kShortest))), Emulated(FnstswMem(AtBp(-2))), MovRegMem(AX, AtBp(-2)),
              Sahf()});
}

bool LadderX86Compiler::CompileMask(FUNCTYPE& cell) {
  PARAMETER value = cell.param[0];
  PARAMETER mask = cell.param[1];
  const bool maskInRegister = mask.kind == kParamRegister;
  if (type_check(&value, kTypeInteger) != kTypeInteger || (!maskInRegister && mask.kind != kParamIntConst)) {
    message_out("  Logic Mask: parameter type checking error");
    return false;
  }
  const bool anyBit = cell.code == LadderFuncCode::MaskOr || cell.code == LadderFuncCode::MaskNor;
  bool ok = false;
  if (maskInRegister) {
    ok = load_operand(&mask) && Put({Push(AX)}) && load_operand(&value) && Put({Pop(BX)});
    if (anyBit)
      ok = ok && PutWordForm(TestRegReg(AX, BX));
    else
      ok = ok && Put({AndRegReg(AX, BX)}) && PutWordForm(CmpRegReg(AX, BX));
  } else if (anyBit) {
    ok = load_operand(&value);
    emit_test_ax_imm(mask.value & 0xFFFF);
  } else {
    // and ax,m; cmp ax,m
    ok = load_operand(&value) && PutWordForm(AndAxImm(Bits16, mask.value)) && PutWordForm(CmpAxImm(Bits16, mask.value));
  }
  const bool someSet = cell.code == LadderFuncCode::MaskOr || cell.code == LadderFuncCode::MaskNand;
  return ok && !EmitFailed() && emit_condition(someSet ? kNe : kE);
}

bool LadderX86Compiler::CompileTimerContact(FUNCTYPE& cell) {
  // The timer's own code ran in the pre-pass; the contact tests its output.
  PARAMETER* timer = &cell.param[0];
  if (timer->kind != kParamTimer) {
    message_out("  Timer Func: parameter type checking error");
    return false;
  }
  if (!CheckAddressable(timer)) return false;
  emit_load_area(timer);
  emit_test_mem_imm16(status_offset(timer), kTimerOutput);
  return !EmitFailed() && emit_condition(kNe);
}

bool LadderX86Compiler::PreviousWord(bool store) {
  // The element's word in the data segment, at the offset it gets below.
  emit_load_data_segment();
  return PutWordForm(store ? MovMemReg(AtBx(DataOffset()), AX) : MovRegMem(AX, AtBx(DataOffset())));
}

bool LadderX86Compiler::TakeStateWord() {
  const std::uint8_t zero[2] = {0, 0};
  return EmitData(zero, 2);
}

bool LadderX86Compiler::CompileEdge(FUNCTYPE& cell) {
  PARAMETER bit = cell.param[0];
  if (type_check(&bit, kTypeBit) != kTypeBit) {
    message_out("  Edge Trigger: parameter type checking error");
    return false;
  }
  // CX = current, BX = previous, AX = the bits that changed and are now set
  // (rising) or were set (falling).
  if (!load_operand(&cell.param[0]) || !Put({MovRegReg(CX, AX)}) || !PreviousWord(false)) return false;
  if (!Put({MovRegReg(BX, AX), XorRegReg(AX, CX), AndRegReg(AX, cell.code == LadderFuncCode::PositiveEdge ? CX : BX)}))
    return false;
  emit_test_ax_imm(1 << (bit.sub1 & 15));
  return Put({MovRegReg(AX, CX)}) && PreviousWord(true) && emit_condition(kNe) && TakeStateWord();
}

bool LadderX86Compiler::CompileChangeDetect(FUNCTYPE& cell) {
  // Its previous value lives in the main program's data; a function block
  // is shared by its callers and has no word of its own.
  if (!MainOpen()) {
    message_out("  Change Detect not allowed in a Function Block");
    return false;
  }
  PARAMETER value = cell.param[0];
  const int type = type_check(&value, kTypeBit);
  if (type != kTypeBit && type != kTypeInteger) {
    message_out("  Change Detect: can only use bit or integer parameter types");
    return false;
  }
  // CX = current; AX = previous XOR current.
  if (!load_operand(&cell.param[0]) || !PutWordForm(MovRegReg(CX, AX)) || !PreviousWord(false) ||
      !PutWordForm(XorRegReg(AX, CX)))
    return false;
  if (type == kTypeBit) emit_test_ax_imm(1 << (value.sub1 & 15));
  // The current word becomes the previous one (EBX still holds the data
  // segment in 32-bit code).
  if (Is32Bit()) {
    if (!Put({OperandSize(), MovRegReg(AX, CX), OperandSize(), MovMemReg(AtBx(DataOffset()), AX)})) return false;
  } else if (!Put({MovRegReg(AX, CX)}) || !PreviousWord(true)) {
    return false;
  }
  return emit_condition(kNe) && TakeStateWord();
}

bool LadderX86Compiler::CompileCoil(int row, int whenTrue) {
  PARAMETER* coil = &OutputCell(row).param[0];
  PARAMETER work = *coil;
  if (type_check(&work, kTypeBit) != kTypeBit || !is_writable(coil)) {
    message_out("  Coil: parameter type checking error");
    return false;
  }
  if (!emit_write_bit(whenTrue, coil)) return false;
  std::uint8_t* over = StartShortBranch(kJmpShortOpcode);  // over the else branch
  // The rung's false exit lands on the else branch.
  SetLatestJumpTarget();
  if (!emit_write_bit(whenTrue ? 0 : 1, coil)) return false;
  // A jump to the next instruction that keeps the table's last entry free
  // for compile_output to point after the output.
  if (!EmitFalseExit(kTooManyElementJumps)) return false;
  return LandShortBranch(over);
}

bool LadderX86Compiler::compile_coil(int row) { return CompileCoil(row, 1); }

bool LadderX86Compiler::compile_negated_coil(int row) { return CompileCoil(row, 0); }
