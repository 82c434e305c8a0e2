// The I/O points list over a project's variable list: lines, add, delete,
// modify (re-sorted, never onto another point), the label for the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "config/IOPointsListModel.h"
#include "site/ProjectModel.h"
#include "site/TextField.h"
#include "site/VariableRecord.h"

using namespace Korvane32;
using configtest::Describe;
using configtest::Refused;
using P = IOPointsListModel;
using A = IOPointAddModel;

namespace {

// Drives the I/O points list, which works directly on the variable list of a project: an accepted
// add, modify or delete is in the project at once, with no OK for the list. Enter builds the
// callback that plays the point dialog, noting the texts it opened with and then typing new ones.
// The cases compare the project's order with the displayed lines and selection. A point is
// identified by its RTU and address, not its label.
PointDialogRun Enter(std::string label, std::string rtu, std::string parameter, std::string description,
                     std::vector<std::string>* shown = nullptr) {
  return [=](ConfigDialogModel& model) {
    // Read before anything is typed, so these are the texts the dialog opened with. The pointer is
    // copied into the callback, so the vector must live until the command has run.
    if (shown)
      *shown = {model.Text(A::kLabel), model.Text(A::kRtu), model.Text(A::kParameter), model.Text(A::kDescription)};
    model.SetText(A::kLabel, label);
    model.SetText(A::kRtu, rtu);
    model.SetText(A::kParameter, parameter);
    model.SetText(A::kDescription, description);
    return !model.Ok();
  };
}

class PointsList : public testing::Test {
 protected:
  // Added out of order: the project sorts by RTU and then by address, giving ALARM (3, #R2.1),
  // PUMP (3, #R5) and LEVEL (7, #R1).
  PointsList() {
    project.AddVariable("PUMP", kVarInt, 3, "#R5", "Pump");
    project.AddVariable("LEVEL", kVarInt, 7, "#R1", "Level");
    project.AddVariable("ALARM", kVarBit, 3, "#R2.1", "");
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (int i = 0; i < project.variableList.variableCount; ++i)
      labels.emplace_back(FieldText(project.variableList.variables[i].label));
    return labels;
  }
  static std::string Line(const P& list, int i) { return list.At(P::kList).items[static_cast<std::size_t>(i)]; }

  ProjectModel project;
};

TEST_F(PointsList, LinesInTheProjectsOrder) {
  P list(project);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"ALARM", "PUMP", "LEVEL"}));
  ASSERT_EQ(list.At(P::kList).items.size(), 3u);
  // The columns take 18, 4 and 17 characters before the description, so the text ends at 43 and
  // blanks fill the line to 72.
  EXPECT_EQ(Line(list, 1), "PUMP              3   #R5              Pump" + std::string(72 - 43, ' '));
  EXPECT_EQ(list.Selection(P::kList), 0);
}

TEST_F(PointsList, AddGoesWhereTheOrderPutsItAndADuplicateIsSilent) {
  P list(project);
  std::vector<std::string> shown;
  EXPECT_EQ(Describe(list.CmAddPoint(Enter("FLOW", "5", "#r10", "Flow", &shown))), "accepted");
  EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"ALARM", "PUMP", "FLOW", "LEVEL"}));
  // The address typed as #r10 is stored in upper case. RTU 5 puts the point between PUMP at 3 and
  // LEVEL at 7.
  EXPECT_EQ(Line(list, 2).substr(0, 26), "FLOW              5   #R10");
  EXPECT_EQ(project.variableList.variables[2].type, kVarBit);
  // RTU 5 and #R10 exist already, so the new label does not help: the command reads as accepted,
  // yet nothing is added.
  EXPECT_EQ(Describe(list.CmAddPoint(Enter("OTHER", "5", "#R10", "again"))), "accepted");
  EXPECT_EQ(project.variableList.variableCount, 4);
  EXPECT_EQ(list.At(P::kList).items.size(), 4u);
}

TEST_F(PointsList, AnRtuBeyondAByteIsRefusedInTheDialog) {
  A add;
  add.SetText(A::kRtu, "300");
  EXPECT_EQ(Describe(add.Ok()), Refused("RTU must be a number from 0 to 255.", "Add I/O Database Point", A::kRtu));
  add.SetText(A::kRtu, "255");
  EXPECT_EQ(Describe(add.Ok()), "accepted");
}

TEST_F(PointsList, ModifyReSortsAndKeepsTheLabelIndex) {
  P list(project);
  list.Select(P::kList, 2);  // LEVEL, site 7
  std::vector<std::string> shown;
  // RTU 1 sorts before both points of RTU 3, so the entry moves from index 2 to 0 and the
  // selection follows it.
  EXPECT_EQ(Describe(list.CmModifyPoint(Enter("TANK", "1", "#r9", "Tank", &shown))), "accepted");
  EXPECT_EQ(shown, (std::vector<std::string>{"LEVEL", "7", "#R1", "Level"}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"TANK", "ALARM", "PUMP"}));
  EXPECT_EQ(list.Selection(P::kList), 0);
  EXPECT_EQ(project.variableList.variables[0].type, kVarInt);  // the type stays
  EXPECT_EQ(project.FindVariable(1, "TANK", 2), 0);
  // A result equal to the variable count means not found. The old label must be gone from the
  // label index as well as from the list.
  EXPECT_EQ(project.FindVariable(7, "LEVEL", 2), project.variableList.variableCount);
  EXPECT_EQ(project.modified, 1);

  // Onto another point's RTU and address: refused, nothing changed.
  EXPECT_EQ(Describe(list.CmModifyPoint(Enter("TANK", "3", "#R5", "x"))),
            Refused("This parameter already exists in the I/O Points List.\nPoint was not modified.", "Modify Point", 0));
  // RTU 3 with #R5 belongs to PUMP, so the selected TANK keeps its old values and place.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"TANK", "ALARM", "PUMP"}));
  // Its own RTU and address with a new label.
  EXPECT_EQ(Describe(list.CmModifyPoint(Enter("TANK2", "1", "#R9", "Tank"))), "accepted");
  EXPECT_EQ(Labels(), (std::vector<std::string>{"TANK2", "ALARM", "PUMP"}));
}

TEST_F(PointsList, DeleteAndCopyActOnTheSelectedPointOnly) {
  P list(project);
  list.Select(P::kList, -1);
  EXPECT_EQ(list.CmCopyLabel(), std::nullopt);
  list.CmDeletePoint();
  EXPECT_EQ(project.variableList.variableCount, 3);
  list.Select(P::kList, 2);
  EXPECT_EQ(list.CmCopyLabel(), "LEVEL");
  list.CmDeletePoint();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"ALARM", "PUMP"}));
  // The deleted point was the last line, so the selection moves to the new last one.
  EXPECT_EQ(list.Selection(P::kList), 1);
}

TEST_F(PointsList, ChangesMadeElsewhereNeverRedirectACommand) {
  P list(project);
  list.Select(P::kList, 1);  // PUMP
  // A site window adds a variable that sorts before it, another deletes ALARM.
  project.AddVariable("AAA", kVarInt, 1, "#R1", "");
  project.DeleteVariable(project.FindVariablePosition(3, "#R2.1"));
  EXPECT_EQ(list.CmCopyLabel(), "PUMP");
  list.CmDeletePoint();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"AAA", "LEVEL"}));
  EXPECT_EQ(list.At(P::kList).items.size(), 2u);
  // A point deleted elsewhere is no longer acted on.
  list.Select(P::kList, 0);
  // The selected line stands for AAA, and once AAA is gone index 0 of the project is LEVEL.
  // Deleting by index would remove LEVEL; the command must do nothing instead.
  project.DeleteVariable(0);
  list.CmDeletePoint();
  EXPECT_EQ(Labels(), std::vector<std::string>{"LEVEL"});
}

TEST_F(PointsList, AddStopsAt3000Points) {
  ProjectModel full;
  // Label and RTU are the same throughout, so the addresses #R1 to #R3000 are what keeps the
  // points distinct.
  for (int i = 0; i < 3000; ++i) full.AddVariable("V", kVarInt, 1, "#R" + std::to_string(i + 1), "");
  P list(full);
  bool opened = false;
  // The callback would set the flag and report OK, so a flag still false shows the limit is tested
  // before the dialog opens.
  EXPECT_EQ(Describe(list.CmAddPoint([&](ConfigDialogModel&) { return opened = true; })),
            Refused("Cannot add new point.\nMaximum number of points reached.", "Add IO Point", 0));
  EXPECT_FALSE(opened);
}

}  // namespace
