// The DNP3 exception report dialog: the RTU, status register and event-log
// limit it accepts, the data item it stores, and refusals that leave the
// cell as it was.
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "ParameterBuilders.h"

using namespace instructiontest;
using Korvane32::kCommentField;

namespace {

constexpr int kReport = 7271;
constexpr int kData = 7576;
const char* const kCaption = "DNP3 Comms";
// Shared by the limit refusals for an empty field, a register bit, a fraction and an analog input.
const char* const kMaxLogs = "Invalid max logs.\nMust enter a register or constant (0 for no limit)";

// TypedCase has no place for a list choice, and the data item decides whether the limit is checked
// at all.
struct Case {
  const char* data;  // the list entry chosen
  std::vector<std::pair<int, const char*>> typed;
  std::string outcome;  // "accepted" or the refusal
};

// The order is RTU, status register, then limit: RTU "250" with status "9" reports the RTU, and
// status "3" with an empty limit reports the status. A constant RTU may be 0 to 249. The status
// register may be blank. For class 0 the limit is not read, so "anything at all" passes, while
// class 1 to 3 and MITS History need a constant or a whole register.
TEST(DnpExceptionReportDialog, FieldsAreCheckedInOrderAndARefusalChangesNothing) {
  const std::string rtu = "Invalid RTU address.";
  const std::string status = "Invalid status register.\nMust enter a local register.";
  const std::vector<Case> cases = {
      {"class 0", {{7901, "249"}}, "accepted"},
      {"class 0", {{7901, "0"}}, "accepted"},
      {"class 0", {{7901, "250"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "65535"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "-1"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "65537"}}, Refused(rtu, kCaption, 7901)},  // would be RTU 1 in the record
      {"class 0", {{7901, "2.5"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "#R4"}}, "accepted"},
      {"class 0", {{7901, "#AI1.2"}}, "accepted"},  // any operand the RTU can hold the number in
      {"class 0", {{7901, ""}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "what"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "5"}, {7902, ""}}, "accepted"},
      {"class 0", {{7901, "5"}, {7902, "#R9"}}, "accepted"},
      {"class 0", {{7901, "5"}, {7902, "9"}}, Refused(status, kCaption, 7902)},
      {"class 0", {{7901, "5"}, {7902, "#R9.1"}}, Refused(status, kCaption, 7902)},
      {"class 0", {{7901, "5"}, {7902, "#AI9"}}, Refused(status, kCaption, 7902)},
      {"class 0", {{7901, "250"}, {7902, "9"}}, Refused(rtu, kCaption, 7901)},
      {"class 0", {{7901, "5"}, {7903, "anything at all"}}, "accepted"},
      {"class 2", {{7901, "5"}, {7903, "100"}}, "accepted"},
      {"class 2", {{7901, "5"}, {7903, "0"}}, "accepted"},
      {"class 2", {{7901, "5"}, {7903, "#R7"}}, "accepted"},
      {"class 2", {{7901, "5"}, {7903, ""}}, Refused(kMaxLogs, kCaption, 7903)},
      {"class 1", {{7901, "5"}, {7903, "#R7.2"}}, Refused(kMaxLogs, kCaption, 7903)},
      {"class 3", {{7901, "5"}, {7903, "1.5"}}, Refused(kMaxLogs, kCaption, 7903)},
      {"MITS History", {{7901, "5"}, {7903, "#AI1"}}, Refused(kMaxLogs, kCaption, 7903)},
      {"MITS History", {{7901, "5"}, {7902, "3"}, {7903, ""}}, Refused(status, kCaption, 7902)},
  };
  for (const Case& c : cases) {
    DialogRun run(kReport, 5, 48);
    // The cell starts with an old comment and parameter so that a refusal that had already stored
    // something would show. The comment typed below is acceptable in itself, which makes it the
    // likeliest thing to be written too early.
    SetCellText(run.Cell(), "old");
    run.Cell().param[1] = Param(5, 40);
    const FUNCTYPE before = run.Cell();
    Korvane32::InstructionDialog& dialog = run.Open();
    dialog.SetText(kCommentField, "new");
    // Stops the test when the entry is not in the list; otherwise the case would run on the wrong
    // data item.
    ASSERT_TRUE(dialog.SelectItem(kData, c.data));
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    // back() needs at least one typed field, so a case with an empty list must not be added to
    // this table.
    EXPECT_EQ(Describe(dialog.Ok()), c.outcome) << c.data << " " << c.typed.back().second;
    if (c.outcome != "accepted") {
      EXPECT_TRUE(SameBytes(run.Cell(), before)) << c.data << " " << c.typed.back().second;
    }
  }
}

// Builds an expected cell from an empty one with code 187. Parameters after the given ones stay as
// EmptyCell leaves them, so the byte comparison also checks that the dialog does not touch them.
FUNCTYPE Report(std::vector<PARAMETER> params, const char* comment) {
  FUNCTYPE cell = EmptyCell(187);
  for (std::size_t i = 0; i < params.size(); ++i) cell.param[i] = params[i];
  SetCellText(cell, comment);
  return cell;
}

// Parameters 0 to 3 hold the RTU, status register, data item and limit. The item is the position
// in the list, so class 2 gives 2 and MITS History gives 4. Registers count from zero: "#R3" is
// stored as 2. In the class 0 case the typed limit of 55 is dropped and 0 is stored.
TEST(DnpExceptionReportDialog, WritesTheReportCell) {
  struct Written {
    const char* data;
    std::vector<std::pair<int, const char*>> typed;
    FUNCTYPE cell;
  };
  const std::vector<Written> cases = {
      // A new cell with only an RTU: no status register, class 0 without a limit.
      {"class 0", {{7901, "12"}}, Report({Param(11, 12), Param(0, 0), Param(11, 0), Param(11, 0)}, "")},
      {"class 0",
       {{kCommentField, "Report to 12"}, {7901, "12"}, {7902, "#R3"}, {7903, "55"}},
       Report({Param(11, 12), Param(5, 2), Param(11, 0), Param(11, 0)}, "Report to 12")},
      {"class 2",
       {{7901, "#R1"}, {7903, "100"}},
       Report({Param(5, 0), Param(0, 0), Param(11, 2), Param(11, 100)}, "")},
      {"MITS History",
       {{7901, "249"}, {7902, "#R8"}, {7903, "#R9"}},
       Report({Param(11, 249), Param(5, 7), Param(11, 4), Param(5, 8)}, "")},
  };
  for (const Written& c : cases) {
    DialogRun run(kReport, 5, 48);
    Korvane32::InstructionDialog& dialog = run.Open();
    EXPECT_EQ(dialog.Selection(kData), 0) << "a new cell opens on class 0";
    ASSERT_TRUE(dialog.SelectItem(kData, c.data));
    for (const auto& [id, text] : c.typed) dialog.SetText(id, text);
    ASSERT_EQ(Describe(dialog.Ok()), "accepted") << c.data;
    EXPECT_TRUE(SameBytes(run.Cell(), c.cell)) << c.data;
  }
}

// OK is pressed without changing a field, so whatever differs afterwards is the dialog's own
// tidying.
TEST(DnpExceptionReportDialog, ReopensOnTheStoredItemAndRewritesItAsAPlainConstant) {
  DialogRun run(kReport, 5, 48);
  // The cell is filled before Open so that the fields have something stored to show.
  FUNCTYPE& cell = run.Cell();
  cell.code = 187;
  SetCellText(cell, "Hist");
  SetCellName(cell, "kept");
  cell.links = 1;
  cell.param[0] = Param(11, 7);
  cell.param[1] = Param(5, 2);
  // Value 3 picks the fourth list entry, and the two nines must not disturb that. OK writes the
  // item anew with both sub-bytes zero.
  cell.param[2] = Param(11, 3, 9, 9);  // stray sub-bytes
  cell.param[3] = Param(5, 11);
  Korvane32::InstructionDialog& dialog = run.Open();
  EXPECT_EQ(dialog.Caption(), "DNP-3 Comms: Exception Report");
  EXPECT_EQ(dialog.Text(kCommentField), "Hist");
  EXPECT_EQ(dialog.Text(7901), "7");
  EXPECT_EQ(dialog.Text(7902), "#R3");
  EXPECT_EQ(dialog.Selection(kData), 3);
  EXPECT_EQ(dialog.Text(7903), "#R12");
  EXPECT_EQ(dialog.HelpContext(), 7271);
  ASSERT_EQ(Describe(dialog.Ok()), "accepted");
  EXPECT_EQ(cell.param[2].sub1, 0);
  EXPECT_EQ(cell.param[2].sub2, 0);
  EXPECT_EQ(int{cell.param[2].value}, 3);
  // The limit comes back as the same register: value 11 was shown as "#R12" and is stored as 11
  // again.
  EXPECT_EQ(cell.param[3].kind, 5);
  EXPECT_EQ(int{cell.param[3].value}, 11);
  // The flags byte and the name are not this dialog's.
  EXPECT_EQ(cell.links, 1);
  EXPECT_EQ(CellName(cell), "kept");
}

}  // namespace
