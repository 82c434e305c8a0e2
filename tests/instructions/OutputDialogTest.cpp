// The output dialogs: refusals with message, caption and focus, and the
// operands each stores.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ScopedLocale.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

using Case = TypedCase;

TEST(OutputDialogs, FieldsAreCheckedInOrderAndARefusalChangesNothing) {
  const char* const kConfig = "Ladder Configuration";
  const std::vector<Case> cases = {
      {7151, {{7901, "5"}}, Refused("Invalid destination.", kConfig, 7901)},
      {7152, {{7901, "#DI1.1"}}, Refused("Invalid destination.", kConfig, 7901)},
      {7153, {{7901, "#DO1.1"}}, "accepted"},
      {7155, {{7901, "#R1"}, {7902, "#DI1.1"}}, "accepted"},
      {7155, {{7901, "#R1"}, {7902, "#Q"}}, Refused("Invalid source.", kConfig, 7902)},
      {7155, {{7901, "7"}, {7902, "#Q"}}, Refused("Invalid destination.", kConfig, 7901)},
      {7245, {{7901, "#R1"}, {7902, "#R2"}, {7903, "16"}}, Refused("Invalid bit shift value.", kConfig, 7903)},
      {7246, {{7901, "#R1"}, {7902, "#R2"}, {7903, "15"}}, "accepted"},
      {7245, {{7901, "#R1"}, {7902, "#R2"}, {7903, "#R9"}}, "accepted"},
      {7158, {{7901, "#R1"}, {7902, "#R2"}, {7903, "16"}}, "accepted"},  // only rotates limit the count
      {7158, {{7901, "#R1"}, {7902, "x"}, {7903, "1"}}, Refused("Invalid parameter 1.", kConfig, 7902)},
      {7163, {{7901, "#R1"}, {7902, "#R2"}, {7903, "3"}, {7904, ""}},
       Refused("Invalid divisor.", "Multiply/Divide", 7904)},
      {7232, {{7901, "#R1"}, {7902, "#R2"}, {7903, "#R3"}}, Refused("Count must be a constant.", "Block Copy", 7903)},
      {7232, {{7901, "#R1"}, {7902, "#R2"}, {7903, "#Q"}}, Refused("Invalid count.", "Block Copy", 7903)},
      {7232, {{7901, "#R1"}, {7902, "#R2"}, {7903, "70000"}}, "accepted"},
      {7164, {{7901, "#R1"}, {7902, "1"}, {7903, "#Q"}, {7904, "2"}},
       Refused("Invalid destination.", "Multiply/Copy", 7903)},
      {7164, {{7901, "#R1"}, {7902, ""}}, Refused("Invalid source.", "Multiply/Copy", 7902)},
  };
  for (const Case& c : cases) ExpectOutcome(c);
}

// A typed integer is kept as that number or refused as any invalid operand
// is: 4294967295 must not become -1 in the cell, the dialog or a printout.
// A hexadecimal mask keeps its bit pattern.
TEST(OutputDialogs, AMathsOperandIsTheIntegerTypedOrRefused) {
  const struct {
    const char* typed;
    bool kept;
    PARAMETER stored;
    const char* shown;
  } cases[] = {
      {"2147483647", true, LongConst(2147483647), "2147483647"},
      {"-2147483648", true, LongConst(-2147483647 - 1), "-2147483648"},
      {"65535", true, Param(kParamIntConst, 65535), "65535"},
      {"16#FFFFFFFF", true, LongConst(-1), "-1"},
      {"2147483648", false, {}, ""},
      {"4294967295", false, {}, ""},
      {"4294967296", false, {}, ""},
      {"-2147483649", false, {}, ""},
      {"99999999999999999999", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    DialogRun run(7158, 5, 48);
    const FUNCTYPE before = run.Cell();
    const std::string outcome = run.OkWith({{7901, "#R1"}, {7902, c.typed}, {7903, "1"}});
    if (!c.kept) {
      EXPECT_EQ(outcome, Refused("Invalid parameter 1.", "Ladder Configuration", 7902));
      EXPECT_TRUE(SameBytes(run.Cell(), before));
      continue;
    }
    ASSERT_EQ(outcome, "accepted");
    EXPECT_EQ(std::memcmp(&run.Cell().param[1], &c.stored, sizeof c.stored), 0);
    EXPECT_EQ(run.Open().Text(7902), c.shown);  // the dialog opened again
  }
}

// A Copy source typed as a number is that whole number: "1,5" (one and a
// half on a German desktop), "12abc" or "3 4" are refused, never kept as 1,
// 12 or 3; a point is the decimal mark whatever the desktop's language.
TEST(OutputDialogs, ACopySourceWithTextAfterItsNumberIsRefused) {
  for (const char* typed : {"1,5", "12abc", "12ABC", "3 4", "1.5x", "-", "1e"}) {
    SCOPED_TRACE(typed);
    DialogRun run(7155, 5, 48);
    const FUNCTYPE before = run.Cell();
    EXPECT_EQ(run.OkWith({{7901, "#R1"}, {7902, typed}}), Refused("Invalid source.", "Ladder Configuration", 7902));
    EXPECT_TRUE(SameBytes(run.Cell(), before));
  }
  testsupport::ScopedGermanLocale german;
  if (!german.Missing().empty()) GTEST_SKIP() << "no German locale: " << german.Missing();
  DialogRun refused(7155, 5, 48);
  EXPECT_EQ(refused.OkWith({{7901, "#R1"}, {7902, "1,5"}}), Refused("Invalid source.", "Ladder Configuration", 7902));
  DialogRun kept(7155, 5, 48);
  ASSERT_EQ(kept.OkWith({{7901, "#R1"}, {7902, " 1.5 "}}), "accepted");
  const PARAMETER oneAndAHalf = FloatConst(1.5f);
  EXPECT_EQ(std::memcmp(&kept.Cell().param[1], &oneAndAHalf, sizeof oneAndAHalf), 0);
}

TEST(OutputDialogs, ThreeOperandsAndBlockCopyStoreTheirSlots) {
  DialogRun run(7161, 5, 48);
  ASSERT_EQ(run.OkWith({{kCommentField, "Ratio"}, {7901, "#R1"}, {7902, "#F3"}, {7903, "2.5"}}), "accepted");
  EXPECT_EQ(run.Cell().code, 59);
  EXPECT_TRUE(SameBytes(run.Cell(), [] {
    FUNCTYPE cell = EmptyCell(59);
    cell.param[0] = Param(5, 0);
    cell.param[1] = Param(50, 2);
    cell.param[2] = FloatConst(2.5f);
    SetCellText(cell, "Ratio");
    return cell;
  }()));
  EXPECT_EQ(run.Cell().links, 0);  // outputs never write the flags byte
}

TEST(MultiCopyDialog, BlankPairsStayAsEmptyPairsBetweenFilledOnes) {
  DialogRun run(7164, 5, 48);
  run.Cell().param[2] = Param(5, 9, 4, 7);  // an old pair 2 that the user blanks
  run.Cell().param[3] = Param(11, 1, 0, 3);
  ASSERT_EQ(run.OkWith({{7901, "#R1"}, {7902, "1"}, {7903, " "}, {7904, "#R8"}, {7905, "#R3"}, {7906, "#R4"}}),
            "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 62);
  EXPECT_TRUE(std::memcmp(&cell.param[0], &static_cast<const PARAMETER&>(Param(5, 0)), 7) == 0);
  EXPECT_EQ(cell.param[1].kind, 11);
  EXPECT_EQ(int{cell.param[1].value}, 1);
  // The blank pair: destination kind, sub1 and value cleared; the source's kind.
  EXPECT_EQ(cell.param[2].kind, 0);
  EXPECT_EQ(cell.param[2].sub1, 0);
  EXPECT_EQ(int{cell.param[2].value}, 0);
  EXPECT_EQ(cell.param[3].kind, 0);
  EXPECT_EQ(int{cell.param[3].value}, 1);
  EXPECT_EQ(cell.param[4].kind, 5);
  EXPECT_EQ(int{cell.param[4].value}, 2);
  EXPECT_EQ(cell.param[5].kind, 5);
  EXPECT_EQ(int{cell.param[5].value}, 3);
}

TEST(CalculationBlockDialog, KeepsItsExpressionBetweenRunsButNotInTheCell) {
  DialogRun first(7281, 5, 48);
  ASSERT_EQ(first.OkWith({{kCommentField, "calc"}, {7901, "A+B*2"}}), "accepted");
  EXPECT_EQ(first.Cell().code, 198);
  EXPECT_EQ(CellText(first.Cell()), "calc");
  DialogRun second(7281, 5, 48);
  EXPECT_EQ(second.Open().Text(7901), "A+B*2");
  EXPECT_EQ(second.Open().Text(kCommentField), "");
}

}  // namespace
