/*
 * Builds PARAMETER records for the ladder tests from raw field values; long and float constants go
 * through the record's own setters, so callers need not know how the number is stored.
 */
#pragma once
// Parameters for the ladder tests, built field by field.
#include <cstdint>

#include "ladder/LadderRecords.h"

inline PARAMETER Param(std::uint8_t kind, std::int32_t value, std::uint8_t sub1 = 0, std::uint8_t sub2 = 0) {
  PARAMETER p;
  p.kind = kind;
  p.value = value;
  p.sub1 = sub1;
  p.sub2 = sub2;
  return p;
}

inline PARAMETER LongConst(std::int32_t number) {
  PARAMETER p;
  p.kind = kParamLongConst;
  p.SetLongConstant(number);
  return p;
}

inline PARAMETER FloatConst(float number) {
  PARAMETER p;
  p.kind = kParamFloatConst;
  p.SetFloatConstant(number);
  return p;
}
