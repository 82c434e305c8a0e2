// The Hitachi emitters: entry and exit, firmware service calls, area
// pointers, operand offsets, loads and stores of words, longs and floats,
// bit tests and writes, and the function-block argument descriptors.
#include <cstring>

#include "compiler/RtuRecords.h"
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using namespace h8s;

// @(d:16,ERn) sign-extends d: larger data offsets need the 32-bit form.
constexpr int kLargestShortDisplacement = 0x7FFF;

std::uint8_t Hi(int value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
std::uint8_t Lo(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

bool IsRegisterFileKind(int kind) { return kind == 5 || kind == 14 || kind == 50 || kind == 53; }
bool IsLinkKind(int kind) { return kind == 24 || kind == 25; }
bool IsPointKind(int kind) {
  return (kind >= 7 && kind <= 9) || kind == 15 || kind == 16 || kind == 55 || kind == 56 || (kind >= 64 && kind <= 68);
}
bool IsModuleKind(int kind) { return (kind >= 1 && kind <= 4) || kind == 12 || kind == 13 || kind == 20 || kind == 21; }
bool IsBitKind(int kind) {
  return (kind >= 12 && kind <= 16) || kind == 18 || kind == 21 || kind == 23 || kind == 25;
}
// When this holds, sub1 is not a bit number but the index of the register word that contains it,
// and that register counts bits from 1.
bool HasBitInRegister(const PARAMETER* p) { return IsBitKind(p->kind) && (p->value & kIndirectBit) != 0; }

// Frame offset of the area pointer of a kind that has one in the frame.
int AreaFrameOffset(int kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: case 20: case 21:
      return LadderHitachiCompiler::kFrameIoImage;
    case 5: case 14: case 50: case 53:
      return LadderHitachiCompiler::kFrameRegisters;
    case 6: return LadderHitachiCompiler::kFrameTimers;
    case 17: case 18: return LadderHitachiCompiler::kFrameSystemRegisters;
    case 22: case 23: return LadderHitachiCompiler::kFramePorts;
    case 24: case 25: return LadderHitachiCompiler::kFrameLinks;
    case 32: case 33: return LadderHitachiCompiler::kFrameClock;
    // The result -1 means no area pointer: emit_load_area then emits nothing and ER2 keeps what it
    // held.
    default:
      return IsPointKind(kind) ? LadderHitachiCompiler::kFrameSystemArea : -1;
  }
}

}  // namespace

// ---- emitting ----

bool LadderHitachiCompiler::Put(std::initializer_list<std::uint8_t> bytes) {
  if (!EmitCode(bytes)) MarkEmitFailed();
  // This reports the shared failure flag, not just this call's outcome, so a method may ignore the
  // results of several Put calls and check EmitFailed() once at its end.
  return !EmitFailed();
}

bool LadderHitachiCompiler::Put(std::initializer_list<h8s::Instruction> instructions) {
  for (const h8s::Instruction& in : instructions)
    if (!EmitCode(in.bytes.data(), in.size)) MarkEmitFailed();
  return !EmitFailed();
}

// High byte first, as the processor stores words: 0x1234 goes out as 12 34.
bool LadderHitachiCompiler::PutWord(int value) { return Put({Hi(value), Lo(value)}); }

// ---- entry, exit, services ----

void LadderHitachiCompiler::emit_prologue(std::uint8_t** slot) {
  // The branch itself takes 4 bytes and its displacement counts from its end, so kEntryOffset - 4
  // lands exactly on the entry, past the header.
  Put({Bra16(kEntryOffset - 4)});
  // Header (filled by the driver) and the byte before the entry.
  for (int i = 4; i < kEntryOffset; ++i) Put({0x00});
  // ER0-ER3 and then ER4-ER6 are saved before ER6 takes the stack pointer. From here on area
  // pointers are read relative to ER6, so later pushes do not shift their offsets.
  Put({StmL(ER0, 4), StmL(ER4, 3), MovL(ER7, ER6)});
  Put({Bsr(0)});  // pushes the address 118
  // The immediate is the last four bytes of this instruction, which is why the slot handed back is
  // the cursor less 4. Adding it to the address BSR pushed makes the data pointer independent of
  // where the code is loaded.
  Put({MovLImm(0, ER0)});  // data - 118, filled at link time
  *slot = CodeCursor() - 4;
  Put({PopL(ER3), AddL(ER0, ER3)});  // ER3 = the data segment
}

void LadderHitachiCompiler::emit_epilogue() {
  // The register groups come back in the reverse order of the prologue's saves, so ER7 must stand
  // where the prologue left it. Inside a function block compile_end first restores it from ER6.
  Put({LdmL(ER4, 3), LdmL(ER0, 4), Rts()});
}

void LadderHitachiCompiler::emit_service_call(int service) {
  // The service number travels on the stack as one word, and the last pop only removes it again.
  // ER2, ER4 and R5 are overwritten on the way, so an address resolved before a service call has
  // to be resolved again after it.
  Put({MovWImm(service & 0xFF, R5), PushW(R5)});
  emit_load_system_area();
  Put({LoadL(ER2, kServiceEntry, ER4), Jsr(ER4), PopW(R5)});
}

bool LadderHitachiCompiler::emit_int_to_float() {
  // The service takes a long, so the word in R0 is first sign-extended through E0; otherwise the
  // stale upper half would become part of the number.
  Put({ExtsL(ER0)});
  emit_service_call(kServiceLongToFloat);
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_long_to_float() {
  emit_service_call(kServiceLongToFloat);
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_float_to_long() {
  emit_service_call(kServiceFloatToLong);
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_extend_long() { return Put({ExtsL(ER0)}); }

// Displacements are in bytes from the end of the branch. Callers that do not know the distance yet
// emit 0 and have LandShortBranch fill in the second byte later.
void LadderHitachiCompiler::emit_beq(int d) { Put({Bcc(kEq, d)}); }
void LadderHitachiCompiler::emit_bne(int d) { Put({Bcc(kNe, d)}); }
void LadderHitachiCompiler::emit_bra(int d) { Put({Bra(d)}); }

// ---- area pointers ----

void LadderHitachiCompiler::emit_load_area_at(int k) { Put({LoadL(ER6, k, ER2)}); }

void LadderHitachiCompiler::emit_load_system_area() { emit_load_area_at(kFrameSystemArea); }

// Above ER7 at a block's entry lie the saved ER4 and the return address, 8 bytes, then 16 bytes
// per parameter. Within the first one the address is at 8, and the low words of the bit mask,
// register number and module number are at 14, 18 and 22. pushedBytes makes up for pushes since
// then: value 2, field 8 and 4 bytes pushed give 32 + 8 + 4 = 44.
int LadderHitachiCompiler::FormalOffset(const PARAMETER* p, int field) const {
  return 16 * p->value + field + pushedBytes;
}

// Leaves the base address in ER2, to be used with the offset from operand_offset. For a formal
// parameter or an indirect operand ER2 is already the complete address, and that offset is 0.
void LadderHitachiCompiler::emit_load_area(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) {
    const int d = FormalOffset(p, 8);
    Put({LoadL(ER7, d, ER2)});
    return;
  }
  if (kind == 11 || kind == 49) {
    message_out("x1 variable not supported by Hitachi compiler");
    return;
  }
  if (kind == 51 || kind == 54) {
    message_out("x2 variable not supported by Hitachi compiler");
    return;
  }
  if ((p->value & kIndirectIndex) && IsRegisterFileKind(kind)) {
    LoadIndirectRegister(p);
    return;
  }
  if ((p->value & kIndirectIndex) && IsLinkKind(kind)) {
    LoadIndirectLink(p);
    return;
  }
  const int at = AreaFrameOffset(kind);
  if (at >= 0) emit_load_area_at(at);
}

// The index register's content picks the target register: 101 becomes 100, then 200 bytes past the
// start of the area. The mask wraps the index within 2048 registers. ER0 is saved because a store
// already has its value there, and ExtuL clears that value's upper half before the 32-bit add.
bool LadderHitachiCompiler::LoadIndirectRegister(PARAMETER* p) {
  const int index = p->value & kIndexMask;
  Put({PushL(ER0)});
  emit_load_area_at(kFrameRegisters);
  emit_load_word(2 * index);
  Put({DecW1(R0)});  // registers count from 1
  AddIndexOffset(p);
  Put({AndWImm(0x07FF, R0), AddW(R0, R0), ExtuL(ER0), AddL(ER0, ER2), PopL(ER0)});
  return !EmitFailed();
}

// R0 moved by the offset of an indexed register word or bit ("#R[R6+1]").
void LadderHitachiCompiler::AddIndexOffset(const PARAMETER* p) {
  const int offset = rtu_records::IndexOffset(*p);
  if (offset < 0)
    Put({SubWImm(-offset, R0)});
  else if (offset > 0)
    Put({AddWImm(offset, R0)});
}

// Computes the same distance at run time as operand_offset does for a fixed link: 48 bytes per
// link plus two per sub2. A register holding 3 with sub2 of 5 gives 144 + 10 = 154. ER0 survives
// for a pending store, but R1 does not.
bool LadderHitachiCompiler::LoadIndirectLink(PARAMETER* p) {
  const int index = p->value & kIndexMask;
  const int code = 2 * p->sub2;
  Put({PushL(ER0)});
  emit_load_area_at(kFrameRegisters);
  emit_load_word(2 * index);
  Put({AndWImm(0xFF, R0), MovWImm(48, R1), MulxsW(R1, ER0), MovWImm(code, R1), AddW(R1, R0)});
  // ER2 still points at the registers that supplied the index, so the link area must be loaded
  // before the distance is added.
  emit_load_area_at(kFrameLinks);
  // The whole pointer takes the offset (a 16-bit add would wrap inside ER2).
  Put({ExtuL(ER0), AddL(ER0, ER2), PopL(ER0)});
  return !EmitFailed();
}

// ---- offsets ----

int LadderHitachiCompiler::operand_offset(PARAMETER* p) {
  const int value = p->value;
  // A module's number without the flags (a bit number held in a register).
  const int module = value & kIndexMask;
  switch (p->kind) {
    // A module takes 48 bytes, and its values start 4 bytes in, behind the status word at 2.
    // Module 2 with sub1 of 3 gives (3 + 48) * 2 + 4 = 106.
    case 1: case 2: return (p->sub1 + 24 * module) * 2 + 4;
    case 3: case 4: case 12: case 13: return 48 * module + 4;
    case 5: case 14: case 50: case 53:
      // An indirect register yields 0 because LoadIndirectRegister has already added the index to
      // ER2; a second offset here would count it twice.
      return (value & 0x0800) || (value & kIndirectIndex) ? 0 : 2 * (value & kIndexMask);
    // Each entry is 4 bytes, with the status word first and the value word at 2.
    case 6: return 4 * value + 2;
    case 17: case 18: return 2 * p->sub2;
    case 20: case 21: return 48 * module + p->sub2;
    case 22: case 23: case 24: case 25:
      return (value & kIndexMask) > 256 || (value & kIndirectIndex) ? 0 : 2 * p->sub2 + 48 * (value & kIndexMask);
    case 32: return 2 * p->sub1;
    case 33: return 16;
    default: return 0;
  }
}

int LadderHitachiCompiler::status_offset(PARAMETER* p) {
  const int value = p->value;
  const int module = value & kIndexMask;
  switch (p->kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: return 48 * module + 2;
    case 5: case 14: case 50: case 53: return (value & kIndirectIndex) ? 0 : 2 * value;
    case 6: return 4 * value;
    case 17: case 18: return 2 * p->sub2;
    case 20: case 21: return 48 * module + p->sub2;
    case 22: case 23: case 24: case 25: return operand_offset(p);
    case 32: case 33: return 14;
    default: return 0;
  }
}

// ---- points of other RTUs ----

bool LadderHitachiCompiler::ResolvePoint(PARAMETER* p) {
  const int kind = p->kind;
  const int value = p->value;
  Put({StmL(ER0, 2)});
  if (value & kIndirectIndex) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    // R5 serves as scratch below, while emit_write_bit may be holding its bit number in R5L, hence
    // the save.
    Put({PushL(ER5)});
    // A register holding 131 becomes 130: the low six bits give point 2, and three shifts by two
    // give group 2, sent as 0x42. The fixed form further down reaches the same pair from a value
    // of 130, since that value already counts from 0.
    if (kind == 9 || kind == 16 || kind == 55 || kind == 56) {
      // R1H = the point (index - 1, low six bits), R1L = its group + 0x40.
      Put({DecW1(R0), MovW(R0, R5), AndWImm(0x3F, R0), MovB(R0L, R1H), MovW(R5, R0), SharW2(R0), SharW2(R0),
           SharW2(R0), AndWImm(0x3F, R0), AddBImm(0x40, R0L), MovB(R0L, R1L)});
    } else {
      Put({MovB(R0L, R1H), MovBImm(0, R0L), MovB(R0L, R1L)});
    }
    Put({PopL(ER5)});
  } else {
    int descriptor = value & 0x3F;
    // Four values of this kind share a group, each covering 16 descriptors: value 6 with sub1 of 5
    // gives descriptor 2 * 16 + 5 = 37 in group 1.
    if (kind == 7) descriptor = (value & 3) * 16 + p->sub1;
    if (kind == 8 || kind == 15 || kind == 67 || kind == 68) descriptor = value;
    int group = ((value >> 6) & 0x3F) | 0x40;
    if (kind == 7) group = (value >> 2) & 0x0F;
    if (kind == 8 || kind == 15) group = 0x20;
    if (kind >= 64 && kind <= 68) group = 0;
    Put({MovBImm(descriptor, R1H), MovBImm(group, R1L)});
  }
  // R1 is completed before this point because loading the register overwrites R0. For the same
  // reason R0H is filled first and R0L last.
  if (value & kIndirectRtu) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub2);
    Put({MovB(R0L, R0H)});
  } else {
    Put({MovBImm(p->sub2, R0H)});
  }
  Put({MovBImm(kind >= 64 && kind <= 68 ? 1 : 0, R0L)});
  emit_load_system_area();
  // The call returns the address in ER0; it must move to ER2 before LdmL puts the old ER0 back.
  Put({LoadL(ER2, kPointAddressEntry, ER4), Jsr(ER4), MovL(ER0, ER2), LdmL(ER0, 2)});
  return !EmitFailed();
}

// On success the operand lies at ER2 + *offset. The shown paths keep ER0, which the store methods
// rely on, but ER4 and R1 may change.
bool LadderHitachiCompiler::resolve_operand(PARAMETER* p, int* offset) {
  if (IsModuleKind(p->kind) && (p->value & kIndirectIndex)) {
    // No sequence reaches a module through an index register: the offset
    // would fall far outside the I/O image.
    message_out("ERROR. Indirect variable not supported by Hitachi compiler");
    return false;
  }
  if (IsPointKind(p->kind)) {
    *offset = 0;
    return ResolvePoint(p);
  }
  emit_load_area(p);
  *offset = operand_offset(p);
  return !EmitFailed();
}

// ---- loads and stores ----

void LadderHitachiCompiler::emit_load_word(int d) { Put({LoadW(ER2, d, R0)}); }
void LadderHitachiCompiler::emit_store_word(int d) { Put({StoreW(R0, ER2, d)}); }
// The low word first.
void LadderHitachiCompiler::emit_load_long(int d) { Put({LoadW(ER2, d, R0), LoadW(ER2, d + 2, E0)}); }
// Mirrors emit_load_long: R0, the low word, goes to the lower address, although the processor's
// own long accesses put the high word there.
void LadderHitachiCompiler::emit_store_long(int d) { Put({StoreW(R0, ER2, d), StoreW(E0, ER2, d + 2)}); }
void LadderHitachiCompiler::emit_load_byte(int d) { Put({LoadB(ER2, d, R0L), ExtuW(R0)}); }

// Data words are addressed from ER3, which the prologue sets once, so generated code has to leave
// ER3 alone.
void LadderHitachiCompiler::emit_load_data_word(int d) {
  if (d <= kLargestShortDisplacement)
    Put({LoadW(ER3, d, R0)});
  else
    Put({LoadWFar(ER3, d, R0)});
}

void LadderHitachiCompiler::emit_store_data_word(int d) {
  if (d <= kLargestShortDisplacement)
    Put({StoreW(R0, ER3, d)});
  else
    Put({StoreWFar(R0, ER3, d)});
}

void LadderHitachiCompiler::emit_store_data_byte(int d) {
  if (d <= kLargestShortDisplacement)
    Put({StoreB(R0L, ER3, d)});
  else
    Put({StoreBFar(R0L, ER3, d)});
}

// A word result arrives in R0 and a long or float in ER0, with the upper half in E0. A false
// return means no usable value was loaded.
bool LadderHitachiCompiler::emit_load_value(PARAMETER* p) {
  const int kind = p->kind;
  int d = 0;
  switch (kind) {
    case 0: return false;
    case 11: case 49: return Put({MovWImm(p->value, R0)});
    case 51: case 54: return Put({MovLImm(static_cast<std::uint32_t>(p->LongConstant()), ER0)});
    case 20: case 21:
      if (!resolve_operand(p, &d)) return false;
      emit_load_byte(d);
      return !EmitFailed();
    case kParamFormal: {
      // The kind of a formal parameter does not tell its width, so the declared type decides
      // between one word and two.
      const int type = fb_param_type(p);
      if (!resolve_operand(p, &d)) return false;
      if (type == kTypeFloat || type == kTypeLong)
        emit_load_long(d);
      else
        emit_load_word(d);
      return !EmitFailed();
    }
    case 50: case 53: case 55: case 56:
      if (!resolve_operand(p, &d)) return false;
      emit_load_long(d);
      return !EmitFailed();
    default:
      // The kinds tested next have no value to load: nothing is emitted, R0 stays as it was, and
      // the result is still true.
      break;
  }
  if (kind == 10 || kind == 19 || (kind >= 26 && kind <= 31) || (kind >= 34 && kind <= 47) || kind == 52 ||
      (kind >= 57 && kind <= 63) || kind > 68)
    return true;
  if (!resolve_operand(p, &d)) return false;
  emit_load_word(d);
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_store_value(PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  // type_check may change the PARAMETER it is given, such as the type of an integer constant, so
  // it works on a copy and the cell stays intact.
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  if (type == kTypeFloat || type == kTypeLong)
    emit_store_long(d);
  else
    emit_store_word(d);
  // Marking comes after the store because it loads the status word into R0, over the value.
  return emit_mark_written(p) && !EmitFailed();
}

// Sets bit 0 of the status word for the three kinds that carry such a mark; for kind 4 and module
// 3 that word is at 48 * 3 + 2 = 146. Other kinds emit nothing and succeed. Where a mark is made,
// R0 and ER2 are overwritten.
bool LadderHitachiCompiler::emit_mark_written(PARAMETER* p) {
  const int kind = p->kind;
  if (kind != 4 && kind != 13 && kind != 32) return true;
  emit_load_area(p);
  const int s = status_offset(p);
  Put({LoadW(ER2, s, R0), BsetImm(0, R0L), StoreW(R0, ER2, s)});
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_load_float(PARAMETER* p) {
  PARAMETER work = *p;
  const int type = type_check(&work, 0);
  // The constant already holds the float's bit pattern, so it is loaded as it stands, without a
  // conversion.
  if (p->kind == kParamFloatConst) return Put({MovLImm(static_cast<std::uint32_t>(p->LongConstant()), ER0)});
  int d = 0;
  switch (type) {
    case kTypeFloat:
      if (!resolve_operand(p, &d)) return false;
      emit_load_long(d);
      return !EmitFailed();
    case kTypeBit:
    case kTypeInteger:
      return emit_load_value(p) && emit_int_to_float();
    case kTypeLong:
      return emit_load_value(p) && emit_long_to_float();
    default:
      return emit_unsupported(p);
  }
}

bool LadderHitachiCompiler::emit_store_float(PARAMETER* p) {
  PARAMETER work = *p;
  const int type = type_check(&work, 0);
  int d = 0;
  switch (type) {
    case kTypeFloat:
      if (!resolve_operand(p, &d)) return false;
      emit_store_long(d);
      return !EmitFailed();
    case kTypeInteger:
    case kTypeLong:
      // Conversion comes first: the service call overwrites ER2, so the destination can be
      // resolved only afterwards.
      return emit_float_to_long() && emit_store_value(p);
    default:
      return emit_unsupported(p);
  }
}

bool LadderHitachiCompiler::emit_load_register_number(PARAMETER* p) {
  const int kind = p->kind;
  const int value = p->value;
  if ((kind == 1 || kind == 2 || kind == 7) && (value & (kIndirectIndex | kIndirectBit))) {
    message_out("ERROR 2. Indirect variable not supported by Hitachi compiler");
    return false;
  }
  if (kind == 11 || kind == 51 || kind == 54) return Put({SubW(R0, R0)});
  // A block passing on its own parameter copies the register number its caller put into the
  // descriptor.
  if (kind == kParamFormal) return Put({LoadW(ER7, FormalOffset(p, 18), R0)});
  const bool indexable = (kind >= 3 && kind <= 5) || kind == 8 || kind == 9 || (kind >= 12 && kind <= 14) ||
                         kind == 16 || kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if ((value & kIndirectIndex) && indexable) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    if (IsRegisterFileKind(kind)) AddIndexOffset(p);  // the register its access reaches
    const bool module = kind == 3 || kind == 4 || kind == 8 || kind == 12 || kind == 13;
    // The bases are one below 0x800 and 0x1000 because the index register counts from 1: 101 +
    // 4095 = 4196, which is 0x1000 + 100.
    const int base = module ? 2047 : 4095;
    return Put({AndWImm(0x07FF, R0), AddWImm(base, R0)});
  }
  if ((value & kIndirectIndex) && IsLinkKind(kind)) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    // Register numbers advance by 8 per link here, unlike the 48-byte step in memory: a register
    // holding 3 with sub2 of 5 gives 0x3000 + 5 + 24 = 0x301D.
    const int base = p->sub2 + 0x3000;
    return Put({AndWImm(0xFF, R0), MovWImm(8, R1), MulxuW(R1, ER0), AddWImm(base, R0)});
  }
  const bool numbered = (kind >= 1 && kind <= 9) || (kind >= 12 && kind <= 14) || (kind >= 16 && kind <= 18) ||
                        (kind >= 20 && kind <= 25) || kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if (!numbered) {
    message_out("  Error: Register ID not allowed");
    return false;
  }
  return Put({MovWImm(register_number(p), R0)});
}

// ---- bits ----

namespace {

// Bit b of R0: bits 0-7 in R0L, 8-15 in R0H.
int BitOf(int bit) { return bit <= 7 ? bit : bit - 8; }
Reg8 ByteOf(int bit) { return bit <= 7 ? R0L : R0H; }

}  // namespace

// BTST sets the zero flag when the bit is clear, so a following emit_beq branches on a 0 bit and
// emit_bne on a 1 bit.
void LadderHitachiCompiler::emit_btst(int bit) { Put({BtstImm(BitOf(bit), ByteOf(bit))}); }
void LadderHitachiCompiler::emit_bset(int bit) { Put({BsetImm(BitOf(bit), ByteOf(bit))}); }
void LadderHitachiCompiler::emit_bclr(int bit) { Put({BclrImm(BitOf(bit), ByteOf(bit))}); }

bool LadderHitachiCompiler::emit_bit_mask(PARAMETER* p) {
  if (HasBitInRegister(p)) {
    emit_load_area_at(kFrameRegisters);
    // The loop that follows is 10 bytes long, so Bra(-10) returns to the DecB, and the minus
    // branch skips the 4 bytes of shift and jump. A bit register of 3 shifts 1 twice, giving 4,
    // before R1L drops below zero.
    emit_load_word(2 * p->sub1);
    // R0 = 1 << (bit register - 1): shifted while R1L counts down.
    return Put({DecW1(R0), MovW(R0, R1), MovWImm(1, R0), DecB(R1L), Bcc16(kMi, 4), ShllW(R0), Bra(-10)});
  }
  if (p->kind == kParamFormal) return Put({LoadW(ER7, FormalOffset(p, 14), R0)});
  // Operands without a bit get a mask too, which keeps a pushed argument descriptor at four longs
  // whatever its kind.
  return Put({MovWImm(1 << (p->sub1 & 15), R0)});
}

// The answer is the zero flag, set when the bit is 0; R0 is not a dependable result, so the branch
// has to follow before anything changes the flags.
bool LadderHitachiCompiler::emit_test_bit(PARAMETER* p) {
  if (!emit_load_value(p)) return false;
  if (p->kind == kParamFormal) {
    Put({MovW(R0, R5)});
    if (!emit_bit_mask(p)) return false;
    return Put({AndW(R5, R0)});
  }
  if (HasBitInRegister(p)) {
    // The value moves to ER5 because reading the bit register overwrites R0. A bit register of 11
    // becomes 10; its bit 3 is set, so bit 10 & 7 = 2 of R5H is tested.
    Put({MovL(ER0, ER5)});
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    // Bit (register - 1) of R5: in R5H from bit 8 on.
    return Put({DecB(R0L), AndBImm(0x0F, R0L), BtstImm(3, R0L), Bcc(kNe, 4), BtstReg(R0L, R5L), Bra(4),
                AndBImm(7, R0L), BtstReg(R0L, R5H)});
  }
  emit_btst(p->sub1 & 15);
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_write_bit(bool value, PARAMETER* p) {
  int d = 0;
  if (p->kind == kParamFormal) {
    // The mask is built first and stays in R0 while resolving a formal parameter touches just ER2.
    // The current word then goes to R1, and OR or AND with the inverted mask changes the one bit.
    if (!emit_bit_mask(p) || !resolve_operand(p, &d)) return false;
    Put({LoadWAt(ER2, R1)});
    if (value)
      Put({OrW(R1, R0)});
    else
      Put({NotW(R0), AndW(R1, R0)});
    return Put({StoreWAt(R0, ER2)});
  }
  if (HasBitInRegister(p)) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    // The bit number is parked in R5L because R0 is needed for the word itself. It must be there
    // before the operand is resolved, since this lookup also uses ER2.
    Put({DecB(R0L), AndBImm(0x0F, R0L), MovB(R0L, R5L)});
    if (p->kind == kParamDigitalOutBit) {
      message_out("ERROR. Indirect variable not supported by Hitachi compiler");
      return false;
    }
    if (!resolve_operand(p, &d)) return false;
    emit_load_word(d);
    // Bit R5L of R0: in R0H from bit 8 on.
    Put({BtstImm(3, R5L), Bcc(kNe, 4), value ? BsetReg(R5L, R0L) : BclrReg(R5L, R0L), Bra(4), AndBImm(7, R5L),
         value ? BsetReg(R5L, R0H) : BclrReg(R5L, R0H)});
    emit_store_word(d);
    return !EmitFailed();
  }
  const int bit = p->sub1 & 15;
  if (p->kind == kParamDigitalOutBit) {
    // The output is marked written when the bit already holds the value.
    if (!resolve_operand(p, &d)) return false;
    emit_load_word(d);
    emit_btst(bit);
    // The cursor is taken before the branch is emitted, so branch + 1 is the displacement byte
    // that LandShortBranch fills once the marking code's length is known.
    std::uint8_t* branch = CodeCursor();
    if (value)
      emit_beq(0);
    else
      emit_bne(0);
    if (!emit_mark_written(p) || !LandShortBranch(branch + 1)) return false;
  }
  // Resolved and loaded afresh because the marking path leaves the status word in R0, and both
  // paths meet here.
  if (!resolve_operand(p, &d)) return false;
  emit_load_word(d);
  if (value)
    emit_bset(bit);
  else
    emit_bclr(bit);
  emit_store_word(d);
  return !EmitFailed();
}

// Expects the zero flag of a preceding test and emits both writes, of which one runs: a set flag
// branches to the clearing code, otherwise the bit is set and the clearing code jumped over. No
// flag-changing instruction may come between the test and this.
bool LadderHitachiCompiler::emit_set_bit_from_flag(PARAMETER* p) {
  std::uint8_t* toClear = CodeCursor();
  emit_beq(0);
  if (!emit_write_bit(true, p)) return false;
  std::uint8_t* toEnd = CodeCursor();
  emit_bra(0);
  if (!LandShortBranch(toClear + 1)) return false;
  if (!emit_write_bit(false, p)) return false;
  return LandShortBranch(toEnd + 1);
}

// Both forms count bits from 1: a register already does, and a fixed sub1 counts from 0, hence the
// + 1. The fixed form sets only R0L.
bool LadderHitachiCompiler::emit_load_bit_index(PARAMETER* p) {
  if (!IsBitKind(p->kind)) return false;
  if (p->value & kIndirectBit) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    return !EmitFailed();
  }
  return Put({MovBImm(p->sub1 + 1, R0L)});
}

// A false return with no emit failure means the operand has no such number and nothing was
// emitted; emit_push_fb_argument then supplies 0.
bool LadderHitachiCompiler::emit_load_module_number(PARAMETER* p) {
  const int kind = p->kind;
  if ((kind >= 7 && kind <= 9) || kind == 15 || kind == 16 || kind == 55 || kind == 56) {
    if (p->value & kIndirectRtu) {
      emit_load_area_at(kFrameRegisters);
      emit_load_word(2 * p->sub2);
      return !EmitFailed();
    }
    return Put({MovBImm(p->sub2, R0L)});
  }
  if (kind == kParamFormal) return Put({LoadW(ER7, FormalOffset(p, 22), R0)});
  return false;
}

// ---- function-block arguments ----

bool LadderHitachiCompiler::emit_push_fb_argument(PARAMETER* p) {
  const int kind = p->kind;
  if (!emit_load_module_number(p) && !Put({MovWImm(0, R0)})) return false;
  Put({PushL(ER0)});
  pushedBytes += 4;
  if (!emit_load_register_number(p)) return false;
  Put({PushL(ER0)});
  pushedBytes += 4;
  if (!emit_bit_mask(p)) return false;
  Put({PushL(ER0)});
  pushedBytes += 4;
  if (kind == 11 || kind == 49) {
    // The pushed return address is the constant's address; the constant
    // is data the BSR steps over.
    Put({Bsr(2)});
    PutWord(p->value);
  } else if (kind == 51 || kind == 54) {
    const auto c = static_cast<std::uint32_t>(p->LongConstant());
    Put({Bsr(4)});
    // Low word first, to match emit_load_long in the called block: 0x00012345 is laid down as 2345
    // 0001.
    PutWord(static_cast<int>(c & 0xFFFF));
    PutWord(static_cast<int>(c >> 16));
  } else {
    int d = 0;
    if (!resolve_operand(p, &d)) return false;
    // The offset is folded into the pushed address, because the block reads its parameter at
    // offset 0.
    Put({AddLImm(static_cast<std::uint32_t>(d), ER2), PushL(ER2)});
  }
  // Each branch above pushes one long, by BSR or by PushL, so a single count covers them all.
  pushedBytes += 4;
  return !EmitFailed();
}

bool LadderHitachiCompiler::emit_unsupported(PARAMETER*) {
  message_out("ERROR. xxxxx not supported by Hitachi compiler");
  return false;
}
