// The RTU-to-RTU data comms dialogs: what each field accepts and stores, the
// network register limit of the register lists, the update requests' masks,
// log limits and filters, and refusals that name the field and leave the
// cell as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDialogTestSupport.h"
#include "DialogTestSupport.h"
#include "ParameterBuilders.h"
#include "ladder/ParameterText.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

// Command ids that DialogRun opens. Where a test below checks HelpContext, it expects the same
// number as the command.
constexpr int kTxData = 7174;
constexpr int kRxData = 7175;
constexpr int kTxImages = 7178;
constexpr int kRxUpdate = 7234;
constexpr int kRxImages = 7179;
constexpr int kRxSingle = 7235;
constexpr int kTxLogs = 7244;
constexpr int kTxGcu = 7180;
constexpr int kRxGcu = 7181;

// These lists hold the comparison applied to the values typed at 7923 (priority) and 7924 (user
// type). Ids are reused between dialogs: in the function block dialogs 7576 and 7577 choose data
// types.
constexpr int kPriorityList = 7576;
constexpr int kUserTypeList = 7577;

using devicedialogtest::Same;

using Fields = std::vector<std::pair<int, std::string>>;

// One table row. The typed fields are applied in order, so a later entry for the same id replaces
// an earlier one. chosen comes last and has a default, which lets rows that select nothing leave
// it out.
struct Case {
  int command;
  Fields typed;
  std::string outcome;  // "accepted" or the refusal
  std::vector<std::pair<int, const char*>> chosen = {};  // list id -> entry
};

// Opens the dialog on a cell that already holds something, types, OKs; a
// refusal must leave every byte of the cell as it was.
void Check(const Case& c, int index) {
  DialogRun run(c.command, 5, 48);
  // The text, name and link give the cell known contents before the snapshot, so a refusal that
  // cleared or half wrote the cell would show up in the byte comparison.
  SetCellText(run.Cell(), "old");
  SetCellName(run.Cell(), "kept");
  run.Cell().links = 1;
  const FUNCTYPE before = run.Cell();
  Korvane32::InstructionDialog& dialog = run.Open();
  // A failed ASSERT returns from Check alone, so the caller's loop goes on to the next row. The
  // lists are set before the text, and both before OK.
  for (const auto& [id, item] : c.chosen) ASSERT_TRUE(dialog.SelectItem(id, item)) << index;
  for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
  EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << "case " << index;
  // Accepted rows stop at the outcome; what an accepted dialog writes is checked by the separate
  // runs that follow the tables or have their own test.
  if (c.outcome != "accepted") {
    EXPECT_TRUE(SameBytes(run.Cell(), before)) << "case " << index;
  }
}

// Field n (1-32) of a register or RTU list.
int ListField(int n) { return 7901 + n; }

TEST(RtuDataCommsDialog, RegisterListsAndTheNetworkLimit) {
  const char* caption = "Logic Data Comms";
  const std::string net = "Maximum of 25 registers allowed in Network Comms Function.";
  // A network register in field 3 puts the whole list under the limit, so the local register in
  // field 26 is refused, although just two fields are filled. The limit goes by field position,
  // not by how many registers there are.
  Fields localsTo26{{7901, "7"}, {ListField(3), "#NR5.1"}};
  for (int n = 26; n <= 26; ++n) localsTo26.push_back({ListField(n), "#R1"});
  // The same high positions are fine without a network register: fields 26 and 32 hold local ones
  // and the list is accepted.
  Fields onlyLocal{{7901, "7"}, {ListField(3), "#R4"}, {ListField(26), "#R1"}, {ListField(32), "#R2"}};
  // Fields 26 to 29 are local and pass, because no network register has been met yet. The one in
  // field 30 brings the limit into force and is itself past 25, so the refusal names 30 and not
  // 26.
  Fields lateNetwork{{7901, "7"}};
  for (int n = 26; n <= 29; ++n) lateNetwork.push_back({ListField(n), "#R1"});
  lateNetwork.push_back({ListField(30), "#NR5.1"});
  // Field 25 is the last position allowed, so the network register there is fine by itself, as a
  // later row shows. The blank field 26 is skipped and the refusal falls on field 27.
  Fields networkAt25{{7901, "7"}, {ListField(25), "#NR5.1"}, {ListField(27), "#R1"}};
  // In eight bits 300 would turn into 44, and 268 into 12, the very target of its row, so both are
  // refused as typed. In the last row "#R12" is held as 11, since registers are stored from zero;
  // the entry 11 is still accepted because the target is a register and not RTU 11.
  const std::vector<Case> cases = {
      {kTxData, {}, Refused("Invalid RTU address.", caption, 7901)},
      {kTxData, {{7901, "what"}}, Refused("Invalid RTU address.", caption, 7901)},
      {kTxData, {{7901, "7"}}, "accepted"},
      // A numbered RTU that does not fit the record's byte would name another RTU.
      {kTxData, {{7901, "255"}}, "accepted"},
      {kTxData, {{7901, "300"}}, Refused("Invalid RTU address.", caption, 7901)},
      {kTxImages, {{7901, "12"}, {ListField(1), "268"}}, Refused("Invalid RTU address.", caption, ListField(1))},
      {kTxData, {{7901, "#R3"}, {ListField(1), "#R1"}}, "accepted"},
      {kTxData, {{7901, "7"}, {ListField(2), "5"}}, Refused("Invalid register.", caption, ListField(2))},
      {kTxData, {{7901, "7"}, {ListField(2), "70000"}}, "accepted"},
      {kTxData, {{7901, "7"}, {ListField(2), "#Rx"}}, Refused("Invalid register.", caption, ListField(2))},
      {kRxData, {{7901, "7"}, {ListField(32), "12"}}, Refused("Invalid register.", caption, ListField(32))},
      {kTxData, localsTo26, Refused(net, caption, ListField(26))},
      {kRxData, onlyLocal, "accepted"},
      {kTxData, lateNetwork, Refused(net, caption, ListField(30))},
      {kTxData, networkAt25, Refused(net, caption, ListField(27))},
      {kTxData, {{7901, "7"}, {ListField(25), "#NR5.1"}}, "accepted"},
      {kTxData, {{7901, ""}, {ListField(2), "5"}}, Refused("Invalid RTU address.", caption, 7901)},
      {kTxImages, {{7901, "12"}, {ListField(1), "12"}}, Refused("Cannot update this RTU.", caption, ListField(1))},
      {kTxImages, {{7901, "12"}, {ListField(1), "13"}, {ListField(2), "#R12"}}, "accepted"},
      {kTxImages, {{7901, "12"}, {ListField(4), "bad"}}, Refused("Invalid RTU address.", caption, ListField(4))},
      // A register target is no RTU number an entry can equal.
      {kTxImages, {{7901, "#R12"}, {ListField(1), "11"}}, "accepted"},
  };
  // The row number, counted from zero, is passed along so that a failure message can be traced to
  // its row.
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));
}

// Field 7901 goes to param[0] and ListField(n) to param[n]. Storing keeps the gaps, so fields 1, 3
// and 5 fill param[1], param[3] and param[5]; showing closes them, so the same registers come back
// in fields 1, 2 and 3.
TEST(RtuDataCommsDialog, ListsAreStoredWhereTypedAndShownPacked) {
  DialogRun run(kTxData, 5, 48);
  ASSERT_EQ(run.OkWith({{kCommentField, "To seven"}, {7901, "7"}, {ListField(1), "#R1"}, {ListField(3), "#R3"},
                        {ListField(5), "#NR5.1"}}),
            "accepted");
  FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 96);
  EXPECT_EQ(CellText(cell), "To seven");
  EXPECT_TRUE(Same(cell.param[0], Param(11, 7)));
  EXPECT_EQ(cell.param[1].kind, kParamRegister);
  EXPECT_EQ(cell.param[2].kind, kParamNone);
  EXPECT_EQ(cell.param[3].kind, kParamRegister);
  EXPECT_EQ(cell.param[5].kind, kParamNetRegister);

  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Caption(), "Vela 2 Comms: Transmit Data");
  EXPECT_EQ(again.Text(ListField(1)), "#R1");
  EXPECT_EQ(again.Text(ListField(2)), "#R3");
  // The expected text comes from the converter applied to param[5], which shows that the third
  // field displays the fifth parameter.
  EXPECT_EQ(again.Text(ListField(3)), ParameterToText(&cell.param[5], 0, &run.document, nullptr));
  EXPECT_EQ(again.Text(ListField(4)), "");
  EXPECT_EQ(again.Text(32101), "Registers:");
  EXPECT_EQ(again.HelpContext(), 7174);

  DialogRun images(kTxImages, 5, 48);
  EXPECT_EQ(images.Open().Text(32101), "RTUs:");
  EXPECT_EQ(images.Open().Caption(), "Vela 2 Comms: Tx Update Network RTU Data");
  // The list may start with a blank: field 1 is empty and field 2 holds the RTU.
  ASSERT_EQ(images.OkWith({{7901, "12"}, {ListField(2), "13"}}), "accepted");
  EXPECT_EQ(images.Cell().code, 100);
  EXPECT_EQ(images.Open().HelpContext(), 7178);
}

TEST(RtuDataCommsDialog, TxUpdateOfEventLogs) {
  const char* caption = "Logic Tx Update Logs";
  const std::string pointer = "Invalid event log index pointer.\nSpecify a local register (#R...).";
  const std::string status = "Invalid status register.\nSpecify a local register (#R...).";
  const std::string count = "Invalid number of logs.\nSpecify a constant (0 - 65535) or local register (#R...).";
  const Fields good{{7901, "3"}, {7902, "#R1"}, {7903, "#R2"}, {7904, "100"}};
  // Returns a changed copy of the good fields, so each row differs from an accepted one in a
  // single value. It replaces in place and adds nothing: an id that is not among the four would
  // give back the good fields unchanged.
  auto with = [&](int id, const char* text) {
    Fields fields = good;
    for (auto& [field, value] : fields)
      if (field == id) value = text;
    return fields;
  };
  // The pointer and the status must be plain local registers, so a constant, an "#AI" name, a
  // blank or a form with a dot such as "#R3.1" is refused where tried. The number of logs also
  // takes a constant, with 0 allowed. The target may be a register too.
  const std::vector<Case> cases = {
      {kTxLogs, good, "accepted"},
      {kTxLogs, with(7901, ""), Refused("Invalid target RTU.\nSpecify RTU in range (1-249).", caption, 7901)},
      {kTxLogs, with(7901, "#R9"), "accepted"},
      {kTxLogs, with(7902, "5"), Refused(pointer, caption, 7902)},
      {kTxLogs, with(7902, "#AI1"), Refused(pointer, caption, 7902)},
      {kTxLogs, with(7902, ""), Refused(pointer, caption, 7902)},
      {kTxLogs, with(7903, "#R3.1"), Refused(status, caption, 7903)},
      {kTxLogs, with(7904, "#R4"), "accepted"},
      {kTxLogs, with(7904, "0"), "accepted"},
      {kTxLogs, with(7904, "70000"), Refused(count, caption, 7904)},
      {kTxLogs, with(7904, "#AI2"), Refused(count, caption, 7904)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));

  DialogRun run(kTxLogs, 5, 48);
  ASSERT_EQ(run.OkWith({{kCommentField, "logs"}, {7901, "3"}, {7902, "#R1"}, {7903, "#R2"}, {7904, "#R4"}}),
            "accepted");
  EXPECT_EQ(run.Cell().code, 161);
  // Field 7901 + n lands in param[n], and register numbers are stored from zero: "#R1" becomes 0
  // and "#R4" becomes 3.
  EXPECT_TRUE(Same(run.Cell().param[1], Param(5, 0)));
  EXPECT_TRUE(Same(run.Cell().param[3], Param(5, 3)));
  EXPECT_EQ(run.Open().Caption(), "Vela 2 Comms: Tx Update of Event Logs");
  EXPECT_EQ(run.Open().HelpContext(), 7244);
}

TEST(RtuDataCommsDialog, FirstGenerationRtuExchange) {
  const char* caption = "CPU Comms";
  // The RTU must be 1 to 255 and the value at 7932 must be 0 to 240, both ends included; text that
  // is no number gets its own message. Unlike the data lists above, the register fields here take
  // a bare constant such as "5".
  const std::vector<Case> cases = {
      {kTxGcu, {{7901, "0"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", caption, 7901)},
      {kTxGcu, {{7901, "256"}}, Refused("Invalid RTU address.\nOut of range. Enter a number from 1 to 255.", caption, 7901)},
      {kTxGcu, {{7901, "x"}}, Refused("Invalid RTU address.\nNot a number. Enter a number from 1 to 255.", caption, 7901)},
      {kTxGcu, {{7901, "255"}, {7932, "0"}}, "accepted"},
      {kRxGcu, {{7901, "1"}, {7932, "240"}}, "accepted"},
      {kRxGcu, {{7901, "1"}, {7932, "241"}}, Refused("Invalid NDT.\nOut of range. Enter a number from 0 to 240.", caption, 7932)},
      {kRxGcu, {{7901, "1"}, {7932, "-1"}}, Refused("Invalid NDT.\nOut of range. Enter a number from 0 to 240.", caption, 7932)},
      {kTxGcu, {{7901, "1"}, {7932, "3"}, {7905, "what"}}, Refused("Invalid register.", caption, 7905)},
      {kTxGcu, {{7901, "1"}, {7932, "3"}, {7905, "5"}, {7931, "#AI1.2"}}, "accepted"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));

  DialogRun run(kRxGcu, 5, 48);
  EXPECT_EQ(run.Open().Caption(), "Data Comms: Rx from GCU7");
  // The comment is itself 13 characters long and must come back whole.
  ASSERT_EQ(run.OkWith({{kCommentField, "13 characters"}, {7901, "9"}, {7932, "12"}, {7904, "#R1"}}), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 103);
  EXPECT_EQ(CellText(cell), "13 characters");
  // The RTU and the value from 7932 take param[0] and param[1], so the registers start at
  // param[2]: 7902 is blank and leaves param[2] empty, and 7904 fills param[4].
  EXPECT_TRUE(Same(cell.param[0], Param(11, 9)));
  EXPECT_TRUE(Same(cell.param[1], Param(11, 12)));
  EXPECT_EQ(cell.param[2].kind, kParamNone);
  EXPECT_TRUE(Same(cell.param[4], Param(5, 0)));
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7901), "9");
  EXPECT_EQ(again.Text(7932), "12");
  EXPECT_EQ(again.Text(7902), "#R1");  // shown packed
  EXPECT_EQ(again.HelpContext(), 7181);
}

// Shared with the network RTU data test further down, whose first mask and RTU list are refused in
// the same words.
const char* const kMask = "Invalid mask.\nMust specify a local register (#R...)\nor N (for none) or A (for all).";
const char* const kStatusControl = "Invalid status control.\nMust specify a local register (#R...)\nor N (for none).";
const char* const kRtuList = "Invalid RTU address.\nMust specify RTU in range (1-249).";

TEST(RtuDataCommsDialog, ReceiveUpdateChecksEveryControlInOrder) {
  const char* caption = "Logic Rx Update Logs";
  // The smallest input that is accepted: one RTU and a maximum number of logs. The masks, status
  // controls and filters may stay blank, but a blank maximum is refused.
  const Fields base{{7901, "4"}, {7922, "100"}};
  // Appends instead of replacing. A row that gives 7922 again types it twice, and the second text
  // is the one OK reads.
  auto plus = [&](Fields more) {
    Fields fields = base;
    for (auto& field : more) fields.push_back(field);
    return fields;
  };
  // A number outside 1 to 32760 gets the first text; a blank or a register that is not local gets
  // the second.
  const char* maxRange = "Invalid maximum logs value.\nSpecify a value between 1 and 32760.";
  const char* maxKind = "Invalid maximum logs value.\nMust specify an integer (1-32760)\nor a local register (#R...).";
  // A filter value is read when its list holds a comparison, so "junk" passes under ALL. Then the
  // whole text must be one number: " +7 " is accepted, "7x" and "3 4" are not. Indirect wants a
  // local register instead. The first RTU field must be filled even when later ones are. Checks
  // follow the reading order and not the ids, so a bad mask at 7918 is reported before a blank RTU
  // at 7901.
  const std::vector<Case> cases = {
      {kRxUpdate, base, "accepted"},
      {kRxUpdate, plus({{7917, "5"}}), Refused(kMask, caption, 7917)},
      {kRxUpdate, plus({{7919, "#AI1"}}), Refused(kMask, caption, 7919)},
      {kRxUpdate, plus({{7920, "All"}}), Refused(kStatusControl, caption, 7920)},
      {kRxUpdate, plus({{7921, "#R2"}}), "accepted"},
      {kRxUpdate, plus({{7922, "0"}}), Refused(maxRange, caption, 7922)},
      {kRxUpdate, plus({{7922, "32761"}}), Refused(maxRange, caption, 7922)},
      {kRxUpdate, plus({{7922, ""}}), Refused(maxKind, caption, 7922)},
      {kRxUpdate, plus({{7922, "#AI1"}}), Refused(maxKind, caption, 7922)},
      {kRxUpdate, plus({{7923, "8"}}), Refused("Invalid priority.\nOut of range. Enter a number from 0 to 7.", caption, 7923), {{kPriorityList, ">="}}},
      {kRxUpdate, plus({{7923, "8"}}), "accepted", {{kPriorityList, "ALL"}}},
      {kRxUpdate, plus({{7923, "7"}}), "accepted", {{kPriorityList, "<="}}},
      {kRxUpdate, plus({{7923, " +7 "}}), "accepted", {{kPriorityList, "<="}}},
      {kRxUpdate, plus({{7923, "7x"}}), Refused("Invalid priority.\nNot a number. Enter a number from 0 to 7.", caption, 7923), {{kPriorityList, "<="}}},
      {kRxUpdate, plus({{7923, "1,5"}}), Refused("Invalid priority.\nNot a number. Enter a number from 0 to 7.", caption, 7923), {{kPriorityList, "="}}},
      {kRxUpdate, plus({{7923, "3 4"}}), Refused("Invalid priority.\nNot a number. Enter a number from 0 to 7.", caption, 7923), {{kPriorityList, "="}}},
      {kRxUpdate, plus({{7923, "junk"}}), "accepted", {{kPriorityList, "ALL"}}},  // no comparison reads no number
      {kRxUpdate, plus({{7923, "5"}}),
       Refused("Invalid priority.\nMust specify a local register (#R...) for indirect mode.", caption, 7923),
       {{kPriorityList, "Indirect"}}},
      {kRxUpdate, plus({{7924, "32"}}), Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", caption, 7924), {{kUserTypeList, "="}}},
      {kRxUpdate, plus({{7924, "0"}}), Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", caption, 7924), {{kUserTypeList, "="}}},
      {kRxUpdate, plus({{7924, "31"}}), "accepted", {{kUserTypeList, "="}}},
      {kRxUpdate, plus({{7924, "31abc"}}), Refused("Invalid user type.\nNot a number. Enter a number from 1 to 31.", caption, 7924), {{kUserTypeList, "="}}},
      {kRxUpdate, plus({{7924, ""}}), Refused("Invalid user type.\nNot a number. Enter a number from 1 to 31.", caption, 7924), {{kUserTypeList, "="}}},
      {kRxUpdate, plus({{7924, "#Rq"}}),
       Refused("Invalid user type.\nMust specify a local register (#R...) for indirect mode.", caption, 7924),
       {{kUserTypeList, "Indirect"}}},
      {kRxUpdate, {{7922, "100"}, {7902, "2"}, {7903, "3"}}, Refused(kRtuList, caption, 7901)},
      {kRxUpdate, plus({{7905, "what"}}), Refused(kRtuList, caption, 7905)},
      // The first refusal in reading order wins: masks before the RTUs.
      {kRxUpdate, {{7901, ""}, {7918, "5"}}, Refused(kMask, caption, 7918)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));
}

TEST(RtuDataCommsDialog, ReceiveUpdateStoresMasksLimitsAndFilters) {
  DialogRun run(kRxUpdate, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "Vela 2 Comms: Receive Update of RTU Info");
  ASSERT_TRUE(dialog.SelectItem(kPriorityList, "Indirect"));
  ASSERT_TRUE(dialog.SelectItem(kUserTypeList, ">="));
  // Words are accepted in longer forms: "Nothing" is stored as 0 and "All-on" as 1. 7917 and 7921
  // are left out on purpose, to see what a blank mask and a blank status control store.
  configtest::Type(dialog, {{7901, "4"}, {7903, "#R7"}, {7918, "Nothing"}, {7919, "All-on"}, {7920, "#R5"},
                            {7922, "15"}, {7923, "#R10"}, {7924, "3"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 101);
  // The controls at 7917 + k go to param[k] for k from 0 to 7, and the RTU fields at 7901 + k
  // follow from param[8].
  EXPECT_TRUE(Same(cell.param[0], Param(11, 1)));  // blank mask: ALL
  EXPECT_TRUE(Same(cell.param[1], Param(11, 0)));
  EXPECT_TRUE(Same(cell.param[2], Param(11, 1)));
  EXPECT_TRUE(Same(cell.param[3], Param(5, 4)));
  EXPECT_TRUE(Same(cell.param[4], Param(11, 0)));  // blank status: NONE
  EXPECT_TRUE(Same(cell.param[5], Param(11, 20)));  // rounded up to tens
  // The fourth value is the list choice: 4 for Indirect here and 1 for ">=" on the next line. The
  // second is the operand, so "#R10" gives 9 while the constant 3 stays 3.
  EXPECT_TRUE(Same(cell.param[6], Param(5, 9, 0, 4)));
  EXPECT_TRUE(Same(cell.param[7], Param(11, 3, 0, 1)));
  EXPECT_TRUE(Same(cell.param[8], Param(11, 4)));
  EXPECT_EQ(cell.param[9].kind, kParamNone);  // not packed on OK
  EXPECT_TRUE(Same(cell.param[10], Param(5, 6)));

  // The reopened dialog shows the stored meaning and not the typed words: "Nothing" returns as
  // NONE, the blank mask as ALL, and 15 as 20.
  Korvane32::InstructionDialog& again = run.Open();
  EXPECT_EQ(again.Text(7917), "ALL");
  EXPECT_EQ(again.Text(7918), "NONE");
  EXPECT_EQ(again.Text(7920), "#R5");
  EXPECT_EQ(again.Text(7921), "NONE");
  EXPECT_EQ(again.Text(7922), "20");
  EXPECT_EQ(again.SelectedItem(kPriorityList), "Indirect");
  EXPECT_EQ(again.Text(7923), "#R10");
  EXPECT_EQ(again.SelectedItem(kUserTypeList), ">=");
  EXPECT_EQ(again.Text(7924), "3");
  EXPECT_EQ(again.Text(7902), "#R7");  // packed
  EXPECT_EQ(again.HelpContext(), 7234);

  DialogRun limits(kRxUpdate, 5, 48);
  // The upper limit is already a multiple of ten, so rounding up leaves it at 32760 and cannot
  // push an allowed number past the limit.
  ASSERT_EQ(limits.OkWith({{7901, "4"}, {7922, "32760"}}), "accepted");
  EXPECT_EQ(int{limits.Cell().param[5].value}, 32760);
  // A filter left on ALL shows a blank value.
  EXPECT_EQ(limits.Open().Text(7923), "");
  EXPECT_EQ(limits.Open().SelectedItem(kPriorityList), "ALL");
}

TEST(RtuDataCommsDialog, ReceiveUpdateOfNetworkRtuData) {
  const char* caption = "Logic Rx Update Network";
  const std::string target = "Invalid target RTU.\nSpecify RTU in range (1-249) or a local register (#R...).";
  // The two controls differ: 7918 is refused with the text that offers N or A, while 7919 takes no
  // A. 7901 is the target here, so the RTU list starts at 7902, and leaving that blank is refused
  // even though 7903 is filled.
  const std::vector<Case> cases = {
      {kRxImages, {{7901, "3"}, {7902, "4"}}, "accepted"},
      {kRxImages, {{7901, "3"}, {7902, "4"}, {7918, "9"}}, Refused(kMask, caption, 7918)},
      {kRxImages, {{7901, "3"}, {7902, "4"}, {7919, "A"}},
       Refused("Invalid mask.\nMust specify a local register (#R...)\nor N (for none).", caption, 7919)},
      {kRxImages, {{7901, ""}, {7902, "4"}}, Refused(target, caption, 7901)},
      {kRxImages, {{7901, "3"}, {7903, "4"}}, Refused(kRtuList, caption, 7902)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));

  DialogRun run(kRxImages, 5, 48);
  ASSERT_EQ(run.OkWith({{7901, "#R3"}, {7902, "4"}, {7918, "n"}, {7919, "#R8"}}), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 150);
  // The controls are stored ahead of the target: 7918 fills param[0], 7919 fills param[1], the
  // target takes param[3] and the RTU list begins at param[4]. A lower-case "n" counts as none.
  // param[2] is expected to be a constant 0 although nothing was typed for it.
  EXPECT_TRUE(Same(cell.param[0], Param(11, 0)));
  EXPECT_TRUE(Same(cell.param[1], Param(5, 7)));
  EXPECT_TRUE(Same(cell.param[2], Param(11, 0)));
  EXPECT_TRUE(Same(cell.param[3], Param(5, 2)));
  EXPECT_TRUE(Same(cell.param[4], Param(11, 4)));
  EXPECT_EQ(run.Open().Text(7918), "NONE");
  EXPECT_EQ(run.Open().HelpContext(), 7179);
}

TEST(RtuDataCommsDialog, ReceiveUpdateOfASingleRtu) {
  const char* caption = "Logic Rx Update Single";
  const std::string control =
      "Invalid control register.\nMust specify a local register (#R...)\nor leave field blank for default operation.";
  // The control register may be blank, as the first row shows, but a constant in it is refused.
  // "1.5" is reported as not being an integer, while "0" is an integer out of range, so the two
  // get different texts.
  const std::vector<Case> cases = {
      {kRxSingle, {{7901, "3"}, {7922, "10"}}, "accepted"},
      {kRxSingle, {{7901, ""}},
       Refused("Invalid RTU address.\nSpecify RTU in range (1-249) or a local register (#R...).", caption, 7901)},
      {kRxSingle, {{7901, "3"}, {7917, "5"}, {7922, "10"}}, Refused(control, caption, 7917)},
      {kRxSingle, {{7901, "3"}, {7922, "0"}},
       Refused("Invalid max logs.\nSpecify a value between 1 and 32760.", caption, 7922)},
      {kRxSingle, {{7901, "3"}, {7922, "1.5"}},
       Refused("Invalid max logs.\nMust specify an integer (1-32760) or a local register (#R...).", caption, 7922)},
      {kRxSingle, {{7901, "3"}, {7922, "10"}, {7923, "8"}}, Refused("Invalid Priority.\nOut of range. Enter a number from 0 to 7.", caption, 7923),
       {{kPriorityList, "="}}},
      {kRxSingle, {{7901, "3"}, {7922, "10"}, {7924, "32"}}, Refused("Invalid user type.\nOut of range. Enter a number from 1 to 31.", caption, 7924),
       {{kUserTypeList, "<="}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) Check(cases[i], static_cast<int>(i));

  DialogRun run(kRxSingle, 5, 48);
  Korvane32::InstructionDialog& dialog = run.Open();
  ASSERT_TRUE(dialog.SelectItem(kPriorityList, "<="));
  // The maximum is given as a register this time, and "#R3" is stored as register value 2; the
  // rounding to tens seen for constants does not touch it.
  configtest::Type(dialog, {{7901, "3"}, {7917, "#R2"}, {7922, "#R3"}, {7923, "6"}});
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  const FUNCTYPE& cell = run.Cell();
  EXPECT_EQ(cell.code, 151);
  EXPECT_TRUE(Same(cell.param[1], Param(5, 1)));
  EXPECT_TRUE(Same(cell.param[2], Param(5, 2)));
  // The list choice is again the fourth value: 2 for "<=" with the constant 6. The user type list
  // was never touched, so it stays on ALL, stored as choice 0 with value 0.
  EXPECT_TRUE(Same(cell.param[3], Param(11, 6, 0, 2)));
  EXPECT_TRUE(Same(cell.param[4], Param(11, 0, 0, 0)));
  EXPECT_EQ(run.Open().Caption(), "Vela 2 Comms: Receive Update of Single RTU Info");
  EXPECT_EQ(run.Open().HelpContext(), 7235);
}

}  // namespace
