// The process calculation dialogs: PID blocks, AGA-8 gross and detail, AGA-9
// steam flow. Refusals with message, caption and focus leave the cell as it
// was; accepted fields land in the parameters the code generators read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ladder/ParameterText.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// Command numbers that open the dialogs. The stored cell codes are different: 112 for the PID
// block, 220 for the advanced one, 130 and 189 for AGA-8 gross and detail, and 132 for steam.
constexpr int kPid = 7182;
constexpr int kPidAdvanced = 7302;
constexpr int kGross = 7209;
constexpr int kDetail = 7272;
constexpr int kSteam = 7211;

using Fields = std::vector<std::pair<int, std::string>>;

// The fields a new cell leaves for the user to fill, all valid.
Fields ValidFields(int command) {
  switch (command) {
    case kPid:
    // Just the three loop variables are listed, because a new PID block opens with usable defaults
    // in its other fields, such as block number 1 and gain 1000.
    case kPidAdvanced: return {{7903, "#R1"}, {7904, "#R2"}, {7905, "#R3"}};
    case kGross:
      return {{7901, "#F1"}, {7903, "#F3"}, {7904, "#F5"}, {7905, "#F7"}, {7906, "#F9"},
              {7907, "#F11"}, {7908, "#F13"}, {7909, "#F15"}, {7910, "#R1"}};
    // The 21 component fields, 7905 to 7925, are left out because they open as 0.0, which is a
    // valid float constant. The temperature is written 15.0, since this dialog refuses a plain 15.
    case kDetail: return {{7901, "#F1"}, {7902, "#R1"}, {7903, "15.0"}, {7904, "#F3"}};
    case kSteam:
      return {{7901, "#F1"}, {7902, "#F3"}, {7903, "#F5"}, {7904, "2.5"}, {7905, "#F7"}, {7906, "#F9"},
              {7907, "#R1"}};
  }
  // An unknown command gets no fields, so a new dialog needs a case above before its cases can be
  // accepted.
  return {};
}

struct Case {
  int command;
  Fields changed;       // typed over the valid fields
  std::string outcome;  // "accepted" or the refusal
};

// Each case changes one valid dialog and names the exact refusal. Where two fields are wrong, the
// expected one shows the order of the checks, which for PID follows the parameters: Kd in slot 6
// before direct/reverse in slot 7, slew time in slot 13 before maximum output in slot 14.
TEST(ProcessCalcDialogs, FieldsAreCheckedInOrderAndARefusalChangesNothing) {
  const char* const kPidLogic = "PID Logic";
  // The caption is not the sole difference between the two PID dialogs: the refusal for 7906
  // spells "field" in the plain one and "Field" in the advanced one, and the texts are compared
  // exactly.
  const char* const kAdvanced = "Advanced PID Logic";
  // A PID output must be something that can be written: #AO1.1 passes as control variable, 100 and
  // #AI1.1 do not, while the setpoint may be the constant 100. The gross dialog is looser than the
  // detail dialog, taking 15 for a temperature where detail wants a float such as 15.0 or an odd
  // float register.
  const std::vector<Case> cases = {
      {kPid, {}, "accepted"},
      {kPid, {{7902, "0"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kPidLogic, 7902)},
      {kPid, {{7902, "17"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kPidLogic, 7902)},
      {kPid, {{7902, "abc"}}, Refused("Invalid block number.\nNot a number. Enter a number from 1 to 16.", kPidLogic, 7902)},
      {kPid, {{7902, "-3"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kPidLogic, 7902)},
      {kPid, {{7902, "4294967297"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kPidLogic, 7902)},  // not 1 after a wrap
      {kPid, {{7902, "16"}}, "accepted"},
      {kPid, {{7902, " 7 "}}, "accepted"},
      // The block number comes first although its field is not the first.
      {kPid, {{7902, "0"}, {7903, "100"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kPidLogic, 7902)},
      {kPid, {{7903, "100"}}, Refused("Invalid control variable.", kPidLogic, 7903)},
      {kPid, {{7903, "#AI1.1"}}, Refused("Invalid control variable.", kPidLogic, 7903)},
      {kPid, {{7903, "#AO1.1"}}, "accepted"},
      {kPid, {{7905, "100"}}, "accepted"},
      {kPid, {{7904, "%2"}}, "accepted"},
      {kPid, {{7904, ""}}, Refused("Invalid process variable.", kPidLogic, 7904)},
      {kPid, {{7905, "?"}}, Refused("Invalid setpoint.", kPidLogic, 7905)},
      {kPid, {{7910, "x"}}, Refused("Invalid proportional gain Kp.", kPidLogic, 7910)},
      {kPid, {{7911, "x"}}, Refused("Invalid integral factor Ki.", kPidLogic, 7911)},
      {kPid, {{7912, "x"}}, Refused("Invalid derivative factor Kd.", kPidLogic, 7912)},
      // Parameter order: Kd (6) before direct/reverse (7) though 7906 is the lower field.
      {kPid, {{7906, "x"}, {7912, "x"}}, Refused("Invalid derivative factor Kd.", kPidLogic, 7912)},
      {kPid, {{7906, "x"}}, Refused("Invalid direct/rev field.", kPidLogic, 7906)},
      {kPid, {{7907, "x"}}, Refused("Invalid auto/manual Field.", kPidLogic, 7907)},
      {kPid, {{7908, "x"}}, Refused("Invalid raise field.", kPidLogic, 7908)},
      {kPid, {{7909, "x"}}, Refused("Invalid lower field.", kPidLogic, 7909)},
      {kPid, {{7914, "x"}}, Refused("Invalid dead band +.", kPidLogic, 7914)},
      {kPid, {{7915, "x"}}, Refused("Invalid dead band -.", kPidLogic, 7915)},
      {kPid, {{7913, "x"}, {7916, "x"}}, Refused("Invalid slew time.", kPidLogic, 7913)},
      {kPid, {{7916, "x"}}, Refused("Invalid maximum output.", kPidLogic, 7916)},
      {kPid, {{7917, "x"}}, Refused("Invalid minimum output.", kPidLogic, 7917)},
      {kPid, {{7901, ""}}, "accepted"},  // an empty sample period is 0
      {kPid, {{7901, "x"}}, Refused("Invalid sample period.\nNot a number. Enter a number from 0 to 65535.", kPidLogic, 7901)},
      {kPid, {{7901, "5,5"}}, Refused("Invalid sample period.\nNot a number. Enter a number from 0 to 65535.", kPidLogic, 7901)},
      {kPidAdvanced, {}, "accepted"},
      {kPidAdvanced, {{7902, "17"}}, Refused("Invalid block number.\nOut of range. Enter a number from 1 to 16.", kAdvanced, 7902)},
      {kPidAdvanced, {{7906, "x"}}, Refused("Invalid direct/rev Field.", kAdvanced, 7906)},
      {kPidAdvanced, {{7918, "x"}}, Refused("Invalid anti-reset band -.", kAdvanced, 7918)},
      {kPidAdvanced, {{7919, "x"}}, Refused("Invalid anti-reset band +.", kAdvanced, 7919)},
      {kPidAdvanced, {{7901, ""}, {7918, "x"}}, Refused("Invalid anti-reset band -.", kAdvanced, 7918)},
      {kGross, {}, "accepted"},
      {kGross, {{7901, "5"}}, Refused("Invalid parameter.", "AGA-8", 7901)},
      {kGross, {{7903, "?"}}, Refused("Invalid temperature.", "AGA-8", 7903)},
      {kGross, {{7904, "?"}}, Refused("Invalid pressure.", "AGA-8", 7904)},
      {kGross, {{7905, "?"}}, Refused("Invalid parameter Xn2.", "AGA-8", 7905)},
      {kGross, {{7906, "?"}}, Refused("Invalid parameter Xco2.", "AGA-8", 7906)},
      {kGross, {{7907, "?"}}, Refused("Invalid parameter Gr.", "AGA-8", 7907)},
      {kGross, {{7908, "?"}}, Refused("Invalid parameter Tgr.", "AGA-8", 7908)},
      {kGross, {{7909, "?"}}, Refused("Invalid parameter Pgr.", "AGA-8", 7909)},
      {kGross, {{7910, "5"}}, Refused("Invalid status.", "AGA-8", 7910)},
      {kGross, {{7903, "15"}}, "accepted"},  // kinds are the compiler's to check here
      {kDetail, {}, "accepted"},
      {kDetail, {{7901, "#R10"}}, Refused("Invalid parameter.", "AGA-8 Detail", 7901)},
      {kDetail, {{7901, "1.5"}}, Refused("Invalid parameter.", "AGA-8 Detail", 7901)},
      {kDetail, {{7901, "#F11"}}, "accepted"},
      {kDetail, {{7902, "3"}}, Refused("Invalid status.", "AGA-8 Detail", 7902)},
      {kDetail, {{7903, "15"}}, Refused("Invalid temperature.", "AGA-8 Detail", 7903)},
      {kDetail, {{7903, "#R1"}}, Refused("Invalid temperature.", "AGA-8 Detail", 7903)},
      {kDetail, {{7904, "101"}}, Refused("Invalid pressure.", "AGA-8 Detail", 7904)},
      {kDetail, {{7904, "#F9"}}, "accepted"},
      {kDetail, {{7904, "#F10"}}, Refused("Invalid pressure.", "AGA-8 Detail", 7904)},  // floats take odd numbers
      {kDetail, {{7905, "0"}}, Refused("Invalid component.", "AGA-8 Detail", 7905)},
      {kDetail, {{7913, "0"}, {7920, "x"}}, Refused("Invalid component.", "AGA-8 Detail", 7913)},
      {kDetail, {{7925, "#R4"}}, Refused("Invalid component.", "AGA-8 Detail", 7925)},
      {kDetail, {{7925, "#F21"}}, "accepted"},
      {kDetail, {{7910, "0.0"}}, "accepted"},
      {kSteam, {}, "accepted"},
      {kSteam, {{7905, "12.5"}}, "accepted"},  // outputs in the source form
      {kSteam, {{7906, "3"}}, "accepted"},
      {kSteam, {{7907, "3"}}, Refused("Invalid status.", "AGA-9", 7907)},
      {kSteam, {{7901, ""}}, Refused("Invalid temperature.", "AGA-9", 7901)},
      {kSteam, {{7902, "?"}}, Refused("Invalid pressure.", "AGA-9", 7902)},
      {kSteam, {{7903, "?"}}, Refused("Invalid diff. pressure.", "AGA-9", 7903)},
      {kSteam, {{7904, "?"}}, Refused("Invalid K-parameter.", "AGA-9", 7904)},
      {kSteam, {{7905, "?"}}, Refused("Invalid flow.", "AGA-9", 7905)},
      {kSteam, {{7906, "?"}}, Refused("Invalid density.", "AGA-9", 7906)},
  };
  for (const Case& c : cases) {
    DialogRun run(c.command, 5, 48);
    // A value other than 0, so that a dialog clearing this byte would be noticed.
    run.Cell().links = 1;
    // Copied before the dialog opens, so a change made while opening counts against a refusal just
    // as much as one made on OK.
    const FUNCTYPE before = run.Cell();
    Korvane32::InstructionDialog& dialog = run.Open();
    // The valid fields go in first and the case's changes on top of them; in the other order the
    // faults would be typed over.
    for (const auto& [id, text] : ValidFields(c.command)) dialog.SetText(id, text);
    for (const auto& [id, text] : c.changed) dialog.SetText(id, text);
    // Failures are labelled with the command and the last changed text, which is enough to find
    // the row in the table.
    const std::string what = std::to_string(c.command) + (c.changed.empty() ? "" : " " + c.changed.back().second);
    EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << what;
    if (c.outcome != "accepted") {
      // The whole cell is compared, so a dialog that stores the first good fields and then meets a
      // bad one fails here.
      EXPECT_TRUE(SameBytes(run.Cell(), before)) << what;
    }
    EXPECT_EQ(run.Cell().links, 1) << what;  // the flags byte is never touched
  }
}

// Runs from defaults shown on opening, through typed changes, to all the parameters of the stored
// cell. Fields nobody touched must be stored with their defaults, not left empty.
TEST(PidDialog, NewBlockOpensWithDefaultsAndStoresEveryParameter) {
  DialogRun run(kPid, 5, 48);
  // An empty param[0] marks the block as new, so the stored 42 is ignored and the gain field must
  // show its default of 1000.
  run.Cell().param[4] = Param(11, 42);  // a stored gain of a cell without a block number
  Korvane32::InstructionDialog& dialog = run.Open();
  const std::vector<std::pair<int, const char*>> defaults = {
      {7902, "1"}, {7901, "5"}, {7910, "1000"}, {7911, "1000"}, {7912, "5"}, {7913, "1"}, {7916, "100"},
      {7917, "0"}, {7914, "0"}, {7915, "0"},    {7906, "1"},    {7907, "0"}, {7908, "1"}, {7909, "0"}};
  for (const auto& [id, text] : defaults) EXPECT_EQ(dialog.Text(id), text) << id;
  EXPECT_EQ(dialog.Caption(), "P.I.D. Control Block");
  EXPECT_EQ(dialog.HelpContext(), 7182);

  configtest::Type(dialog, {{kCommentField, "Tank level"}, {7902, "3"}, {7901, "12"}, {7903, "#AO2.4"},
                            {7904, "#AI1.1"}, {7905, "#R7"}, {7914, "#R8"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(112);
  PARAMETER parsed;
  // Uses the ladder's own text parser for the analog operands, so their packed form is not spelled
  // out here. The lambda returns a copy; reusing parsed for the next operand does not change the
  // one already stored.
  const auto operand = [&parsed](const char* text) {
    EXPECT_TRUE(GetParameter(&parsed, std::string_view(text), 0, nullptr)) << text;
    return parsed;
  };
  expected.param[0] = Param(11, 3);
  expected.param[1] = operand("#AO2.4");
  expected.param[2] = operand("#AI1.1");
  // Registers are stored counting from 0, so #R7 is value 6; kind 5 is a register and kind 11 an
  // integer constant.
  expected.param[3] = Param(5, 6);
  expected.param[4] = Param(11, 1000);
  expected.param[5] = Param(11, 1000);
  expected.param[6] = Param(11, 5);
  expected.param[7] = Param(11, 1);
  // From here to param[10] come direct/reverse, auto/manual, raise and lower, fields 7906 to 7909,
  // all left at their defaults.
  expected.param[8] = Param(11, 0);
  expected.param[9] = Param(11, 1);
  expected.param[10] = Param(11, 0);
  // The dead band + was typed as #R8, so it is stored as a register although its default was a
  // constant.
  expected.param[11] = Param(5, 7);
  expected.param[12] = Param(11, 0);
  expected.param[13] = Param(11, 1);
  expected.param[14] = Param(11, 100);
  expected.param[15] = Param(11, 0);
  // The sample period goes last, in param[16], although its field 7901 has the lowest number.
  expected.param[16] = Param(11, 12);
  SetCellText(expected, "Tank level");
  // Checks the expected cell itself: had the parser taken #AO2.4 for another kind, the comparison
  // below could agree on a wrong operand.
  EXPECT_EQ(expected.param[1].kind, kParamAnalogOut);
  // Slot by slot first, so that a failure names the parameter; the comparison of the whole cell
  // after it also covers the code, the text and the rest.
  for (int i = 0; i < kParamSlots; ++i)
    EXPECT_TRUE(std::memcmp(&run.Cell().param[i], &expected.param[i], sizeof(PARAMETER)) == 0) << "parameter " << i;
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
}

// A block number in param[0] makes this an existing block, so the fields show the cell and no
// defaults are filled in.
TEST(PidDialog, ExistingBlockShowsItsCellAndAnEmptySampleStoresZero) {
  DialogRun run(kPid, 5, 48);
  FUNCTYPE& cell = run.Cell();
  cell.code = 112;
  cell.param[0] = Param(11, 9);
  // Stored value 4 must show as #R5, one higher.
  cell.param[1] = Param(5, 4);
  cell.param[4] = Param(11, 250);
  cell.param[16] = Param(11, 30);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7902), "9");
  EXPECT_EQ(dialog.Text(7901), "30");
  EXPECT_EQ(dialog.Text(7903), "#R5");
  EXPECT_EQ(dialog.Text(7910), "250");
  EXPECT_EQ(dialog.Text(7911), " ");  // a stored empty operand, not the default
  dialog.SetText(7901, "");
  // Parameters never set in this cell show as a single blank, which OK would refuse as an operand.
  // They get 0 so that the empty sample period is the one thing under test; 7903 already holds
  // #R5.
  for (int id = 7904; id <= 7917; ++id)
    if (dialog.Text(id) == " ") dialog.SetText(id, "0");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  // The address is taken of a temporary through a reference, which is valid just because the
  // comparison ends within the same expression.
  EXPECT_TRUE(std::memcmp(&run.Cell().param[16], &static_cast<const PARAMETER&>(Param(11, 0)), sizeof(PARAMETER)) ==
              0);
}

// The remembered variables outlive a DialogRun: each run below has its own cell, yet a later one
// sees what an earlier one stored. A test opening a new PID block should therefore type 7903 to
// 7905 itself rather than expect them to be blank.
TEST(PidDialog, NewBlocksRememberTheLoopVariablesOfTheirOwnFamily) {
  DialogRun advanced(kPidAdvanced, 5, 48);
  configtest::Type(advanced.Open(), {{7903, "#R71"}, {7904, "#R72"}, {7905, "#R73"}});
  ASSERT_EQ(Describe(advanced.dialog->Ok()), "accepted");
  DialogRun refused(kPid, 5, 48);
  // Block number 0 makes OK fail although the three loop variables are valid, giving a refused
  // dialog between the two accepted ones.
  configtest::Type(refused.Open(), {{7902, "0"}, {7903, "#R1"}, {7904, "#R1"}, {7905, "#R1"}});
  ASSERT_NE(Describe(refused.dialog->Ok()), "accepted");
  DialogRun plain(kPid, 5, 48);
  configtest::Type(plain.Open(), {{7903, "#R91"}, {7904, "#R92"}, {7905, "5"}});
  ASSERT_EQ(Describe(plain.dialog->Ok()), "accepted");

  DialogRun next(kPid, 5, 48);
  Korvane32::InstructionDialog& dialog = next.Open();
  EXPECT_EQ(dialog.Text(7903), "#R91");
  EXPECT_EQ(dialog.Text(7904), "#R92");
  EXPECT_EQ(dialog.Text(7905), "5");
  DialogRun nextAdvanced(kPidAdvanced, 5, 48);
  // The plain block was confirmed after the advanced one, so still seeing #R71 here shows that the
  // two families keep separate memories.
  EXPECT_EQ(nextAdvanced.Open().Text(7903), "#R71");
  // An existing block shows its own, not the remembered ones.
  next.Cell().param[0] = Param(11, 2);
  // With block number 2 set above, the dialog must show this register, value 1 and so #R2, in
  // place of the remembered #R91.
  next.Cell().param[1] = Param(5, 1);
  EXPECT_EQ(next.Open().Text(7903), "#R2");
}

// The advanced block adds two parameters behind the sample period: anti-reset band - from 7918 in
// slot 17 and band + from 7919 in slot 18.
TEST(PidDialog, AdvancedBlockStoresAndRestoresItsAntiResetBands) {
  DialogRun run(kPidAdvanced, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "PID Advanced Control Block");
  EXPECT_EQ(dialog.HelpContext(), 7182);  // shares the PID block's help
  EXPECT_EQ(dialog.Text(7918), "0");
  EXPECT_EQ(dialog.Text(7919), "0");
  configtest::Type(dialog, {{7902, "2"}, {7903, "#R1"}, {7904, "#R2"}, {7905, "#R3"}, {7918, "#R40"},
                            {7919, "25"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 220);
  // #R40 is stored as value 39. One band is a register and the other a constant, so both forms are
  // checked through storing and reopening.
  EXPECT_TRUE(std::memcmp(&run.Cell().param[17], &static_cast<const PARAMETER&>(Param(5, 39)), 7) == 0);
  EXPECT_TRUE(std::memcmp(&run.Cell().param[18], &static_cast<const PARAMETER&>(Param(11, 25)), 7) == 0);

  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7902), "2");
  EXPECT_EQ(reopened.Text(7918), "#R40");
  EXPECT_EQ(reopened.Text(7919), "25");
}

// Each field's text lands in the parameter the generators read.
TEST(ProcessCalcDialogs, EachFieldLandsInItsParameter) {
  // Pairs a dialog field with the index of its parameter in the cell.
  struct Slot {
    int field;
    int slot;
  };
  struct Layout {
    int command;
    std::uint8_t code;
    std::vector<Slot> slots;
  };
  // Field numbers and slots often run in different orders: in the PID block 7910 goes to slot 4
  // but 7906 to slot 7. The advanced row leaves out the block number and the sample period, slots
  // 0 and 16, which are plain numbers and take no register.
  std::vector<Layout> layouts = {
      {kGross, 130, {{7901, 0}, {7903, 1}, {7904, 2}, {7905, 3}, {7906, 4}, {7907, 5}, {7908, 6}, {7909, 7},
                     {7910, 8}}},
      {kSteam, 132, {{7901, 0}, {7902, 1}, {7903, 2}, {7904, 3}, {7905, 4}, {7906, 5}, {7907, 6}}},
      {kDetail, 189, {{7901, 0}, {7902, 1}, {7903, 2}, {7904, 3}}},
      {kPidAdvanced, 220, {{7903, 1}, {7904, 2}, {7905, 3}, {7910, 4}, {7911, 5}, {7912, 6}, {7906, 7}, {7907, 8},
                           {7908, 9}, {7909, 10}, {7914, 11}, {7915, 12}, {7913, 13}, {7916, 14}, {7917, 15},
                           {7918, 17}, {7919, 18}}},
  };
  // Adds the 21 detail components, field 7905 to slot 4 up to field 7925 to slot 24. The index 2
  // means the detail row, so it must follow if the rows above are reordered.
  for (int i = 0; i < 21; ++i) layouts[2].slots.push_back({7905 + i, 4 + i});
  for (const Layout& layout : layouts) {
    DialogRun run(layout.command, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    // Float registers for every field; the status fields take integer registers.
    for (const Slot& s : layout.slots) {
      // The status sits in a different slot in each AGA layout. The advanced PID block, code 220,
      // gets integer registers in all its fields.
      const bool status = (layout.code == 130 && s.slot == 8) || (layout.code == 132 && s.slot == 6) ||
                          (layout.code == 189 && s.slot == 1) || layout.code == 220;
      // Each slot gets a register number of its own, so two swapped fields cannot go unnoticed.
      // Slot 4, for example, is typed as #F109 or #R109.
      dialog.SetText(s.field, (status ? "#R" : "#F") + std::to_string(101 + 2 * s.slot));  // floats are odd
    }
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << layout.command;
    EXPECT_EQ(run.Cell().code, layout.code);
    for (const Slot& s : layout.slots) {
      const PARAMETER& p = run.Cell().param[s.slot];
      // Stored numbers count from 0: slot 4, typed as 109, must hold 108, which is 100 + 2 * 4.
      EXPECT_EQ(int{p.value}, 100 + 2 * s.slot) << layout.command << " field " << s.field;
      EXPECT_TRUE(p.kind == kParamFloatRegister || p.kind == kParamRegister) << layout.command << " " << s.field;
    }
  }
}

// A component slot holding neither a float register nor a float constant opens as 0.0, and OK then
// stores that text as a float constant. Slots 4 to 24 belong to fields 7905 to 7925.
TEST(Aga8DetailDialog, ComponentsWithoutAFloatOpenAsZeroAndAreStoredAsFloats) {
  DialogRun run(kDetail, 5, 48);
  run.Cell().code = 189;
  run.Cell().param[0] = Param(50, 0);
  run.Cell().param[5] = Param(50, 6);          // nitrogen from a float register
  run.Cell().param[6] = Param(5, 7);           // an integer register where a float belongs
  run.Cell().param[7] = FloatConst(0.25f);     // ethane
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7901), "#F1");
  // Slot 4 was never set, and an empty slot shows as 0.0 rather than as a blank.
  EXPECT_EQ(dialog.Text(7905), "0.0");
  EXPECT_EQ(dialog.Text(7906), "#F7");
  // Slot 6 holds an integer register. The dialog does not show it as #R8, since OK would refuse
  // such a component.
  EXPECT_EQ(dialog.Text(7907), "0.0");
  EXPECT_EQ(dialog.Text(7925), "0.0");
  // The stored 0.25 has to come through; its exact text is left open, and the value is checked
  // after OK.
  EXPECT_NE(dialog.Text(7908), "0.0");
  // Status, temperature and pressure have no float default in this cell, so they must be filled
  // before OK can succeed.
  configtest::Type(dialog, {{7902, "#R1"}, {7903, "#F3"}, {7904, "#F5"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  // OK replaces the integer register for good: the slot now holds the constant 0.0, not its old
  // contents.
  EXPECT_EQ(cell.param[6].kind, kParamFloatConst);
  EXPECT_EQ(cell.param[6].FloatConstant(), 0.0f);
  EXPECT_EQ(cell.param[7].FloatConstant(), 0.25f);
  EXPECT_EQ(cell.param[5].kind, kParamFloatRegister);
  // Kind 50 is a float register and 51 a float constant. Each component must end up as one of the
  // two, including those that were empty.
  for (int slot = 4; slot <= 24; ++slot) EXPECT_TRUE(cell.param[slot].kind == 50 || cell.param[slot].kind == 51);
  // The slot right behind the last component must stay empty, which would catch a loop running one
  // step too far.
  EXPECT_EQ(cell.param[25].kind, 0);
}

TEST(ProcessCalcDialogs, CommandsOpenTheirDialogsUnderTheirTitles) {
  const std::vector<std::pair<int, const char*>> titles = {
      {kPid, "P.I.D. Control Block"},
      {kPidAdvanced, "PID Advanced Control Block"},
      {kGross, "AGA-8 Gas Compressibility (Gross calculation)"},
      {kDetail, "AGA-8 Gas Compressibility (Detail calculation)"},
      {kSteam, "AGA-9 Steam Flow Calculation"}};
  for (const auto& [command, title] : titles) {
    DialogRun run(command, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Caption(), title);
    // Each dialog uses its own command number as help number, apart from the advanced PID block,
    // which opens the plain block's help.
    EXPECT_EQ(dialog.HelpContext(), command == kPidAdvanced ? kPid : command);
  }
}

}  // namespace
