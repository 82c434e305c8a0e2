// The input-side dialogs: what each accepts, what it refuses with which
// message and focus, and the bytes it writes into the cell.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "site/KorvaneSiteDocument.h"

using namespace instructiontest;
using Korvane32::kCommentField;
using Korvane32::kVerticalBarBox;

namespace {

struct RefusalCase {
  int command;
  std::vector<std::pair<int, const char*>> typed;
  std::string refusal;
};

const char* const kPeriod = "Invalid period.\nMust be a positive integer or a direct-addressed register.";
const char* const kTimerRegister = "Invalid register.\nMust be a timer register";

TEST(RungConditionDialogs, RefusedFieldsLeaveTheCellByteIdentical) {
  const std::vector<RefusalCase> cases = {
      {7147, {{7901, "#T1"}, {7902, "0"}}, Refused(kPeriod, "Timer", 7902)},
      {7147, {{7901, "#T1"}, {7902, "-5"}}, Refused(kPeriod, "Timer", 7902)},
      {7147, {{7901, "#T1"}, {7902, "70000"}}, Refused(kPeriod, "Timer", 7902)},
      {7146, {{7901, "#T1"}, {7902, "#R[R5-3]"}}, Refused(kPeriod, "Timer", 7902)},
      {7148, {{7901, "#R1"}, {7902, "10"}}, Refused(kTimerRegister, "Timer", 7901)},
      {7143, {{7901, "#R12.[R3]"}}, Refused("Indirect addressing not allowed.", "Contact", 7901)},
      {7144, {{7901, "#R[R5-3]"}}, Refused("Indirect addressing not allowed.", "Contact", 7901)},
      {7132, {{7901, " "}}, Refused("Invalid register bit.", "Contact", 7901)},
      {7239, {{7901, "16#E000"}}, Refused("Indirect addressing not allowed.", "Change Logic", 7901)},
      {7239, {{7901, "#Q"}}, Refused("Invalid parameter.", "Change Logic", 7901)},
      {7134, {{7901, "#R1"}, {7902, "#Q"}}, Refused("Invalid parameter 2.", "Compare", 7902)},
      {7149, {{7901, ""}, {7902, "1"}}, Refused("Invalid parameter 1.", "Compare", 7901)},
      {7140, {{7901, "#R1"}, {7902, "#Q"}}, Refused("Invalid bit mask.", "Logic Mask", 7902)},
      {7142, {{7901, "?"}, {7902, "1"}}, Refused("Invalid register.", "Logic Mask", 7901)},
  };
  for (const RefusalCase& c : cases) {
    DialogRun run(c.command, 2);
    run.Cell() = EmptyCell();
    run.Cell().param[0] = Param(5, 7);
    run.Cell().param[1] = Param(11, 3, 2, 1);
    SetCellText(run.Cell(), "old");
    const FUNCTYPE before = run.Cell();
    Korvane32::InstructionDialog& dialog = run.Open();
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    EXPECT_EQ(Describe(dialog.Ok()), c.refusal) << c.command << " " << c.typed.back().second;
    EXPECT_TRUE(SameBytes(run.Cell(), before)) << c.command << " " << c.typed.back().second;
  }
}

// Labels resolve through the open project: a label of the ladder's own
// site typed while none is open is refused with the contact's message and
// the reason; other refusals keep the message alone.
TEST(RungConditionDialogs, ASiteLabelRefusedWithoutAProjectSaysWhy) {
  class OneLabelProject : public Korvane32::IProjectLookup {
   public:
    int GetLabelByAddress(std::uint8_t, std::string_view, std::string&) const override { return 1; }
    int GetAddressByLabel(std::string_view label, std::uint8_t&, std::string& address) const override {
      if (label != "PumpRun") return 1;
      address = "#R12.3";
      return 0;
    }
  } project;
  korvaneSiteDocument site;
  ASSERT_GE(site.AddVariable("PumpRun", kVarBit, "#R12.3", "Pump running"), 0);
  const std::string withReason = "Invalid register bit.\n\nLabels need the site's project open.";
  const std::string plain = Refused("Invalid register bit.", "Contact", 7901);
  struct Case {
    bool projectOpen;
    const char* typed;
    std::string outcome;
  };
  const Case cases[] = {
      {false, "PumpRun", Refused(withReason, "Contact", 7901)},
      {false, " PumpRun ", Refused(withReason, "Contact", 7901)},
      {false, "Level", plain},  // no label of the site
      {false, "#Q", plain},
      {true, "PumpRun", "accepted"},
      {true, "Level", plain},
  };
  for (const Case& c : cases) {
    Korvane32::AppSettings settings;
    settings.project = &project;
    settings.projectOpen = c.projectOpen ? 1 : 0;
    DialogRun run(7132, 2);
    run.app = &settings;
    run.document.siteDocument = &site;
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(7901, c.typed);
    EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << c.typed << (c.projectOpen ? " with" : " without") << " a project";
  }
}

TEST(RungConditionDialogs, TimerStoresItsPeriodWithUnits) {
  DialogRun run(7147, 1);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "On-Delay Timer");
  dialog.SetText(kCommentField, "Pump delay");
  dialog.SetText(7901, "#T2");
  dialog.SetText(7902, "16#A");
  ASSERT_TRUE(dialog.SelectItem(7903, "Minutes"));
  dialog.SetChecked(kVerticalBarBox, true);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell();
  expected.code = 33;
  expected.links = 1;
  expected.param[0] = Param(6, 1);
  expected.param[1] = Param(11, 10, 2, 2);
  SetCellText(expected, "Pump delay");
  EXPECT_TRUE(SameBytes(run.Cell(), expected));

  // Reopened, the period shows as a plain number with its units.
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7902), "10");
  EXPECT_EQ(again.SelectedItem(7903), "Minutes");
  EXPECT_TRUE(again.Checked(kVerticalBarBox));
  // A direct register as the period is accepted and takes the units too.
  again.SetText(7902, "#R4");
  ASSERT_EQ(Describe(again.Ok()), "accepted");
  EXPECT_EQ(run.Cell().param[1].kind, 5);
  EXPECT_EQ(int{run.Cell().param[1].value}, 3);
  EXPECT_EQ(run.Cell().param[1].sub1, 2);
  EXPECT_EQ(run.Cell().param[1].sub2, 2);
}

TEST(RungConditionDialogs, ContactsCompareAndMaskWriteCodeOperandsCommentAndBar) {
  struct Stored {
    int command;
    std::vector<std::pair<int, const char*>> typed;
    std::uint8_t code;
    PARAMETER first;
    PARAMETER second;
  };
  const std::vector<Stored> cases = {
      {7132, {{7901, "#R[R5-3]"}}, 18, Param(5, 0x8004, 0, 131), {}},  // no edge: indirect is fine
      {7133, {{7901, "#DI64.16"}}, 19, Param(12, 63, 15), {}},
      {7143, {{7901, "#R12.3"}}, 29, Param(14, 11, 2), {}},
      {7136, {{7901, "#R1"}, {7902, "100"}}, 22, Param(5, 0), Param(11, 100)},
      {7149, {{7901, "#AI1.1"}, {7902, "#R2"}}, 35, Param(1, 0, 0), Param(5, 1)},
      {7141, {{7901, "#R3"}, {7902, "16#FF"}}, 27, Param(5, 2), Param(11, 255, 1)},
      {7239, {{7901, "#R9"}}, 156, Param(5, 8), {}},
  };
  for (const Stored& c : cases) {
    DialogRun run(c.command, 0);
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(kCommentField, "a comment of 20 chars");
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    dialog.SetChecked(kVerticalBarBox, true);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << c.command;
    FUNCTYPE expected = EmptyCell();
    expected.code = c.code;
    expected.links = 1;
    expected.param[0] = c.first;
    if (c.second.kind != 0) expected.param[1] = c.second;
    SetCellText(expected, "a comment of");  // the comment edit takes 12 characters
    EXPECT_TRUE(SameBytes(run.Cell(), expected)) << c.command;
  }
}

TEST(RungConditionDialogs, NewElementOpensWithBlanksAndRefusesThemOnOk) {
  DialogRun run(7134, 0);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7901), " ");
  EXPECT_EQ(dialog.Text(7902), " ");
  EXPECT_EQ(Describe(dialog.Ok()), Refused("Invalid parameter 1.", "Compare", 7901));
  EXPECT_EQ(run.Cell().code, 16);
}

// ---- the comment over the row's input cells

std::string RowTexts(const FUNCTYPE* row) {
  std::string out;
  for (int i = 0; i < 5; ++i) out += std::to_string(row[i].code) + ":" + std::string(CellText(row[i])) + "|";
  return out;
}

TEST(CommentDialog, SpreadsOverTheRowFromItsFirstCell) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> cells;  // column, existing comment piece (code 31)
    int contactColumn;                               // -1: none
    int column;
    const char* typed;
    const char* opened;
    const char* row;
  };
  const std::vector<Case> cases = {
      {"30 characters from column 3", {}, -1, 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "",
       "16:|16:|16:|31:ABCDEFGHIJKLM|31:NOPQRSTUVWXYZ|"},
      {"edited from its third cell", {{0, "ABCDEFGHIJKLM"}, {1, "NOPQRSTUVWXYZ"}, {2, "123"}}, -1, 2, "short",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ123", "31:short|16:NOPQRSTUVWXYZ|16:123|16:|16:|"},
      {"second cell is a contact", {}, 1, 0, "ABCDEFGHIJKLMNOPQRST", "", "31:ABCDEFGHIJKLM|18:|16:|16:|16:|"},
      {"65 characters from column 0", {}, -1, 0,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-*/=", "",
       "31:ABCDEFGHIJKLM|31:NOPQRSTUVWXYZ|31:abcdefghijklm|31:nopqrstuvwxyz|31:0123456789+-*|"},
  };
  for (const Case& c : cases) {
    DialogRun run(7145, c.column);
    for (const auto& [column, piece] : c.cells) {
      run.row[column].code = 31;
      SetCellText(run.row[column], piece);
    }
    if (c.contactColumn >= 0) run.row[c.contactColumn].code = 18;
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Text(kCommentField), c.opened) << c.name;
    dialog.SetText(kCommentField, c.typed);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << c.name;
    EXPECT_EQ(RowTexts(run.row), c.row) << c.name;
  }
}

TEST(CommentDialog, CancelLeavesTheRowAsItWas) {
  DialogRun run(7145, 1);
  run.row[1].code = 31;
  SetCellText(run.row[1], "KEEP");
  const std::string before = RowTexts(run.row);
  run.Open().SetText(kCommentField, "something else entirely, long");
  EXPECT_EQ(RowTexts(run.row), before);
}

TEST(DialogFamilies, CommandsWithoutADialogFindNoFamily) {
  for (int command : {7166, 7167, 7189, 7106, 7304})
    EXPECT_EQ(Korvane32::FamilyOfCommand(command), nullptr) << command;
}

}  // namespace
