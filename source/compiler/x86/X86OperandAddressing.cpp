// Where each operand kind lives and the code that reaches, reads and writes
// it: area bases, offsets with their firmware gating, network registers
// through firmware service 0x3C, constants, bits and change flags, and the
// ParamRef a firmware service or function block receives.
#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr int kAreaService = 1;
constexpr int kAreaModules = 2;
constexpr int kAreaLocal = 3;
constexpr int kAreaTimers = 4;
constexpr int kAreaSystem = 5;
constexpr int kAreaPorts = 6;
constexpr int kAreaLinks = 7;
constexpr int kAreaClock = 9;

constexpr int kNetworkFirmware = 0x128A;
constexpr int kTimerRegsFirmware = 0x128A;
constexpr int kLocalRegisters = 2048;
constexpr int kRegMax1024 = 1024;
constexpr int kTimersOldFirmware = 16;
constexpr int kPortLinkLimit = 256;
constexpr int kRecordSize = 48;  // one port or link

bool IsNetworkKind(int kind) {
  switch (kind) {
    case 7: case 8: case 9: case 15: case 16: case 55: case 56:
    case 64: case 65: case 66: case 67: case 68: return true;
    default: return false;
  }
}

bool IsModuleKind(int kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: case 20: case 21: return true;
    default: return false;
  }
}

bool IsLocalKind(int kind) { return kind == 5 || kind == 14 || kind == 50 || kind == 53; }

bool IsBitKind(int kind) {
  switch (kind) {
    case 12: case 13: case 14: case 15: case 16: case 18: case 21: case 23: case 25: return true;
    default: return false;
  }
}

bool IsIntegerConstant(int kind) { return kind == kParamIntConst || kind == kParamIntConst2; }
bool IsWideConstant(int kind) { return kind == kParamFloatConst || kind == kParamLongConst; }

int Index(const PARAMETER* p) { return p->value & kIndexMask; }
bool IndirectIndex(const PARAMETER* p) { return (p->value & kIndirectIndex) != 0; }
bool IndirectBit(const PARAMETER* p) { return (p->value & kIndirectBit) != 0; }
bool IndirectRtu(const PARAMETER* p) { return (p->value & kIndirectRtu) != 0; }

// The four bytes of a float or long constant: sub1, sub2, then the value's
// two low bytes.
std::uint8_t ConstantByte(const PARAMETER* p, int i) {
  switch (i) {
    case 0: return p->sub1;
    case 1: return p->sub2;
    case 2: return static_cast<std::uint8_t>(p->value & 0xFF);
    default: return static_cast<std::uint8_t>((p->value >> 8) & 0xFF);
  }
}

int BitMask(const PARAMETER* p) { return 1 << (p->sub1 & 15); }

}  // namespace

int LadderX86Compiler::ModuleEntrySize() {
  if (targetFirmware <= 0x121D) {
    LowerMaxFirmware(0x121D, "Func Indexing");
    return 36;
  }
  RaiseMinFirmware(0x121E, "Func Indexing");
  return 48;
}

int LadderX86Compiler::operand_offset(PARAMETER* p) {
  const int kind = p->kind;
  switch (kind) {
    case 1: case 2: return ModuleEntrySize() * p->value + 2 * p->sub1 + 4;
    case 3: case 4: case 12: case 13: return ModuleEntrySize() * p->value + 4;
    case 20: case 21: return ModuleEntrySize() * p->value + p->sub2;
    case 5: case 14: case 50: case 53: {
      const int index = Index(p);
      if (index >= kRegMax1024) RaiseMinFirmware(0x130F, "Reg max 1024");
      if (IndirectIndex(p) || index >= kLocalRegisters) return 0;
      return 2 * index;
    }
    case 6:
      if (p->value >= kTimersOldFirmware) {
        if (targetFirmware < kTimerRegsFirmware) return 0;
        RaiseMinFirmware(kTimerRegsFirmware, "TimerReg max 16");
      }
      return 4 * p->value + 2;
    case 17: case 18: return 2 * p->sub2;
    case 22: case 23: case 24: case 25:
      if (Index(p) > kPortLinkLimit || IndirectIndex(p)) return 0;
      return kRecordSize * Index(p) + 2 * p->sub2;
    case 32: return 2 * p->sub1;
    case 33:
      RaiseMinFirmware(0x127A, "Timer Tick regs");
      return 16;
    default: return 0;
  }
}

int LadderX86Compiler::status_offset(PARAMETER* p) {
  switch (p->kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: return ModuleEntrySize() * p->value + 2;
    case 6:
      if (p->value >= kTimersOldFirmware && targetFirmware < kTimerRegsFirmware) return 0;
      return 4 * p->value;
    case 32: case 33: return 14;
    default: return 0;
  }
}

// ES:BX / EBX <- local register `index` of the local area, value in AX/EAX.
bool LadderX86Compiler::LoadLocalRegister(int index) {
  emit_load_area(AreaFrameOffset(kAreaLocal));
  emit_load_ax(2 * index);
  return !emitFailed;
}

// AX <- the 0-based index of an indirect local register: the number held
// in local register (value & 0xFFF) is 1-based and moved by +/- sub2.
bool LadderX86Compiler::LoadIndirectRegisterIndex(PARAMETER* p) {
  LoadLocalRegister(Index(p));
  PutOperandSizePrefix(), Put({0x48});  // dec ax
  if (p->sub2 >= 0x80) {
    PutOperandSizePrefix(), Put({0x2D}), PutWord(p->sub2 - 0x80);  // sub ax,m
  } else if (p->sub2 != 0) {
    PutOperandSizePrefix(), Put({0x05}), PutWord(p->sub2);  // add ax,sub2
  }
  PutOperandSizePrefix(), Put({0x25, 0xFF, 0x07});  // and ax,0x07FF
  return !emitFailed;
}

bool LadderX86Compiler::AreaBase(PARAMETER* p) {
  const int kind = p->kind;
  if (IsNetworkKind(kind)) {
    emit_load_area(AreaFrameOffset(kAreaService));
  } else if (IsModuleKind(kind)) {
    emit_load_area(AreaFrameOffset(kAreaModules));
  } else if (kind == 6) {
    emit_load_area(AreaFrameOffset(kAreaTimers));
  } else if (kind == 17 || kind == 18) {
    emit_load_area(AreaFrameOffset(kAreaSystem));
  } else if (kind == 22 || kind == 23) {
    emit_load_area(AreaFrameOffset(kAreaPorts));
  } else if (kind == 32 || kind == 33) {
    emit_load_area(AreaFrameOffset(kAreaClock));
  } else if (IsLocalKind(kind) && !IndirectIndex(p)) {
    emit_load_area(AreaFrameOffset(kAreaLocal));
  } else if (IsLocalKind(kind)) {
    RaiseMinFirmware(0x130F, "Indirect Reg");
    Put({0x50});  // push ax
    LoadIndirectRegisterIndex(p);
    PutOperandSizePrefix(), Put({0x03, 0xC0});  // add ax,ax
    if (Is32Bit())
      Put({0x0F, 0xB7, 0xC0, 0x03, 0xC3, 0x8B, 0xD8});  // movzx eax,ax; add eax,ebx; mov ebx,eax
    else
      Put({0x01, 0xD8, 0x93});  // add ax,bx; xchg ax,bx
    Put({0x58});                // pop ax
  } else if ((kind == 24 || kind == 25) && !IndirectIndex(p)) {
    emit_load_area(AreaFrameOffset(kAreaLinks));
  } else if (kind == 24 || kind == 25) {
    // The link number is taken from a local register, unchanged.
    Put({0x50});
    LoadLocalRegister(Index(p));
    Put({0xB1, 0x30, 0xF6, 0xE1});  // mov cl,48; mul cl
    PutOperandSizePrefix(), Put({0xB9}), PutWord(2 * p->sub2);  // mov cx,2*sub2
    PutOperandSizePrefix(), Put({0x03, 0xC1});                 // add ax,cx
    emit_load_area(AreaFrameOffset(kAreaLinks));
    if (Is32Bit())
      Put({0x0F, 0xB7, 0xC0, 0x03, 0xC3, 0x8B, 0xD8});
    else
      Put({0x01, 0xD8, 0x93});
    Put({0x58});
  } else if (kind == kParamFormal) {
    // The ParamRef's value pointer.
    if (Is32Bit())
      Put({0x8B}), PutSiModRM(3, FormalOffset(p->value, 0, 0));  // mov ebx,[esi+d]
    else
      Put({0x36, 0xC4}), PutSiModRM(3, FormalOffset(p->value, 0, 0));  // les bx,ss:[si+d]
  } else if (IsIntegerConstant(kind) || IsWideConstant(kind)) {
    return EmitConstantAddress(p);
  } else {
    return false;
  }
  return !emitFailed;
}

void LadderX86Compiler::emit_load_area(PARAMETER* p) { AreaBase(p); }

int LadderX86Compiler::FormalOffset(int n, int field16, int field32) const {
  return Is32Bit() ? 20 * n + 8 + field32 : 14 * n + 6 + field16;
}

// ES:BX / EBX <- the constant's bytes: in 16-bit code they sit in the code,
// stepped over by a call whose return address is their address.
bool LadderX86Compiler::EmitConstantAddress(PARAMETER* p) {
  const bool wide = IsWideConstant(p->kind);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p->value & 0xFF),
                           static_cast<std::uint8_t>((p->value >> 8) & 0xFF), 0, 0};
  if (wide)
    for (int i = 0; i < 4; ++i) bytes[i] = ConstantByte(p, i);
  const int size = wide ? 4 : 2;
  if (Is32Bit()) {
    emit_load_data_segment();
    Put({0x81, 0xC3});  // add ebx,dataOffset
    PutWideImm(dataOffset);
    if (!EmitData(bytes, static_cast<std::size_t>(size))) emitFailed = true;
    return !emitFailed;
  }
  Put({0x0E, 0x07, 0xE8, static_cast<std::uint8_t>(size), 0x00});  // push cs; pop es; call over
  NoteDataInCode(size);
  if (!EmitCode(bytes, static_cast<std::size_t>(size))) emitFailed = true;
  return Put({0x5B});  // pop bx
}

// Refuses what would reach outside an RTU area at run time.
bool LadderX86Compiler::CheckAddressable(PARAMETER* p) {
  const int kind = p->kind;
  if (IsLocalKind(kind) && Index(p) >= kLocalRegisters) {
    RefuseCell("Register index beyond 2047");
    return false;
  }
  if (kind == 6 && (p->value >= 64 || (p->value >= kTimersOldFirmware && targetFirmware < kTimerRegsFirmware))) {
    RefuseCell("Timer register beyond the firmware's timers");
    return false;
  }
  if ((kind == 22 || kind == 23) && IndirectIndex(p)) {
    RefuseCell("Port registers cannot be indexed");
    return false;
  }
  if ((kind >= 22 && kind <= 25) && !IndirectIndex(p) && Index(p) > kPortLinkLimit) {
    RefuseCell("Port or link number beyond 256");
    return false;
  }
  if ((kind == 24 || kind == 25 || IsLocalKind(kind)) && IndirectIndex(p) && Index(p) >= kLocalRegisters) {
    RefuseCell("Register index beyond 2047");
    return false;
  }
  return true;
}

bool LadderX86Compiler::resolve_operand(PARAMETER* p, int* offset) {
  *offset = 0;
  if (!IsNetworkKind(p->kind)) {
    if (!CheckAddressable(p)) return false;
    if (!AreaBase(p)) return false;
    *offset = operand_offset(p);
    return true;
  }
  if (targetFirmware < kNetworkFirmware && !Is32Bit()) return false;
  RaiseMinFirmware(kNetworkFirmware, "Netwk Reg func");
  return CallNetworkAddressService(p);
}

// Service 0x3C gives the address of a network register: pushed are the
// register's offset and block, the RTU number and the 4C flag. AX (and DX)
// survive the call.
bool LadderX86Compiler::CallNetworkAddressService(PARAMETER* p) {
  const int kind = p->kind;
  const bool wide = kind == 55 || kind == 56;
  const bool registerKind = kind == 9 || kind == 16 || wide;
  if (wide) Put({0x52});  // push dx
  Put({0x50, 0xB8});      // push ax; mov ax,0
  PutWideImm(0);
  if (IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    if (registerKind) {
      PutOperandSizePrefix(), Put({0x48});              // dec ax
      Put({0x8B, 0xD8});                                // mov bx,ax
      PutOperandSizePrefix(), Put({0x25, 0x3F, 0x00});  // and ax,0x3F
      Put({0x50, 0x93, 0xB1, 0x06});                    // push ax (offset); xchg ax,bx; mov cl,6
      PutOperandSizePrefix(), Put({0xD3, 0xC8});        // ror ax,cl
      PutOperandSizePrefix(), Put({0x25, 0x3F, 0x00});
      Put({0x04, 0x40});  // add al,0x40 (block)
    } else {
      Put({0x50, 0xB0, 0x00});  // the register's value is the offset; block 0
    }
  } else {
    int a = 0;
    int b = 0;
    const int n = p->value;
    switch (kind) {
      case 7: a = 16 * (n & 3) + p->sub1; b = (n >> 2) & 0x0F; break;
      case 8: case 15: a = n; b = 0x20; break;
      case 9: case 16: case 55: case 56: a = n & 0x3F; b = 0x40 + ((n >> 6) & 0x3F); break;
      case 64: case 65: case 66: a = n & 0x3F; b = 0; break;
      default: a = n; b = 0; break;  // 67, 68
    }
    Put({0xB0, static_cast<std::uint8_t>(a), 0x50, 0xB0, static_cast<std::uint8_t>(b)});
  }
  Put({0x50});  // push block
  if (IndirectRtu(p))
    LoadLocalRegister(p->sub2);
  else
    Put({0xB0, p->sub2});
  const std::uint8_t flag4C = kind >= 64 ? 1 : 0;
  Put({0x50, 0xB0, flag4C, 0x50});
  emit_load_system_area();
  if (Is32Bit())
    Put({0xFF, 0x53, 0x3C, 0x83, 0xC4, 0x10, 0x8B, 0xD8});  // call [ebx+0x3C]; add esp,16; mov ebx,eax
  else
    Put({0x26, 0xFF, 0x5F, 0x3C, 0x83, 0xC4, 0x08, 0x8E, 0xC2, 0x93});  // ...; mov es,dx; xchg ax,bx
  Put({0x58});               // pop ax
  if (wide) Put({0x5A});     // pop dx
  return !emitFailed;
}

// Below firmware 1.28a a network value is read through service 0x20.
bool LadderX86Compiler::LoadNetworkValueOld(PARAMETER* p) {
  if (p->value & (kIndirectIndex | kIndirectBit | kIndirectRtu)) {
    message_out("  ERROR: Indirect Addressing not allowed for this RTU firmware.");
    return false;
  }
  const int kind = p->kind;
  const int n = p->value;
  int a = n;
  int b = 0;
  switch (kind) {
    case 7: a = 16 * (n & 3) + p->sub1; b = (n >> 2) & 0x0F; break;
    case 8: case 15: b = 0x20; break;
    case 9: case 16: a = n & 0x3F; b = 0x40 + ((n >> 6) & 0x3F); break;
    case 64: case 65: case 66: a = n & 0x3F; break;
    default: break;
  }
  AreaBase(p);
  const std::uint8_t flag4C = kind >= 64 ? 1 : 0;
  Put({0xB0, static_cast<std::uint8_t>(a), 0x50, 0xB0, static_cast<std::uint8_t>(b), 0x50, 0xB0, p->sub2, 0x50,
       0xB0, flag4C, 0x50, 0x26, 0xFF, 0x5F, 0x20, 0x83, 0xC4, 0x08});
  return !emitFailed;
}

bool LadderX86Compiler::load_operand(PARAMETER* p) {
  const int kind = p->kind;
  if (IsIntegerConstant(kind)) {
    Put({0xB8});
    return PutWideImm(p->value);
  }
  if (IsWideConstant(kind)) {
    if (Is32Bit()) return Put({0xB8, ConstantByte(p, 0), ConstantByte(p, 1), ConstantByte(p, 2), ConstantByte(p, 3)});
    return Put({0xB8, ConstantByte(p, 0), ConstantByte(p, 1), 0xBA, ConstantByte(p, 2), ConstantByte(p, 3)});
  }
  int d = 0;
  if (kind == 55 || kind == 56) RaiseMinFirmware(kNetworkFirmware, "Netwk Reg func");
  if (IsNetworkKind(kind) && kind != 55 && kind != 56 && targetFirmware < kNetworkFirmware && !Is32Bit())
    return LoadNetworkValueOld(p);
  if (!resolve_operand(p, &d)) return false;
  if (kind == 20 || kind == 21) {
    emit_load_byte(d);
    return !emitFailed;
  }
  bool wide = kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if (kind == kParamFormal) {
    PARAMETER work = *p;
    const int type = type_check(&work, kTypeNone);
    wide = type == kTypeFloat || type == kTypeLong;
  }
  if (wide && Is32Bit()) {
    emit_load_eax(d);
    return !emitFailed;
  }
  emit_load_ax(d);
  if (wide) emit_load_dx(d + 2);
  return !emitFailed;
}

bool LadderX86Compiler::store_operand(PARAMETER* p) {
  if (!is_writable(p)) return false;
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  const bool wide = type == kTypeFloat || type == kTypeLong;
  if (Is32Bit()) {
    if (!wide) Put({0x66});
    Put({0x89});
    PutModRM(0, d);  // mov [ebx+d],ax / eax
  } else {
    Put({0x26, 0x89});
    PutModRM(0, d);  // mov es:[bx+d],ax
    if (wide) Put({0x26, 0x89}), PutModRM(2, d + 2);  // mov es:[bx+d+2],dx
  }
  return !emitFailed && emit_mark_written(p);
}

// AX <- 1 << (R[index] - 1), the mask of a bit number held in a register.
bool LadderX86Compiler::LoadMaskFromRegister(int index) {
  LoadLocalRegister(index);
  PutOperandSizePrefix(), Put({0x48});        // dec ax
  Put({0x24, 0x0F, 0x8A, 0xC8});              // and al,15; mov cl,al
  PutOperandSizePrefix(), Put({0xB8, 0x01, 0x00});  // mov ax,1
  PutOperandSizePrefix(), Put({0xD3, 0xC0});        // rol ax,cl
  return !emitFailed;
}

bool LadderX86Compiler::test_bit(PARAMETER* p) {
  if (!load_operand(p)) return false;
  if (p->kind == kParamFormal) {
    const int d = FormalOffset(p->value, 8, 8);
    if (Is32Bit())
      Put({0x66, 0x8B}), PutSiModRM(2, d), Put({0x66, 0x23, 0xC2});  // mov dx,mask; and ax,dx
    else
      Put({0x36, 0x8B}), PutSiModRM(2, d), Put({0x21, 0xD0});
    return !emitFailed;
  }
  if (IndirectBit(p)) {
    Put({0x50});  // push ax
    LoadMaskFromRegister(p->sub1);
    Put({0x59});                                // pop cx
    PutOperandSizePrefix(), Put({0x23, 0xC1});  // and ax,cx
    return !emitFailed;
  }
  PutOperandSizePrefix(), Put({0x25});  // and ax,mask
  return PutWord(BitMask(p));
}

bool LadderX86Compiler::store_bool(PARAMETER* p) {
  PutOperandSizePrefix(), Put({0x0B, 0xC0, 0x74, 0x00});  // or ax,ax; jz clear
  std::uint8_t* toClear = codeCursor - 1;
  if (!emit_write_bit(1, p)) return false;
  Put({0xEB, 0x00});  // jmp over the clearing code
  std::uint8_t* overClear = codeCursor - 1;
  const std::ptrdiff_t setLength = overClear + 1 - (toClear + 1);
  if (!emit_write_bit(0, p) || emitFailed) return false;
  const std::ptrdiff_t clearLength = codeCursor - (overClear + 1);
  if (setLength > 127 || clearLength > 127) return false;
  *toClear = static_cast<std::uint8_t>(setLength);
  *overClear = static_cast<std::uint8_t>(clearLength);
  return true;
}

// The bit of `p` whose mask is in AX: set with or, cleared with not/and.
bool LadderX86Compiler::WriteBitWithMaskInAx(int set, PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  if (set) {
    Is32Bit() ? Put({0x66, 0x09}) : Put({0x26, 0x09});  // or [bx+d],ax
  } else {
    Is32Bit() ? Put({0x66, 0xF7, 0xD0, 0x66, 0x21}) : Put({0xF7, 0xD0, 0x26, 0x21});  // not ax; and
  }
  return PutModRM(0, d);
}

bool LadderX86Compiler::emit_write_bit(bool set, PARAMETER* p) {
  if (p->kind == kParamFormal) {
    emit_mark_written(p);  // leaves the ParamRef's mask in AX
    return WriteBitWithMaskInAx(set, p);
  }
  const bool digitalOutputBit = p->kind == kParamDigitalOutBit;
  int d = 0;
  if (IndirectBit(p)) {
    LoadMaskFromRegister(p->sub1);
    if (digitalOutputBit) {
      // The change flag only when the output really changes.
      if (!resolve_operand(p, &d)) return false;
      Is32Bit() ? Put({0x66, 0x85}) : Put({0x26, 0x85});  // test [bx+d],ax
      PutModRM(0, d);
      Put({static_cast<std::uint8_t>(set ? 0x75 : 0x74), 0x00});
      std::uint8_t* skip = codeCursor - 1;
      std::uint8_t* from = codeCursor;
      emit_mark_written(p);
      if (emitFailed || codeCursor - from > 127) return false;
      *skip = static_cast<std::uint8_t>(codeCursor - from);
    }
    return WriteBitWithMaskInAx(set, p);
  }
  const int mask = BitMask(p);
  if (digitalOutputBit) {
    if (!resolve_operand(p, &d)) return false;
    Is32Bit() ? Put({0x66, 0xF7}) : Put({0x26, 0xF7});  // test word [bx+d],m
    PutModRM(0, d);
    PutWord(mask);
    Put({static_cast<std::uint8_t>(set ? 0x75 : 0x74), 0x00});
    std::uint8_t* skip = codeCursor - 1;
    std::uint8_t* from = codeCursor;
    emit_mark_written(p);
    if (emitFailed || codeCursor - from > 127) return false;
    *skip = static_cast<std::uint8_t>(codeCursor - from);
  }
  if (!resolve_operand(p, &d)) return false;
  Is32Bit() ? Put({0x66, 0x81}) : Put({0x26, 0x81});
  PutModRM(set ? 1 : 4, d);  // or / and word [bx+d],imm16
  return PutWord(set ? mask : (mask ^ 0xFFFF));
}

bool LadderX86Compiler::emit_mark_written(PARAMETER* p) {
  switch (p->kind) {
    case kParamAnalogOut:
      AreaBase(p);
      emit_or_mem_imm16(status_offset(p), BitMask(p));
      break;
    case kParamDigitalOutWord:
    case kParamDigitalOutBit:
    case kParamClockRegister:
      AreaBase(p);
      emit_or_mem_imm16(status_offset(p), 1);
      break;
    case kParamFormal:
      if (Is32Bit()) {
        Put({0x8B}), PutSiModRM(3, FormalOffset(p->value, 4, 4));  // mov ebx,changeFlagPtr
        Put({0x8B}), PutSiModRM(0, FormalOffset(p->value, 8, 8));  // mov eax,mask
        Put({0x66, 0x09, 0x03});                                   // or [ebx],ax
      } else {
        Put({0x36, 0xC4}), PutSiModRM(3, FormalOffset(p->value, 4, 4));  // les bx,ss:[si+d]
        Put({0x36, 0x8B}), PutSiModRM(0, FormalOffset(p->value, 8, 8));  // mov ax,ss:[si+d]
        Put({0x26, 0x09, 0x07});                                         // or es:[bx],ax
      }
      break;
    default: break;
  }
  return !emitFailed;
}

bool LadderX86Compiler::address_change_flag(PARAMETER* p) {
  switch (p->kind) {
    case kParamAnalogOut:
    case kParamDigitalOutWord:
    case kParamDigitalOutBit:
    case kParamClockRegister:
      AreaBase(p);
      Put({0x81, 0xC3});  // add bx,flag offset
      return PutWideImm(status_offset(p));
    default:
      // A dummy word: FFFF:000E / 0xFFFF000E.
      if (Is32Bit()) return Put({0xBB, 0x0E, 0x00, 0xFF, 0xFF});
      return Put({0xB8, 0xFF, 0xFF, 0x8E, 0xC0, 0xBB, 0x0E, 0x00});
  }
}

bool LadderX86Compiler::PushConstantPointer(PARAMETER* p) {
  const bool wide = IsWideConstant(p->kind);
  const int size = wide ? 4 : 2;
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p->value & 0xFF),
                           static_cast<std::uint8_t>((p->value >> 8) & 0xFF), 0, 0};
  if (wide)
    for (int i = 0; i < 4; ++i) bytes[i] = ConstantByte(p, i);
  if (Is32Bit()) {
    emit_load_data_segment();
    Put({0x81, 0xC3});
    PutWideImm(dataOffset);
    Put({0x53});
    if (!EmitData(bytes, static_cast<std::size_t>(size))) emitFailed = true;
    return !emitFailed;
  }
  // push cs; a call over the value pushes its address.
  Put({0x0E, 0xE8, static_cast<std::uint8_t>(size), 0x00});
  NoteDataInCode(size);
  if (!EmitCode(bytes, static_cast<std::size_t>(size))) emitFailed = true;
  return !emitFailed;
}

bool LadderX86Compiler::emit_push_fb_argument(PARAMETER* p) {
  if (p->kind == kParamFormal) {
    // Passing one's own formal parameter on: its ParamRef is copied.
    const int n = p->value;
    if (Is32Bit()) {
      for (int field : {16, 12, 8, 4, 0}) Put({0x8B}), PutSiModRM(3, FormalOffset(n, 0, field)), Put({0x53});
      return !emitFailed;
    }
    Put({0x36, 0x8B}), PutSiModRM(0, FormalOffset(n, 12, 0)), Put({0x50});
    for (int field : {8, 4, 0}) Put({0x36, 0xC4}), PutSiModRM(3, FormalOffset(n, field, 0)), Put({0x06, 0x53});
    return !emitFailed;
  }
  PARAMETER work = *p;
  const bool network = work.kind == 7 || work.kind == 8 || work.kind == 9 || work.kind == 15 || work.kind == 16 ||
                       work.kind == 55 || work.kind == 56;
  if (network) {
    if (!emit_load_module_number(&work)) return false;
  } else {
    Put({0xB0, 0x00});
  }
  Put({0x50});
  if (!load_register_id(&work)) return false;
  Put({0x50});
  if (!load_bit_mask(&work)) return false;
  Put({0x50});
  if (!address_change_flag(&work)) return false;
  Is32Bit() ? Put({0x53}) : Put({0x06, 0x53});
  if (IsIntegerConstant(work.kind) || IsWideConstant(work.kind)) return PushConstantPointer(&work);
  int d = 0;
  if (!resolve_operand(&work, &d)) return false;
  if (d != 0) {
    if (Is32Bit())
      Put({0x81, 0xC3}), PutWideImm(d);
    else if (d < 0x80)
      Put({0x83, 0xC3, static_cast<std::uint8_t>(d)});
    else
      Put({0x81, 0xC3}), PutWord(d);
  }
  return Is32Bit() ? Put({0x53}) : Put({0x06, 0x53});
}

bool LadderX86Compiler::load_register_id(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) {
    if (Is32Bit()) return Put({0x8B}) && PutSiModRM(0, FormalOffset(p->value, 10, 12));
    return Put({0x36, 0x8B}) && PutSiModRM(0, FormalOffset(p->value, 10, 12));
  }
  if (IsIntegerConstant(kind) || IsWideConstant(kind)) {
    Put({0xB8});
    return PutWideImm(0);
  }
  const bool analog = kind == 1 || kind == 2 || kind == 7;
  if (analog && (IndirectIndex(p) || IndirectBit(p))) {
    if (IndirectIndex(p)) {
      LoadLocalRegister(Index(p));
      Put({0x48, 0xB1, 0x04});                    // dec ax; mov cl,4
      PutOperandSizePrefix(), Put({0xD3, 0xC0});  // rol ax,cl
    } else {
      PutOperandSizePrefix(), Put({0xB8}), PutWord(Index(p) * 16);
    }
    if (IndirectBit(p)) {
      Put({0x50});
      LoadLocalRegister(p->sub1);
      Put({0x5A});                                // pop dx
      PutOperandSizePrefix(), Put({0x01, 0xD0});  // add ax,dx
    } else {
      PutOperandSizePrefix(), Put({0x05}), PutWord(p->sub1);
    }
    return !emitFailed;
  }
  const bool digital = kind == 3 || kind == 4 || kind == 8 || kind == 12 || kind == 13;
  const bool registerKind = kind == 5 || kind == 9 || kind == 14 || kind == 16 || kind == 50 || kind == 53 ||
                            kind == 55 || kind == 56;
  if ((digital || registerKind) && IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    Put({0x05});  // add ax,base-1: the register holds a 1-based number
    return PutWideImm((digital ? 0x0800 : 0x1000) - 1);
  }
  if ((kind == 24 || kind == 25) && IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    Put({0xB1, 0x03});
    PutOperandSizePrefix(), Put({0xD3, 0xC0});  // rol ax,3
    PutOperandSizePrefix(), Put({0x05});
    return PutWord(0x3000 + p->sub2);
  }
  switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 13: case 14: case 16:
    case 17: case 18: case 20: case 21: case 22: case 23: case 24: case 25: case 50: case 53: case 55: case 56:
      Put({0xB8});
      return PutWideImm(register_number(p));
    default:
      message_out("  Error: Register ID not allowed");
      return false;
  }
}

bool LadderX86Compiler::load_bit_mask(PARAMETER* p) {
  if (p->kind == kParamFormal) {
    if (Is32Bit()) return Put({0x8B}) && PutSiModRM(0, FormalOffset(p->value, 8, 8));
    return Put({0x36, 0x8B}) && PutSiModRM(0, FormalOffset(p->value, 8, 8));
  }
  if (IsBitKind(p->kind) && IndirectBit(p)) {
    LoadLocalRegister(p->sub1);
    Put({0x48, 0x88, 0xC1});                          // dec ax; mov cl,al
    PutOperandSizePrefix(), Put({0xB8, 0x01, 0x00});  // mov ax,1
    PutOperandSizePrefix(), Put({0xD3, 0xC0});        // rol ax,cl
    return !emitFailed;
  }
  Put({0xB8});
  return PutWideImm(BitMask(p));
}

bool LadderX86Compiler::emit_load_bit_index(PARAMETER* p) {
  if (IsBitKind(p->kind)) {
    if (IndirectBit(p)) return LoadLocalRegister(p->sub1);
    return Put({0xB0, static_cast<std::uint8_t>(p->sub1 + 1)});
  }
  if (p->kind == kParamFormal) {
    const int d = FormalOffset(p->value, 8, 8);
    if (Is32Bit())
      Put({0x66, 0x8B}), PutSiModRM(2, d);
    else
      Put({0x36, 0x8B}), PutSiModRM(2, d);
    // Count the rotations up to the mask's bit: AL = its 1-based number.
    return Put({0xB0, 0x00, 0xD1, 0xCA, 0xFE, 0xC0, 0x73, 0xFA});
  }
  return false;
}

bool LadderX86Compiler::emit_load_module_number(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) {
    if (Is32Bit()) return Put({0x8B}) && PutSiModRM(0, FormalOffset(p->value, 12, 16));
    return Put({0x36, 0x8B}) && PutSiModRM(0, FormalOffset(p->value, 12, 16));
  }
  const bool network = kind == 7 || kind == 8 || kind == 9 || kind == 15 || kind == 16 || kind == 55 || kind == 56;
  if (!network) return false;
  if (IndirectRtu(p)) return LoadLocalRegister(p->sub2);
  return Put({0xB0, p->sub2});
}
