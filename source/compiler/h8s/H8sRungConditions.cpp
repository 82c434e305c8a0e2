// Hitachi input conditions: contacts, compares, logic masks, edge triggers,
// change detection and timer tests, each ending in its false exit; and the
// three timer generators the pre-pass runs.
#include "compiler/h8s/LadderHitachiCompiler.h"

#include "ladder/ElementCodes.h"

namespace {

using namespace h8s;

// Opcodes of the 8-bit branches whose displacement is landed later.
const std::uint8_t kBcs = Bcc(kCs, 0).bytes[0];
const std::uint8_t kBra = Bra(0).bytes[0];
// Valid timer numbers are 0 to 63.
constexpr int kTimerCount = 64;
// A condition's branch over its false exit (BRA d:16).
constexpr int kOverFalseExit = 4;

// Condition under which an unsigned integer or long compare holds.
Cond CompareHolds(std::uint8_t code) {
  // The flags come from first minus second, unsigned: 3 against 5 borrows and sets C, so LessThan
  // holds. A word of 0xFFFF counts as 65535 and is greater than 1.
  switch (static_cast<LadderFuncCode>(code)) {
    case LadderFuncCode::LessThan: return kCs;
    case LadderFuncCode::LessOrEqual: return kLs;
    case LadderFuncCode::Equal: return kEq;
    case LadderFuncCode::GreaterOrEqual: return kCc;
    case LadderFuncCode::GreaterThan: return kHi;
    default: return kNe;
  }
}

bool HasBitInRegister(const PARAMETER& p) { return (p.value & kIndirectBit) != 0; }

}  // namespace

// Each condition leaves a branch that is taken when it holds and skips the four bytes of the false
// exit emitted after it. *inputcond tells the caller whether the cell emitted a condition; on
// failure it is left unset.
bool LadderHitachiCompiler::compile_input_cell(int row, int col, bool* inputcond) {
  FUNCTYPE& cell = CellAt(row, col);
  const std::uint8_t code = cell.code;
  bool tested = false;
  switch (static_cast<LadderFuncCode>(code)) {
    // A plain wire emits no code and needs no false exit.
    case LadderFuncCode::Horizontal:
      *inputcond = false;
      return true;
    case LadderFuncCode::NormallyOpen:
    case LadderFuncCode::NormallyClosed: tested = CompileContact(cell, code == LadderFuncCode::NormallyOpen); break;
    case LadderFuncCode::LessThan: case LadderFuncCode::LessOrEqual: case LadderFuncCode::Equal: case LadderFuncCode::GreaterOrEqual: case LadderFuncCode::GreaterThan:
    case LadderFuncCode::NotEqual:
      tested = CompileCompare(cell);
      break;
    case LadderFuncCode::MaskOr: case LadderFuncCode::MaskAnd: case LadderFuncCode::MaskNor: case LadderFuncCode::MaskNand: tested = CompileMask(cell); break;
    case LadderFuncCode::PositiveEdge:
    case LadderFuncCode::NegativeEdge: tested = CompileEdge(cell, code == LadderFuncCode::PositiveEdge); break;
    case LadderFuncCode::ChangeDetect: tested = CompileChangeDetect(cell); break;
    case LadderFuncCode::PeriodicTimer: case LadderFuncCode::OnDelay: case LadderFuncCode::OffDelay: tested = CompileTimerTest(cell); break;
    case LadderFuncCode::FbCall:
      // The block's result in R0: non-zero holds.
      tested = compile_fb_call(row, col) && Put({OrW(R0, R0), Bcc(kNe, kOverFalseExit)});
      break;
    default: return false;
  }
  // The false exit must directly follow the condition's last branch, since that branch skips
  // exactly its four bytes.
  if (!tested || EmitFailed() || !EmitFalseExit(kTooManyElementJumps)) return false;
  *inputcond = true;
  return true;
}

bool LadderHitachiCompiler::CompileContact(FUNCTYPE& cell, bool normallyOpen) {
  // The check runs on a copy, so that the original parameter reaches the bit test unchanged.
  PARAMETER work = cell.param[0];
  if (type_check(&work, kTypeBit) != kTypeBit) {
    message_out("  Contact: parameter type checking error");
    return false;
  }
  // The bit test sets Z when the bit is clear, so a normally open contact holds on NE and a
  // normally closed one on EQ.
  return emit_test_bit(&cell.param[0]) && Put({Bcc(normallyOpen ? kNe : kEq, kOverFalseExit)});
}

bool LadderHitachiCompiler::CompileCompare(FUNCTYPE& cell) {
  PARAMETER first = cell.param[0];
  PARAMETER second = cell.param[1];
  // The first operand settles the type, and the second must then check as that same type; nothing
  // is converted between integer, long and float here.
  const int type = type_check(&first, 0);
  if (type != kTypeInteger && type != kTypeLong && type != kTypeFloat) {
    message_out("  Compare: parameter type checking error");
    return false;
  }
  if (type_check(&second, type) != type) {
    message_out("  Cannot compare parameters of different types");
    return false;
  }
  const std::uint8_t code = cell.code;
  if (type == kTypeFloat) {
    // The second operand is loaded first and moved to ER1, which leaves the first in ER0 for the
    // compare service.
    if (!emit_load_float(&second) || !Put({MovL(ER0, ER1)}) || !emit_load_float(&first)) return false;
    emit_service_call(kServiceFloatCompare);
    // R0L: bit 0 equal, bit 1 greater, bit 2 less.
    switch (static_cast<LadderFuncCode>(code)) {
      case LadderFuncCode::LessThan: return Put({BtstImm(2, R0L), Bcc(kNe, kOverFalseExit)});
      // The combined tests mask two result bits at once: 5 is less or equal, 3 is greater or
      // equal. For 2.0 against 3.0 the service sets bit 2, and 4 AND 5 is non-zero, so LessOrEqual
      // holds.
      case LadderFuncCode::LessOrEqual: return Put({AndBImm(5, R0L), Bcc(kNe, kOverFalseExit)});
      case LadderFuncCode::Equal: return Put({BtstImm(0, R0L), Bcc(kNe, kOverFalseExit)});
      case LadderFuncCode::GreaterOrEqual: return Put({AndBImm(3, R0L), Bcc(kNe, kOverFalseExit)});
      case LadderFuncCode::GreaterThan: return Put({BtstImm(1, R0L), Bcc(kNe, kOverFalseExit)});
      default: return Put({BtstImm(0, R0L), Bcc(kEq, kOverFalseExit)});
    }
  }
  const bool isLong = type == kTypeLong;
  // Loaded in reverse order so that the first operand ends in the accumulator and the compare
  // subtracts the second from it.
  if (!emit_load_value(&second)) return false;
  Put({isLong ? MovL(ER0, ER5) : MovW(R0, R5)});
  if (!emit_load_value(&first)) return false;
  Put({isLong ? CmpL(ER5, ER0) : CmpW(R5, R0)});
  return Put({Bcc(CompareHolds(code), kOverFalseExit)});
}

bool LadderHitachiCompiler::CompileMask(FUNCTYPE& cell) {
  PARAMETER first = cell.param[0];
  const PARAMETER& mask = cell.param[1];
  if (type_check(&first, kTypeInteger) != kTypeInteger || (mask.kind != kParamRegister && mask.kind != kParamIntConst)) {
    message_out("  Logic Mask: parameter type checking error");
    return false;
  }
  if (!emit_load_value(&cell.param[1]) || !Put({MovW(R0, R5)}) || !emit_load_value(&cell.param[0])) return false;
  // With value 0x0006 and mask 0x0003 the result is 0x0002: MaskOr and MaskNand hold, MaskAnd and
  // MaskNor do not. A zero mask makes MaskAnd and MaskNor hold, since the result then equals both
  // the mask and zero.
  Put({AndW(R5, R0)});
  switch (static_cast<LadderFuncCode>(cell.code)) {
    case LadderFuncCode::MaskOr: return Put({Bcc(kNe, kOverFalseExit)});
    case LadderFuncCode::MaskNor: return Put({Bcc(kEq, kOverFalseExit)});
    case LadderFuncCode::MaskAnd: return Put({CmpW(R5, R0), Bcc(kEq, kOverFalseExit)});
    default: return Put({CmpW(R5, R0), Bcc(kNe, kOverFalseExit)});
  }
}

// The edge and change tests read DataOffset() before emitting code and append the word afterwards,
// so no other data may be placed in between. A failed append is recorded in the emit state, which
// callers check, rather than in the returned offset.
int LadderHitachiCompiler::TakeStateWord() {
  const int offset = DataOffset();
  const std::uint8_t zeros[2] = {0, 0};
  if (!EmitData(zeros, sizeof zeros)) MarkEmitFailed();
  return offset;
}

// Z <- not (p's bit of R0). A bit number held in a register, or a formal
// parameter's bit, has no fixed bit to test: its mask is ANDed instead.
bool LadderHitachiCompiler::TestBitOfR0(PARAMETER* p) {
  // Building the mask overwrites R0, so the word waits in R5 meanwhile.
  if (p->kind == kParamFormal || HasBitInRegister(*p)) return Put({MovW(R0, R5)}) && emit_bit_mask(p) && Put({AndW(R5, R0)});
  emit_btst(p->sub1 & 15);
  return !EmitFailed();
}

bool LadderHitachiCompiler::CompileEdge(FUNCTYPE& cell, bool positive) {
  PARAMETER work = cell.param[0];
  if (type_check(&work, kTypeBit) != kTypeBit) {
    message_out("  Edge Trigger: parameter type checking error");
    return false;
  }
  const int m = DataOffset();
  emit_load_data_word(m);  // the register word as seen last scan
  Put({MovW(R0, R5)});
  if (!emit_load_value(&cell.param[0])) return false;
  emit_store_data_word(m);
  // For a word going from 0x0005 to 0x0006 the changed bits are 0x0003. ANDed with the new word
  // they give 0x0002, bit 1 risen; with the old word 0x0001, bit 0 fallen. As the state word
  // starts at zero, a bit already set the first time this runs counts as a rising edge.
  Put({MovW(R0, R1), XorW(R5, R0)});  // R0 = changed bits
  Put({AndW(positive ? R1 : R5, R0)});  // now set, or formerly set
  if (!TestBitOfR0(&cell.param[0]) || !Put({Bcc(kNe, kOverFalseExit)})) return false;
  TakeStateWord();
  return !EmitFailed();
}

bool LadderHitachiCompiler::CompileChangeDetect(FUNCTYPE& cell) {
  if (InFunctionBlock() || !MainOpen()) {
    message_out("  Change Detect not allowed in a Function Block");
    return false;
  }
  PARAMETER work = cell.param[0];
  // The parameter is requested as an integer, yet a bit is accepted too; the resulting type
  // decides below whether the whole word or one bit is compared.
  const int type = type_check(&work, kTypeInteger);
  if (type != kTypeBit && type != kTypeInteger) {
    message_out("  Change Detect: can only use bit or integer parameter types");
    return false;
  }
  const int m = DataOffset();
  emit_load_data_word(m);
  Put({MovW(R0, R5)});
  if (!emit_load_value(&cell.param[0])) return false;
  emit_store_data_word(m);
  Put({XorW(R5, R0)});  // any change of the word
  // From 0x0010 to 0x0011 an integer parameter has changed, but a test of bit 4 has not. For an
  // integer the Z flag of the XOR is used directly.
  if (type == kTypeBit && !TestBitOfR0(&cell.param[0])) return false;
  if (!Put({Bcc(kNe, kOverFalseExit)})) return false;
  TakeStateWord();
  return !EmitFailed();
}

bool LadderHitachiCompiler::CompileTimerTest(FUNCTYPE& cell) {
  PARAMETER* timer = &cell.param[0];
  if (timer->kind != kParamTimer) {
    message_out("  Timer Func: parameter type checking error");
    return false;
  }
  // The area pointer must be in ER2 before the status word can be read at its displacement.
  emit_load_area(timer);
  emit_load_word(status_offset(timer));
  return Put({BtstImm(6, R0H), Bcc(kNe, kOverFalseExit)});  // bit 14: the timer's output
}

// ---- timer generators ----

bool LadderHitachiCompiler::TimerParameters(int row, int col, PARAMETER** timer, PARAMETER** preset) {
  FUNCTYPE& cell = CellAt(row, col);
  *timer = &cell.param[0];
  *preset = &cell.param[1];
  const int number = (*timer)->value;
  // A timer outside the firmware's table would be written past it.
  if ((*timer)->kind != kParamTimer || number < 0 || number >= kTimerCount) {
    message_out("  Period Timer Function: parameter error");
    return false;
  }
  // Counted after the range check, so a refused timer number is not registered as used.
  CountTimerUse(number, row, col);
  return true;
}

bool LadderHitachiCompiler::EmitPresetCompare(PARAMETER* timer, PARAMETER* preset, int d, bool run) {
  // The preset is loaded first because its own access may leave another area in ER2; the timer's
  // area is loaded after it.
  if (!emit_load_value(preset)) return false;
  Put({MovW(R0, R5)});
  emit_load_area(timer);
  emit_load_word(d);
  if (run) Put({BsetImm(7, R0H)});  // running
  // The low byte of the status word is replaced and the high byte kept: 0x4000 with time base 2
  // and the run bit becomes 0xC002.
  Put({MovBImm(preset->sub2, R0L)});  // the time base
  emit_store_word(d);
  emit_load_word(d + 2);
  // This compare must stay last, as callers branch on its carry. With preset 5, count 4 sets C and
  // count 5 clears it; a preset of 0 has expired at once.
  Put({CmpW(R5, R0)});  // count against preset
  return !EmitFailed();
}

bool LadderHitachiCompiler::EmitTimerReset(PARAMETER* timer, int d) {
  // Reached from the input network's false exits, whose last operand left
  // another area in ER2.
  emit_load_area(timer);
  emit_load_word(d);
  // Clears bits 15 and 14 and leaves the time base in the low byte, so 0xC002 becomes 0x0002.
  Put({AndBImm(0x3F, R0H)});  // stopped, output off
  emit_store_word(d);
  emit_load_word(d + 2);
  Put({XorW(R0, R0)});  // count = 0
  emit_store_word(d + 2);
  return !EmitFailed();
}

bool LadderHitachiCompiler::compile_period_timer(int row, int col, bool inputcond) {
  PARAMETER* timer = nullptr;
  PARAMETER* preset = nullptr;
  if (!TimerParameters(row, col, &timer, &preset)) return false;
  const int d = status_offset(timer);
  if (!EmitPresetCompare(timer, preset, d, true)) return false;
  // Carry set means the count is still below the preset. Otherwise the count restarts at zero and
  // the output goes on, and the next pass that finds the count below the preset turns it off
  // again.
  std::uint8_t* notDue = StartShortBranch(kBcs);
  Put({XorW(R0, R0)});
  emit_store_word(d + 2);
  emit_load_word(d);
  Put({BsetImm(6, R0H)});  // output on for this scan
  emit_store_word(d);
  std::uint8_t* toEnd = StartShortBranch(kBra);
  if (!LandShortBranch(notDue)) return false;
  emit_load_word(d);
  Put({BclrImm(6, R0H)});
  emit_store_word(d);
  std::uint8_t* overReset = nullptr;
  if (inputcond) {
    // The path that is not due must jump over the reset, which is meant for the network's false
    // exits alone. The jump target is set right before the reset so that those exits land on its
    // first instruction.
    overReset = StartShortBranch(kBra);
    if (TimerHasInput()) SetLatestJumpTarget();
    if (!EmitTimerReset(timer, d)) return false;
  }
  if (!LandShortBranch(toEnd)) return false;
  return !overReset || LandShortBranch(overReset);
}

bool LadderHitachiCompiler::compile_on_delay(int row, int col) {
  PARAMETER* timer = nullptr;
  PARAMETER* preset = nullptr;
  if (!TimerParameters(row, col, &timer, &preset)) return false;
  const int d = status_offset(timer);
  // The run bit is left to the branches below, because an expired timer must be stopped rather
  // than running.
  if (!EmitPresetCompare(timer, preset, d, false)) return false;
  std::uint8_t* running = StartShortBranch(kBcs);
  emit_load_word(d);
  Put({BclrImm(7, R0H), BsetImm(6, R0H)});  // expired: stopped, output on
  emit_store_word(d);
  std::uint8_t* toEnd = StartShortBranch(kBra);
  if (!LandShortBranch(running)) return false;
  emit_load_word(d);
  Put({BsetImm(7, R0H), BclrImm(6, R0H)});  // running, output off
  emit_store_word(d);
  // Both normal paths skip the reset. Expiry does not clear the count, so the timer stays expired
  // on later passes until a false input reaches the reset.
  std::uint8_t* overReset = StartShortBranch(kBra);
  if (TimerHasInput()) SetLatestJumpTarget();
  if (!EmitTimerReset(timer, d)) return false;
  return LandShortBranch(toEnd) && LandShortBranch(overReset);
}

bool LadderHitachiCompiler::compile_off_delay(int row, int col) {
  PARAMETER* timer = nullptr;
  PARAMETER* preset = nullptr;
  if (!TimerParameters(row, col, &timer, &preset)) return false;
  const int d = status_offset(timer);
  // While the input holds: stopped, output on, count 0.
  emit_load_area(timer);
  // With the input true the timer is held ready: the output is on and the count is zero, so the
  // delay starts from the beginning once the input goes false.
  emit_load_word(d);
  Put({BclrImm(7, R0H), BsetImm(6, R0H)});
  emit_store_word(d);
  emit_load_word(d + 2);
  Put({XorW(R0, R0)});
  emit_store_word(d + 2);
  std::uint8_t* holdToEnd = StartShortBranch(kBra);
  // The false target: the delay runs.
  if (TimerHasInput()) SetLatestJumpTarget();
  // With time base 2 and a non-zero preset, the first false pass finds count 0 and stores 0xC002,
  // running with the output on. When the count reaches the preset the status becomes 0x0002.
  if (!EmitPresetCompare(timer, preset, d, false)) return false;
  std::uint8_t* delaying = StartShortBranch(kBcs);
  emit_load_word(d);
  Put({AndBImm(0x3F, R0H)});  // expired: stopped, output off
  emit_store_word(d);
  std::uint8_t* expiredToEnd = StartShortBranch(kBra);
  if (!LandShortBranch(delaying)) return false;
  emit_load_word(d);
  Put({OrBImm(0xC0, R0H)});  // running, output on
  emit_store_word(d);
  // The hold and expired paths both end here, past the store of the running state.
  return LandShortBranch(holdToEnd) && LandShortBranch(expiredToEnd);
}
