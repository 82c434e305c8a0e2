// A list whose stored choice is none of its entries: opening the dialog shows
// no entry (or the first, where the family says so), OK keeps the stored
// value while the user has not chosen, and a choice the user makes is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"

using instructiontest::Describe;
using instructiontest::DialogRun;

namespace {

enum class Held { Value, Sub2 };  // where the parameter keeps the choice

struct StrayChoice {
  const char* what;
  int command;
  int list;
  int slot;
  Held held;
  int shown;  // the entry shown on opening; -1 none
  std::vector<std::pair<int, const char*>> filled;
};

std::int32_t Stored(const PARAMETER& parameter, Held held) {
  return held == Held::Value ? parameter.value : parameter.sub2;
}

const std::vector<StrayChoice> kStrayChoices = {
    {"DNP3 receive data", 7269, 7576, 2, Held::Value, -1, {{7901, "1"}, {7903, "5"}}},
    {"DNP3 exception report data", 7271, 7576, 2, Held::Value, -1, {{7901, "1"}, {7903, "5"}}},
    {"Minitran type", 7256, 7576, 2, Held::Value, 0, {{7901, "1"}, {7902, "1"}, {7903, "#R1"}}},
    {"function block return value", 7205, 7576, 0, Held::Value, -1, {}},
    {"INLINE command", 7190, 7902, 1, Held::Value, -1, {{7901, "1"}}},
    {"timer units", 7147, 7903, 1, Held::Sub2, -1, {{7901, "#T1"}, {7902, "5"}}},
};

TEST(StoredChoice, OpeningKeepsAStoredChoiceOutsideTheListUntilTheUserChooses) {
  for (const StrayChoice& row : kStrayChoices) {
    SCOPED_TRACE(row.what);
    DialogRun run(row.command, 5, 48);
    PARAMETER& stored = run.Cell().param[row.slot];
    stored.kind = kParamIntConst;
    if (row.held == Held::Value)
      stored.value = 200;
    else
      stored.sub2 = 200;
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Selection(row.list), row.shown);
    for (const auto& [id, text] : row.filled) dialog.SetText(id, text);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted");
    EXPECT_EQ(Stored(run.Cell().param[row.slot], row.held), 200) << "opening changed the stored choice";

    Korvane32::InstructionDialog& again = run.Open();
    for (const auto& [id, text] : row.filled) again.SetText(id, text);
    again.Select(row.list, 1);
    ASSERT_EQ(Describe(again.Ok()), "accepted");
    EXPECT_EQ(Stored(run.Cell().param[row.slot], row.held), 1) << "the user's choice";
  }
}

// With no entry shown, the DNP3 receive leaves its event-log limit as stored
// instead of emptying it as "class 0" does.
TEST(StoredChoice, Dnp3ReceiveWithAStrayDataIndexKeepsItsEventLogLimit) {
  DialogRun run(7269, 5, 48);
  run.Cell().param[2].kind = kParamIntConst;
  run.Cell().param[2].value = 7;
  run.Cell().param[3].kind = kParamIntConst;
  run.Cell().param[3].value = 40;
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_TRUE(dialog.At(7903).enabled);
  EXPECT_EQ(dialog.Text(7903), "40");
  dialog.SetText(7901, "1");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(int{run.Cell().param[2].value}, 7);
  EXPECT_EQ(int{run.Cell().param[3].value}, 40);
}

}  // namespace
