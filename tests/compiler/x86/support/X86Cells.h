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

using compilertest::BlockCall;
using compilertest::BlockStart;

}  // namespace x86test
