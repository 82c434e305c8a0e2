#pragma once
// A ladder page with one of each kind of cell drawing: contacts, a compare, a
// bar with a link down, a maths box, a three-cell comment with a link
// through it, a function-block start, a timer contact and invalid codes.
#include <string>

#include "ParameterBuilders.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderLogicDocument.h"

namespace sample {

inline FUNCTYPE Element(std::uint8_t code, const std::string& label = {}) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = code;
  SetCellText(cell, label);
  return cell;
}

// Fills the unpacked page of `doc` (rows 0 to 6); empty cells stay empty.
inline void FillPage(LadderLogicDocument& doc) {
  auto& g = doc.stream.grid;
  for (auto& row : g)
    for (FUNCTYPE& cell : row) erase_func(&cell);
  for (int r = 0; r < LadderPageStream::kPageRows; ++r) g[r][LadderPageStream::kColumns - 1].code = CodeByte(LadderFuncCode::EmptyOut);

  // Row 0: a rung of two contacts, a bar that links down, and a coil.
  g[0][0] = Element(18, "START");
  g[0][0].param[0] = Param(kParamDigitalInBit, 0, 3);
  g[0][1] = Element(19, "STOP");
  g[0][1].param[0] = Param(kParamDigitalInBit, 1, 0);
  g[0][2] = Element(CodeByte(LadderFuncCode::Horizontal));
  g[0][2].links = 1;
  g[0][3] = Element(CodeByte(LadderFuncCode::Horizontal));
  g[0][4] = Element(CodeByte(LadderFuncCode::Horizontal));
  g[0][5] = Element(49, "MOTOR");
  g[0][5].param[0] = Param(kParamDigitalOutBit, 0, 1);

  // Row 1: a compare under the link, and an add box.
  g[1][0] = Element(21, "LEVEL");
  g[1][0].param[0] = Param(kParamRegister, 11);
  g[1][0].param[1] = Param(kParamIntConst, 250);
  g[1][5] = Element(56, "TOTAL");
  g[1][5].param[0] = Param(kParamRegister, 19);
  g[1][5].param[1] = Param(kParamRegister, 20);
  g[1][5].param[2] = Param(kParamIntConst, 7);

  // Row 2: a comment over three cells, linked down through its middle cell.
  for (int c = 0; c < 3; ++c) g[2][c] = Element(CodeByte(LadderFuncCode::Comment));
  SetCellText(g[2][0], "Pump control ");
  SetCellText(g[2][1], "with a link  ");
  SetCellText(g[2][2], "below it.");
  g[2][1].links = 1;

  // Row 3: a function-block start and a divide box.
  g[3][0] = Element(CodeByte(LadderFuncCode::FbStart));
  SetCellName(g[3][0], "PUMPCTL");
  g[3][5] = Element(59);
  g[3][5].param[0] = Param(kParamRegister, 30);
  g[3][5].param[1] = Param(kParamRegister, 31);
  g[3][5].param[2] = Param(kParamIntConst, 4);

  // Row 4: invalid codes in both kinds of column.
  g[4][2] = Element(40, "BAD");
  g[4][5] = Element(90, "BAD");

  // Row 5: an on-delay timer contact and a block copy.
  g[5][0] = Element(33, "DELAY");
  g[5][0].param[0] = Param(kParamTimer, 4);
  g[5][0].param[1] = Param(kParamIntConst, 30);
  g[5][5] = Element(63, "COPY");
  g[5][5].param[0] = Param(kParamRegister, 100);
  g[5][5].param[1] = Param(kParamRegister, 200);
  g[5][5].param[2] = Param(kParamIntConst, 16);
}

}  // namespace sample
