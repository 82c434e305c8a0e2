#pragma once
// Cells and operands for the x86 generator tests.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "LadderProgramBuilder.h"
#include "ParameterBuilders.h"
#include "ladder/LadderRecords.h"

namespace x86test {

// A cell of element `code` with its parameters from parameter 0.
inline FUNCTYPE CellOf(std::uint8_t code, std::initializer_list<PARAMETER> params) {
  FUNCTYPE cell = compilertest::Output(code);
  int i = 0;
  for (const PARAMETER& p : params) cell.param[i++] = p;
  return cell;
}

// A function-block start: its name, result type (0 none, 1 BOOLEAN) and the
// types of its formal parameters from %1.
inline FUNCTYPE BlockStart(const std::string& name, int result, std::initializer_list<int> formals) {
  FUNCTYPE cell = compilertest::FunctionBlockStart(name);
  cell.param[0] = Param(kParamIntConst, 0, static_cast<std::uint8_t>(result));
  int i = 0;
  for (int type : formals) {
    if (i > 0) cell.param[i] = Param(kParamIntConst, 0);
    cell.param[i].value = type;
    ++i;
  }
  return cell;
}

// A call of block `name` with its actual parameters.
inline FUNCTYPE BlockCall(const std::string& name, std::initializer_list<PARAMETER> actuals) {
  FUNCTYPE cell = CellOf(70, actuals);
  SetCellName(cell, name);
  return cell;
}

}  // namespace x86test
