/*
 * Sorts an operand into the bit, integer, float or long class by its kind. A kind that is no
 * constant has a fixed class or, for a formal parameter, the answer of the derived class; a
 * constant goes to a helper that weighs its value against the wanted class. A helper may rewrite
 * the record's kind and value together, so the caller must read both again afterwards.
 */
#include "ladder/TypeCheck.h"

#include <cstdint>

#include "shell/ProgramLogger.h"

namespace {

void TraceBytes(const char* name, const PARAMETER& parameter) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&parameter);
  for (std::size_t i = 0; i < sizeof(PARAMETER); ++i) {
    KLOG_TRACE(name << "[" << i << "] = " << static_cast<int>(bytes[i]));
  }
}

void BecomeInteger(PARAMETER& parameter, std::int32_t value) {
  parameter.kind = kParamIntConst;
  parameter.sub1 = 0;
  parameter.sub2 = 0;
  parameter.value = value;
}

void BecomeFloat(PARAMETER& parameter, float value) {
  parameter.kind = kParamFloatConst;
  parameter.value = 0;
  parameter.SetFloatConstant(value);
}

void BecomeLong(PARAMETER& parameter, std::int32_t value) {
  parameter.kind = kParamLongConst;
  parameter.value = 0;
  parameter.SetLongConstant(value);
}

int IntegerConstantType(PARAMETER& parameter, int wanted) {
  // Taken out first, because BecomeFloat and BecomeLong zero parameter.value before they store the
  // new constant.
  const std::int32_t value = parameter.value;
  switch (wanted) {
    case kTypeBit:
      // A 5 wanted as a bit stays as it is and answers kTypeInteger, so the caller has to compare
      // the answer with what it wanted.
      return value == 0 || value == 1 ? kTypeBit : kTypeInteger;
    case kTypeFloat: {
      // Copied before the conversion overwrites it, so that the trace can show the bytes from
      // before and after.
      const PARAMETER source = parameter;
      BecomeFloat(parameter, static_cast<float>(static_cast<std::uint32_t>(value)));
      TraceBytes("sptr", source);
      TraceBytes("dptr", parameter);
      return kTypeFloat;
    }
    case kTypeLong:
      BecomeLong(parameter, value);
      return kTypeLong;
    default:
      return kTypeInteger;
  }
}

int LongConstantType(PARAMETER& parameter, int wanted) {
  const std::int32_t value = parameter.LongConstant();
  if (wanted == kTypeBit && (value == 0 || value == 1)) {
    BecomeInteger(parameter, value);
    return kTypeBit;
  }
  // Narrowed only within this range: 40000 wanted as an integer falls through to kTypeLong with
  // the record unchanged.
  if (wanted == kTypeInteger && value >= -32767 && value <= 32767) {
    BecomeInteger(parameter, value);
    return kTypeInteger;
  }
  if (wanted == kTypeFloat) {
    BecomeFloat(parameter, static_cast<float>(value));
    return kTypeFloat;
  }
  return kTypeLong;
}

}  // namespace

int TypeCheck::type_check(PARAMETER* parameter, int wanted) {
  switch (parameter->kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 17: case 20: case 22: case 24: case 32: case 64: case 66: case 67:
      return kTypeInteger;
    case 12: case 13: case 14: case 15: case 16: case 18: case 21: case 23: case 25:
    case 33: case 65: case 68:
      return kTypeBit;
    case kParamFloatRegister: case kParamFloatConst: case kParamNetFloatRegister:
      return kTypeFloat;
    case kParamLongRegister: case kParamNetLongRegister:
      return kTypeLong;
    case kParamFormal:
      return fb_param_type(parameter);
    case kParamIntConst2:
      return wanted == kTypeInteger ? kTypeInteger : kTypeBit;
    case kParamIntConst:
      return IntegerConstantType(*parameter, wanted);
    case kParamLongConst:
      return LongConstantType(*parameter, wanted);
    default:
      return kTypeNone;
  }
}
