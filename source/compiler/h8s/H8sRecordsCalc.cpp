// Hitachi gas and steam calculations, which the firmware computes from
// floats passed in registers and on the stack, and the string copy, which
// copies a text of the data segment into local registers.
#include <cstring>
#include <string>

#include "compiler/ProcessCalcChecks.h"
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using namespace h8s;

// System-table offsets of the firmware routines.
constexpr int kEntryAga8Gross = 84;
constexpr int kEntrySteamFlow = 88;
constexpr int kEntryAga8Detail = 120;

constexpr int kStringCopyRegisters = 2048;

const std::uint8_t kCopyBne = Bcc(kNe, 0).bytes[0];
const std::uint8_t kCopyBeq = Bcc(kEq, 0).bytes[0];
const std::uint8_t kCopyBhi = Bcc(kHi, 0).bytes[0];

}  // namespace

// ---- gas and steam ----

bool LadderHitachiCompiler::PushValues(FUNCTYPE& cell, int from, int to) {
  for (int k = from; k >= to; --k) {
    if (!emit_load_value(&cell.param[k])) return false;
    Put({PushL(ER0)});
    pushedBytes += 4;
  }
  return !EmitFailed();
}

bool LadderHitachiCompiler::LoadAddress(PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  return Put({MovL(ER2, ER0), AddLImm(static_cast<std::uint32_t>(d), ER0)});
}

bool LadderHitachiCompiler::compile_aga8(int row) {
  SetFeatureBits(kFeatureWordA, process_calc::kFeatureAga8Gross);
  FUNCTYPE& cell = OutputCell(row);
  if (!process_calc::CheckAga8Gross(*this, cell)) return false;
  // P8 to P3 on the stack (P3 on top), P2 in ER1, the Status address in ER0.
  if (!PushValues(cell, 7, 2) || !emit_load_value(&cell.param[1])) return false;
  Put({MovL(ER0, ER1)});
  if (!LoadAddress(&cell.param[8]) || !CallSystemEntry(kEntryAga8Gross)) return false;
  Put({AddLImm(24, ER7)});
  pushedBytes -= 24;
  return emit_store_float(&cell.param[0]) && !EmitFailed();
}

bool LadderHitachiCompiler::compile_aga8_detail(int row) {
  SetFeatureBits(kFeatureWordC, process_calc::kFeatureAga8Detail);
  FUNCTYPE& cell = OutputCell(row);
  if (!process_calc::CheckAga8Detail(*this, cell)) return false;
  // P25 to P4 on the stack (P4 on top), P3 in ER1, the Status address in ER0.
  if (!PushValues(cell, 24, 3) || !emit_load_value(&cell.param[2])) return false;
  Put({MovL(ER0, ER1)});
  if (!LoadAddress(&cell.param[1]) || !CallSystemEntry(kEntryAga8Detail)) return false;
  Put({AddLImm(88, ER7)});
  pushedBytes -= 88;
  return emit_store_float(&cell.param[0]) && !EmitFailed();
}

bool LadderHitachiCompiler::compile_steam_flow(int row) {
  SetFeatureBits(kFeatureWordA, process_calc::kFeatureSteamFlow);
  FUNCTYPE& cell = OutputCell(row);
  if (!process_calc::CheckSteamFlow(*this, cell)) return false;
  // P4 to P1 on the stack (P1 on top), the Status address in ER0; the
  // result is Qv (P5).
  if (!PushValues(cell, 3, 0) || !LoadAddress(&cell.param[6]) || !CallSystemEntry(kEntrySteamFlow)) return false;
  Put({AddLImm(16, ER7)});
  pushedBytes -= 16;
  return emit_store_float(&cell.param[4]) && !EmitFailed();
}

// ---- string copy ----

bool LadderHitachiCompiler::compile_string_copy(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* dest = &cell.param[0];
  if (dest->kind != kParamRegister) {
    message_out("  Error: destination must be local register");
    return false;
  }
  const bool packed = cell.param[1].value != 0;
  const std::string text(cell.name, strnlen(cell.name, sizeof cell.name));
  // The text and its zero fill registers from the destination on, packed or
  // not: the last lies size / 2 registers further on.
  const int lastRegister = static_cast<int>(text.size() / 2);
  const bool indirect = (dest->value & kIndirectIndex) != 0;
  if (!indirect && (dest->value & kIndexMask) + lastRegister >= kStringCopyRegisters) {
    RefuseCell("String Copy text runs past register 2047");
    return false;
  }
  int d = 0;
  if (!resolve_operand(dest, &d)) return false;
  Put({AddLImm(static_cast<std::uint32_t>(d), ER2)});
  std::uint8_t* pastTheArea = nullptr;
  if (indirect) {
    // A destination named at run time takes the text only when it ends
    // within the registers; otherwise nothing is copied.
    Put({MovL(ER2, ER1)});
    emit_load_area_at(kFrameRegisters);
    Put({AddLImm(static_cast<std::uint32_t>(2 * (kStringCopyRegisters - 1 - lastRegister)), ER2), CmpL(ER2, ER1)});
    pastTheArea = StartShortBranch(kCopyBhi);
    Put({MovL(ER1, ER2)});
  }
  const int m = DataOffset();
  Put({MovL(ER3, ER1), AddLImm(static_cast<std::uint32_t>(m), ER1)});
  const std::uint8_t* loop = CodeCursor();
  if (!packed) {
    // Byte by byte up to and with the zero.
    Put({LoadBInc(ER1, R0L), StoreBAt(R0L, ER2), AddsL(1, ER2)});
    if (!EmitShortBranchBack(kCopyBne, loop)) return false;
  } else {
    // Two characters a register, the first in its low byte.
    Put({LoadWInc(ER1, R0), AddsL(1, ER2), StoreBAt(R0H, ER2)});
    std::uint8_t* toEnd = StartShortBranch(kCopyBeq);
    Put({DecL1(ER2), StoreBAt(R0L, ER2), AddsL(1, ER2), AddsL(1, ER2)});
    if (!EmitShortBranchBack(kCopyBne, loop) || !LandShortBranch(toEnd)) return false;
  }
  if (pastTheArea && !LandShortBranch(pastTheArea)) return false;
  // The text, its zero, and one more zero when that makes the length odd.
  std::string data = text;
  data.push_back('\0');
  if (data.size() % 2 != 0) data.push_back('\0');
  return !EmitFailed() && EmitData(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}
