// The copy of one operand to another (also each pair of a multi-copy): the
// destination's type decides the conversion of the source.
#include "compiler/x86/LadderX86Compiler.h"
#include "shell/ProgramLogger.h"

using namespace x86;

namespace {

// Writes a register of another RTU (firmware up to 1.27b).
constexpr int kServiceNetworkWrite = 0x24;

// The limit is inclusive: a target at exactly this version still takes the service path in
// compile_copy, and a later one goes through the typed conversions.
constexpr int kNetworkWriteFirmware = 0x127B;

// These four kinds alone may reach write_network_register: its address switch sends whatever is
// not analog or a digital word to the register range at 0x1000.
bool IsNetworkRegisterKind(int kind) {
  return kind == kParamNetAnalog || kind == kParamNetDigitalWord || kind == kParamNetRegister ||
         kind == kParamNetRegisterBit;
}

bool IsIntegerConstantKind(int kind) { return kind == kParamIntConst || kind == kParamIntConst2; }

void TraceOperand(const char* lead, const PARAMETER& p) {
  KLOG_TRACE(lead << static_cast<int>(p.sub1));
  KLOG_TRACE(" aux2 = " << static_cast<int>(p.sub2));
  KLOG_TRACE(" value = " << p.value);
  KLOG_TRACE(" type = " << static_cast<int>(p.kind));
}

}  // namespace

// The destination sits at firstParam and its source in the next slot, which is how a multi-copy
// passes its pairs. Types are settled first, then CopyByType emits the load, the conversion and
// the store. A false return means that the pair was refused or an emitter failed.
bool LadderX86Compiler::compile_copy(int row, int firstParam) {
  KLOG_TRACE("Compiling copy block...");
  KLOG_TRACE("row = " << row);
  KLOG_TRACE("param_num = " << firstParam);
  // The source slot must exist too, so the last slot cannot be a destination.
  if (firstParam < 0 || firstParam + 1 >= kParamSlots) return false;
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* dest = &cell.param[firstParam];
  PARAMETER* src = &cell.param[firstParam + 1];
  if (!is_writable(dest)) {
    message_out("  Error: Output is not writable");
    KLOG_ERROR("Error: Output is not writable");
    return false;
  }
  TraceOperand("dest (param) aux = ", *dest);
  TraceOperand("src (param + 1) aux = ", *src);
  // Old firmware writes another RTU's register through a service (16-bit
  // RTUs only: no 32-bit RTU runs firmware that old).
  if (TargetFirmware() <= kNetworkWriteFirmware && IsNetworkRegisterKind(dest->kind) && !Is32Bit())
    return write_network_register(row, firstParam);
  // type_check gets copies, so the operands in the cell stay as they are. The checked copy of the
  // source is what CopyByType loads later, while the store uses the cell's own destination.
  PARAMETER destWork = *dest;
  const int destType = type_check(&destWork, kTypeNone);
  PARAMETER source = *src;
  const int srcType = destType == kTypeNone ? kTypeNone : type_check(&source, destType);
  if (!CopyPairs(destType, srcType)) {
    message_out("  Copy: destParam type checking error");
    return false;
  }
  // An emitter that fails has said why.
  if (!CopyByType(destType, srcType, dest, src, &source)) return false;
  KLOG_TRACE("Copy block compiled");
  return true;
}

// Each path leaves the full 16-bit value in AX, which is then pushed with the address and the RTU
// for the service. Nothing is converted here: a bit takes a bit, the other kinds take an integer.
bool LadderX86Compiler::write_network_register(int row, int firstParam) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* dest = &cell.param[firstParam];
  PARAMETER* src = &cell.param[firstParam + 1];
  const bool bit = dest->kind == kParamNetRegisterBit;
  PARAMETER source = *src;
  if (type_check(&source, bit ? kTypeBit : kTypeInteger) != (bit ? kTypeBit : kTypeInteger)) {
    message_out("  Copy: destParam type checking error");
    return false;
  }
  // The address and the RTU number are pushed as immediates computed during compilation, so an
  // operand resolved at run time has no way into the call.
  if (dest->value & (kIndirectIndex | kIndirectBit | kIndirectRtu)) {
    message_out("  ERROR: Indirect Addressing not allowed for this RTU firmware.");
    return false;
  }
  if (bit) {
    // The register's word with the one bit changed.
    const int mask = 1 << (dest->sub1 & 15);
    if (!load_operand(dest)) return false;
    if (IsIntegerConstantKind(src->kind)) {
      // With sub1 = 3 the mask is 0x0008: a nonzero constant ORs 0x0008, zero ANDs 0xFFF7.
      Put({src->value != 0 ? OrAxImm(Bits16, mask) : AndAxImm(Bits16, mask ^ 0xFFFF)});
    } else {
      // push ax; load the source; test ax,its mask; jz clear; pop ax; or ax,mask;
      // jmp end; clear: pop ax; and ax,~mask
      if (!Put({Push(AX)}) || !load_operand(src)) return false;
      // The jump distances count bytes: pop (1), or ax,imm16 (3) and the short jump (2) make 6,
      // and pop with and ax,imm16 makes 4. Both branches pop the saved word, so the stack stays
      // level.
      Put({TestAxImm(Bits16, 1 << (src->sub1 & 15)), Jcc(kE, 6), Pop(AX), OrAxImm(Bits16, mask), JmpShort(4), Pop(AX),
           AndAxImm(Bits16, mask ^ 0xFFFF)});
    }
  } else if (!load_operand(src)) {
    return false;
  }
  const int number = dest->value & kIndexMask;
  int address = 0;
  switch (dest->kind) {
    // Analog values take 16 addresses per number: number 2 with sub1 = 3 gives 35.
    case kParamNetAnalog: address = number * 16 + dest->sub1; break;
    case kParamNetDigitalWord: address = 0x0800 + number; break;
    default: address = 0x1000 + number; break;
  }
  // value, address low 6 bits, the rest of the address, RTU, 0
  emit_load_system_area();
  // The value goes first because PushByteValue overwrites AL. BX and ES must survive the pushes,
  // since the far call reads its target through them.
  Put({Push(AX)});
  // Register 5 has address 0x1005, which is split into 0x05 here and 0x40 in the next push.
  PushByteValue(address & 0x3F);
  PushByteValue(address >> 6);
  PushByteValue(dest->sub2);
  PushByteValue(0);
  // Five words were pushed, so the caller drops 10 bytes.
  return Put({CallFarMem(AtBx(kServiceNetworkWrite, Disp::kShortest)), AddRegImm8(SP, 10)});
}

bool LadderX86Compiler::CopyPairs(int destType, int srcType) {
  const auto isNumber = [](int type) { return type == kTypeInteger || type == kTypeFloat || type == kTypeLong; };
  if (destType == kTypeBit) return srcType == kTypeBit;
  return isNumber(destType) && isNumber(srcType);
}

bool LadderX86Compiler::CopyByType(int destType, int srcType, PARAMETER* dest, PARAMETER* src, PARAMETER* source) {
  switch (destType) {
    case kTypeBit:
      // A constant needs no test at run time; any nonzero value, such as 5, writes 1.
      if (IsIntegerConstantKind(src->kind)) return emit_write_bit(src->value != 0 ? 1 : 0, dest);
      return test_bit(source) && store_bool(dest);
    case kTypeInteger:
      switch (srcType) {
        case kTypeInteger:
        case kTypeLong: return load_operand(source) && store_operand(dest);
        // emit_float_to_long can refuse: 16-bit targets below firmware 1.28a lack the service. The
        // && chain then stops before the store is emitted.
        case kTypeFloat: return emit_load_float(source) && emit_float_to_long() && store_operand(dest);
        default: return false;
      }
    case kTypeFloat:
      switch (srcType) {
        case kTypeInteger: return load_operand(source) && emit_int_to_float() && emit_store_float(dest);
        case kTypeFloat: return emit_load_float(source) && emit_store_float(dest);
        case kTypeLong: return load_operand(source) && emit_long_to_float() && emit_store_float(dest);
        default: return false;
      }
    case kTypeLong:
      switch (srcType) {
        // The widening differs by mode: 16-bit code extends the sign into DX, 32-bit code clears
        // the upper half of EAX. The word 0xFFFF thus becomes -1 in the first and 65535 in the
        // second.
        case kTypeInteger: return load_operand(source) && emit_extend_long() && store_operand(dest);
        case kTypeFloat: return emit_load_float(source) && emit_float_to_long() && store_operand(dest);
        case kTypeLong: return load_operand(source) && store_operand(dest);
        default: return false;
      }
    default: return false;
  }
}
