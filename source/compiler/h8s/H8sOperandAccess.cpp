// The Hitachi emitters: entry and exit, firmware service calls, area
// pointers, operand offsets, loads and stores of words, longs and floats,
// bit tests and writes, and the function-block argument descriptors.
#include <cstring>

#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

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
    default:
      return IsPointKind(kind) ? LadderHitachiCompiler::kFrameSystemArea : -1;
  }
}

}  // namespace

// ---- emitting ----

bool LadderHitachiCompiler::Put(std::initializer_list<std::uint8_t> bytes) {
  if (!EmitCode(bytes)) emitFailed = true;
  return !emitFailed;
}

bool LadderHitachiCompiler::PutWord(int value) { return Put({Hi(value), Lo(value)}); }

bool LadderHitachiCompiler::PutLong(std::uint32_t value) {
  return PutWord(static_cast<int>(value >> 16)) && PutWord(static_cast<int>(value & 0xFFFF));
}

// ---- entry, exit, services ----

void LadderHitachiCompiler::emit_prologue(std::uint8_t** slot) {
  Put({0x58, 0x00, 0x00, 0x66, 0x00});
  // Header (filled by the driver) and the byte before the entry.
  for (int i = 5; i < kEntryOffset; ++i) Put({0x00});
  Put({0x01, 0x30, 0x6D, 0xF0});  // STM.L ER0-ER3,@-SP
  Put({0x01, 0x20, 0x6D, 0xF4});  // STM.L ER4-ER6,@-SP
  Put({0x0F, 0xF6});              // MOV.L ER7,ER6
  Put({0x55, 0x00});              // BSR .+0: pushes the address 118
  Put({0x7A, 0x00});              // MOV.L #(data - 118),ER0
  *slot = codeCursor;
  PutLong(0);
  Put({0x01, 0x00, 0x6D, 0x73});  // POP.L ER3
  Put({0x0A, 0x83});              // ADD.L ER0,ER3: ER3 = the data segment
}

void LadderHitachiCompiler::emit_epilogue() {
  Put({0x01, 0x20, 0x6D, 0x76, 0x01, 0x30, 0x6D, 0x73, 0x54, 0x70});
}

void LadderHitachiCompiler::emit_service_call(int service) {
  Put({0x79, 0x05, 0x00, Lo(service), 0x6D, 0xF5});
  emit_load_system_area();
  Put({0x01, 0x00, 0x6F, 0x24, 0x00, kServiceEntry, 0x5D, 0x40, 0x6D, 0x75});
}

bool LadderHitachiCompiler::emit_int_to_float() {
  Put({0x17, 0xF0});
  emit_service_call(kServiceLongToFloat);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_long_to_float() {
  emit_service_call(kServiceLongToFloat);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_float_to_long() {
  emit_service_call(kServiceFloatToLong);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_extend_long() { return Put({0x17, 0xF0}); }

void LadderHitachiCompiler::emit_beq(int d) { Put({0x47, Lo(d)}); }
void LadderHitachiCompiler::emit_bne(int d) { Put({0x46, Lo(d)}); }
void LadderHitachiCompiler::emit_bra(int d) { Put({0x40, Lo(d)}); }

// ---- area pointers ----

void LadderHitachiCompiler::emit_load_area_at(int k) { Put({0x01, 0x00, 0x6F, 0x62, Hi(k), Lo(k)}); }

void LadderHitachiCompiler::emit_load_system_area() { emit_load_area_at(kFrameSystemArea); }

int LadderHitachiCompiler::FormalOffset(const PARAMETER* p, int field) const {
  return 16 * p->value + field + pushedBytes;
}

void LadderHitachiCompiler::emit_load_area(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) {
    const int d = FormalOffset(p, 8);
    Put({0x01, 0x00, 0x6F, 0x72, Hi(d), Lo(d)});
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

bool LadderHitachiCompiler::LoadIndirectRegister(PARAMETER* p) {
  const int index = p->value & kIndexMask;
  const int o = p->sub2;
  Put({0x01, 0x00, 0x6D, 0xF0});  // PUSH.L ER0
  emit_load_area_at(kFrameRegisters);
  emit_load_word(2 * index);
  Put({0x1B, 0x50});  // DEC.W #1,R0: registers count from 1
  if (o >= 128)
    Put({0x79, 0x30, 0x00, Lo(o - 128)});
  else if (o >= 1)
    Put({0x79, 0x10, 0x00, Lo(o)});
  Put({0x79, 0x60, 0x07, 0xFF,   // AND.W #0x07FF,R0
       0x09, 0x00,               // ADD.W R0,R0
       0x17, 0x70,               // EXTU.L ER0
       0x0A, 0x82,               // ADD.L ER0,ER2
       0x01, 0x00, 0x6D, 0x70});  // POP.L ER0
  return !emitFailed;
}

bool LadderHitachiCompiler::LoadIndirectLink(PARAMETER* p) {
  const int index = p->value & kIndexMask;
  const int code = 2 * p->sub2;
  Put({0x01, 0x00, 0x6D, 0xF0});
  emit_load_area_at(kFrameRegisters);
  emit_load_word(2 * index);
  Put({0x79, 0x60, 0x00, 0xFF,         // AND.W #0xFF,R0
       0x79, 0x01, 0x00, 0x30,         // MOV.W #48,R1
       0x01, 0xC0, 0x52, 0x10,         // MULXS.W R1,ER0
       0x79, 0x01, Hi(code), Lo(code),  // MOV.W #2s,R1
       0x09, 0x10});                   // ADD.W R1,R0
  emit_load_area_at(kFrameLinks);
  // The whole pointer takes the offset (a 16-bit add would wrap inside ER2).
  Put({0x17, 0x70, 0x0A, 0x82, 0x01, 0x00, 0x6D, 0x70});
  return !emitFailed;
}

// ---- offsets ----

int LadderHitachiCompiler::operand_offset(PARAMETER* p) {
  const int value = p->value;
  // A module's number without the flags (a bit number held in a register).
  const int module = value & kIndexMask;
  switch (p->kind) {
    case 1: case 2: return (p->sub1 + 24 * module) * 2 + 4;
    case 3: case 4: case 12: case 13: return 48 * module + 4;
    case 5: case 14: case 50: case 53:
      return (value & 0x0800) || (value & kIndirectIndex) ? 0 : 2 * (value & kIndexMask);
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
  Put({0x01, 0x10, 0x6D, 0xF0});  // STM.L ER0-ER1,@-SP
  if (value & kIndirectIndex) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    Put({0x01, 0x00, 0x6D, 0xF5});  // PUSH.L ER5
    if (kind == 9 || kind == 16 || kind == 55 || kind == 56) {
      Put({0x1B, 0x50, 0x0D, 0x05, 0x79, 0x60, 0x00, 0x3F, 0x0C, 0x81, 0x0D, 0x50, 0x11, 0xD0, 0x11, 0xD0, 0x11,
           0xD0, 0x79, 0x60, 0x00, 0x3F, 0x88, 0x40, 0x0C, 0x89});
    } else {
      Put({0x0C, 0x81, 0xF8, 0x00, 0x0C, 0x89});
    }
    Put({0x01, 0x00, 0x6D, 0x75});  // POP.L ER5
  } else {
    int descriptor = value & 0x3F;
    if (kind == 7) descriptor = (value & 3) * 16 + p->sub1;
    if (kind == 8 || kind == 15 || kind == 67 || kind == 68) descriptor = value;
    int group = ((value >> 6) & 0x3F) | 0x40;
    if (kind == 7) group = (value >> 2) & 0x0F;
    if (kind == 8 || kind == 15) group = 0x20;
    if (kind >= 64 && kind <= 68) group = 0;
    Put({0xF1, Lo(descriptor), 0xF9, Lo(group)});
  }
  if (value & kIndirectRtu) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub2);
    Put({0x0C, 0x80});  // MOV.B R0L,R0H
  } else {
    Put({0xF0, p->sub2});
  }
  Put({0xF8, static_cast<std::uint8_t>(kind >= 64 && kind <= 68 ? 1 : 0)});
  emit_load_system_area();
  Put({0x01, 0x00, 0x6F, 0x24, 0x00, kPointAddressEntry,  // MOV.L @(60,ER2),ER4
       0x5D, 0x40,                                       // JSR @ER4
       0x0F, 0x82,                                       // MOV.L ER0,ER2
       0x01, 0x10, 0x6D, 0x71});                         // LDM.L @SP+,ER0-ER1
  return !emitFailed;
}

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
  return !emitFailed;
}

// ---- loads and stores ----

void LadderHitachiCompiler::emit_load_word(int d) { Put({0x6F, 0x20, Hi(d), Lo(d)}); }
void LadderHitachiCompiler::emit_store_word(int d) { Put({0x6F, 0xA0, Hi(d), Lo(d)}); }
void LadderHitachiCompiler::emit_load_long(int d) { Put({0x6F, 0x20, Hi(d), Lo(d), 0x6F, 0x28, Hi(d + 2), Lo(d + 2)}); }
void LadderHitachiCompiler::emit_store_long(int d) { Put({0x6F, 0xA0, Hi(d), Lo(d), 0x6F, 0xA8, Hi(d + 2), Lo(d + 2)}); }
void LadderHitachiCompiler::emit_load_byte(int d) { Put({0x6E, 0x28, Hi(d), Lo(d), 0x17, 0x50}); }

void LadderHitachiCompiler::emit_load_data_word(int d) {
  if (d <= kLargestShortDisplacement)
    Put({0x6F, 0x30, Hi(d), Lo(d)});
  else
    Put({0x78, 0x30, 0x6B, 0x20, 0x00, 0x00, Hi(d), Lo(d)});
}

void LadderHitachiCompiler::emit_store_data_word(int d) {
  if (d <= kLargestShortDisplacement)
    Put({0x6F, 0xB0, Hi(d), Lo(d)});
  else
    Put({0x78, 0x30, 0x6B, 0xA0, 0x00, 0x00, Hi(d), Lo(d)});
}

void LadderHitachiCompiler::emit_store_data_byte(int d) {
  if (d <= kLargestShortDisplacement)
    Put({0x6E, 0xB8, Hi(d), Lo(d)});
  else
    Put({0x78, 0x30, 0x6A, 0xA8, 0x00, 0x00, Hi(d), Lo(d)});
}

bool LadderHitachiCompiler::emit_load_value(PARAMETER* p) {
  const int kind = p->kind;
  int d = 0;
  switch (kind) {
    case 0: return false;
    case 11: case 49: return PutWord(0x7900) && PutWord(p->value);
    case 51: case 54: return Put({0x7A, 0x00}) && PutLong(static_cast<std::uint32_t>(p->LongConstant()));
    case 20: case 21:
      if (!resolve_operand(p, &d)) return false;
      emit_load_byte(d);
      return !emitFailed;
    case kParamFormal: {
      const int type = fb_param_type(p);
      if (!resolve_operand(p, &d)) return false;
      if (type == kTypeFloat || type == kTypeLong)
        emit_load_long(d);
      else
        emit_load_word(d);
      return !emitFailed;
    }
    case 50: case 53: case 55: case 56:
      if (!resolve_operand(p, &d)) return false;
      emit_load_long(d);
      return !emitFailed;
    default:
      break;
  }
  if (kind == 10 || kind == 19 || (kind >= 26 && kind <= 31) || (kind >= 34 && kind <= 47) || kind == 52 ||
      (kind >= 57 && kind <= 63) || kind > 68)
    return true;
  if (!resolve_operand(p, &d)) return false;
  emit_load_word(d);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_store_value(PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  if (type == kTypeFloat || type == kTypeLong)
    emit_store_long(d);
  else
    emit_store_word(d);
  return emit_mark_written(p) && !emitFailed;
}

bool LadderHitachiCompiler::emit_mark_written(PARAMETER* p) {
  const int kind = p->kind;
  if (kind != 4 && kind != 13 && kind != 32) return true;
  emit_load_area(p);
  const int s = status_offset(p);
  Put({0x6F, 0x20, Hi(s), Lo(s), 0x70, 0x08, 0x6F, 0xA0, Hi(s), Lo(s)});
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_load_float(PARAMETER* p) {
  PARAMETER work = *p;
  const int type = type_check(&work, 0);
  if (p->kind == kParamFloatConst) return Put({0x7A, 0x00}) && PutLong(static_cast<std::uint32_t>(p->LongConstant()));
  int d = 0;
  switch (type) {
    case kTypeFloat:
      if (!resolve_operand(p, &d)) return false;
      emit_load_long(d);
      return !emitFailed;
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
      return !emitFailed;
    case kTypeInteger:
    case kTypeLong:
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
  if (kind == 11 || kind == 51 || kind == 54) return Put({0x19, 0x00});
  if (kind == kParamFormal) {
    const int d = FormalOffset(p, 18);
    return Put({0x6F, 0x70, Hi(d), Lo(d)});
  }
  const bool indexable = (kind >= 3 && kind <= 5) || kind == 8 || kind == 9 || (kind >= 12 && kind <= 14) ||
                         kind == 16 || kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if ((value & kIndirectIndex) && indexable) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    const bool module = kind == 3 || kind == 4 || kind == 8 || kind == 12 || kind == 13;
    const int base = module ? 2047 : 4095;
    return Put({0x79, 0x60, 0x07, 0xFF, 0x79, 0x10, Hi(base), Lo(base)});
  }
  if ((value & kIndirectIndex) && IsLinkKind(kind)) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * (value & kIndexMask));
    const int base = p->sub2 + 0x3000;
    return Put({0x79, 0x60, 0x00, 0xFF, 0x79, 0x01, 0x00, 0x08, 0x52, 0x10, 0x79, 0x10, Hi(base), Lo(base)});
  }
  const bool numbered = (kind >= 1 && kind <= 9) || (kind >= 12 && kind <= 14) || (kind >= 16 && kind <= 18) ||
                        (kind >= 20 && kind <= 25) || kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if (!numbered) {
    message_out("  Error: Register ID not allowed");
    return false;
  }
  return PutWord(0x7900) && PutWord(register_number(p));
}

// ---- bits ----

namespace {

std::uint8_t BitOperand(int bit) {
  return static_cast<std::uint8_t>(bit <= 7 ? (bit * 16) | 8 : (bit - 8) * 16);
}

}  // namespace

void LadderHitachiCompiler::emit_btst(int bit) { Put({0x73, BitOperand(bit)}); }
void LadderHitachiCompiler::emit_bset(int bit) { Put({0x70, BitOperand(bit)}); }
void LadderHitachiCompiler::emit_bclr(int bit) { Put({0x72, BitOperand(bit)}); }

bool LadderHitachiCompiler::emit_bit_mask(PARAMETER* p) {
  if (HasBitInRegister(p)) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    // R0 = 1 << (bit register - 1)
    return Put({0x1B, 0x50, 0x0D, 0x01, 0x79, 0x00, 0x00, 0x01, 0x1A, 0x09, 0x58, 0xB0, 0x00, 0x04, 0x10, 0x10,
                0x40, 0xF6});
  }
  if (p->kind == kParamFormal) {
    const int d = FormalOffset(p, 14);
    return Put({0x6F, 0x70, Hi(d), Lo(d)});
  }
  return PutWord(0x7900) && PutWord(1 << (p->sub1 & 15));
}

bool LadderHitachiCompiler::emit_test_bit(PARAMETER* p) {
  if (!emit_load_value(p)) return false;
  if (p->kind == kParamFormal) {
    Put({0x0D, 0x05});
    if (!emit_bit_mask(p)) return false;
    return Put({0x66, 0x50});
  }
  if (HasBitInRegister(p)) {
    Put({0x0F, 0x85});
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    return Put({0x1A, 0x08, 0xE8, 0x0F, 0x73, 0x38, 0x46, 0x04, 0x63, 0x8D, 0x40, 0x04, 0xE8, 0x07, 0x63, 0x85});
  }
  emit_btst(p->sub1 & 15);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_write_bit(bool value, PARAMETER* p) {
  int d = 0;
  if (p->kind == kParamFormal) {
    if (!emit_bit_mask(p) || !resolve_operand(p, &d)) return false;
    Put({0x69, 0x21});
    if (value)
      Put({0x64, 0x10});
    else
      Put({0x17, 0x10, 0x66, 0x10});
    return Put({0x69, 0xA0});
  }
  if (HasBitInRegister(p)) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    Put({0x1A, 0x08, 0xE8, 0x0F, 0x0C, 0x8D});
    if (p->kind == kParamDigitalOutBit) {
      message_out("ERROR. Indirect variable not supported by Hitachi compiler");
      return false;
    }
    if (!resolve_operand(p, &d)) return false;
    emit_load_word(d);
    Put({0x73, 0x3D, 0x46, 0x04, static_cast<std::uint8_t>(value ? 0x60 : 0x62), 0xD8, 0x40, 0x04, 0xED, 0x07,
         static_cast<std::uint8_t>(value ? 0x60 : 0x62), 0xD0});
    emit_store_word(d);
    return !emitFailed;
  }
  const int bit = p->sub1 & 15;
  if (p->kind == kParamDigitalOutBit) {
    // The output is marked written when the bit already holds the value.
    if (!resolve_operand(p, &d)) return false;
    emit_load_word(d);
    emit_btst(bit);
    std::uint8_t* branch = codeCursor;
    if (value)
      emit_beq(0);
    else
      emit_bne(0);
    if (!emit_mark_written(p) || !LandShortBranch(branch + 1)) return false;
  }
  if (!resolve_operand(p, &d)) return false;
  emit_load_word(d);
  if (value)
    emit_bset(bit);
  else
    emit_bclr(bit);
  emit_store_word(d);
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_set_bit_from_flag(PARAMETER* p) {
  std::uint8_t* toClear = codeCursor;
  emit_beq(0);
  if (!emit_write_bit(true, p)) return false;
  std::uint8_t* toEnd = codeCursor;
  emit_bra(0);
  if (!LandShortBranch(toClear + 1)) return false;
  if (!emit_write_bit(false, p)) return false;
  return LandShortBranch(toEnd + 1);
}

bool LadderHitachiCompiler::emit_load_bit_index(PARAMETER* p) {
  if (!IsBitKind(p->kind)) return false;
  if (p->value & kIndirectBit) {
    emit_load_area_at(kFrameRegisters);
    emit_load_word(2 * p->sub1);
    return !emitFailed;
  }
  return Put({0xF8, static_cast<std::uint8_t>(p->sub1 + 1)});
}

bool LadderHitachiCompiler::emit_load_module_number(PARAMETER* p) {
  const int kind = p->kind;
  if ((kind >= 7 && kind <= 9) || kind == 15 || kind == 16 || kind == 55 || kind == 56) {
    if (p->value & kIndirectRtu) {
      emit_load_area_at(kFrameRegisters);
      emit_load_word(2 * p->sub2);
      return !emitFailed;
    }
    return Put({0xF8, p->sub2});
  }
  if (kind == kParamFormal) {
    const int d = FormalOffset(p, 22);
    return Put({0x6F, 0x70, Hi(d), Lo(d)});
  }
  return false;
}

// ---- function-block arguments ----

bool LadderHitachiCompiler::emit_push_fb_argument(PARAMETER* p) {
  const int kind = p->kind;
  const std::initializer_list<std::uint8_t> pushEr0 = {0x01, 0x00, 0x6D, 0xF0};
  if (!emit_load_module_number(p) && !Put({0x79, 0x00, 0x00, 0x00})) return false;
  Put(pushEr0);
  pushedBytes += 4;
  if (!emit_load_register_number(p)) return false;
  Put(pushEr0);
  pushedBytes += 4;
  if (!emit_bit_mask(p)) return false;
  Put(pushEr0);
  pushedBytes += 4;
  if (kind == 11 || kind == 49) {
    // The pushed return address is the constant's address.
    Put({0x55, 0x02});
    PutWord(p->value);
  } else if (kind == 51 || kind == 54) {
    const auto c = static_cast<std::uint32_t>(p->LongConstant());
    Put({0x55, 0x04});
    PutWord(static_cast<int>(c & 0xFFFF));
    PutWord(static_cast<int>(c >> 16));
  } else {
    int d = 0;
    if (!resolve_operand(p, &d)) return false;
    Put({0x7A, 0x12});
    PutLong(static_cast<std::uint32_t>(d));
    Put({0x01, 0x00, 0x6D, 0xF2});
  }
  pushedBytes += 4;
  return !emitFailed;
}

bool LadderHitachiCompiler::emit_unsupported(PARAMETER*) {
  message_out("ERROR. xxxxx not supported by Hitachi compiler");
  return false;
}
