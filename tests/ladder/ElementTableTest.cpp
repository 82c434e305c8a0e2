// The element table as a whole: one row per code, and every row complete
// enough for the editor, the cell text and the code generators to use.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ladder/ElementCodes.h"

namespace {

constexpr CodeTarget kTargets[] = {CodeTarget::X86, CodeTarget::X86_32, CodeTarget::H8s};

bool DrawnFromTheCell(const ElementInfo& row) {
  return row.code == LadderFuncCode::EmptyIn || row.code == LadderFuncCode::EmptyOut || row.code == LadderFuncCode::Comment;
}

bool NamesASlot(CellLineKind kind) {
  return kind == CellLineKind::Param || kind == CellLineKind::Number3 || kind == CellLineKind::Value;
}

TEST(ElementTable, OneRowPerCodeFoundByItsCode) {
  std::set<int> codes;
  int previous = -1;
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    EXPECT_GT(code, previous) << "rows in code order, each code once";
    previous = code;
    codes.insert(code);
    EXPECT_EQ(FindElement(row.code), &row) << code;
  }
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(FindElement(static_cast<std::uint8_t>(code)) != nullptr, codes.count(code) == 1) << code;
}

TEST(ElementTable, EveryCodeHasASymbol) {
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    if (DrawnFromTheCell(row)) {
      EXPECT_EQ(row.symbol.text, nullptr) << code;
      continue;
    }
    const bool maths = row.symbol.mathsSign != 0;
    EXPECT_NE(maths, row.symbol.text != nullptr) << code << ": a fixed symbol or a maths box, not both";
    if (maths) continue;
    const std::size_t width = std::strlen(row.symbol.text);
    EXPECT_GE(width, 12u) << code;
    EXPECT_LE(width, 13u) << code;
    if (row.symbol.lineDraw) EXPECT_LE(std::strlen(row.symbol.lineDraw), 13u) << code;
  }
}

TEST(ElementTable, CellLinesShowOnlyTheElementsOwnSlots) {
  for (const ElementInfo& row : AllElements()) {
    const int slots = llfunc_param_count(CodeByte(row.code));
    for (const CellLine* line : {&row.upper, &row.lower})
      if (NamesASlot(line->kind)) EXPECT_LT(line->slot, slots) << CodeByte(row.code);
  }
}

TEST(ElementTable, EveryCodeIsCompiledOrRefusedOnEachTarget) {
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    for (CodeTarget target : kTargets) {
      const CompileRule rule = CompileRuleOf(CodeByte(row.code), target);
      // Only an element the output column offers has a generator there.
      if (row.side == ElementSide::In) EXPECT_NE(rule, CompileRule::Generate) << code;
      // 32-bit code refuses what the 16-bit code cannot do, never the reverse.
      if (target == CodeTarget::X86_32 && CompileRuleOf(CodeByte(row.code), CodeTarget::X86) != CompileRule::Generate)
        EXPECT_NE(rule, CompileRule::Generate) << code;
    }
  }
  // Codes without a row: nothing in 16-bit x86 code, refused elsewhere.
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::X86), CompileRule::Nothing);
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::X86_32), CompileRule::NotOn32Bit);
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::H8s), CompileRule::NotSupported);
}

TEST(ElementTable, ATransmitFormBelongsToAnEditedOutput) {
  for (const ElementInfo& row : AllElements()) {
    if (row.transmitCommand == 0) continue;
    EXPECT_NE(row.editCommand, 0) << CodeByte(row.code);
    EXPECT_EQ(row.side, ElementSide::Out) << CodeByte(row.code);
    EXPECT_EQ(std::string(row.mnemonic).rfind("(RX_", 0), 0u) << CodeByte(row.code) << ": its symbol turns RX_ to TX_";
  }
}

}  // namespace
