// Where each operand kind lives and the code that reaches, reads and writes
// it: area bases, offsets with their firmware gating, network registers
// through firmware service 0x3C, constants, bits and change flags, and the
// ParamRef a firmware service or function block receives.
#include "compiler/RtuRecords.h"
#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

// These numbers are arguments to AreaFrameOffset, which gives the frame slot that emit_load_area
// loads an area's base from.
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
// Must agree with the 0x07FF mask in LoadIndirectRegisterIndex: 2048 registers are indexes 0 to
// 2047.
constexpr int kLocalRegisters = 2048;
constexpr int kRegMax1024 = 1024;
constexpr int kTimersOldFirmware = 16;
constexpr int kPortLinkLimit = 256;
constexpr int kRecordSize = 48;  // one port or link
constexpr int kNetworkAddressService = 0x3C;
constexpr int kNetworkValueService = 0x20;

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

// For kinds that can be indexed, value packs a number together with flag bits. Index strips the
// flags; with kIndirectIndex set, the number names the local register that holds the real index,
// not the operand itself.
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

// The & 15 keeps the mask within one 16-bit word: sub1 = 3 gives 0x0008, sub1 = 15 gives 0x8000.
int BitMask(const PARAMETER* p) { return 1 << (p->sub1 & 15); }

}  // namespace

// Asking for the size also narrows the firmware range the program may run on, because the size
// ends up as a fixed number in the emitted offsets. Firmware up to 0x121D has 36-byte entries and
// caps the maximum; from 0x121E they are 48 bytes and the minimum is raised.
int LadderX86Compiler::ModuleEntrySize() {
  if (TargetFirmware() <= 0x121D) {
    LowerMaxFirmware(0x121D, "Func Indexing");
    return 36;
  }
  RaiseMinFirmware(0x121E, "Func Indexing");
  return 48;
}

// Gives the constant part of the address, to be added to the base AreaBase leaves in BX. A module
// operand of kind 1 with value 2 and sub1 3 is at 48 * 2 + 2 * 3 + 4 = 106, or at 82 with 36-byte
// entries. The 0 returned for an out-of-range number is no error signal, so CheckAddressable has
// to run first, as it does in resolve_operand.
int LadderX86Compiler::operand_offset(PARAMETER* p) {
  const int kind = p->kind;
  switch (kind) {
    case 1: case 2: return ModuleEntrySize() * p->value + 2 * p->sub1 + 4;
    case 3: case 4: case 12: case 13: return ModuleEntrySize() * p->value + 4;
    case 20: case 21: return ModuleEntrySize() * p->value + p->sub2;
    case 5: case 14: case 50: case 53: {
      const int index = Index(p);
      if (index >= kRegMax1024) RaiseMinFirmware(0x130F, "Reg max 1024");
      // For an indirect register AreaBase has already added the run-time index to BX, so nothing
      // is left to add here.
      if (IndirectIndex(p) || index >= kLocalRegisters) return 0;
      return 2 * index;
    }
    case 6:
      if (p->value >= kTimersOldFirmware) {
        if (TargetFirmware() < kTimerRegsFirmware) return 0;
        RaiseMinFirmware(kTimerRegsFirmware, "TimerReg max 16");
      }
      // Each timer takes four bytes, the status word first and the value after it: timer 3 has its
      // status at 12 and its value at 14.
      return 4 * p->value + 2;
    case 17: case 18: return 2 * p->sub2;
    case 22: case 23: case 24: case 25:
      if (Index(p) > kPortLinkLimit || IndirectIndex(p)) return 0;
      // Link 2 with sub2 = 5 is at 48 * 2 + 2 * 5 = 106. The indirect case returns 0 above because
      // AreaBase computes the same sum at run time.
      return kRecordSize * Index(p) + 2 * p->sub2;
    case 32: return 2 * p->sub1;
    case 33:
      RaiseMinFirmware(0x127A, "Timer Tick regs");
      return 16;
    default: return 0;
  }
}

// Offset of the word that takes the change flags, from the same area base as operand_offset. For
// modules it is the word just before the data at + 4. Kinds without such a word give 0, so callers
// must pick the kind first, as emit_mark_written and address_change_flag do.
int LadderX86Compiler::status_offset(PARAMETER* p) {
  switch (p->kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: return ModuleEntrySize() * p->value + 2;
    case 6:
      if (p->value >= kTimersOldFirmware && TargetFirmware() < kTimerRegsFirmware) return 0;
      return 4 * p->value;
    case 32: case 33: return 14;
    default: return 0;
  }
}

// ES:BX / EBX <- local register `index` of the local area, value in AX/EAX.
bool LadderX86Compiler::LoadLocalRegister(int index) {
  emit_load_area(AreaFrameOffset(kAreaLocal));
  emit_load_ax(2 * index);
  return !EmitFailed();
}

// AX <- the 0-based index of an indirect local register: the number held
// in local register (value & 0xFFF) is 1-based and moved by +/- sub2.
bool LadderX86Compiler::LoadIndirectRegisterIndex(PARAMETER* p) {
  LoadLocalRegister(Index(p));
  PutWordForm(Dec(AX));
  // sub2 is a sign and a size: 0x03 adds 3, 0x83 subtracts 3. With 10 in the register and sub2 =
  // 0x03, AX becomes 10 - 1 + 3 = 12.
  if (p->sub2 >= 0x80)
    PutWordForm(SubAxImm(Bits16, p->sub2 - 0x80));
  else if (p->sub2 != 0)
    PutWordForm(AddAxImm(Bits16, p->sub2));
  // Wraps the result into 0 to 2047, so a run-time number cannot lead out of the local area; a
  // register holding 0 with no offset gives 2047.
  return PutWordForm(AndAxImm(Bits16, 0x07FF));
}

// Moves BX on by the unsigned offset in AX and destroys AX. In 32-bit code the word operations
// before it leave the upper half of EAX as it was, so it is cleared before the 32-bit add. In
// 16-bit code ES stays as loaded.
bool LadderX86Compiler::AddAxToAreaBase() {
  if (Is32Bit()) return Put({MovzxWord(AX, AX), AddRegReg(AX, BX), MovRegReg(BX, AX)});
  return Put({AddRegRegAlt(AX, BX), XchgAx(BX)});
}

// Emits code that points ES:BX, or EBX in 32-bit code, at the operand's area, and for indirect
// operands at the operand itself. AX may hold a value about to be stored or a bit mask, so the
// indirect branches save it around their arithmetic. CX is not kept. Returns false for a kind it
// has no area for.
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
    // LoadIndirectRegisterIndex leaves BX at the local area, so the doubled index can be added
    // without loading the base again.
    Put({Push(AX)});
    LoadIndirectRegisterIndex(p);
    PutWordForm(AddRegReg(AX, AX));
    AddAxToAreaBase();
    Put({Pop(AX)});
  } else if ((kind == 24 || kind == 25) && !IndirectIndex(p)) {
    emit_load_area(AreaFrameOffset(kAreaLinks));
  } else if (kind == 24 || kind == 25) {
    // The link number is taken from a local register, unchanged.
    Put({Push(AX)});
    // Loading the register moves BX to the local area, which is why the links base is loaded only
    // after the arithmetic. The multiply is 8-bit, so just the low byte of the register counts: 3
    // with sub2 = 4 gives 3 * 48 + 2 * 4 = 152.
    LoadLocalRegister(Index(p));
    Put({MovReg8Imm(CL, kRecordSize), Mul8(CL)});
    PutWordForm(MovRegImm(Bits16, CX, 2 * p->sub2));
    PutWordForm(AddRegReg(AX, CX));
    emit_load_area(AreaFrameOffset(kAreaLinks));
    AddAxToAreaBase();
    Put({Pop(AX)});
  } else if (kind == kParamFormal) {
    // The ParamRef's value pointer.
    const Mem value = AtSi(FormalOffset(p->value, 0, 0));
    Put({Is32Bit() ? MovRegMem(BX, value) : LoadFarPointer(BX, value)});
  } else if (IsIntegerConstant(kind) || IsWideConstant(kind)) {
    return EmitConstantAddress(p);
  } else {
    return false;
  }
  return !EmitFailed();
}

void LadderX86Compiler::emit_load_area(PARAMETER* p) { AreaBase(p); }

// Displacement from SI of a field in the n-th ParamRef. The fields are value pointer, change-flag
// pointer, mask, register ID and module number, at 0, 4, 8, 10, 12 in 16-bit code and 0, 4, 8, 12,
// 16 in 32-bit code. The mask of parameter 2 is at 14 * 2 + 6 + 8 = 42, or 20 * 2 + 8 + 8 = 56.
// The layout must match the pushes in emit_push_fb_argument.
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
    // The offset is taken before EmitData adds the bytes, since it has to be the place where they
    // will start.
    Put({AddRegImm(Bits32, BX, DataOffset())});
    if (!EmitData(bytes, static_cast<std::size_t>(size))) MarkEmitFailed();
    return !EmitFailed();
  }
  // CS goes to ES because the constant lies in the code segment. The near call pushes the offset
  // of the byte after it, which is the constant's first byte, and the pop below moves that offset
  // to BX.
  Put({PushSeg(CS), PopSeg(ES), CallNear16(size)});  // the call steps over the value
  NoteDataInCode(size);
  if (!EmitCode(bytes, static_cast<std::size_t>(size))) MarkEmitFailed();
  return Put({Pop(BX)});
}

// Refuses what would reach outside an RTU area at run time.
bool LadderX86Compiler::CheckAddressable(PARAMETER* p) {
  const int kind = p->kind;
  if (IsLocalKind(kind) && Index(p) >= kLocalRegisters) {
    RefuseCell("Register index beyond 2047");
    return false;
  }
  if (kind == 6 && (p->value >= 64 || (p->value >= kTimersOldFirmware && TargetFirmware() < kTimerRegsFirmware))) {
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

// After success the operand is at BX plus *offset. Emitted code keeps AX, which store_operand and
// WriteBitWithMaskInAx need. Network registers come back with offset 0, as the service returns the
// complete address; in 16-bit code for firmware below 0x128A they fail here, and load_operand
// takes another way for reading them.
bool LadderX86Compiler::resolve_operand(PARAMETER* p, int* offset) {
  *offset = 0;
  if (!IsNetworkKind(p->kind)) {
    if (!CheckAddressable(p)) return false;
    if (!AreaBase(p)) return false;
    *offset = operand_offset(p);
    return true;
  }
  if (TargetFirmware() < kNetworkFirmware && !Is32Bit()) return false;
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
  // The service returns a segment in DX in 16-bit code, while kinds 55 and 56 keep the high word
  // of their value there.
  if (wide) Put({Push(DX)});
  Put({Push(AX), MovRegImm(CodeBits(), AX, 0)});
  if (IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    if (registerKind) {
      // Splits a 1-based number into offset and block as the constant case below does. A register
      // holding 131 gives 130: the offset is 130 & 0x3F = 2, and the rotation by 6 leaves 2 in the
      // low bits, so the block is 0x42. The second mask drops the bits the rotation brought round
      // to the top.
      PutWordForm(Dec(AX));
      Put({MovRegReg(BX, AX)});
      PutWordForm(AndAxImm(Bits16, 0x3F));
      Put({Push(AX), XchgAx(BX), MovReg8Imm(CL, 6)});  // the offset pushed
      PutWordForm(RorCl(AX));
      PutWordForm(AndAxImm(Bits16, 0x3F));
      Put({AddAlImm(0x40)});  // the block
    } else {
      Put({Push(AX), MovReg8Imm(AL, 0)});  // the register's value is the offset; block 0
    }
  } else {
    int a = 0;
    int b = 0;
    const int n = p->value;
    switch (kind) {
      // With n = 6 and sub1 = 5 this gives offset 16 * 2 + 5 = 37 in block 1. LoadNetworkValueOld
      // splits numbers the same way, so the two must change together.
      case 7: a = 16 * (n & 3) + p->sub1; b = (n >> 2) & 0x0F; break;
      case 8: case 15: a = n; b = 0x20; break;
      case 9: case 16: case 55: case 56: a = n & 0x3F; b = 0x40 + ((n >> 6) & 0x3F); break;
      case 64: case 65: case 66: a = n & 0x3F; b = 0; break;
      default: a = n; b = 0; break;  // 67, 68
    }
    PushByteValue(a);
    Put({MovReg8Imm(AL, b)});
  }
  Put({Push(AX)});  // the block
  if (IndirectRtu(p))
    LoadLocalRegister(p->sub2);
  else
    Put({MovReg8Imm(AL, p->sub2)});
  Put({Push(AX)});
  PushByteValue(kind >= 64 ? 1 : 0);  // the 4C flag
  emit_call_service(kNetworkAddressService);
  // Removes the four pushed arguments, four bytes each in 32-bit code and two in 16-bit code. The
  // address must reach BX before the pop below brings back the caller's AX.
  if (Is32Bit())
    Put({AddRegImm8(SP, 16), MovRegReg(BX, AX)});
  else
    Put({AddRegImm8(SP, 8), MovSegReg(ES, DX), XchgAx(BX)});
  Put({Pop(AX)});
  if (wide) Put({Pop(DX)});
  return !EmitFailed();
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
  // The far call below goes through BX, so the pushes in between must leave BX alone. The value
  // comes back in AX, as load_operand promises its callers.
  AreaBase(p);  // the service block
  PushByteValue(a);
  PushByteValue(b);
  PushByteValue(p->sub2);
  PushByteValue(kind >= 64 ? 1 : 0);  // the 4C flag
  return Put({CallFarMem(AtBx(kNetworkValueService, Disp::kShortest)), AddRegImm8(SP, 8)});
}

// Leaves a word in AX; a float or long goes to EAX in 32-bit code and to AX with the high word in
// DX in 16-bit code. store_operand expects its value in the same registers.
bool LadderX86Compiler::load_operand(PARAMETER* p) {
  const int kind = p->kind;
  // An integer constant is a word, zero-extended in 32-bit code.
  if (IsIntegerConstant(kind)) return Put({MovRegImm(CodeBits(), AX, p->value & 0xFFFF)});
  if (IsWideConstant(kind)) {
    // The float 1.0 is 0x3F800000, stored as sub1 = 0, sub2 = 0 and value = 0x3F80, so low is 0
    // and high is 0x3F80.
    const int low = ConstantByte(p, 0) | (ConstantByte(p, 1) << 8);
    const int high = ConstantByte(p, 2) | (ConstantByte(p, 3) << 8);
    if (Is32Bit()) return Put({MovRegImm(Bits32, AX, low | (high << 16))});
    return Put({MovRegImm(Bits16, AX, low), MovRegImm(Bits16, DX, high)});
  }
  int d = 0;
  if (kind == 55 || kind == 56) RaiseMinFirmware(kNetworkFirmware, "Netwk Reg func");
  if (IsNetworkKind(kind) && kind != 55 && kind != 56 && TargetFirmware() < kNetworkFirmware && !Is32Bit())
    return LoadNetworkValueOld(p);
  if (!resolve_operand(p, &d)) return false;
  if (kind == 20 || kind == 21) {
    emit_load_byte(d);
    return !EmitFailed();
  }
  bool wide = kind == 50 || kind == 53 || kind == 55 || kind == 56;
  if (kind == kParamFormal) {
    // A formal parameter's kind does not tell its width, so its type decides. type_check gets a
    // copy, which keeps the caller's record unchanged.
    PARAMETER work = *p;
    const int type = type_check(&work, kTypeNone);
    wide = type == kTypeFloat || type == kTypeLong;
  }
  if (wide && Is32Bit()) {
    emit_load_eax(d);
    return !EmitFailed();
  }
  emit_load_ax(d);
  if (wide) emit_load_dx(d + 2);
  return !EmitFailed();
}

// Expects the value already in AX, DX:AX or EAX and relies on resolve_operand keeping it. The
// change flag follows the store because marking a formal parameter loads its mask into AX.
bool LadderX86Compiler::store_operand(PARAMETER* p) {
  if (!is_writable(p)) return false;
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  PARAMETER work = *p;
  const int type = type_check(&work, kTypeInteger);
  const bool wide = type == kTypeFloat || type == kTypeLong;
  if (Is32Bit()) {
    // The prefix makes this a 16-bit store; without it EAX would also overwrite the word after the
    // operand.
    if (!wide) Put({OperandSize()});
    Put({MovMemReg(AtBx(d, Disp::kShortest), AX)});
  } else {
    Put({MovMemReg(AtBx(d, Disp::kShortest), AX)});
    if (wide) Put({MovMemReg(AtBx(d + 2, Disp::kShortest), DX)});
  }
  return !EmitFailed() && emit_mark_written(p);
}

// AX <- 1 << (R[index] - 1), the mask of a bit number held in a register.
bool LadderX86Compiler::LoadMaskFromRegister(int index) {
  LoadLocalRegister(index);
  PutWordForm(Dec(AX));
  // A register holding 4 gives a rotation by 3 and the mask 0x0008. Numbers outside 1 to 16 wrap:
  // 17 acts as 1 and 0 as 16.
  Put({AndAlImm(15), MovReg8Reg8(CL, AL)});
  PutWordForm(MovRegImm(Bits16, AX, 1));
  return PutWordForm(RolCl(AX));
}

// Leaves AX nonzero if the bit is set and zero if not; the result is the isolated bit, not 1.
bool LadderX86Compiler::test_bit(PARAMETER* p) {
  if (!load_operand(p)) return false;
  if (p->kind == kParamFormal) {
    // The ParamRef's mask into DX, and AX with it.
    PutWordForm(MovRegMem(DX, AtSi(FormalOffset(p->value, 8, 8))));
    if (Is32Bit()) return PutWordForm(AndRegReg(AX, DX));
    return Put({AndRegRegAlt(AX, DX)});
  }
  if (IndirectBit(p)) {
    // LoadMaskFromRegister uses both AX and CL, so the loaded word waits on the stack and returns
    // in CX only after the mask is complete.
    Put({Push(AX)});
    LoadMaskFromRegister(p->sub1);
    Put({Pop(CX)});
    return PutWordForm(AndRegReg(AX, CX));
  }
  return PutWordForm(AndAxImm(Bits16, BitMask(p)));
}

// Writes the truth value in AX to a bit; anything but zero counts as true. Both the setting and
// the clearing code are emitted, and a short jump picks one at run time.
bool LadderX86Compiler::store_bool(PARAMETER* p) {
  PutWordForm(OrRegReg(AX, AX));
  std::uint8_t* toClear = StartShortBranch(ShortJumpOpcode(kE));
  if (!emit_write_bit(1, p)) return false;
  std::uint8_t* overClear = StartShortBranch(kJmpShortOpcode);  // over the clearing code
  if (!toClear || !overClear) return false;
  // A short jump counts from the byte after its displacement. The first one lands just behind the
  // second jump, where the clearing code starts; the second lands at the current end of the code.
  const std::ptrdiff_t setLength = overClear + 1 - (toClear + 1);
  if (!emit_write_bit(0, p) || EmitFailed()) return false;
  const std::ptrdiff_t clearLength = CodeCursor() - (overClear + 1);
  // A short jump reaches at most 127 bytes forward, so longer code makes the store fail instead of
  // getting a wrapped displacement.
  if (setLength > 127 || clearLength > 127) return false;
  *toClear = static_cast<std::uint8_t>(setLength);
  *overClear = static_cast<std::uint8_t>(clearLength);
  return true;
}

// The bit of `p` whose mask is in AX: set with or, cleared with not/and.
bool LadderX86Compiler::WriteBitWithMaskInAx(int set, PARAMETER* p) {
  int d = 0;
  if (!resolve_operand(p, &d)) return false;
  if (set) return PutWordForm(OrMemReg(AtBx(d, Disp::kShortest), AX));
  PutWordForm(Not(AX));
  return PutWordForm(AndMemReg(AtBx(d, Disp::kShortest), AX));
}

bool LadderX86Compiler::emit_write_bit(bool set, PARAMETER* p) {
  if (p->kind == kParamFormal) {
    // The order matters: WriteBitWithMaskInAx takes its mask from what this call leaves in AX.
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
      PutWordForm(TestMemReg(AtBx(d, Disp::kShortest), AX));
      // The mask in AX has to outlast this call. It does, because marking a digital output only
      // loads the area base and ors a constant into memory.
      if (!MarkWrittenUnless(set, p)) return false;
    }
    return WriteBitWithMaskInAx(set, p);
  }
  const int mask = BitMask(p);
  if (digitalOutputBit) {
    if (!resolve_operand(p, &d)) return false;
    PutWordForm(TestMemImm16(AtBx(d, Disp::kShortest), mask));
    if (!MarkWrittenUnless(set, p)) return false;
  }
  if (!resolve_operand(p, &d)) return false;
  const Mem at = AtBx(d, Disp::kShortest);
  // With sub1 = 3, setting ors 0x0008 and clearing ands with 0xFFF7, leaving the other 15 bits as
  // they were.
  return PutWordForm(set ? OrMemImm16(at, mask) : AndMemImm16(at, mask ^ 0xFFFF));
}

// After a test of the output's bit: its change flag, skipped when the bit
// already has the value `set` gives it.
bool LadderX86Compiler::MarkWrittenUnless(bool set, PARAMETER* p) {
  // When setting, a nonzero test result means the bit is already 1 and the flag is skipped; when
  // clearing, a zero result means it is already 0. The jump must directly follow the test, whose
  // flags it reads.
  std::uint8_t* skip = StartShortBranch(ShortJumpOpcode(set ? kNe : kE));
  if (!skip) return false;
  emit_mark_written(p);
  return !EmitFailed() && LandShortBranch(skip);
}

// Sets the change flag belonging to a written operand. Analog outputs have one flag bit per sub1,
// digital outputs and clock registers use bit 0. Kinds not listed need no flag and count as
// success. BX is changed, and for a formal parameter AX too.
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
      // The ParamRef's change-flag pointer, then its mask or-ed in.
      LoadFormalPointer(FormalOffset(p->value, 4, 4));
      Put({MovRegMem(AX, AtSi(FormalOffset(p->value, 8, 8)))});
      PutWordForm(OrMemReg(AtBx(0, Disp::kShortest), AX));
      break;
    default: break;
  }
  return !EmitFailed();
}

// Gives the flag's address in place of setting it, for use in a ParamRef. The called block ors
// into that address without asking what kind it was given, so operands without a flag need an
// address as well. The 16-bit dummy overwrites AX.
bool LadderX86Compiler::address_change_flag(PARAMETER* p) {
  switch (p->kind) {
    case kParamAnalogOut:
    case kParamDigitalOutWord:
    case kParamDigitalOutBit:
    case kParamClockRegister:
      AreaBase(p);
      return Put({AddRegImm(CodeBits(), BX, status_offset(p))});
    default:
      // A dummy word: FFFF:000E / 0xFFFF000E.
      if (Is32Bit()) return Put({MovRegImm(Bits32, BX, static_cast<int>(0xFFFF000Eu))});
      return Put({MovRegImm(Bits16, AX, 0xFFFF), MovSegReg(ES, AX), MovRegImm(Bits16, BX, 0x000E)});
  }
}

// Stores the constant as EmitConstantAddress does, but leaves its address on the stack as the
// value pointer of a ParamRef.
bool LadderX86Compiler::PushConstantPointer(PARAMETER* p) {
  const bool wide = IsWideConstant(p->kind);
  const int size = wide ? 4 : 2;
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p->value & 0xFF),
                           static_cast<std::uint8_t>((p->value >> 8) & 0xFF), 0, 0};
  if (wide)
    for (int i = 0; i < 4; ++i) bytes[i] = ConstantByte(p, i);
  if (Is32Bit()) {
    emit_load_data_segment();
    Put({AddRegImm(Bits32, BX, DataOffset()), Push(BX)});
    if (!EmitData(bytes, static_cast<std::size_t>(size))) MarkEmitFailed();
    return !EmitFailed();
  }
  return PushRecordInCode(bytes, static_cast<std::size_t>(size));
}

// Builds one ParamRef on the stack. The stack grows downwards, so the last field goes first:
// module number, register ID, mask, change-flag pointer, value pointer. Some of the loaders reuse
// AX and BX, so each field is pushed before the next is worked out.
bool LadderX86Compiler::emit_push_fb_argument(PARAMETER* p) {
  if (p->kind == kParamFormal) {
    // Passing one's own formal parameter on: its ParamRef is copied.
    const int n = p->value;
    if (Is32Bit()) {
      for (int field : {16, 12, 8, 4, 0}) Put({MovRegMem(BX, AtSi(FormalOffset(n, 0, field))), Push(BX)});
      return !EmitFailed();
    }
    Put({MovRegMem(AX, AtSi(FormalOffset(n, 12, 0))), Push(AX)});
    // Field 8 is loaded like a far pointer merely to copy four bytes at once: BX carries the mask
    // and ES the register ID. Pushing ES before BX restores their order in memory.
    for (int field : {8, 4, 0}) LoadFormalPointer(FormalOffset(n, field, 0)), PushAreaPointer();
    return !EmitFailed();
  }
  PARAMETER work = *p;
  const bool network = work.kind == 7 || work.kind == 8 || work.kind == 9 || work.kind == 15 || work.kind == 16 ||
                       work.kind == 55 || work.kind == 56;
  if (network) {
    if (!emit_load_module_number(&work)) return false;
  } else {
    Put({MovReg8Imm(AL, 0)});
  }
  Put({Push(AX)});
  if (!load_register_id(&work)) return false;
  Put({Push(AX)});
  if (!load_bit_mask(&work)) return false;
  Put({Push(AX)});
  if (!address_change_flag(&work)) return false;
  PushAreaPointer();
  if (IsIntegerConstant(work.kind) || IsWideConstant(work.kind)) return PushConstantPointer(&work);
  int d = 0;
  if (!resolve_operand(&work, &d)) return false;
  // The short form sign-extends its byte, so it serves only offsets below 0x80; 0x80 itself would
  // be taken as -128.
  if (d != 0) Put({!Is32Bit() && d < 0x80 ? AddRegImm8(BX, d) : AddRegImm(CodeBits(), BX, d)});
  return PushAreaPointer();
}

bool LadderX86Compiler::PushAreaPointer() { return Is32Bit() ? Put({Push(BX)}) : Put({PushSeg(ES), Push(BX)}); }

bool LadderX86Compiler::PopAreaPointer() { return Is32Bit() ? Put({Pop(BX)}) : Put({Pop(BX), PopSeg(ES)}); }

bool LadderX86Compiler::LoadFormalPointer(int d) {
  return Put({Is32Bit() ? MovRegMem(BX, AtSi(d)) : LoadFarPointer(BX, AtSi(d))});
}

// Leaves in AX the number that identifies the operand, computed at run time if its index is held
// in a register. Constants get 0. Kinds outside the final list, such as 15, 32 and 64 to 68, are
// refused with a message, so they cannot be passed as a function block argument.
bool LadderX86Compiler::load_register_id(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) return Put({MovRegMem(AX, AtSi(FormalOffset(p->value, 10, 12)))});
  if (IsIntegerConstant(kind) || IsWideConstant(kind)) return Put({MovRegImm(CodeBits(), AX, 0)});
  const bool analog = kind == 1 || kind == 2 || kind == 7;
  if (analog && (IndirectIndex(p) || IndirectBit(p))) {
    if (IndirectIndex(p)) {
      LoadLocalRegister(Index(p));
      // Makes the 1-based number 0-based and multiplies it by 16: a register holding 3 gives 32,
      // to which the channel is added.
      Put({Dec(AX), MovReg8Imm(CL, 4)});
      PutWordForm(RolCl(AX));
    } else {
      PutWordForm(MovRegImm(Bits16, AX, Index(p) * 16));
    }
    if (IndirectBit(p)) {
      // LoadLocalRegister overwrites AX, so the first part of the sum waits on the stack and comes
      // back in DX.
      Put({Push(AX)});
      LoadLocalRegister(p->sub1);
      Put({Pop(DX)});
      return PutWordForm(AddRegRegAlt(AX, DX));
    }
    return PutWordForm(AddAxImm(Bits16, p->sub1));
  }
  const bool digital = kind == 3 || kind == 4 || kind == 8 || kind == 12 || kind == 13;
  const bool registerKind = kind == 5 || kind == 9 || kind == 14 || kind == 16 || kind == 50 || kind == 53 ||
                            kind == 55 || kind == 56;
  if ((digital || registerKind) && IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    // add ax,base-1: the register holds a 1-based number; a register word or
    // bit moves it by its offset, as its access does
    const int offset = IsLocalKind(kind) ? rtu_records::IndexOffset(*p) : 0;
    // A digital operand whose index register holds 3 gets 0x0802; a register operand holding 5,
    // with no offset, gets 0x1004.
    return Put({AddAxImm(CodeBits(), (digital ? 0x0800 : 0x1000) - 1 + offset)});
  }
  if ((kind == 24 || kind == 25) && IndirectIndex(p)) {
    LoadLocalRegister(Index(p));
    // Rotating by 3 multiplies by 8. The link number is used without subtracting 1, as in
    // AreaBase: 2 with sub2 = 5 gives 0x3015.
    Put({MovReg8Imm(CL, 3)});
    PutWordForm(RolCl(AX));
    return PutWordForm(AddAxImm(Bits16, 0x3000 + p->sub2));
  }
  switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 13: case 14: case 16:
    case 17: case 18: case 20: case 21: case 22: case 23: case 24: case 25: case 50: case 53: case 55: case 56:
      return Put({MovRegImm(CodeBits(), AX, register_number(p) & 0xFFFF)});
    default:
      message_out("  Error: Register ID not allowed");
      return false;
  }
}

bool LadderX86Compiler::load_bit_mask(PARAMETER* p) {
  if (p->kind == kParamFormal) return Put({MovRegMem(AX, AtSi(FormalOffset(p->value, 8, 8)))});
  if (IsBitKind(p->kind) && IndirectBit(p)) {
    LoadLocalRegister(p->sub1);
    // No masking with 15 is needed here, because a 16-bit rotation repeats after 16 steps.
    Put({Dec(AX), MovReg8Reg8Alt(CL, AL)});
    PutWordForm(MovRegImm(Bits16, AX, 1));
    return PutWordForm(RolCl(AX));
  }
  return Put({MovRegImm(CodeBits(), AX, BitMask(p))});
}

// Gives the 1-based bit number in AL: sub1 = 3 yields 4. An indirect operand's register already
// holds a 1-based number and is loaded as it is. Operands that are neither bits nor formal
// parameters return false.
bool LadderX86Compiler::emit_load_bit_index(PARAMETER* p) {
  if (IsBitKind(p->kind)) {
    if (IndirectBit(p)) return LoadLocalRegister(p->sub1);
    return Put({MovReg8Imm(AL, p->sub1 + 1)});
  }
  if (p->kind == kParamFormal) {
    PutWordForm(MovRegMem(DX, AtSi(FormalOffset(p->value, 8, 8))));
    // Count the rotations up to the mask's bit: AL = its 1-based number.
    return Put({MovReg8Imm(AL, 0), Ror1(DX), IncReg8(AL), Jcc(kAe, -6)});
  }
  return false;
}

// Returns false for operands that are not on the network; emit_push_fb_argument pushes 0 for those
// without calling this. A constant number sets AL only, while an indirect one loads the whole
// register word.
bool LadderX86Compiler::emit_load_module_number(PARAMETER* p) {
  const int kind = p->kind;
  if (kind == kParamFormal) return Put({MovRegMem(AX, AtSi(FormalOffset(p->value, 12, 16)))});
  const bool network = kind == 7 || kind == 8 || kind == 9 || kind == 15 || kind == 16 || kind == 55 || kind == 56;
  if (!network) return false;
  if (IndirectRtu(p)) return LoadLocalRegister(p->sub2);
  return Put({MovReg8Imm(AL, p->sub2)});
}
