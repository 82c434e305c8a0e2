// The event-log dialogs: refusals with message, caption and focus leaving the
// cell as it was, the cell layouts each writes, older codes rewritten, and
// the fields each shows when it opens again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// Unlike TypedCase this also carries list choices, because whether a filter value is checked
// depends on the entry chosen in its list.
struct Case {
  int command;
  std::vector<std::pair<int, const char*>> typed;
  std::vector<std::pair<int, const char*>> chosen;  // list id -> entry
  std::string outcome;                               // "accepted" or the refusal
};

// Texts are typed first and the lists set after them, so a filter text has to survive the choice
// made in its list. A list that a case leaves out keeps its starting entry. After a refusal the
// cell must equal the copy taken before the dialog opened.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    DialogRun run(c.command, 5, 48);
    const FUNCTYPE before = run.Cell();
    Korvane32::InstructionDialog& dialog = run.Open();
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    for (const auto& [id, item] : c.chosen) configtest::Choose(dialog, id, item);
    const std::string where = std::to_string(c.command) + " " + (c.typed.empty() ? "" : c.typed.back().second);
    EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << where;
    if (c.outcome != "accepted") {
      EXPECT_TRUE(SameBytes(run.Cell(), before)) << where;
    }
  }
}

constexpr const char* kEventLog = "Event Log";
constexpr const char* kComms = "Event Log Comms";

// The variable must be an operand that can be read from, so the constant "5" is refused while a
// register or a register bit passes. User type and priority just have to be readable: user type 40
// is accepted here, although the transfer filter below stops at 31. A single blank counts as no
// priority.
TEST(EventLogDialogs, DefinitionRefusesInOrderButLeavesRangesToTheCompiler) {
  RunCases({
      {7183, {{7901, "5"}}, {}, Refused("Invalid Variable.", kEventLog, 7901)},
      {7183, {{7901, "#Q"}}, {}, Refused("Invalid Variable.", kEventLog, 7901)},
      {7183, {{7901, "#R1"}, {7902, "40"}}, {}, "accepted"},
      {7183, {{7901, "#R2.3"}, {7902, "%1"}, {7903, "#R9"}}, {}, "accepted"},
      {7183, {{7901, "#R1"}, {7902, "#Q"}}, {}, Refused("Invalid user type.", kEventLog, 7902)},
      {7183, {{7901, "#R1"}, {7902, "3"}, {7903, " "}}, {}, Refused("Invalid priority.", kEventLog, 7903)},
  });
}

// RTU, pointer and the 7903 field are checked before the filters. Cases that do not type an RTU
// rely on the starting value. The 7903 field changes its meaning with the command: 7213 and 7214
// need a bit there, so "#R3" is refused, while 7215 needs a whole register and refuses "#R3.1". A
// filter's range counts when its list is not on "ALL": priority 8 fails with ">=" and passes with
// "ALL".
TEST(EventLogDialogs, TransferChecksOperandsAndFilters) {
  RunCases({
      {7213, {{7901, ""}}, {}, Refused("Invalid RTU.", kComms, 7901)},
      {7213, {{7902, "#R1.1"}}, {},
       Refused("Invalid event log pointer.\nSpecify a local register (#R...).", kComms, 7902)},
      {7214, {{7902, "5"}}, {}, Refused("Invalid event log pointer.\nSpecify a local register (#R...).", kComms, 7902)},
      {7213, {{7902, "#R1"}, {7903, "#R3"}}, {}, Refused("Invalid 'finished' bit.", kComms, 7903)},
      {7214, {{7902, "#R1"}, {7903, "#R3.1"}}, {}, "accepted"},
      {7215, {{7902, "#R1"}, {7903, "#R3.1"}}, {}, Refused("Invalid destination.", kComms, 7903)},
      {7215, {{7902, "%1"}, {7903, "#R3"}}, {}, "accepted"},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7904, "8"}}, {{7909, ">="}}, Refused("Invalid priority.\nOut of range. Enter a number from 0 to 7.", kComms, 7904)},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7904, "-1"}}, {{7909, "<="}}, Refused("Invalid priority.\nOut of range. Enter a number from 0 to 7.", kComms, 7904)},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7904, "8"}}, {{7909, "ALL"}}, "accepted"},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7905, "0"}}, {{7910, "="}}, Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", kComms, 7905)},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7905, "32"}}, {{7910, "="}}, Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", kComms, 7905)},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7905, "31"}}, {{7910, "="}}, "accepted"},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7906, "256"}}, {{7911, "="}}, Refused("Invalid RTU filter.\nOut of range. Enter a number from 0 to 255.", kComms, 7906)},
      {7213, {{7902, "#R1"}, {7903, "#R3.1"}, {7906, "256"}}, {{7911, "ALL"}}, "accepted"},
  });
}

// Covers three dialogs. The full messages are compared, line breaks included, so a change of
// wording in a dialog has to be repeated here.
TEST(EventLogDialogs, PointerPeriodAndPackRefusals) {
  const char* const kClear = "Event Log Clear";
  const char* const kPeriod = "Event Log Period";
  const char* const kPack = "Pack Logs";
  const char* const kOverride =
      "Invalid pointer override.\nSpecify a local register (#Rnnn)\nor nothing to use system log pointer (#YLLOGIDXnnn)";
  const char* const kStatus =
      "Invalid status reg.\nSpecify a local register (#R...).\nor leave field blank for default operation.";
  // The limit has two refusals: this one for text that is no integer or whole register, such as
  // "#R1.1", and the next for a readable number outside the range, such as 0 or 32761.
  const char* const kMaxText = "Invalid max logs.\nSpecify an integer (1-32760) or local register (#R...).";
  const char* const kMaxRange = "Invalid max logs.\nSpecify a value between 1 and 32760.";
  const char* const kRetention = "Invalid retention time.\nMust specify a constant (number of hours).";
  // A form that OK accepts as it stands, so that each case built on it fails for the one field it
  // changes.
  const std::vector<std::pair<int, const char*>> kPeriodOk = {
      {7901, "2"}, {7902, ""}, {7903, "60"}, {7904, "#R4"}, {7905, "100"}};
  // Appends the case's fields after the valid ones. As RunCases types them in order, a second text
  // for the same id replaces the first: 7905 gets "100" and then "0", and "0" is what OK sees.
  const auto period = [&kPeriodOk](std::vector<std::pair<int, const char*>> more) {
    std::vector<std::pair<int, const char*>> typed = kPeriodOk;
    typed.insert(typed.end(), more.begin(), more.end());
    return typed;
  };
  // In the period dialog "Indirect" needs a register, so the constant "5" is refused there
  // although it would be a valid priority. The pack fields take constants alone; 70000 is a number
  // but still gets the message asking for one.
  RunCases({
      {7216, {{7901, "#Q"}}, {}, Refused("Invalid RTU.", kClear, 7901)},
      {7216, {{7901, "0"}, {7902, "#R1.1"}}, {}, Refused(kOverride, kClear, 7902)},
      {7216, {{7901, "0"}, {7902, " "}, {7903, ""}}, {},
       Refused("Invalid time.\nSpecify minutes (1-32767) or a local register (#R...)", kClear, 7903)},
      {7216, {{7901, "0"}, {7902, "#R7"}, {7903, "30"}}, {}, "accepted"},
      {7236, {{7901, ""}}, {}, Refused("Invalid RTU.", kPeriod, 7901)},
      {7236, {{7901, "2"}, {7902, "5"}}, {}, Refused(kStatus, kPeriod, 7902)},
      {7236, {{7901, "2"}, {7902, ""}, {7903, "#R1.1"}}, {},
       Refused("Invalid start time.\nSpecify minutes (1-32767) or local register (#R...).", kPeriod, 7903)},
      {7236, {{7901, "2"}, {7902, ""}, {7903, "1"}, {7904, "#Q"}}, {},
       Refused("Invalid period.\nSpecify minutes (1-32767) or local register (#R...).", kPeriod, 7904)},
      {7236, period({{7905, "0"}}), {}, Refused(kMaxRange, kPeriod, 7905)},
      {7236, period({{7905, "32761"}}), {}, Refused(kMaxRange, kPeriod, 7905)},
      {7236, period({{7905, "#R1.1"}}), {}, Refused(kMaxText, kPeriod, 7905)},
      {7236, period({{7905, "#Q"}}), {}, Refused(kMaxText, kPeriod, 7905)},
      {7236, period({{7906, "8"}}), {{7576, "="}}, Refused("Invalid Priority.\nOut of range. Enter a number from 0 to 7.", kPeriod, 7906)},
      {7236, period({{7906, "5"}}), {{7576, "Indirect"}},
       Refused("Invalid priority.\nSpecify local register (#R...) for indirect mode.", kPeriod, 7906)},
      {7236, period({{7907, "0"}}), {{7577, ">="}}, Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", kPeriod, 7907)},
      {7236, period({{7907, "#Q"}}), {{7577, "Indirect"}},
       Refused("Invalid user type.\nSpecify a local register (#R...) for indirect mode.", kPeriod, 7907)},
      {7236, period({{7906, "99"}, {7907, "99"}}), {}, "accepted"},  // "ALL" tests no range
      {7237, {{7903, "#R1"}}, {}, Refused(kRetention, kPack, 7903)},
      {7237, {{7901, "70000"}}, {}, Refused(kRetention, kPack, 7901)},
      {7237, {{7908, "48"}}, {}, "accepted"},
  });
}

// Shows the newer layout: variable, user type, priority and reference each have a parameter of
// their own. The reference is 0 for a new definition, and its field is disabled, so the user
// cannot set it.
TEST(EventLogDialog, NewDefinitionGetsReferenceZeroAndCode173) {
  DialogRun run(7183, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  // The starting comment and variable are not checked here, because they can carry over from a
  // definition accepted earlier in the same process.
  EXPECT_EQ(dialog.Caption(), "Event Log");
  EXPECT_EQ(dialog.Text(7902), "1");
  EXPECT_EQ(dialog.Text(7903), "0");
  EXPECT_EQ(dialog.Text(7904), "0");
  EXPECT_FALSE(dialog.Enabled(7904));
  dialog.SetText(kCommentField, "Pump tripped!!");  // 12 characters kept
  dialog.SetText(7901, "#R3");
  dialog.SetText(7902, "40");
  dialog.SetText(7903, "2");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 173;
  // "#R3" is stored as register 2, counting from zero.
  expected.param[0] = Param(5, 2);
  expected.param[1] = Param(11, 40);
  expected.param[2] = Param(11, 2);
  expected.param[3] = Param(11, 0);
  SetCellText(expected, "Pump tripped");
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
  EXPECT_EQ(dialog.HelpContext(), 7183);

  // The next new definition starts from this one's comment and variable.
  DialogRun next(7183, 5, 48);
  Korvane32::InstructionDialog& again = next.Open();
  EXPECT_EQ(again.Text(kCommentField), "Pump tripped");
  EXPECT_EQ(again.Text(7901), "#R3");
  EXPECT_EQ(again.Text(7902), "1");
}

// Code 113 keeps the user type and priority together in parameter 1, value 12 and sub1 5, and the
// reference in parameter 2. OK without any change must spread them out as 12, 5 and 77 in
// parameters 1 to 3 under code 173. Losing the 77 would give an existing event another number.
TEST(EventLogDialog, OlderDefinitionIsRewrittenKeepingItsReference) {
  DialogRun run(7183, 5, 48);
  FUNCTYPE& cell = run.Cell();
  cell.code = 113;
  cell.param[0] = Param(5, 4);
  cell.param[1] = Param(11, 12, 5);  // user type 12, priority 5
  cell.param[2] = Param(11, 77);     // its number
  SetCellText(cell, "old");
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(kCommentField), "old");
  EXPECT_EQ(dialog.Text(7901), "#R5");
  EXPECT_EQ(dialog.Text(7902), "12");
  EXPECT_EQ(dialog.Text(7903), "5");
  EXPECT_EQ(dialog.Text(7904), "77");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 173;
  expected.param[0] = Param(5, 4);
  expected.param[1] = Param(11, 12);
  expected.param[2] = Param(11, 5);
  expected.param[3] = Param(11, 77);
  SetCellText(expected, "old");
  // The byte comparison also proves that the old priority is gone from sub1 of parameter 1.
  EXPECT_TRUE(SameBytes(run.Cell(), expected));

  // Reopened as the newer form: same texts, the reference never changes.
  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7902), "12");
  EXPECT_EQ(reopened.Text(7903), "5");
  EXPECT_EQ(reopened.Text(7904), "77");
  // Moving the priority from a constant to a register changes its kind to 5 and must leave the
  // reference beside it alone.
  reopened.SetText(7903, "#R2");
  ASSERT_EQ(Describe(reopened.Ok()), "accepted");
  EXPECT_EQ(run.Cell().param[2].kind, 5);
  EXPECT_EQ(int{run.Cell().param[3].value}, 77);
}

// One dialog serves three commands, and the command alone decides the caption, the two labels and
// the starting RTU. That RTU is 0 for the count, which its label explains as the local logs, and 1
// for sending and receiving.
TEST(EventLogTransferDialog, CaptionLabelsAndNewCellFollowTheCommand) {
  struct Expect {
    int command;
    const char* caption;
    const char* rtuLabel;
    const char* flagLabel;
    const char* rtu;
  };
  for (const Expect& e : {Expect{7213, "Tx Event Logs", "Dest RTU:", "'Finished' flag:", "1"},
                          Expect{7214, "Rx Event Logs", "Source RTU:", "'Finished' flag:", "1"},
                          Expect{7215, "Get Event Log Count", "RTU (0 for local logs):", "Destination:", "0"}}) {
    DialogRun run(e.command, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Caption(), e.caption);
    EXPECT_EQ(dialog.Text(32101), e.rtuLabel);
    EXPECT_EQ(dialog.Text(32102), e.flagLabel);
    EXPECT_EQ(dialog.Text(7901), e.rtu);
    // The remaining texts start blank and the filters on "ALL", so a new transfer has no filter
    // until the user picks one.
    for (int id = 7902; id <= 7906; ++id) EXPECT_EQ(dialog.Text(id), "") << id;
    for (int list : {7909, 7910, 7911}) EXPECT_EQ(dialog.SelectedItem(list), "ALL") << list;
  }
}

// Each filter takes one parameter, with its text as the value and its list choice as a number in
// sub1. The same sign can have different numbers: "=" is 3 for the user type and 1 for the RTU
// filter, so the numbers of one list must not be used for another.
TEST(EventLogTransferDialog, StoresFiltersWithModeInSub1AndShowsThemAgain) {
  DialogRun run(7214, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  configtest::Type(dialog, {{kCommentField, "get"}, {7901, "#R9"}, {7902, "#R1"}, {7903, "#R3.1"},
                            {7904, "8"}, {7905, "31"}, {7906, "17"}});
  configtest::Choose(dialog, 7909, "ALL");
  configtest::Choose(dialog, 7910, "=");
  configtest::Choose(dialog, 7911, "=");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 135;
  expected.param[0] = Param(5, 8);
  expected.param[1] = Param(5, 0);
  // Copied from the result, so the byte comparison says nothing about this parameter. Its kind is
  // checked separately below, and the "#R3.1" shown on reopening covers the rest.
  expected.param[2] = run.Cell().param[2];
  // Priority 8 lies outside 0 to 7 but passes and is stored, as "ALL" leaves it unchecked.
  expected.param[3] = Param(11, 8, 0);   // stored whatever the mode
  expected.param[4] = Param(11, 31, 3);
  expected.param[5] = Param(11, 17, 1);
  SetCellText(expected, "get");
  EXPECT_EQ(run.Cell().param[2].kind, 14);
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
  EXPECT_EQ(dialog.HelpContext(), 7214);

  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.Text(7903), "#R3.1");
  EXPECT_EQ(reopened.SelectedItem(7909), "ALL");
  // The stored 8 is still in the cell, but with mode 0 the field opens blank.
  EXPECT_EQ(reopened.Text(7904), "");  // mode 0 shows no value
  EXPECT_EQ(reopened.SelectedItem(7910), "=");
  EXPECT_EQ(reopened.Text(7905), "31");
  EXPECT_EQ(reopened.SelectedItem(7911), "=");
  EXPECT_EQ(reopened.Text(7906), "17");
  // The RTU filter differs from the priority filter here: going back to "ALL" replaces the stored
  // 17 with 0, whereas the priority kept its 8.
  configtest::Choose(reopened, 7911, "ALL");
  ASSERT_EQ(Describe(reopened.Ok()), "accepted");
  EXPECT_EQ(run.Cell().param[5].sub1, 0);
  EXPECT_EQ(int{run.Cell().param[5].value}, 0);  // "ALL" keeps no RTU
}

// The cell holds the older code 137, whose three parameters already match the fields, so they are
// shown as they are and OK changes the code to 154. Blanking the override, register 6 shown as
// "#R7", must also clear its parameter, since a register left there would still name an override.
TEST(SetEventLogPointerDialog, BlankOverrideClearsAndOlderCodeIsRewritten) {
  DialogRun run(7216, 5, 48);
  FUNCTYPE& cell = run.Cell();
  cell.code = 137;
  cell.param[0] = Param(11, 3);
  cell.param[1] = Param(5, 6, 0, 9);
  cell.param[2] = Param(11, 30);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Text(7901), "3");
  EXPECT_EQ(dialog.Text(7902), "#R7");
  EXPECT_EQ(dialog.Text(7903), "30");
  dialog.SetText(7902, "");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(run.Cell().code, 154);
  EXPECT_EQ(run.Cell().param[1].kind, 0);
  EXPECT_EQ(run.Cell().param[1].sub1, 0);
  EXPECT_EQ(int{run.Cell().param[1].value}, 0);
  EXPECT_EQ(dialog.HelpContext(), 7216);
}

// Covers the two values this dialog changes on the way to the cell: the limit, which is rounded,
// and the filter mode, which is stored in sub2 and not in sub1 as in the transfer dialog.
TEST(RxEventLogPeriodDialog, RoundsMaximumAndKeepsModesInSub2) {
  DialogRun run(7236, 5, 48);
  run.Cell().param[1] = Param(5, 3);  // a status register the user blanks
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Receive Event Logs from Specific Period");
  configtest::Type(dialog, {{7901, "4"}, {7902, " "}, {7903, "120"}, {7904, "%2"}, {7905, "1"}, {7906, "3"},
                            {7907, "#R20"}});
  configtest::Choose(dialog, 7576, "<=");
  configtest::Choose(dialog, 7577, "Indirect");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  // Parameter 1 is not set below because the blanked status register must end up as in an empty
  // cell, with nothing left of the register put there at the start.
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 152;
  expected.param[0] = Param(11, 4);
  expected.param[2] = Param(11, 120);
  expected.param[3] = Param(48, 1);
  // "%2" is stored as kind 48, counting from zero like the registers.
  expected.param[4] = Param(11, 10);     // 1 rounded up to a multiple of ten
  expected.param[5] = Param(11, 3, 0, 2);
  expected.param[6] = Param(5, 19);      // the register itself
  // No mode is stored for "Indirect": sub2 stays 0, and the register kind is what brings the entry
  // back when the dialog reopens.
  EXPECT_TRUE(SameBytes(run.Cell(), expected));

  Korvane32::InstructionDialog& reopened = run.Open();
  EXPECT_EQ(reopened.SelectedItem(7576), "<=");
  EXPECT_EQ(reopened.Text(7906), "3");
  EXPECT_EQ(reopened.SelectedItem(7577), "Indirect");
  EXPECT_EQ(reopened.Text(7907), "#R20");
  // Rounding goes up even from just above a multiple: 32751 becomes 32760. The top of the range is
  // itself a multiple of ten, so rounding an accepted number cannot leave the range.
  reopened.SetText(7905, "32751");
  ASSERT_EQ(Describe(reopened.Ok()), "accepted");
  EXPECT_EQ(int{run.Cell().param[4].value}, 32760);
}

// The eight fields map in order to the eight parameters: 7901 to parameter 0 and 7908 to parameter
// 7. The first and last are changed, so a shift by one place would show.
TEST(PackLogsDialog, ShowsAndStoresHoursPerPriority) {
  DialogRun run(7237, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  for (int id = 7901; id <= 7908; ++id) EXPECT_EQ(dialog.Text(id), "0") << id;
  dialog.SetText(7901, "24");
  dialog.SetText(7908, "720");
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  FUNCTYPE expected = EmptyCell(48);
  expected.code = 153;
  // Fields left at "0" are still stored as constants of kind 11.
  for (int i = 0; i < 8; ++i) expected.param[i] = Param(11, 0);
  expected.param[0] = Param(11, 24);
  expected.param[7] = Param(11, 720);
  EXPECT_TRUE(SameBytes(run.Cell(), expected));
  EXPECT_EQ(run.Open().Text(7908), "720");
}

}  // namespace
