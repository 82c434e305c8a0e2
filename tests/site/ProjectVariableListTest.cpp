// The project's variable list: list order by site then address, a label
// index that stays in label order through every change, look-ups by label
// and address per site, and the rebuild from the sites' variables files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "site/ProjectModel.h"
#include "site/ProjectVariableList.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// Takes an index into variables. For a place in label order, pass labelIndex[place].
std::string Label(const ProjectVariableList& list, int index) {
  return std::string(FieldText(list.variables[index].label));
}

// AddVariable returns the position where the record was put. Both calls return 0 because site 4
// sorts before site 9 and pushes its record to position 1. GetAddressByLabel returns 0 when it
// finds the label in the given site.
TEST(ProjectVariables, SameLabelInTwoSitesGivesEachSitesAddress) {
  auto list = std::make_unique<ProjectVariableList>();
  EXPECT_EQ(list->AddVariable("LEVEL", kVarInt, 9, "#R12", "tank"), 0);
  EXPECT_EQ(list->AddVariable("LEVEL", kVarInt, 4, "#R40", "well"), 0);
  std::string address;
  EXPECT_EQ(list->GetAddressByLabel("LEVEL", 9, address), 0);
  EXPECT_EQ(address, "#R12");
  EXPECT_EQ(list->GetAddressByLabel("LEVEL", 4, address), 0);
  EXPECT_EQ(address, "#R40");
  EXPECT_NE(list->GetAddressByLabel("LEVEL", 5, address), 0);
  EXPECT_NE(list->GetAddressByLabel("level", 9, address), 0) << "labels match exactly";
}

TEST(ProjectVariables, AnAddressStandsOncePerSite) {
  auto list = std::make_unique<ProjectVariableList>();
  EXPECT_EQ(list->AddVariable("A", kVarBit, 3, "#R1", ""), 0);
  // Site and address together are the key, so a second #R1 in site 3 is refused with -1 whatever
  // its label.
  EXPECT_EQ(list->AddVariable("B", kVarBit, 3, "#R1", ""), -1);
  EXPECT_EQ(list->AddVariable("A", kVarBit, 3, "#R2", ""), 1) << "a repeated label is accepted";
  EXPECT_EQ(list->AddVariable("C", kVarBit, 2, "#R1", ""), 0) << "another site's #R1 goes first";
  EXPECT_EQ(list->variableCount, 3);
  EXPECT_EQ(list->variables[0].siteAddress, 2);
  EXPECT_EQ(list->variables[1].siteAddress, 3);

  // Site addresses are ordered as unsigned bytes, then by register address.
  EXPECT_EQ(list->FindVariablePosition(200, "#R1"), 3);
  EXPECT_EQ(list->FindVariablePosition(3, "#R1"), 1);
  // Register numbers compare as numbers: #R10 comes after #R2 and so at the end, position 3. Plain
  // text order would put it between #R1 and #R2, at position 2.
  EXPECT_EQ(list->FindVariablePosition(3, "#R10"), 3);
  EXPECT_EQ(list->FindVariablePosition(3, "#AI1.1"), 1) << "#A addresses sort before #R";
}

TEST(ProjectVariables, LookUpsByAddressAndLabel) {
  auto list = std::make_unique<ProjectVariableList>();
  std::string text;
  EXPECT_EQ(list->FindVariable(1, "X", 0), 0) << "an empty list";
  EXPECT_EQ(list->FindVariable(1, "X", 2), 0);
  // The result 1 means that the position lies past the last record, so there is no label to give.
  // An empty list is the simplest case of it.
  EXPECT_EQ(list->GetLabelByAddress(1, "#R1", text), 1);
  list->AddVariable("PUMP", kVarBit, 1, "#R5", "");
  list->AddVariable("MOTOR", kVarBit, 2, "#R5", "");
  list->AddVariable("PUMP", kVarBit, 2, "#R9", "");

  EXPECT_EQ(list->GetLabelByAddress(2, "#R5", text), 0);
  EXPECT_EQ(text, "MOTOR");
  // The result 2 means no exact match but a record at the place where the address would go. #R6
  // falls between site 2's #R5 and #R9, so the text is the label of #R9. A caller that wants an
  // exact match must test for 0.
  EXPECT_EQ(list->GetLabelByAddress(2, "#R6", text), 2);
  EXPECT_EQ(text, "PUMP") << "the label at the address's position";
  EXPECT_EQ(list->GetLabelByAddress(2, "#R99", text), 1);

  EXPECT_EQ(list->FindVariable(2, "PUMP", 2), 2) << "mode 2: this site's record";
  EXPECT_EQ(list->FindVariable(3, "PUMP", 2), 3) << "mode 2: none gives the count";
  // Two records are labelled PUMP and site 9 has none, so only the label of the result is checked,
  // not which of the two is returned.
  EXPECT_EQ(Label(*list, list->FindVariable(9, "PUMP", 0)), "PUMP") << "other modes: the label alone";
  // In label order the list reads MOTOR, PUMP, PUMP. N falls after MOTOR, so the search stops at a
  // PUMP. A label past the last one gives the count, 3, which is not a valid index.
  EXPECT_EQ(Label(*list, list->FindVariable(0, "N", 1)), "PUMP") << "else the next label";
  EXPECT_EQ(list->FindVariable(0, "ZZZ", 1), 3);
}

// Runs random adds and deletes beside a plain map that serves as the reference, then compares the
// two. The fixed seed repeats the same steps in every run.
TEST(ProjectVariables, LabelIndexStaysInOrderThroughAddsAndDeletes) {
  auto list = std::make_unique<ProjectVariableList>();
  std::mt19937 random(27);
  std::map<std::pair<int, std::string>, std::string> expected;  // (site, address) -> label
  for (int step = 0; step < 3000; ++step) {
    // The test for an empty list comes first because the next line takes a remainder by the count.
    if (list->variableCount > 0 && random() % 3 == 0) {
      const int index = static_cast<int>(random() % list->variableCount);
      // The key must be read before DeleteVariable, since afterwards another record may stand at
      // this index.
      expected.erase({list->variables[index].siteAddress, std::string(FieldText(list->variables[index].address))});
      list->DeleteVariable(index);
      continue;
    }
    // Gives sites 0 to 3 and 250 to 253, so that an order by signed bytes would show up as a
    // failure.
    const auto site = static_cast<std::uint8_t>(random() % 4 + 250 * (random() % 2));
    const std::string address = "#R" + std::to_string(random() % 200);
    // Only 50 different labels are used, which makes repeated labels common in the index.
    const std::string label = "L" + std::to_string(random() % 50);
    const bool fresh = !expected.contains({site, address});
    EXPECT_EQ(list->AddVariable(label, kVarInt, site, address, "") >= 0, fresh);
    if (fresh) expected[{site, address}] = label;
  }
  ASSERT_EQ(list->variableCount, static_cast<int>(expected.size()));
  std::set<int> named;
  for (int i = 0; i < list->variableCount; ++i) {
    const ProjectVariableRecord& record = list->variables[i];
    const std::pair<int, std::string> key(record.siteAddress, FieldText(record.address));
    // A record the map does not know gets an empty string here, which matches no label of this
    // test and so fails.
    EXPECT_EQ(expected[key], FieldText(record.label));
    if (i > 0) {
      // Neighbours must differ strictly by site and then address, as a key stands once. The labels
      // below may be equal, hence the weaker comparison there.
      const ProjectVariableRecord& before = list->variables[i - 1];
      EXPECT_TRUE(before.siteAddress < record.siteAddress ||
                  (before.siteAddress == record.siteAddress &&
                   CompareAddresses(FieldText(before.address), FieldText(record.address)) < 0))
          << i;
      EXPECT_LE(Label(*list, list->labelIndex[i - 1]), Label(*list, list->labelIndex[i])) << i;
    }
    named.insert(list->labelIndex[i]);
  }
  // The set drops repeated indexes, so an entry doubled or lost in labelIndex would make it
  // smaller than the list.
  EXPECT_EQ(static_cast<int>(named.size()), list->variableCount) << "every record once in the label index";
}

TEST(ProjectVariables, DeletingTheOnlyVariableEmptiesTheList) {
  auto list = std::make_unique<ProjectVariableList>();
  list->AddVariable("A", kVarBit, 1, "#R1", "");
  list->DeleteVariable(0);
  EXPECT_EQ(list->variableCount, 0);
  std::string text;
  EXPECT_EQ(list->GetLabelByAddress(1, "#R1", text), 1);
  EXPECT_EQ(list->FindVariable(1, "A", 0), 0);
  // The emptied list must take a new record at position 0, with no trace of the deleted one in the
  // way.
  EXPECT_EQ(list->AddVariable("A", kVarBit, 1, "#R1", ""), 0);
}

TEST(ProjectVariables, AFullListRefusesMore) {
  auto list = std::make_unique<ProjectVariableList>();
  for (int i = 0; i < kMaxProjectVariables; ++i)
    ASSERT_GE(list->AddVariable("V", kVarInt, static_cast<std::uint8_t>(i % 3), "#R" + std::to_string(i), ""), 0);
  // Site 9 has no variables yet, so this is no duplicate: the refusal can only come from the full
  // list.
  EXPECT_EQ(list->AddVariable("V", kVarInt, 9, "#R1", ""), -1);
  EXPECT_EQ(list->variableCount, kMaxProjectVariables);
}

// Writes variables files into the project's folder and adds sites that point at them. A file must
// be written before its site is added, because AddSite rebuilds the variable list from the files.
class ProjectVariablesFromFiles : public testing::Test {
 protected:
  void AddSite(const std::string& address, const std::string& name, const std::string& sitePath) {
    korvaneProjectSiteCfgXfer fields;
    CopyField(fields.address, address);
    CopyField(fields.name, name);
    CopyField(fields.sitePath, sitePath);
    // Appends the site at the end, so the sites stand in the order the test adds them and their
    // files are read in that order.
    model->selectedLine = -1;
    model->AddSite(fields);
  }
  // Each line holds label, type, address and description, separated by TABs and ended by CR LF.
  // Label and address share the number: V1 stands at #R1.
  static std::string VariablesText(int count, int first = 1) {
    std::string text;
    for (int i = first; i < first + count; ++i)
      text += "V" + std::to_string(i) + "\tINT\t#R" + std::to_string(i) + "\tvariable\r\n";
    return text;
  }
  void SetUp() override { model->projectPath = (folder / "plant.prj").string(); }
  TempFolder folder;
  std::unique_ptr<ProjectModel> model = std::make_unique<ProjectModel>();
};

// The limit counts the lines of all files together. Files a and b use up 2 x 1500 lines, so #R1500
// of site 2 is the last variable read.
TEST_F(ProjectVariablesFromFiles, RebuildStopsAfterThreeThousandLines) {
  for (const char* name : {"a", "b", "c"}) WriteFileBytes(folder / (std::string(name) + ".VAR"), VariablesText(1500));
  AddSite("1", "A", ".\\a.SDB");
  AddSite("2", "B", ".\\b.SDB");
  AddSite("3", "C", ".\\c.SDB");
  EXPECT_EQ(model->variableList.variableCount, 3000);
  std::string label;
  EXPECT_EQ(model->GetLabelByAddress(2, "#R1500", label), 0);
  EXPECT_NE(model->GetLabelByAddress(3, "#R1", label), 0) << "the third file is not read";
}

TEST_F(ProjectVariablesFromFiles, DroppedAndBrokenLinesCountAndEndTheirFile) {
  // a: a duplicate address (dropped, counted), then a line without TABs that
  // ends the file; b's file is missing; c is read whole.
  WriteFileBytes(folder / "a.VAR", "X\tINT\t#R1\t\r\nY\tINT\t#R1\t\r\nbroken line\r\nZ\tINT\t#R3\t\r\n");
  std::filesystem::create_directories(folder / "sub");
  WriteFileBytes(folder / "sub" / "C.var", VariablesText(2));
  AddSite("1", "A", ".\\a.SDB");
  AddSite("2", "B", ".\\b.SDB");
  AddSite("3", "C", ".\\SUB\\c.SDB");
  // One variable from a (X), none from b and two from c. A bad line or a missing file ends only
  // that site's part, not the whole rebuild.
  ASSERT_EQ(model->variableList.variableCount, 3);
  std::string label;
  EXPECT_EQ(model->GetLabelByAddress(1, "#R1", label), 0);
  EXPECT_EQ(label, "X");
  // Any result but 0 will do: the next record belongs to site 3, and a near position is not a
  // match.
  EXPECT_NE(model->GetLabelByAddress(1, "#R3", label), 0);
  EXPECT_EQ(model->GetLabelByAddress(3, "#R2", label), 0) << "found whatever the case of its names";
}

TEST_F(ProjectVariablesFromFiles, ASitesNewAddressReachesTheListAtTheNextRebuild) {
  WriteFileBytes(folder / "a.VAR", VariablesText(3));
  AddSite("1", "A", ".\\a.SDB");
  korvaneProjectSiteCfgXfer fields = model->SiteFields(0);
  CopyField(fields.address, "7");
  // Changing a site does not rebuild the list, so its variables stay under address 1 for now.
  model->ModifySite(0, fields);
  std::string label;
  EXPECT_EQ(model->GetLabelByAddress(1, "#R2", label), 0) << "still under the old address";
  // B has no variables file; adding it serves to start the rebuild, which files A's variables
  // under address 7.
  AddSite("2", "B", ".\\b.SDB");
  EXPECT_EQ(model->GetLabelByAddress(7, "#R2", label), 0);
  EXPECT_NE(model->GetLabelByAddress(1, "#R2", label), 0);

  model->RemoveLine(0);  // site A and its variables leave
  EXPECT_EQ(model->variableList.variableCount, 0);
}

TEST_F(ProjectVariablesFromFiles, OpenSitesMirrorTheirVariablesIntoTheProject) {
  WriteFileBytes(folder / "a.VAR", VariablesText(2));
  AddSite("12", "A", ".\\a.SDB");
  model->modified = 0;
  // The open project is shared by the whole program, so the previous one is kept and put back at
  // the end. Otherwise it would still point to this model after the fixture has destroyed it.
  ISiteProject* previous = SetOpenProject(model.get());
  {
    // The inner block destroys the site document while the project is still open and the model
    // still exists.
    korvaneSiteDocument site;
    site.Open(folder / "a.SDB");
    EXPECT_EQ(site.siteAddress, 12) << "the site takes the project's identity";
    EXPECT_STREQ(site.siteName, "A");
    // Opening the site loads the same two variables again. They must neither be doubled in the
    // project nor mark it as modified.
    EXPECT_EQ(model->variableList.variableCount, 2) << "its variables are in the list already";
    EXPECT_EQ(model->modified, 0);
    site.AddVariable("NEW", kVarBit, "#R50", "");
    EXPECT_EQ(model->modified, 1);
    std::string address;
    std::uint8_t rtu = 12;
    EXPECT_EQ(model->GetAddressByLabel("NEW", rtu, address), 0);
    EXPECT_EQ(address, "#R50");
    // FindAddressPosition gives the index in the site's own list, which DeleteVariable expects.
    // The project's copy has to be found by site and address, as its positions can differ.
    site.DeleteVariable(site.FindAddressPosition("#R1"));
    std::string label;
    EXPECT_NE(model->GetLabelByAddress(12, "#R1", label), 0);
  }
  SetOpenProject(previous);
}

}  // namespace
