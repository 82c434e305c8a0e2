#pragma once
// A ladder page as full as one online poll can show: every input cell a
// compare of two registers, every output a coil, 77 operands on 45
// registers (as many as one reply frame carries).
#include "ladder/LadderLogicDocument.h"

namespace bench {

inline void FillLadderPage(LadderLogicDocument& document) {
  int next = 0;
  for (int row = 0; row < LadderPageStream::kPageRows; ++row)
    for (int column = 0; column < LadderPageStream::kColumns; ++column) {
      FUNCTYPE& cell = document.stream.grid[row][column];
      erase_func(&cell);
      const bool output = column == LadderPageStream::kColumns - 1;
      cell.code = output ? 49 : 21;
      cell.param[0] = PARAMETER{kParamRegister, 0, 0, next++ % 45};
      if (!output) cell.param[1] = PARAMETER{kParamRegister, 0, 0, next++ % 45};
    }
}

}  // namespace bench
