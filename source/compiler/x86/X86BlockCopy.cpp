// The block copy: n words (or n floats or longs) from a source block, or one
// constant, into a destination block. Every block must stay within its RTU
// area, so the count is a constant and the bounds are checked here; only a
// source block named by a register is bounded at run time.
#include <cstdint>

#include "compiler/x86/LadderX86Compiler.h"

using namespace x86;

namespace {

constexpr int kBlockCopyFirmware32 = 0x141F;
constexpr int kTimerRegsFirmware = 0x128A;
constexpr std::int32_t kIndirectBits = 0xE000;
constexpr std::int64_t kLocalRegisters = 2048;
constexpr std::int64_t kNetworkBlock = 64;

bool IsConstantKind(int kind) {
  return kind == kParamIntConst || kind == kParamIntConst2 || kind == kParamFloatConst || kind == kParamLongConst;
}

bool IsSourceKind(int kind) {
  switch (kind) {
    case 1: case 5: case 7: case 8: case 9: case 11: case 50: case 51: case 53: case 54: case 55: case 56: return true;
    default: return false;
  }
}

// Words of the network analogue block from the point's word on.
std::int64_t NetAnalogEnd(const PARAMETER& p, std::int64_t n) { return 16 * (p.value % 4) + p.sub1 + n; }

}  // namespace

bool LadderX86Compiler::BlockCopyDestinationFits(const PARAMETER& p, std::int64_t n) {
  const std::int64_t v = p.value;
  switch (p.kind) {
    case kParamRegister: return v + n <= kLocalRegisters;
    case kParamFloatRegister:
    case kParamLongRegister: return v + 2 * n <= kLocalRegisters;
    case kParamNetDigitalWord:
    case kParamNetRegister: return v % kNetworkBlock + n <= kNetworkBlock;
    case kParamNetAnalog: return NetAnalogEnd(p, n) <= kNetworkBlock;
    case kParamNetFloatRegister:
    case kParamNetLongRegister: return v % kNetworkBlock + 2 * n <= kNetworkBlock;
    case kParamTimer: return v + n <= (TargetFirmware() < kTimerRegsFirmware ? 16 : 64);
    case kParamPortRegister: return v + n <= 16;
    case kParamLinkRegister: return v + n <= 256;
    default: return false;
  }
}

bool LadderX86Compiler::BlockCopySourceFits(const PARAMETER& p, std::int64_t n) {
  const std::int64_t v = p.value;
  switch (p.kind) {
    // A direct local register block is checked like a destination.
    case kParamRegister: return (p.value & kIndirectBits) != 0 || v + n <= kLocalRegisters;
    case kParamFloatRegister:
    case kParamLongRegister: return v + 2 * n <= kLocalRegisters;
    case kParamAnalogIn: return p.sub1 + n <= 8;
    case kParamNetAnalog: return NetAnalogEnd(p, n) <= kNetworkBlock;
    case kParamNetDigitalWord:
    case kParamNetRegister: return v % kNetworkBlock + n <= kNetworkBlock;
    case kParamNetFloatRegister:
    case kParamNetLongRegister: return v % kNetworkBlock + 2 * n <= kNetworkBlock;
    default: return true;
  }
}

bool LadderX86Compiler::BlockCopyChecks(FUNCTYPE& cell, int* type) {
  PARAMETER* dest = &cell.param[0];
  PARAMETER* src = &cell.param[1];
  PARAMETER* count = &cell.param[2];
  if (!is_writable(dest)) {
    message_out("  Error: Output is not writable");
    return false;
  }
  PARAMETER destWork = *dest;
  *type = type_check(&destWork, kTypeNone);
  // An integer constant source takes the destination's type in the cell.
  if (*type == kTypeBit || *type == kTypeNone || type_check(src, *type) != *type) {
    message_out("  Block Copy: parameter type checking error");
    return false;
  }
  if (!IsSourceKind(src->kind)) {
    message_out("  Block Copy: invalid source");
    return false;
  }
  // The bounds below need the count at compile time.
  if (count->kind != kParamIntConst && count->kind != kParamIntConst2 && count->kind != kParamLongConst) {
    RefuseCell("Block Copy count must be a constant");
    return false;
  }
  const std::int64_t n = count->kind == kParamLongConst ? count->LongConstant() : count->value;
  if (dest->value & kIndirectBits) {
    message_out("  Block Copy error: Indirect addressing not allowed");
    return false;
  }
  const bool knownDestination = dest->kind == 5 || dest->kind == 6 || dest->kind == 7 || dest->kind == 8 ||
                                dest->kind == 9 || dest->kind == 22 || dest->kind == 24 || dest->kind == 50 ||
                                dest->kind == 53 || dest->kind == 55 || dest->kind == 56;
  if (!knownDestination) {
    message_out("  Block Copy: invalid destination");
    return false;
  }
  if (n < 0 || !BlockCopyDestinationFits(*dest, n)) {
    message_out("  Block Copy error: accesses out-of-range data");
    return false;
  }
  // A float or long constant's value holds its data bytes, not index flags.
  if ((src->value & kIndirectBits) && src->kind != kParamRegister && !IsConstantKind(src->kind)) {
    message_out("  Block Copy error: Indirect addressing not allowed");
    return false;
  }
  if (!BlockCopySourceFits(*src, n)) {
    message_out("  Block Copy error: accesses out-of-range data");
    return false;
  }
  return true;
}

bool LadderX86Compiler::compile_block_copy(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (Is32Bit()) RaiseMinFirmware(kBlockCopyFirmware32, "BlockCopy func");
  int type = kTypeNone;
  if (!BlockCopyChecks(cell, &type)) return false;
  PARAMETER* dest = &cell.param[0];
  PARAMETER* src = &cell.param[1];
  const bool wide = type == kTypeFloat || type == kTypeLong;
  const bool constantSource = IsConstantKind(src->kind);
  // The destination's address, then the count, on the stack.
  if (!Is32Bit()) Put({PushSeg(DS)});
  Put({Push(DI)});
  int d = 0;
  if (!resolve_operand(dest, &d)) return false;
  Put({AddRegImm(CodeBits(), BX, d)});
  PushAreaPointer();
  if (!load_operand(&cell.param[2]) || !Put({Push(AX)})) return false;
  // A source block named by a register at run time is cut to the registers
  // that lie inside the area: AX = 2048 - its first index, which the
  // addressing below keeps.
  const bool indirectSource = src->kind == kParamRegister && (src->value & kIndirectIndex) != 0;
  if (indirectSource) {
    if (!LoadIndirectRegisterIndex(src)) return false;
    PutWordForm(Neg(AX));
    PutWordForm(AddAxImm(Bits16, static_cast<int>(kLocalRegisters)));
  }
  if (constantSource) {
    if (!load_operand(src)) return false;
  } else {
    if (!resolve_operand(src, &d)) return false;
    Put({AddRegImm(CodeBits(), BX, d)});
  }
  Put({Pop(CX)});  // the count
  if (indirectSource) {
    if (Is32Bit()) Put({MovzxWord(AX, AX)});
    Put({CmpRegReg(CX, AX), Jcc(kBe, 2), MovRegReg(CX, AX)});
  }
  // CX = count + 1; DS:DI / EDI the destination, ES:BX / EBX the source.
  Put({Inc(CX), Pop(DI)});
  if (!Is32Bit()) Put({PopSeg(DS)});
  std::uint8_t* toTest = StartShortBranch(kJmpShortOpcode);
  std::uint8_t* body = CodeCursor();
  if (!constantSource) CopyBlockElement(false, wide);
  CopyBlockElement(true, wide);
  // The same field of the next timer, port or link.
  if (dest->kind == kParamTimer) Put({Inc(DI), Inc(DI)});
  if (dest->kind == kParamPortRegister || dest->kind == kParamLinkRegister) Put({AddRegImm8(DI, 0x2E)});
  if (!LandShortBranch(toTest) || !EmitShortBranchBack(kLoopOpcode, body)) return false;
  Put({Pop(DI)});
  if (!Is32Bit()) Put({PopSeg(DS)});
  return !EmitFailed();
}

// One word (DX:AX or EAX when wide) read from ES:BX / EBX or written to
// DS:DI / EDI, its pointer stepped on.
bool LadderX86Compiler::CopyBlockElement(bool write, bool wide) {
  const Reg pointer = write ? DI : BX;
  const Mem at{CodeBits(), pointer, 0, Disp::kShortest, Is32Bit() ? kNoSegment : write ? DS : ES};
  const auto move = [&](Reg r) { return write ? MovMemReg(at, r) : MovRegMem(r, at); };
  if (Is32Bit()) {
    if (!wide) Put({OperandSize()});
    Put({move(AX), Inc(pointer), Inc(pointer)});
    return wide ? Put({Inc(pointer), Inc(pointer)}) : !EmitFailed();
  }
  Put({move(AX), Inc(pointer), Inc(pointer)});
  return wide ? Put({move(DX), Inc(pointer), Inc(pointer)}) : !EmitFailed();
}
