#pragma once
// The data type classes of operands, and the conversion of constants to the
// class an element needs. The compilers' common base and the online monitor
// derive from it and answer for function-block formal parameters.
#include "ladder/LadderRecords.h"

// The class type_check answers.
enum ParamType : int {
  kTypeNone = 0,
  kTypeBit = 1,
  kTypeInteger = 2,
  kTypeFloat = 3,
  kTypeLong = 4,
};

class TypeCheck {
 public:
  virtual ~TypeCheck() = default;

  // The class of a function-block formal parameter (kind 48) in the function
  // block being processed.
  virtual int fb_param_type(PARAMETER* parameter) = 0;

  // The class of the parameter. `wanted` (0 to 4) is the class the caller
  // needs: it decides how a constant is classed and may convert an integer
  // or long constant in place, so pass a working copy, never the cell.
  int type_check(PARAMETER* parameter, int wanted);
};
