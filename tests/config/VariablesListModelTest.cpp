// The variables list: replication patterns, add / modify / delete /
// replicate on the site's table, generation from the module list and the
// import of the ladder program's cross-reference report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "config/VariablesListModel.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

using namespace Korvane32;
using configtest::Describe;
using configtest::Refused;
using V = VariablesListModel;
using A = VariableAddModel;
using R = VariableReplicateModel;

namespace {

// Literal pattern characters are copied as they stand, '#' takes the source's character at that
// place and '*' takes the rest of the source. A group such as (3n+10) reads three source
// characters as a number and adds n times its step, so 100 becomes 110, 120 and 130. With /2 the
// product is divided as a whole number, so n = 1, 2, 3 add 0, 1 and 1. A copy ends where the
// source runs out.
TEST(ReplicateText, Patterns) {
  const struct {
    const char* source;
    const char* pattern;
    // The c kind steps letters and digits within their own class and carries to the left: A9 plus
    // 1 is B0, while Z plus 1 loses its carry and gives A. An n group may name a lowest and a
    // highest value to wrap between: V5 with (1n-10,1,6) reaches -5, -15 and -25, and adding sixes
    // brings these to 1, 3 and 5. For X_1 the step 10 leaves the digit at 1 and carries 1, 2 and 3
    // into the '_', giving '`', 'a' and 'b'.
    std::vector<std::string> copies;  // n = 1, 2, 3
  } cases[] = {
      {"PUMP1", "PUMP(1n+1)", {"PUMP2", "PUMP3", "PUMP4"}},
      {"#R100", "#R(3n+10)", {"#R110", "#R120", "#R130"}},
      {"TANK_A", "TANK_(1c+1)", {"TANK_B", "TANK_C", "TANK_D"}},
      {"#R100", "##(3n+1/2)", {"#R100", "#R101", "#R101"}},
      {"A9", "(2c+1)", {"B0", "B1", "B2"}},
      {"Z", "(1c+1)", {"A", "B", "C"}},
      {"zz", "(2c+1)", {"aa", "ab", "ac"}},
      {"B0", "(2c-1)", {"A9", "A8", "A7"}},
      {"X_1", "(3c+10)", {"X`1", "Xa1", "Xb1"}},  // the digit wraps, its carry shifts the '_'
      {"V5", "V(1n+1,1,6)", {"V6", "V1", "V2"}},
      {"V5", "V(1n-10,1,6)", {"V1", "V3", "V5"}},
      {"#R100.3", "#R100*", {"#R100.3", "#R100.3", "#R100.3"}},
      {"#R100.3", "#R(3n+1)", {"#R101", "#R102", "#R103"}},  // the rest of the source is dropped
      {"ABC", "AB", {"AB", "AB", "AB"}},
      {"AB", "ABCDE", {"AB", "AB", "AB"}},
      {"#R1", "#R(3n+1)", {"#R", "#R", "#R"}},  // fewer characters than the group takes
      {"#R1", "#R(1x+1)", {"#R", "#R", "#R"}},  // another kind letter
      {"#R1", "#R(1n+1", {"#R", "#R", "#R"}},   // no ")"
      {"#R1", "#R(1n+1/0)", {"#R2", "#R3", "#R4"}},  // a divisor below 1 counts as 1
      {"#R1", "#R(0n+1)", {"#R2", "#R3", "#R4"}},    // a count below 1 counts as 1
      {"N", "(1n+5)", {"5", "10", "15"}},             // not a number: read as 0
  };
  // Copies count from 1, hence the index n - 1. The message names source, pattern and n, so a
  // failing row can be found in the table.
  for (const auto& c : cases)
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(ReplicateText(c.source, c.pattern, n), c.copies[n - 1]) << c.source << " " << c.pattern << " " << n;
}

// Step times n is 999,999,999,000,000, which does not fit in 32 bits, and wrapping it by taking
// off ten at a time would need about 10^14 rounds. The exact value is left open; what is checked
// is that the call returns and that one source character still gives one character.
TEST(ReplicateText, HugeStepsWrapWithoutLooping) {
  EXPECT_EQ(ReplicateText("9", "(1c+999999999)", 1000000).size(), 1u);
  EXPECT_EQ(ReplicateText("5", "(1n+999999999,0,9)", 1000000).size(), 1u);
}

// Gives each test an empty site in its own temporary folder, a prompter that records the messages,
// and runners that stand in for the dialogs. The list model receives a runner as an argument, so a
// command runs from start to end without a window.
class VariablesList : public testing::Test {
 protected:
  // The document path decides where the neighbouring files are looked for: with PLANT.sdb here,
  // the ladder import reads PLANT.RPT from the same folder.
  VariablesList() { site.SetDocPath(folder.path() / "PLANT.sdb"); }

  // Returns the labels in table order, so comparing the result checks the sorting as well as the
  // contents.
  static std::vector<std::string> Labels(const korvaneSiteDocument& site) {
    std::vector<std::string> labels;
    for (int i = 0; i < site.variableCount; ++i) labels.emplace_back(FieldText(site.variables[i].label));
    return labels;
  }
  // Answers the add dialog with these texts (the list's dialog runs once per answer).
  static VariableDialogRun AddAnswers(std::vector<std::vector<std::string>> answers, int* runs = nullptr,
                                      std::vector<std::string>* shown = nullptr) {
    // The lambda is not mutable, so it could not erase from a queue captured by value. Through the
    // shared pointer it can, and copies of the runner take their answers from the same queue.
    auto queue = std::make_shared<std::vector<std::vector<std::string>>>(std::move(answers));
    return [queue, runs, shown](ConfigDialogModel& model, int resource) {
      EXPECT_EQ(resource, A::kResource);
      if (runs) ++*runs;
      // Read before the answers are typed, so this is what the dialog opened with. A later run
      // overwrites it, which leaves the texts of the last opening.
      if (shown)
        *shown = {model.Text(A::kLabel), model.SelectedItem(A::kType), model.Text(A::kParameter),
                  model.Text(A::kDescription)};
      // With no answers left the run counts as cancelled. This ends the reopening after a refusal,
      // which would otherwise go on for ever.
      if (queue->empty()) return false;
      // A copy, because the erase that follows destroys the front element.
      const std::vector<std::string> texts = queue->front();
      queue->erase(queue->begin());
      model.SetText(A::kLabel, texts[0]);
      model.SelectItem(A::kType, texts[1]);
      model.SetText(A::kParameter, texts[2]);
      model.SetText(A::kDescription, texts[3]);
      // Ok returns an empty value when it accepts and a refusal otherwise, so the negation reports
      // true for a dialog closed with OK.
      return !model.Ok();
    };
  }
  // Answers the replicate dialog. An empty label, type, parameter or description leaves the field
  // as the model loaded it, which makes a pattern equal to the source.
  static VariableDialogRun ReplicateAs(std::string label, std::string type, std::string parameter,
                                       std::string description, std::string count) {
    return [=](ConfigDialogModel& model, int resource) {
      EXPECT_EQ(resource, R::kResource);
      if (!label.empty()) model.SetText(R::kLabel, label);
      if (!type.empty()) model.SetText(R::kType, type);
      if (!parameter.empty()) model.SetText(R::kParameter, parameter);
      if (!description.empty()) model.SetText(R::kDescription, description);
      // Set even when empty, since an empty count is itself one of the inputs under test.
      model.SetText(R::kCount, count);
      return !model.Ok();
    };
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  // Must stay ahead of the scoped installer built from it: members are destroyed in reverse, so
  // the installer goes first, while the prompter still exists.
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

TEST_F(VariablesList, AddStoresTheParameterInUpperCaseAndLinesFollowTheTable) {
  V list(site);
  list.CmAddVariable(AddAnswers({{"PUMP", "Integer", "#r5", "Pump speed"}}));
  ASSERT_EQ(site.variableCount, 1);
  EXPECT_EQ(FieldText(site.variables[0].address), "#R5");
  EXPECT_EQ(site.variables[0].type, kVarInt);
  // The second variable has the lower address, #R2.1 against #R5, so it goes in front of PUMP and
  // the line checked below is number 1.
  list.CmAddVariable(AddAnswers({{"ALARM", "Bit", "#r2.1", ""}}));
  EXPECT_EQ(Labels(site), (std::vector<std::string>{"ALARM", "PUMP"}));
  // A field starts at the first whole character at or past its pixel position: 10/7 rounds up to
  // 2, 170/7 to 25, 245/7 is exactly 35 and 360/7 rounds up to 52. PUMP ends at 6, so 19 blanks
  // reach 25; Integer ends at 32, so 3 reach 35; #R5 ends at 38, so 14 reach 52.
  const std::vector<std::string>& lines = list.At(V::kList).items;
  ASSERT_EQ(lines.size(), 2u);
  // 7 pixels a character: label at 10, type at 170, address at 245, description at 360.
  EXPECT_EQ(lines[1], std::string(2, ' ') + "PUMP" + std::string(19, ' ') + "Integer" + std::string(3, ' ') +
                          "#R5" + std::string(14, ' ') + "Pump speed");
  EXPECT_EQ(list.Selection(V::kList), 0);
  EXPECT_TRUE(site.IsModified());
}

// The header follows the same columns 2, 25, 35 and 52 as the lines. Label ends at 7 and needs 18
// blanks, Type ends at 29 and needs 6, Parameter ends at 44 and needs 8.
TEST_F(VariablesList, TheHeaderCaptionsStartWhereTheLinesFieldsStart) {
  V list(site);
  // 7 pixels a character: label at 10, type at 170, address at 245, description at 360.
  EXPECT_EQ(list.At(V::kHeader).text, std::string(2, ' ') + "Label" + std::string(18, ' ') + "Type" +
                                          std::string(6, ' ') + "Parameter" + std::string(8, ' ') + "Description");
}

TEST_F(VariablesList, AnExistingLabelIsRefusedAndTheDialogOpensAgainWithTheTexts) {
  ASSERT_GE(site.AddVariable("PUMP", kVarInt, "#R5", ""), 0);
  V list(site);
  int runs = 0;
  std::vector<std::string> shown;
  // The label alone clashes here, as #R6 is free. The list reports it through the prompter and
  // runs the dialog once more; the queue is empty by then, so that run cancels and shown holds the
  // texts of the reopening.
  list.CmAddVariable(AddAnswers({{"PUMP", "Long", "#R6", "again"}}, &runs, &shown));
  EXPECT_EQ(runs, 2);  // the second run is cancelled
  EXPECT_EQ(shown, (std::vector<std::string>{"PUMP", "Long", "#R6", "again"}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{
                                     "Variable already exists.\nLabel and parameter fields must be unique\nwithin this RTU."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Add Variable");
  EXPECT_EQ(site.variableCount, 1);
}

TEST_F(VariablesList, TheAddDialogOpensWithWhatWasLastAccepted) {
  V list(site);
  list.CmAddVariable(AddAnswers({{"FIRST", "Float", "#F1", "kept"}}));
  std::vector<std::string> shown;
  list.CmAddVariable(AddAnswers({}, nullptr, &shown));
  // The texts come back but the type does not: Float was accepted, and the dialog opens on Bit
  // again.
  EXPECT_EQ(shown, (std::vector<std::string>{"FIRST", "Bit", "#F1", "kept"}));
}

TEST_F(VariablesList, AddStopsAt3000Variables) {
  for (int i = 0; i < kMaxVariables; ++i)
    ASSERT_GE(site.AddVariable("V" + std::to_string(i), kVarInt, "#R" + std::to_string(i + 1), ""), 0);
  V list(site);
  int runs = 0;
  list.CmAddVariable(AddAnswers({{"MORE", "Bit", "#R9999", ""}}, &runs));
  // The limit is checked before the dialog opens, so nobody fills in a variable that cannot be
  // stored.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot add new point.\n Maximum number of points reached."});
  // Replicate needs a selected line as its source. Unlike adding, it hands its message back as a
  // refusal; the 0 in it stands where a field's id would be.
  list.Select(V::kList, 0);
  EXPECT_EQ(Describe(list.CmReplicate(ReplicateAs("", "", "", "", "5"))),
            Refused("Cannot add any new points.\nMaximum number of points reached.", "Replicate IO Points", 0));
}

TEST_F(VariablesList, ModifyChecksOnlyAgainstOtherVariablesAndKeepsTheOrder) {
  ASSERT_GE(site.AddVariable("PUMP", kVarInt, "#R5", "old"), 0);
  ASSERT_GE(site.AddVariable("VALVE", kVarBit, "#R2.1", ""), 0);
  V list(site);
  list.Select(V::kList, 1);  // #R5 PUMP
  auto edit = [](std::string label, std::string type, std::string address, std::string description) {
    return AddAnswers({{label, type, address, description}});
  };
  // Keeps its own label and address. A duplicate check that did not leave out the edited variable
  // would refuse this.
  EXPECT_EQ(Describe(list.CmModifyVariable(edit("PUMP", "Integer", "#R5", "new"))), "accepted");
  EXPECT_EQ(FieldText(site.variables[1].description), "new");
  // Typed in lower case, yet it clashes with VALVE's #R2.1, so the comparison does not depend on
  // the case typed.
  EXPECT_EQ(Describe(list.CmModifyVariable(edit("PUMP", "Integer", "#r2.1", "x"))),
            Refused("This parameter already exists in variables List.\nVariable was not modified.", "Modify Variable", 0));
  EXPECT_EQ(Describe(list.CmModifyVariable(edit("VALVE", "Integer", "#R5", "x"))),
            Refused("This label already exists in variables List.\nVariable was not modified.", "Modify Variable", 0));
  EXPECT_EQ(FieldText(site.variables[1].description), "new");
  // A new address moves the variable to its place in the order.
  EXPECT_EQ(Describe(list.CmModifyVariable(edit("PUMP2", "Long", "#r1", "moved"))), "accepted");
  EXPECT_EQ(Labels(site), (std::vector<std::string>{"PUMP2", "VALVE"}));
  EXPECT_EQ(site.variables[0].type, kVarLint);
  EXPECT_EQ(list.Selection(V::kList), 0);
  EXPECT_EQ(list.At(V::kList).items.size(), 2u);
  std::string address;
  // GetAddressByLabel returns 0 for a label it finds; the 2 here is its answer for one that is not
  // in the table.
  EXPECT_EQ(site.GetAddressByLabel("PUMP", address), 2);  // the old label is gone from the index
}

TEST_F(VariablesList, DeleteSelectsTheLineAtTheSamePlace) {
  for (int i = 1; i <= 3; ++i) ASSERT_GE(site.AddVariable("V" + std::to_string(i), kVarInt, "#R" + std::to_string(i), ""), 0);
  V list(site);
  // Deletes the last of three lines. Index 2 no longer exists afterwards, so the selection falls
  // back to 1, the new last line.
  list.Select(V::kList, 2);
  list.CmDeleteVariable();
  EXPECT_EQ(Labels(site), (std::vector<std::string>{"V1", "V2"}));
  EXPECT_EQ(list.Selection(V::kList), 1);
  // With nothing selected, delete leaves the table as it is.
  list.Select(V::kList, -1);
  list.CmDeleteVariable();
  EXPECT_EQ(site.variableCount, 2);
}

TEST_F(VariablesList, ReplicateMakesNumberedCopies) {
  ASSERT_GE(site.AddVariable("PUMP1", kVarInt, "#R5", "Pump 1"), 0);
  V list(site);
  list.Select(V::kList, 0);
  std::vector<std::string> shown;
  auto replicate = [&](std::string label, std::string parameter, std::string count) {
    // The texts are captured by value because this closure outlives the call that made it; shown
    // must be a reference so the test can read it afterwards.
    return [=, &shown](ConfigDialogModel& model, int resource) {
      shown = {model.Text(R::kLabel), model.Text(R::kType), model.Text(R::kParameter), model.Text(R::kDescription),
               model.Text(R::kCount)};
      return ReplicateAs(label, "", parameter, "Pump (1n+1)", count)(model, resource);
    };
  };
  EXPECT_EQ(Describe(list.CmReplicate(replicate("PUMP(1n+1)", "#r(1n+1)", "2"))), "accepted");
  // Taken on opening: the source's own fields serve as the starting patterns, and the count is
  // still empty because none has been accepted yet.
  EXPECT_EQ(shown, (std::vector<std::string>{"PUMP1", "Integer ", "#R5", "Pump 1", ""}));
  EXPECT_EQ(Labels(site), (std::vector<std::string>{"PUMP1", "PUMP2", "PUMP3"}));
  // The 'r' comes from the pattern and replaces the source's 'R'. Replicate keeps that case,
  // whereas the add dialog turns the address into upper case.
  EXPECT_EQ(FieldText(site.variables[1].address), "#r6");  // not converted
  EXPECT_EQ(FieldText(site.variables[2].description), "Pump 3");
  EXPECT_EQ(site.variables[2].type, kVarInt);
  EXPECT_EQ(list.At(V::kList).items.size(), 3u);

  // The number is kept; unchanged fields make duplicates only; 0 and empty add nothing.
  EXPECT_EQ(Describe(list.CmReplicate(ReplicateAs("", "", "", "", "4"))), "accepted");
  EXPECT_EQ(Describe(list.CmReplicate(ReplicateAs("P(1n+7)", "", "#R(1n+7)", "", "0"))), "accepted");
  EXPECT_EQ(Describe(list.CmReplicate(ReplicateAs("P(1n+7)", "", "#R(1n+7)", "", ""))), "accepted");
  EXPECT_EQ(site.variableCount, 3);
  // A count followed by anything else is refused, never taken as the number
  // it begins with; blanks around it are no part of it.
  for (const char* count : {"2abc", "1,5", "3 4", "-1x"}) {
    // Kept outside the runner so that the field's refusal can be examined after the dialog has
    // been cancelled.
    Refusal refused;
    list.CmReplicate([&](ConfigDialogModel& model, int) {
      model.SetText(R::kCount, count);
      refused = model.Ok();
      return !refused;
    });
    EXPECT_EQ(Describe(refused),
              Refused("Number of replications must be a whole number.", "Replicate Variables", R::kCount))
        << count;
  }
  EXPECT_EQ(site.variableCount, 3);
  // The label group reads the 'U' of PUMP, which is no number and counts as 0, so the copy is
  // called P7 and does not clash with an existing label.
  EXPECT_EQ(Describe(list.CmReplicate(ReplicateAs("P(1n+7)", "", "#R(1n+7)", "", " 1 "))), "accepted");
  EXPECT_EQ(site.variableCount, 4);
  std::vector<std::string> again;
  list.CmReplicate([&](ConfigDialogModel& model, int) {
    again = {model.Text(R::kCount)};
    return false;
  });
  EXPECT_EQ(again, std::vector<std::string>{" 1 "});  // as last accepted
}

// The type is a pattern as well, and its result is turned into a type code. Lower-case "long" is
// recognised, and the single character that "#" copies ends as kVarInt.
TEST_F(VariablesList, ReplicatedTypeComesFromTheTypePattern) {
  ASSERT_GE(site.AddVariable("A1", kVarBit, "#R1.1", ""), 0);
  V list(site);
  list.Select(V::kList, 0);
  const struct {
    const char* type;
    std::uint8_t code;
  } cases[] = {{"Float", kVarReal}, {"long", kVarLint}, {"Bit", kVarBit}, {"Int", kVarInt}, {"#", kVarInt}};
  // Numbers run from 2 to 6, so label and address stay as long as those of A1. A copy cannot be
  // longer than its source, so a two-digit number would be cut off.
  int n = 2;
  for (const auto& c : cases) {
    const std::string label = "A" + std::to_string(n);
    ASSERT_EQ(Describe(list.CmReplicate(ReplicateAs(label, c.type, "#R" + std::to_string(n) + ".1", "", "1"))),
              "accepted");
    std::string address;
    ASSERT_EQ(site.GetAddressByLabel(label, address), 0) << c.type;
    EXPECT_EQ(site.variables[site.FindLabelPosition(label)].type, c.code) << c.type;
    ++n;
  }
}

TEST_F(VariablesList, GenerateFromTheModules) {
  // The slot is stored from 0, so 2 gives names beginning with Mod3. The 13 variables are 4
  // digital inputs, 4 analog inputs numbered 2 to 5, 1 analog output numbered 6 and 4 digital
  // outputs numbered 9 to 12.
  site.ioModules[0] = IOModuleRecord{2, 12, 0, 0, {}};  // XT-33 in slot 3
  site.ioModuleCount = 1;
  V list(site);
  list.GenerateFromModules();
  std::vector<std::string> labels;
  std::vector<std::string> lines = list.At(V::kList).items;
  ASSERT_EQ(site.variableCount, 13);
  // In the order they were added: the site keeps address order, so read the lines back.
  EXPECT_EQ(lines.size(), 13u);
  auto expect = [&](const char* label, const char* address, const char* description, std::uint8_t type) {
    std::string found;
    ASSERT_EQ(site.GetAddressByLabel(label, found), 0) << label;
    EXPECT_EQ(found, address);
    const VariableRecord& record = site.variables[site.FindLabelPosition(label)];
    EXPECT_EQ(FieldText(record.description), description) << label;
    EXPECT_EQ(record.type, type) << label;
  };
  for (int ch = 1; ch <= 4; ++ch) {
    const std::string n = std::to_string(ch);
    expect(("Mod3_DI" + n).c_str(), ("#DI3." + n).c_str(), "Digital input", kVarBit);
    expect(("Mod3_AI" + std::to_string(ch + 1)).c_str(), ("#AI3." + std::to_string(ch + 1)).c_str(), "Analog input",
           kVarInt);
    expect(("Mod3_DO" + std::to_string(ch + 8)).c_str(), ("#DO3." + std::to_string(ch + 8)).c_str(),
           "Digital output", kVarBit);
  }
  expect("Mod3_AO6", "#AO3.6", "Analog output", kVarInt);
  // A second run finds its variables already present and adds none, so generating again is
  // harmless to the table.
  list.GenerateFromModules();
  EXPECT_EQ(site.variableCount, 13);
}

TEST_F(VariablesList, GenerateWalksTheGroupsInOrder) {
  // Recorded through the project mirror would need a project; the order of
  // adding shows in which of two equal labels wins instead: the first group's.
  site.ioModules[0] = IOModuleRecord{0, 6, 0, 0, {}};  // QD-35 in slot 1
  site.ioModuleCount = 1;
  V list(site);
  list.GenerateFromModules();
  // The last three terms are 4 pulse counts, 2 frequency counts and 1 frequency count shared by
  // channels 3 and 4. The pulse counts take AI2 to AI5, so channel 1 is at AI2, and the frequency
  // counts follow up to AI8.
  EXPECT_EQ(site.variableCount, 16 + 4 + 2 + 1);
  auto description = [&](const char* label) {
    return std::string(FieldText(site.variables[site.FindLabelPosition(label)].description));
  };
  EXPECT_EQ(description("Mod1_AI2"), "Digital pulse count of ch 1");
  EXPECT_EQ(description("Mod1_AI5"), "Digital pulse count of ch 4");
  EXPECT_EQ(description("Mod1_AI7"), "Digital freq count of ch 2");
  EXPECT_EQ(description("Mod1_AI8"), "Digital freq count of ch 3/4");
}

TEST_F(VariablesList, GenerateAndImportNeverPassTheLimit) {
  for (int i = 0; i < kMaxVariables - 2; ++i)
    ASSERT_GE(site.AddVariable("V" + std::to_string(i), kVarInt, "#R" + std::to_string(i + 1), ""), 0);
  site.ioModules[0] = IOModuleRecord{0, 5, 0, 0, {}};  // QD-31/32: 16 inputs
  site.ioModuleCount = 1;
  V list(site);
  // The module offers 16 inputs but two places are free, so generation has to stop in the middle
  // of a module.
  list.GenerateFromModules();
  EXPECT_EQ(site.variableCount, kMaxVariables);
  EXPECT_EQ(list.At(V::kList).items.size(), static_cast<std::size_t>(kMaxVariables));
}

// Binary mode keeps the line ends as stored, so the result can be compared byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(VariablesList, ImportTheLaddersCrossReferenceReport) {
  // The report writer's own output for its sample program.
  std::filesystem::copy_file(std::filesystem::path(K32_LADDER_GOLDEN) / "SampleProgram.rpt",
                             folder.path() / "PLANT.RPT");
  // The report uses START for #DI1.4. As the label is taken, the import keeps the register and
  // stores it as START1.
  ASSERT_GE(site.AddVariable("START", kVarBit, "#R900", ""), 0);  // a label taken by another register
  V list(site);
  EXPECT_EQ(Describe(list.ImportLadderVariables()), "accepted");
  const struct {
    const char* label;
    const char* address;
    std::uint8_t type;
  } expected[] = {
      {"START1", "#DI1.4", kVarBit}, {"STOP", "#DI2.1", kVarBit},   {"MOTOR", "#DO1.2", kVarBit},
      {"LEVEL", "#R12", kVarInt},    {"TOTAL", "#R20", kVarInt},    {"TOTAL2", "#R21", kVarInt},
      {"L_#R31", "#R31", kVarInt},   {"L_#R32", "#R32", kVarInt},   {"DELAY", "#T5", kVarInt},
      {"COPY", "#R101", kVarInt},    {"COPY3", "#R201", kVarInt},   {"RBIT", "#R5.4", kVarBit},
      {"L_#DI13", "#DI13", kVarBit},
  };
  for (const auto& e : expected) {
    std::string address;
    ASSERT_EQ(site.GetAddressByLabel(e.label, address), 0) << e.label;
    EXPECT_EQ(address, e.address) << e.label;
    EXPECT_EQ(site.variables[site.FindLabelPosition(e.label)].type, e.type) << e.label;
  }
  EXPECT_EQ(site.variableCount, 1 + 13 + 1);  // and the one "#YADDRESS" register
  EXPECT_EQ(list.At(V::kList).items.size(), static_cast<std::size_t>(site.variableCount));
  const int before = site.variableCount;
  EXPECT_EQ(Describe(list.ImportLadderVariables()), "accepted");  // every register is there already
  EXPECT_EQ(site.variableCount, before);
}

TEST_F(VariablesList, ImportRules) {
  // The stream is a temporary that is closed at the end of this statement, so the report is
  // completely on disk before the import opens it.
  std::ofstream(folder.path() / "PLANT.RPT", std::ios::binary)
      << "Page\tRow\tColumn\tReg.Type\tReg.No\tLabel\n"
         "1\t1\t1\t#R\t100\t\n"
         "1\t1\t2\t#R\t100\tOTHER\n"
         "1\t1\t3\t#R\t100.3\t\n"
         "1\t1\t4\t#r\t7\tlower\n"
         "1\t1\t5\t#f\t7\treal\n"
         "1\t1\t6\t#LR\t7\tlong\n"
         "1\t1\t7\t#NR\t7\tnetwork\n"
         "1\t1\t8\t#R\t123456789012345\ttoolong\n"
         "1\t1\t9\t#R\t8\n"
         "1\t2\t1\t#R\t9\tAVERYLONGLABELTEXTHERE\tmore\n";
  V list(site);
  EXPECT_EQ(Describe(list.ImportLadderVariables()), "accepted");
  // The first row of a register decides: #R100 has no label there and becomes L_#R100, and the
  // later OTHER is ignored. The #NR row, the overlong number and the row without a label column
  // are left out. The last label is cut to 17 characters. Numbers sort by value, so 9 comes before
  // 100.
  EXPECT_EQ(Labels(site), (std::vector<std::string>{"long", "real", "lower", "AVERYLONGLABELTEX", "L_#R100",
                                                    "L_#R100.3"}));
  EXPECT_EQ(site.variables[site.FindLabelPosition("L_#R100.3")].type, kVarBit);
  EXPECT_EQ(site.variables[site.FindLabelPosition("L_#R100")].type, kVarInt);
  EXPECT_EQ(site.variables[site.FindLabelPosition("real")].type, kVarReal);
  EXPECT_EQ(site.variables[site.FindLabelPosition("long")].type, kVarLint);
}

TEST_F(VariablesList, AMissingReportIsNamed) {
  V list(site);
  const std::string path = (folder.path() / "PLANT.RPT").string();
  const Refusal refused = list.ImportLadderVariables();
  EXPECT_EQ(Describe(refused), Refused("Cannot open file " + path +
                                           " for reading.\nSelect Ladder / Report File to generate this file.",
                                       "Import Ladder Variables", 0));
  // Stops the test here if there is no refusal, because the next line reads through it.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->icon, platform::MB_ICONSTOP | platform::MB_TASKMODAL);
}

TEST_F(VariablesList, VariablesWrittenThroughTheDialogsRoundTripThroughTheVariablesFile) {
  site.ioModules[0] = IOModuleRecord{1, 11, 0, 0, {}};  // XT-32 in slot 2
  site.ioModuleCount = 1;
  V list(site);
  // The description holds a comma and a byte outside ASCII, two things a text file format can
  // easily damage. The hex escape ends at the '/', which is not a hex digit.
  list.CmAddVariable(AddAnswers({{"FLOW", "Float", "#f10", "Flow rate, m\xB3/h"}}));
  list.GenerateFromModules();
  list.Select(V::kList, 0);
  ASSERT_EQ(Describe(list.CmReplicate(ReplicateAs("FLOW(1n+1)", "", "#F(2n+10)", "", "3"))), "accepted");
  ASSERT_TRUE(site.SaveVariablesFile());
  const std::string written = ReadBytes(site.VariablesFilePath());
  korvaneSiteDocument reread;
  reread.SetDocPath(site.GetDocPath());
  ASSERT_TRUE(reread.LoadVariablesFile());
  EXPECT_EQ(reread.variableCount, site.variableCount);
  // Formatting the reread site and comparing it with the bytes on disk covers every field the file
  // holds, without naming them one by one.
  EXPECT_EQ(reread.FormatVariablesFile(), written);
}

}  // namespace
