// The copy of one operand to another (also each pair of a multi-copy): the
// destination's type decides the conversion of the source.
#include "compiler/x86/LadderX86Compiler.h"
#include "shell/ProgramLogger.h"

namespace {

constexpr int kNetworkWriteFirmware = 0x127B;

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

bool LadderX86Compiler::compile_copy(int row, int firstParam) {
  KLOG_TRACE("Compiling copy block...");
  KLOG_TRACE("row = " << row);
  KLOG_TRACE("param_num = " << firstParam);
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
  if (targetFirmware <= kNetworkWriteFirmware && IsNetworkRegisterKind(dest->kind))
    return compile_io_copy(row, firstParam);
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

bool LadderX86Compiler::CopyPairs(int destType, int srcType) {
  const auto isNumber = [](int type) { return type == kTypeInteger || type == kTypeFloat || type == kTypeLong; };
  if (destType == kTypeBit) return srcType == kTypeBit;
  return isNumber(destType) && isNumber(srcType);
}

bool LadderX86Compiler::CopyByType(int destType, int srcType, PARAMETER* dest, PARAMETER* src, PARAMETER* source) {
  switch (destType) {
    case kTypeBit:
      if (IsIntegerConstantKind(src->kind)) return write_bit(src->value != 0 ? 1 : 0, dest);
      return test_bit(source) && store_bool(dest);
    case kTypeInteger:
      switch (srcType) {
        case kTypeInteger:
        case kTypeLong: return load_operand(source) && store_operand(dest);
        case kTypeFloat: return load_float(source) && float_to_int() && store_operand(dest);
        default: return false;
      }
    case kTypeFloat:
      switch (srcType) {
        case kTypeInteger: return load_operand(source) && int_to_float() && store_float(dest);
        case kTypeFloat: return load_float(source) && store_float(dest);
        case kTypeLong: return load_operand(source) && long_to_float() && store_float(dest);
        default: return false;
      }
    case kTypeLong:
      switch (srcType) {
        case kTypeInteger: return load_operand(source) && extend_to_long() && store_operand(dest);
        case kTypeFloat: return load_float(source) && float_to_int() && store_operand(dest);
        case kTypeLong: return load_operand(source) && store_operand(dest);
        default: return false;
      }
    default: return false;
  }
}
