// The process calculations. A PID block (plain or advanced) writes its
// settings into its 64-byte block of the RTU's PID area on every true scan
// and clears the block's enable byte on a false scan; the firmware runs the
// loop. AGA-8 (gross and detail) and AGA-9 steam flow push their float
// inputs and a far pointer to their status word (and, for steam flow, to
// the density), call a firmware service and store the float it returns;
// they are 16-bit code only: their element rows refuse 32-bit code
// (NotOn32Bit), as the plain PID block's row does.
#include "compiler/ProcessCalcChecks.h"
#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

constexpr int kPidArea = 8;
constexpr int kPidBlockSize = 64;
constexpr int kPidBlocksOld = 32;
constexpr int kPidBlocksNew = 16;
constexpr int kPid32Firmware = 0x128A;  // from here more than 32 blocks are refused
constexpr int kPid32LastFirmware = 0x127F;
constexpr int kPid16Firmware = 0x135B;  // from here more than 16 blocks are refused
constexpr int kPid16LastFirmware = 0x135A;
constexpr int kRtuTypeAdvancedPid16 = 9;

// Field offsets of a PID block.
constexpr int kPidEnable = 0;
constexpr int kPidManual = 1;
constexpr int kPidReverse = 2;
constexpr int kPidRaise = 3;
constexpr int kPidLower = 4;
constexpr int kPidSamplePeriod = 8;
constexpr int kPidControlId = 16;

// {parameter, field offset} of the word operands, in the order written.
constexpr int kPidWords[][2] = {{3, 12}, {2, 14}, {4, 18}, {5, 20}, {6, 22}, {11, 36},
                                {12, 38}, {13, 40}, {14, 42}, {15, 44}};
constexpr int kPidAdvancedWords[][2] = {{17, 46}, {18, 48}};

constexpr int kServiceAga8Gross = 0x54;
constexpr int kServiceSteamFlow = 0x58;
constexpr int kServiceAga8Detail = 0x78;

}  // namespace

// ---- PID ----

void LadderX86Compiler::LoadPidArea() { emit_load_area(AreaFrameOffset(kPidArea)); }

bool LadderX86Compiler::PidFlag(PARAMETER* p, int d) {
  // load p; test ax,mask; jz L1; mov byte [d],1; jmp L2; L1: mov byte [d],0; L2:
  if (!load_operand(p)) return false;
  LoadPidArea();
  emit_test_ax_imm(1 << (p->sub1 & 15));
  std::uint8_t* toClear = StartShortBranch(ShortJumpOpcode(kE));
  emit_mov_mem_imm8(d, 1);
  std::uint8_t* overClear = StartShortBranch(kJmpShortOpcode);
  if (!LandShortBranch(toClear)) return false;
  emit_mov_mem_imm8(d, 0);
  return LandShortBranch(overClear);
}

bool LadderX86Compiler::PidBlockFits(int n, bool advanced) {
  if (n < 1) {
    // Block 0 would write over the memory before the PID area.
    RefuseCell("PID block number below 1");
    return false;
  }
  if (n > kPidBlocksOld) {
    if (TargetFirmware() >= kPid32Firmware) {
      message_out("  PID: max 32 blocks allowed");
      return false;
    }
    LowerMaxFirmware(kPid32LastFirmware, "PID limit 32");
  }
  if (n > kPidBlocksNew) {
    if (TargetFirmware() >= kPid16Firmware || (advanced && RtuType() == kRtuTypeAdvancedPid16)) {
      message_out("  PID: max 16 blocks allowed");
      return false;
    }
    LowerMaxFirmware(kPid16LastFirmware, "PID limit 16");
  }
  return true;
}

bool LadderX86Compiler::CompilePid(int row, bool advanced) {
  FUNCTYPE& cell = OutputCell(row);
  const int n = cell.param[0].value;
  if (!PidBlockFits(n, advanced)) return false;
  const int a = (n - 1) * kPidBlockSize;

  LoadPidArea();
  emit_mov_mem_imm8(a + kPidEnable, 1);
  if (!PidFlag(&cell.param[8], a + kPidManual)) return false;

  // The control variable goes in as its register ID.
  const PARAMETER& control = cell.param[1];
  int id = 0;
  if (control.kind == kParamAnalogOut)
    id = control.value * 16 + control.sub1;
  else if (control.kind == kParamRegister)
    id = 0x1000 + control.value;
  else {
    message_out("  PID: type check error");
    return false;
  }
  LoadPidArea();
  PutWordForm(MovRegImm(Bits16, AX, id));
  emit_store_ax(a + kPidControlId);

  if (!PidFlag(&cell.param[7], a + kPidReverse) || !PidFlag(&cell.param[9], a + kPidRaise) ||
      !PidFlag(&cell.param[10], a + kPidLower))
    return false;
  LoadPidArea();
  emit_mov_mem_imm16(a + kPidSamplePeriod, cell.param[16].value);

  auto words = [&](const auto& table) {
    for (const auto& [parameter, offset] : table) {
      if (!load_operand(&cell.param[parameter])) return false;
      LoadPidArea();
      emit_store_ax(a + offset);
    }
    return !EmitFailed();
  };
  if (!words(kPidWords) || (advanced && !words(kPidAdvancedWords))) return false;

  // False scans land here: clear the enable byte and leave the rest as it was.
  std::uint8_t* overFalse = StartShortBranch(kJmpShortOpcode);
  SetLatestJumpTarget();
  LoadPidArea();
  emit_mov_mem_imm8(a + kPidEnable, 0);
  if (!EmitFalseExit(kTooManyElementJumps)) return false;
  return LandShortBranch(overFalse);
}

bool LadderX86Compiler::compile_pid(int row) { return CompilePid(row, false); }

bool LadderX86Compiler::compile_pid_advanced(int row) { return CompilePid(row, true); }

// ---- AGA-8 and steam flow ----

bool LadderX86Compiler::PushFloat(PARAMETER* p) { return load_operand(p) && Put({Push(DX), Push(AX)}); }

bool LadderX86Compiler::PushFarAddress(PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  if (d != 0) Put({d >= 1 && d <= 127 ? AddRegImm8(BX, d) : AddRegImm(Bits16, BX, d)});
  return PushAreaPointer();
}

bool LadderX86Compiler::compile_aga8(int row) {
  SetFeatureBits(kFeatureWordA, process_calc::kFeatureAga8Gross);
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* status = &cell.param[8];
  if (!process_calc::CheckAga8Gross(*this, cell)) return false;
  for (int k = 7; k >= 1; --k)
    if (!PushFloat(&cell.param[k])) return false;
  if (!PushFarAddress(status)) return false;
  emit_call_service(kServiceAga8Gross);
  return Put({AddRegImm8(SP, 32)}) && emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::compile_aga8_detail(int row) {
  SetFeatureBits(kFeatureWordC, process_calc::kFeatureAga8Detail);
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* status = &cell.param[1];
  if (!process_calc::CheckAga8Detail(*this, cell)) return false;
  for (int k = 24; k >= 2; --k)
    if (!PushFloat(&cell.param[k])) return false;
  if (!PushFarAddress(status)) return false;
  emit_call_service(kServiceAga8Detail);
  return Put({AddRegImm8(SP, 96)}) && emit_store_float(&cell.param[0]);
}

bool LadderX86Compiler::compile_steam_flow(int row) {
  SetFeatureBits(kFeatureWordA, process_calc::kFeatureSteamFlow);
  FUNCTYPE& cell = OutputCell(row);
  if (!process_calc::CheckSteamFlow(*this, cell)) return false;
  for (int k = 3; k >= 0; --k)
    if (!PushFloat(&cell.param[k])) return false;
  if (!PushFarAddress(&cell.param[5]) || !PushFarAddress(&cell.param[6])) return false;
  emit_call_service(kServiceSteamFlow);
  return Put({AddRegImm8(SP, 24)}) && emit_store_float(&cell.param[4]);
}
