// Periodic, on-delay and off-delay timers, compiled by the pre-pass ahead of
// the rung code. A timer register is a flag word T (0x0080 running: the
// firmware advances the count; 0x0040 the output; the high byte the time
// base) and the count at T+2. In the rungs a timer element only tests the
// output bit.
#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

constexpr int kRunning = 0x0080;
constexpr int kOutput = 0x0040;
constexpr int kRunningAndOutput = 0x00C0;
constexpr int kClearRunningAndOutput = 0xFF3F;
constexpr int kClearOutput = 0xFFBF;
constexpr std::uint8_t kJmpShort = kJmpShortOpcode;
constexpr std::uint8_t kJa = ShortJumpOpcode(kA);
constexpr std::uint8_t kJg = ShortJumpOpcode(kG);

}  // namespace

bool LadderX86Compiler::TimerStart(int row, int col, int* flags) {
  PARAMETER* timer = &CellAt(row, col).param[0];
  if (timer->kind != kParamTimer) {
    message_out("  Period Timer Function: parameter error");
    return false;
  }
  // Refused before it is counted: the use table has one entry per timer.
  if (!CheckAddressable(timer)) return false;
  emit_load_area(timer);
  *flags = operand_offset(timer) - 2;
  CountTimerUse(timer->value, row, col);
  return !EmitFailed();
}

bool LadderX86Compiler::TimerPreset(int row, int col, int flags) {
  // The preset's load may move ES:BX; the timer's base is kept meanwhile.
  PushAreaPointer();
  if (!load_operand(&CellAt(row, col).param[1])) return false;
  PopAreaPointer();
  emit_cmp_ax_mem(flags + 2);
  return !EmitFailed();
}

bool LadderX86Compiler::TimerFalsePath(int row, int col, int flags) {
  // The rung's false exit stops the timer and clears its count.
  SetLatestJumpTarget();
  emit_load_area(&CellAt(row, col).param[0]);
  emit_and_mem_imm16(flags, kClearRunningAndOutput);
  emit_mov_mem_imm16(flags + 2, 0);
  return !EmitFailed();
}

int LadderX86Compiler::TimeBase(int row, int col) { return CellAt(row, col).param[1].sub2; }

bool LadderX86Compiler::compile_period_timer(int row, int col, bool inputcond) {
  int t = 0;
  if (!TimerStart(row, col, &t)) return false;
  emit_or_mem_imm16(t, kRunning);
  emit_mov_mem_imm8(t + 1, TimeBase(row, col));
  if (!TimerPreset(row, col, t)) return false;
  std::uint8_t* toClear = StartShortBranch(kJa);  // unsigned: preset above the count
  emit_mov_mem_imm16(t + 2, 0);
  emit_or_mem_imm16(t, kOutput);
  std::uint8_t* overClear = StartShortBranch(kJmpShort);
  if (!LandShortBranch(toClear)) return false;
  emit_and_mem_imm16(t, kClearOutput);
  if (!LandShortBranch(overClear)) return false;
  if (!inputcond) return true;
  std::uint8_t* overFalse = StartShortBranch(kJmpShort);
  return TimerFalsePath(row, col, t) && LandShortBranch(overFalse);
}

bool LadderX86Compiler::compile_on_delay(int row, int col) {
  int t = 0;
  if (!TimerStart(row, col, &t)) return false;
  emit_mov_mem_imm8(t + 1, TimeBase(row, col));
  if (!TimerPreset(row, col, t)) return false;
  std::uint8_t* toRun = StartShortBranch(kJg);  // signed: preset above the count
  emit_and_mem_imm16(t, kClearRunningAndOutput);
  emit_or_mem_imm16(t, kOutput);
  std::uint8_t* overRun = StartShortBranch(kJmpShort);
  if (!LandShortBranch(toRun)) return false;
  emit_or_mem_imm16(t, kRunning);
  emit_and_mem_imm16(t, kClearOutput);
  if (!LandShortBranch(overRun)) return false;
  std::uint8_t* overFalse = StartShortBranch(kJmpShort);
  return TimerFalsePath(row, col, t) && LandShortBranch(overFalse);
}

bool LadderX86Compiler::compile_off_delay(int row, int col) {
  int t = 0;
  if (!TimerStart(row, col, &t)) return false;
  emit_and_mem_imm16(t, kClearRunningAndOutput);
  emit_or_mem_imm16(t, kOutput);
  emit_mov_mem_imm16(t + 2, 0);
  std::uint8_t* toEnd = StartShortBranch(kJmpShort);
  // While the condition is false the output holds until the count reaches
  // the preset.
  SetLatestJumpTarget();
  emit_load_area(&CellAt(row, col).param[0]);
  emit_mov_mem_imm8(t + 1, TimeBase(row, col));
  if (!TimerPreset(row, col, t)) return false;
  std::uint8_t* toRun = StartShortBranch(kJg);
  emit_and_mem_imm16(t, kClearRunningAndOutput);
  std::uint8_t* overRun = StartShortBranch(kJmpShort);
  if (!LandShortBranch(toRun)) return false;
  emit_or_mem_imm16(t, kRunningAndOutput);
  return LandShortBranch(overRun) && LandShortBranch(toEnd);
}
