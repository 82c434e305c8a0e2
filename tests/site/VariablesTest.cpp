#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "site/KorvaneSiteDocument.h"
#include "site/LineReader.h"
#include "site/TextField.h"
#include "site/VariableRecord.h"
#include "site/SiteProject.h"
#include "TempFolder.h"
#include "TurkishLocale.h"
#include "shell/NumberText.h"

namespace {

std::vector<std::string> Addresses(const korvaneSiteDocument& doc) {
  std::vector<std::string> out;
  for (int i = 0; i < doc.variableCount; ++i) out.emplace_back(doc.variables[i].address);
  return out;
}

std::vector<std::string> LabelsInIndexOrder(const korvaneSiteDocument& doc) {
  std::vector<std::string> out;
  for (int i = 0; i < doc.variableCount; ++i) out.emplace_back(doc.variables[doc.labelIndex[i]].label);
  return out;
}

TEST(RegisterAddress, ClassesNumbersAndSubNumbers) {
  const struct {
    const char* text;
    int addressClass;
    long number;
    long subNumber;
  } cases[] = {
      {"#A12", 1, 12, 0},   {"#AI3.2", 1, 3, 2}, {"#D7", 2, 7, 0},     {"#f5", 3, 5, 0},
      {"#L5", 3, 5, 0},     {"#R2.10", 3, 2, 10}, {"#T4", 4, 4, 0},    {"#YLSUCC", 5, 0, 0},
      {"#Y12", 5, 0, 0},    {"#NA1", 6, 1, 0},   {"#nd2", 7, 2, 0},    {"#NR3.4", 8, 3, 4},
      {"#NX3", 9, 3, 0},    {"#R", 9, 0, 0},     {"R100", 9, 0, 0},    {"#Q", 9, 0, 0},
      {"#R99999999999999", 3, 1000000000, 0},
  };
  for (const auto& c : cases) {
    const RegisterAddress address = ParseRegisterAddress(c.text);
    EXPECT_EQ(address.addressClass, c.addressClass) << c.text;
    EXPECT_EQ(address.number, c.number) << c.text;
    EXPECT_EQ(address.subNumber, c.subNumber) << c.text;
  }
}

TEST(Variables, AddressOrder) {
  korvaneSiteDocument doc;
  int label = 0;
  for (const char* address : {"#R10", "ZZZ", "#R9", "#R2.10", "#R5", "#L5", "#YB", "#F5", "#R2.9",
                              "#r5", "#YA", "#A1", "#NR1", "#T1"})
    ASSERT_GE(doc.AddVariable("V" + std::to_string(label++), kVarInt, address, ""), 0) << address;
  const std::vector<std::string> expected = {"#A1",  "#R2.9", "#R2.10", "#F5", "#L5",
                                             "#R5",  "#r5",   "#R9",    "#R10", "#T1",
                                             "#YA",  "#YB",   "#NR1",   "ZZZ"};
  EXPECT_EQ(Addresses(doc), expected);
}

TEST(Variables, DuplicatesAreRefusedAndLookupsReportExactness) {
  korvaneSiteDocument doc;
  EXPECT_EQ(doc.AddVariable("PUMP", kVarBit, "#R10", "Pump run"), 0);
  EXPECT_EQ(doc.AddVariable("LEVEL", kVarReal, "#R20", ""), 1);
  EXPECT_EQ(doc.AddVariable("PUMP", kVarInt, "#R30", ""), -1);
  EXPECT_EQ(doc.AddVariable("OTHER", kVarInt, "#R20", ""), -1);
  EXPECT_EQ(doc.variableCount, 2);
  EXPECT_EQ(doc.modified, 1);

  std::string text;
  EXPECT_EQ(doc.GetLabelByAddress("#R20", text), 0);
  EXPECT_EQ(text, "LEVEL");
  // Not present: the label of the variable after it is copied all the same.
  EXPECT_NE(doc.GetLabelByAddress("#R15", text), 0);
  EXPECT_EQ(text, "LEVEL");
  EXPECT_EQ(doc.GetLabelByAddress("#R99", text), 1);
  EXPECT_EQ(doc.GetAddressByLabel("PUMP", text), 0);
  EXPECT_EQ(text, "#R10");
  EXPECT_NE(doc.GetAddressByLabel("MOTOR", text), 0);
  EXPECT_EQ(text, "#R10");  // PUMP follows MOTOR in label order
  EXPECT_EQ(doc.GetAddressByLabel("ZZZ", text), 1);
  EXPECT_EQ(doc.FindLabelPosition("A"), 1);  // LEVEL's record
  EXPECT_EQ(doc.FindAddressPosition("#R25"), 2);
}

TEST(Variables, TextsAreCutToTheirFields) {
  korvaneSiteDocument doc;
  ASSERT_EQ(doc.AddVariable(std::string(30, 'L'), kVarInt, "#R" + std::string(30, '1'),
                            std::string(40, 'd')), 0);
  EXPECT_EQ(std::string(doc.variables[0].label), std::string(17, 'L'));
  EXPECT_EQ(std::string(doc.variables[0].address).size(), 16u);
  EXPECT_EQ(std::string(doc.variables[0].description), std::string(32, 'd'));
  // The cut texts are what duplicates are checked against.
  EXPECT_EQ(doc.AddVariable(std::string(20, 'L'), kVarInt, "#R2", ""), -1);
}

TEST(Variables, LabelIndexStaysInOrderThroughAddsAndDeletes) {
  korvaneSiteDocument doc;
  std::mt19937 random(7);
  for (int step = 0; step < 600; ++step) {
    if (doc.variableCount > 0 && random() % 3 == 0) {
      doc.DeleteVariable(static_cast<int>(random() % doc.variableCount));
    } else {
      const std::string label = "L" + std::to_string(random() % 500);
      const std::string address = "#R" + std::to_string(random() % 500);
      doc.AddVariable(label, kVarInt, address, "");
    }
    const std::vector<std::string> labels = LabelsInIndexOrder(doc);
    ASSERT_TRUE(std::is_sorted(labels.begin(), labels.end())) << "step " << step;
    std::vector<int> indices(doc.labelIndex.begin(), doc.labelIndex.begin() + doc.variableCount);
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < doc.variableCount; ++i) ASSERT_EQ(indices[i], i) << "step " << step;
    const std::vector<std::string> addresses = Addresses(doc);
    for (std::size_t i = 1; i < addresses.size(); ++i)
      ASSERT_LT(CompareAddresses(addresses[i - 1], addresses[i]), 0);
  }
}

TEST(Variables, DeletingTheOnlyVariableLeavesAnEmptyTable) {
  korvaneSiteDocument doc;
  doc.AddVariable("A", kVarInt, "#R1", "");
  doc.modified = 0;
  doc.DeleteVariable(0);
  EXPECT_EQ(doc.variableCount, 0);
  EXPECT_EQ(doc.modified, 1);
  std::string text;
  EXPECT_EQ(doc.GetAddressByLabel("A", text), 1);
  doc.DeleteVariable(5);  // out of range: nothing happens
  EXPECT_EQ(doc.variableCount, 0);
}

TEST(Variables, AddRefusesAtTheLimit) {
  korvaneSiteDocument doc;
  for (int i = 0; i < kMaxVariables; ++i)
    ASSERT_EQ(doc.AddVariable("V" + std::to_string(i), kVarInt, "#R" + std::to_string(i + 1), ""), i);
  EXPECT_EQ(doc.AddVariable("EXTRA", kVarInt, "#R9999", ""), -1);
  EXPECT_EQ(doc.variableCount, kMaxVariables);
}

TEST(VariablesFile, WritesOneLinePerVariableWithEmptyTypeWordOutOfRange) {
  korvaneSiteDocument doc;
  doc.AddVariable("RUN", kVarBit, "#R2", "Pump running");
  doc.AddVariable("ODD", 7, "#R1", "");
  EXPECT_EQ(doc.FormatVariablesFile(), "ODD\t\t#R1\t\r\nRUN\tBIT\t#R2\tPump running\r\n");
}

TEST(VariablesFile, ReadingQuirks) {
  korvaneSiteDocument doc;
  std::istringstream in(
      "A\t7\t#R1\tdigit type\r\n"
      "B\t\t#R2\n"
      "C\tLINTX\t#R3\tno description tab\n"
      "D\tREAL\t#R4\n"
      "E\tBIT\t#R1\tduplicate address dropped\n"
      "A\tBIT\t#R9\tduplicate label dropped\n"
      "F\tWORD\t#R5\tunknown word is INT\n"
      "NOTAB\n"
      "G\tBIT\t#R6\tafter the break: not read\n");
  doc.modified = 1;
  EXPECT_TRUE(doc.LoadVariables(in));
  EXPECT_EQ(doc.modified, 0);
  ASSERT_EQ(doc.variableCount, 5);
  EXPECT_EQ(doc.variables[0].type, 7);
  EXPECT_STREQ(doc.variables[0].description, "digit type");
  EXPECT_EQ(doc.variables[1].type, kVarInt);
  EXPECT_EQ(doc.variables[2].type, kVarLint);
  EXPECT_EQ(doc.variables[3].type, kVarReal);
  EXPECT_STREQ(doc.variables[3].description, "");
  EXPECT_STREQ(doc.variables[4].label, "F");
  EXPECT_EQ(doc.variables[4].type, kVarInt);

  // An out-of-range type is written empty and reads back as INT.
  std::istringstream again(doc.FormatVariablesFile());
  korvaneSiteDocument copy;
  copy.LoadVariables(again);
  EXPECT_EQ(copy.variables[0].type, kVarInt);
  EXPECT_STREQ(copy.variables[0].label, "A");
}

TEST(VariablesFile, OverlongLabelEndsTheReading) {
  const std::optional<VariableLine> ok = ParseVariableLine(std::string(17, 'x') + "\tBIT\t#R1");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->label.size(), 17u);
  EXPECT_FALSE(ParseVariableLine(std::string(18, 'x') + "\tBIT\t#R1").has_value());
  EXPECT_FALSE(ParseVariableLine("A\tBIT").has_value());
  EXPECT_FALSE(ParseVariableLine("").has_value());
}

TEST(VariablesFile, KeepsTheFirst3000DistinctVariables) {
  std::string file;
  for (int i = 0; i < 3005; ++i) {
    file += "V" + std::to_string(i) + "\tINT\t#R" + std::to_string(i + 1) + "\tx\r\n";
    if (i == 10) file += "V10\tINT\t#R11\tduplicate\r\n";
  }
  korvaneSiteDocument doc;
  std::istringstream in(file);
  doc.LoadVariables(in);
  EXPECT_EQ(doc.variableCount, 3000);
  std::string label;
  EXPECT_EQ(doc.GetLabelByAddress("#R3000", label), 0);
  EXPECT_EQ(doc.GetLabelByAddress("#R3001", label), 1);
  std::vector<std::string> leftOut = {"Line 12: V10 INT #R11 duplicate: a second line for the variable V10"};
  for (int i = 3000; i < 3005; ++i)
    leftOut.push_back("Line " + std::to_string(i + 2) + ": V" + std::to_string(i) + " INT #R" + std::to_string(i + 1) +
                      " x: past the 3000 variables a site holds");
  EXPECT_EQ(doc.variablesLeftOut, leftOut);
}

// Every line the table does not take is named with its number and why; a
// line the reader cannot take ends the reading, and the lines after it are
// named too. Blank lines hold nothing and are not named.
TEST(VariablesFile, NamesEveryLineItLeavesOut) {
  const struct {
    std::string file;
    std::vector<std::string> leftOut;
  } cases[] = {
      {"A\tINT\t#R1\tfirst\r\nB\tINT\t#R2\r\n", {}},
      {"A\tINT\t#R1\tfirst\r\n"
       "B\tINT\t#R1\tsame register\r\n"
       "A\tBIT\t#R2\tsame label\r\n"
       "A\tINT\t#R1\tfirst\r\n"
       "A\tREAL\t#R1\tother description\r\n"
       "C\tREAL\t#R3\r\n",
       {"Line 2: B INT #R1 same register: the register #R1 is named A already",
        "Line 3: A BIT #R2 same label: the label A names the register #R1 already",
        "Line 4: A INT #R1 first: a second line for the variable A",
        "Line 5: A REAL #R1 other description: a second line for the variable A"}},
      {"A\tINT\t#R1\r\nNOTAB\r\n\r\nD\tINT\t#R4\tlost\r\n",
       {"Line 2: NOTAB: not a variable's line; the reading stopped here",
        "Line 4: D INT #R4 lost: after line 2, where the reading stopped"}},
      {"A\tINT\t#R1\r\n\r\nD\tINT\t#R4\r\n", {"Line 3: D INT #R4: after line 2, where the reading stopped"}},
      {"A\tINT\t#R1\r\n\r\n", {}},
  };
  for (const auto& c : cases) {
    korvaneSiteDocument doc;
    ASSERT_TRUE(doc.LoadVariables(std::string_view(c.file)));
    EXPECT_EQ(doc.variablesLeftOut, c.leftOut) << ::testing::PrintToString(c.file);
  }
}

// The lines named are exactly those that adding the lines one by one
// refuses, whatever the order and the repeats.
TEST(VariablesFile, NamesTheLinesAddingRefuses) {
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    std::string file;
    std::vector<std::string> refused;
    korvaneSiteDocument expected;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 1; i <= count; ++i) {
      const std::string label = "v" + std::to_string(random() % 200);
      const std::string address = "#R" + std::to_string(random() % 200);
      const std::string line = label + "\tINT\t" + address + "\t" + std::to_string(random() % 2);
      file += line + "\r\n";
      if (expected.AddVariable(label, kVarInt, address, line.substr(line.size() - 1)) < 0)
        refused.push_back("Line " + std::to_string(i) + ":");
    }
    korvaneSiteDocument doc;
    ASSERT_TRUE(doc.LoadVariables(std::string_view(file)));
    std::vector<std::string> named;
    for (const std::string& line : doc.variablesLeftOut) named.push_back(line.substr(0, line.find(':') + 1));
    EXPECT_EQ(named, refused) << "round " << round;
  }
}

TEST(VariablesFile, SaveAndLoadBesideTheSiteFile) {
  testsupport::TempFolder folder;
  korvaneSiteDocument doc;
  EXPECT_FALSE(doc.LoadVariablesFile());  // no path
  doc.SetDocPath(folder / "PUMP.SDB");
  EXPECT_FALSE(doc.LoadVariablesFile());  // no file yet
  doc.AddVariable("RUN", kVarBit, "#R2", "Pump running");
  EXPECT_TRUE(doc.SaveVariablesFile());
  EXPECT_EQ(doc.modified, 1);  // saving the variables alone leaves the site modified
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.VAR"), "RUN\tBIT\t#R2\tPump running\r\n");

  korvaneSiteDocument copy;
  copy.SetDocPath(folder / "PUMP.SDB");
  EXPECT_TRUE(copy.LoadVariablesFile());
  EXPECT_EQ(copy.variableCount, 1);
  EXPECT_EQ(copy.modified, 0);

  // A variables file from Windows may differ in case only.
  std::filesystem::rename(folder / "PUMP.VAR", folder / "pump.var");
  korvaneSiteDocument windows;
  windows.SetDocPath(folder / "PUMP.SDB");
  EXPECT_TRUE(windows.LoadVariablesFile());
  EXPECT_EQ(windows.variableCount, 1);

  korvaneSiteDocument nowhere;
  nowhere.SetDocPath(folder / "missing" / "X.SDB");
  nowhere.AddVariable("A", kVarBit, "#R1", "");
  EXPECT_FALSE(nowhere.SaveVariablesFile());
}

// The variables file of site.sdb is site.VAR; one from Windows may be named
// SITE.VAR, which is the same name but for ASCII case in every locale, a
// Turkish one too (where the C library upper-cases 'i' to itself).
TEST(VariablesFile, FoundInCapitalsBesideTheSiteFileUnderATurkishLocale) {
  testsupport::ScopedTurkishLocale turkish;
  if (!turkish.Missing().empty()) GTEST_SKIP() << "no Turkish locale: " << turkish.Missing();
  testsupport::TempFolder folder;
  testsupport::WriteFileBytes(folder / "SITE.VAR", "RUN\tBIT\t#R2\tPump running\r\nLEVEL\tINT\t#R3\t\r\n");
  korvaneSiteDocument doc;
  doc.SetDocPath(folder / "site.sdb");
  ASSERT_TRUE(doc.LoadVariablesFile());
  EXPECT_EQ(doc.variableCount, 2);
  std::string label;
  EXPECT_EQ(doc.GetLabelByAddress("#R3", label), 0);
  EXPECT_EQ(label, "LEVEL");
}

// A variables file found under another letter case than the site's is
// saved under the name it was read from, with the site, alone or with it:
// the folder never ends with two variables files.
TEST(VariablesFile, FoundUnderAnotherCaseIsSavedUnderTheNameItWasReadFrom) {
  const struct {
    const char* site;
    const char* variables;
  } cases[] = {{"site.sdb", "SITE.VAR"}, {"SITE.SDB", "site.var"}, {"Site.Sdb", "sItE.vAr"}, {"PUMP.SDB", "PUMP.VAR"}};
  for (const auto& c : cases) {
    for (const bool withSite : {true, false}) {
      SCOPED_TRACE(std::string(c.site) + " with " + c.variables + (withSite ? ", saved with the site" : ", alone"));
      testsupport::TempFolder folder;
      testsupport::WriteFileBytes(folder / c.variables, "RUN\tBIT\t#R2\tPump running\r\n");
      korvaneSiteDocument doc;
      doc.SetDocPath(folder / c.site);
      ASSERT_TRUE(doc.LoadVariablesFile());
      EXPECT_EQ(doc.VariablesFilePath(), folder / c.variables);
      doc.AddVariable("LEVEL", kVarInt, "#R3", "");
      ASSERT_TRUE(withSite ? doc.SaveSiteFiles() == 0 : doc.SaveVariablesFile());

      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
      const std::set<std::string> expected =
          withSite ? std::set<std::string>{c.site, c.variables} : std::set<std::string>{c.variables};
      EXPECT_EQ(names, expected);
      EXPECT_EQ(testsupport::ReadFileBytes(folder / c.variables), "RUN\tBIT\t#R2\tPump running\r\nLEVEL\tINT\t#R3\t\r\n");
    }
  }
}

class RecordingProject : public ISiteProject {
 public:
  ProjectSiteIdentity SelectedSite() const override { return {12, "PROJSITE1", "From project"}; }
  int AddVariable(std::string_view label, std::uint8_t, std::uint8_t siteAddress,
                  std::string_view address, std::string_view) override {
    added.push_back(std::to_string(siteAddress) + ":" + std::string(address) + "=" + std::string(label));
    return 0;
  }
  int FindVariablePosition(std::uint8_t, std::string_view) const override { return 4; }
  int GetLabelByAddress(std::uint8_t, std::string_view address, std::string&) const override {
    return address == "#R1" ? 0 : 1;
  }
  void DeleteVariable(int index) override { deleted.push_back(index); }
  int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }

  std::vector<std::string> added;
  std::vector<int> deleted;
};

TEST(Variables, ProjectMirrorsAddsAndDeletes) {
  RecordingProject project;
  const ISiteProject* previous = SetOpenProject(&project);
  korvaneSiteDocument doc;
  doc.siteAddress = 7;
  doc.AddVariable("A", kVarBit, "#R1", "");
  doc.AddVariable("B", kVarBit, "#R2", "");
  doc.DeleteVariable(1);  // the project has no #R2 of this site: nothing deleted there
  doc.DeleteVariable(0);
  SetOpenProject(const_cast<ISiteProject*>(previous));
  EXPECT_EQ(project.added, (std::vector<std::string>{"7:#R1=A", "7:#R2=B"}));
  EXPECT_EQ(project.deleted, (std::vector<int>{4}));
}

}  // namespace

// Reading a file gives the table that adding its lines one by one gives, in
// any line order, with or without repeated labels and addresses.
TEST(VariablesFile, ReadsAsAddingTheLinesOneByOne) {
  std::mt19937 random(11);
  const char* prefixes[] = {"#R", "#A", "#D", "#NR", "#T", "#F", "#L", "#Y", "#ND", "?"};
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> lines;
    const int count = 1 + static_cast<int>(random() % 400);
    const bool repeats = round % 2 == 1;
    for (int i = 0; i < count; ++i) {
      // Labels sharing long prefixes, bytes above 0x7F, the longest label.
      std::string label = (i % 7 == 0 ? std::string("LONG_PREFIX_") : std::string("v")) + std::to_string(i);
      if (i % 11 == 0) label += "\xE9";
      if (i % 13 == 0) label = std::string(17 - std::to_string(i).size(), 'Z') + std::to_string(i);
      std::string address = prefixes[random() % 10] + std::to_string(random() % 300);
      if (random() % 4 == 0) address += "." + std::to_string(random() % 16);
      if (repeats && random() % 6 == 0 && i > 0) {
        if (random() % 2)
          label = "v" + std::to_string(random() % i);
        else
          address = "#R" + std::to_string(random() % 20);
      }
      lines.push_back(label + "\tINT\t" + address + "\tline " + std::to_string(i) + "\r\n");
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string file;
    korvaneSiteDocument expected;
    for (const std::string& line : lines) {
      file += line;
      const std::string text = line.substr(0, line.size() - 2);
      const auto variable = ParseVariableLine(text);
      ASSERT_TRUE(variable);
      expected.AddVariable(variable->label, variable->type, variable->address, variable->description);
    }
    korvaneSiteDocument doc;
    ASSERT_TRUE(doc.LoadVariables(std::string_view(file)));
    ASSERT_EQ(doc.variableCount, expected.variableCount) << "round " << round;
    for (int i = 0; i < doc.variableCount; ++i) {
      EXPECT_EQ(std::memcmp(&doc.variables[i], &expected.variables[i], sizeof(VariableRecord)), 0)
          << "round " << round << " record " << i << " " << doc.variables[i].label;
      EXPECT_EQ(doc.labelIndex[i], expected.labelIndex[i]) << "round " << round << " label " << i;
    }
  }
}

// Loading a file gives the table that adding its lines one by one gives:
// the same records in the same address order and the same label index.
void ExpectLoadedAsAdded(const std::string& file) {
  korvaneSiteDocument expected;
  LineReader lines(file, kVariableLineLimit);
  std::string_view line;
  while (lines.Next(line)) {
    const std::optional<VariableLine> variable = ParseVariableLine(line);
    if (!variable) break;
    expected.AddVariable(variable->label, variable->type, variable->address, variable->description);
  }
  korvaneSiteDocument doc;
  ASSERT_TRUE(doc.LoadVariables(std::string_view(file)));
  ASSERT_EQ(doc.variableCount, expected.variableCount) << ::testing::PrintToString(file);
  for (int i = 0; i < doc.variableCount; ++i) {
    ASSERT_EQ(std::memcmp(&doc.variables[i], &expected.variables[i], sizeof(VariableRecord)), 0)
        << "record " << i << ": " << ::testing::PrintToString(file);
    ASSERT_EQ(doc.labelIndex[i], expected.labelIndex[i]) << "label " << i << ": " << ::testing::PrintToString(file);
  }
}

// Addresses of every shape load into address order as adding them one by
// one puts them: each class in either case, digit runs of every length up to
// past the ceiling, dots, digits after other bytes, bytes above 0x7F, the
// longest address.
TEST(VariablesFile, AddressesOfEveryShapeLoadInAddressOrder) {
  std::mt19937 random(7);
  const std::vector<std::string> starts = {"#",   "#A",  "#a",  "#D", "#F", "#L", "#R",  "#r",     "#T",
                                           "#Y",  "#y",  "#NA", "#nd", "#NR", "#nr", "#NX", "#N", "R",
                                           "",    "#\xE9", "##", "#R.", "5"};
  const std::vector<std::string> tails = {".", "x", " ", "\xE9", "..", "#", "/", ":"};
  const auto digits = [&] {
    std::string run(random() % 13, '0');
    for (char& c : run) c = static_cast<char>('0' + random() % 10);
    return run;
  };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      std::string address = starts[random() % starts.size()] + digits();
      if (random() % 2) address += tails[random() % tails.size()] + digits();
      if (random() % 3 == 0) address += tails[random() % tails.size()] + digits();
      text += "L" + std::to_string(line) + "\tINT\t" + address + "\td\r\n";
    }
    ExpectLoadedAsAdded(text);
    if (HasFatalFailure()) FAIL() << "round " << round;
  }
}

// The table comes out in address order whether the file is in that order or
// not, for neighbours that differ in the sub-number only, in the text only
// (equal numbers, or numbers both past the ceiling), in the class only, or
// by a digit far down the number.
TEST(VariablesFile, ReadsNeighbouringAddressesInEitherOrder) {
  const std::pair<const char*, const char*> neighbours[] = {
      {"#R5.2", "#R5.10"},          {"#R5", "#R5.1"},           {"#R01", "#R1"},
      {"#R1", "#r1"},               {"#R99999999998", "#R99999999999"}, {"#R999999999", "#R1000000000"},
      {"#A9", "#R1"},               {"#NA1", "#NR1"},           {"#R12345678", "#R12345679"},
      {"#Y9", "#Y10"},              {"R7", "R8"},               {"#R1.99999999999", "#R1.999999999999"},
  };
  for (const auto& [first, second] : neighbours) {
    for (const bool swapped : {false, true}) {
      const std::string a = swapped ? second : first;
      const std::string b = swapped ? first : second;
      korvaneSiteDocument expected;
      expected.AddVariable("A", kVarInt, a, "");
      expected.AddVariable("B", kVarInt, b, "");
      korvaneSiteDocument doc;
      ASSERT_TRUE(doc.LoadVariables("A\tINT\t" + a + "\t\r\nB\tINT\t" + b + "\t\r\n"));
      ASSERT_EQ(doc.variableCount, 2);
      for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(doc.variables[i].address, expected.variables[i].address) << a << " then " << b;
        EXPECT_EQ(doc.labelIndex[i], expected.labelIndex[i]) << a << " then " << b;
      }
    }
  }
}

// A file in address order but for an address repeated on the next line (the
// same text, short or filling the field): the repeat is dropped as adding the
// lines one by one drops it, while texts that only parse alike stay.
TEST(VariablesFile, AnAddressRepeatedOnTheNextLineIsDropped) {
  const char* const addresses[][3] = {
      {"#R1", "#R1", "#R2"},
      {"#R10", "#R10.0", "#R10.0"},
      {"#R1234567.123456", "#R1234567.123456", "#R1234567.123457"},
      {"#F5", "#L5", "#L5"},
  };
  for (const auto& set : addresses) {
    std::string file;
    korvaneSiteDocument expected;
    for (int i = 0; i < 3; ++i) {
      const std::string label = "V" + std::to_string(i);
      file += label + "\tINT\t" + set[i] + "\t\r\n";
      expected.AddVariable(label, kVarInt, set[i], "");
    }
    korvaneSiteDocument doc;
    ASSERT_TRUE(doc.LoadVariables(std::string_view(file)));
    ASSERT_EQ(doc.variableCount, expected.variableCount) << set[0] << " " << set[1] << " " << set[2];
    for (int i = 0; i < doc.variableCount; ++i) {
      EXPECT_STREQ(doc.variables[i].address, expected.variables[i].address) << set[1];
      EXPECT_STREQ(doc.variables[i].label, expected.variables[i].label) << set[1];
    }
  }
}

// The variables file as its format reads, byte by byte: lines of at most
// kVariableLineLimit bytes (a longer line goes on as the next), each ending
// at its LF and cut at its first CR; a label of at most 17 bytes and a TAB; a
// type number or word, its letters and digits passed over, and a TAB; an
// address of at most 16 bytes up to a TAB; a description of at most 32 after
// a TAB. Fields keep their bytes up to a NUL. The reading stops at the end of
// the text or at a line that breaks the format.
std::vector<VariableRecord> ReadAsTheFormatSays(const std::string& text) {
  std::vector<VariableRecord> records;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && end - at < kVariableLineLimit && text[end] != '\n') ++end;
    const bool feed = end < text.size() && end - at < kVariableLineLimit && text[end] == '\n';
    std::string line = text.substr(at, end - at);
    at = end + (feed ? 1 : 0);
    line = line.substr(0, line.find('\r'));

    std::size_t p = 0;
    const auto field = [&](std::size_t limit) {
      std::string taken;
      while (p < line.size() && line[p] != '\t' && taken.size() < limit) taken += line[p++];
      return taken.substr(0, taken.find('\0'));
    };
    const auto tab = [&] { return p < line.size() && line[p++] == '\t'; };
    VariableRecord record;
    const std::string label = field(17);
    if (!tab()) break;
    std::memcpy(record.label, label.data(), label.size());
    record.type = kVarInt;
    if (p < line.size() && line[p] >= '0' && line[p] <= '9') {
      long number = 0;
      for (std::size_t d = p; d < line.size() && line[d] >= '0' && line[d] <= '9'; ++d)
        number = std::min(number * 10 + (line[d] - '0'), kAddressNumberCeiling);
      record.type = static_cast<std::uint8_t>(number);
    } else {
      const std::string rest = line.substr(p);
      const char* const words[] = {"BIT", "INT", "LINT", "REAL"};
      for (std::uint8_t type = 0; type < 4; ++type)
        if (rest.rfind(words[type], 0) == 0) {
          record.type = type;
          break;
        }
    }
    while (p < line.size() && Korvane32::IsLetterOrDigit(line[p])) ++p;
    if (!tab()) break;
    const std::string address = field(16);
    std::memcpy(record.address, address.data(), address.size());
    if (tab()) {
      const std::string description = field(32);
      std::memcpy(record.description, description.data(), description.size());
    }
    records.push_back(record);
  }
  return records;
}

// The reader takes the lines and fields the format gives, on text full of
// what breaks lines and fields: TABs, lone CRs and LFs, NULs, other control
// bytes, bytes above 0x7F, type words cut short, digit runs, lines past the
// reader's line limit, and files that end mid-line.
TEST(VariablesFile, ReaderTakesWhatTheFormatGives) {
  std::mt19937 random(52);
  const std::vector<std::string> pieces = {
      "\t",  "\t",  "\r\n", "\n",     "\r",   std::string(1, '\0'), "\x01", "\x0B", "\xE9", "BIT",
      "INT", "LINT", "REA", "REAL",   "B",    "LIN",                "7",    "300",  "99999999999",
      "#R",  ".",   "A",   "_",      " ",    "VAR_12",             "Variable number 1234",
      std::string(17, 'L'), std::string(40, 'x'), std::string(130, 'y')};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Most lines well formed, so the reading goes past the first line.
    const int lineCount = 1 + static_cast<int>(random() % 12);
    for (int line = 0; line < lineCount; ++line) {
      const int kind = static_cast<int>(random() % 3);
      if (kind == 1) {
        text += "V" + std::to_string(random() % 100) + "\t" + pieces[4 + random() % 16] + "\t#R" +
                std::to_string(random() % 1000) + "\t" + "d" + std::to_string(line) + "\r\n";
      } else if (kind == 2) {
        // Well formed but for a piece or two, with lengths that put the LF on
        // either side of the 64th byte and fields on either side of their
        // longest lengths.
        std::string fields[4] = {std::string(random() % 19, 'L'), pieces[4 + random() % 16],
                                 "#R" + std::string(random() % 17, '7'), std::string(random() % 64, 'd')};
        if (random() % 3 == 0) fields[random() % 4].insert(0, pieces[random() % pieces.size()]);
        if (random() % 3 == 0) fields[random() % 4] += pieces[random() % pieces.size()];
        text += fields[0] + "\t" + fields[1] + "\t" + fields[2] + "\t" + fields[3] + (random() % 4 ? "\r\n" : "\n");
      } else {
        const int count = static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
      }
    }
    text.resize(text.size() - random() % (std::min<std::size_t>(text.size(), 8) + 1));

    const std::vector<VariableRecord> expected = ReadAsTheFormatSays(text);

    // The text alone in its buffer, so a read past its end shows under the
    // sanitizers.
    const std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    VariableFileReader reader(std::string_view(bytes.get(), text.size()));
    std::vector<VariableRecord> read;
    VariableRecord record;
    while (reader.Next(record)) read.push_back(record);

    ASSERT_EQ(read.size(), expected.size()) << "round " << round << ": " << ::testing::PrintToString(text);
    for (std::size_t i = 0; i < read.size(); ++i)
      ASSERT_EQ(std::memcmp(&read[i], &expected[i], sizeof(VariableRecord)), 0)
          << "round " << round << " line " << i << ": " << ::testing::PrintToString(text);
  }
}

// The label index after a read is the label order std::sort gives with
// CompareLabels, over label sets that share long beginnings (whole words and
// more), run to the full 17 bytes, hold bytes above 0x7F and repeat labels
// (the first line of a label is kept). Sets up to the table's size.
TEST(VariablesFile, LabelIndexIsTheLabelOrderOfAnySet) {
  std::mt19937 random(1952);
  const std::vector<std::string> stems = {"",        "A",          "CHLORINE_DOSE", "\xE9\xFF", "VAR_",
                                          "PUMP1",   "XXXXXXXXXXXX", "TANK12_LVL_",  "\x80\x7F"};
  const std::string alphabet = "AB_1Z\x7F\x80\xE9\xFF";
  for (int round = 0; round < 60; ++round) {
    const int count = round % 10 == 0 ? kMaxVariables : 1 + static_cast<int>(random() % 1500);
    // Few letters make long shared beginnings and repeats; some sets have one stem only.
    const std::size_t letters = round % 3 == 0 ? 2 : alphabet.size();
    const std::size_t stemCount = round % 4 == 0 ? 1 : stems.size();
    std::vector<std::string> lines;
    std::map<std::string, std::string> firstAddress;
    for (int i = 0; i < count; ++i) {
      std::string label = stems[random() % stemCount];
      const int extra = random() % 4 == 0 ? 17 : 1 + static_cast<int>(random() % 6);
      for (int k = 0; k < extra; ++k) label += alphabet[random() % letters];
      label.resize(std::min<std::size_t>(label.size(), 17));
      const std::string address = "#R" + std::to_string(i + 1);
      firstAddress.emplace(label, address);
      lines.push_back(label + "\tINT\t" + address + "\r\n");
    }
    if (round % 2 == 1) std::shuffle(lines.begin(), lines.end(), random);
    // With shuffled lines the first line of a label is another one.
    if (round % 2 == 1) {
      firstAddress.clear();
      for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        firstAddress.emplace(line.substr(0, tab), line.substr(tab + 5, line.size() - tab - 7));
      }
    }
    std::string file;
    for (const std::string& line : lines) file += line;

    korvaneSiteDocument doc;
    ASSERT_TRUE(doc.LoadVariables(std::string_view(file)));
    std::vector<std::string> expected;
    for (const auto& entry : firstAddress) expected.push_back(entry.first);
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareLabels(a, b) < 0; });
    ASSERT_EQ(LabelsInIndexOrder(doc), expected) << "round " << round;
    std::vector<int> indices(doc.labelIndex.begin(), doc.labelIndex.begin() + doc.variableCount);
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < doc.variableCount; ++i) ASSERT_EQ(indices[i], i) << "round " << round;
    for (int i = 0; i < doc.variableCount; ++i)
      ASSERT_EQ(std::string(doc.variables[i].address), firstAddress.at(doc.variables[i].label))
          << "round " << round << " " << doc.variables[i].label;
  }
}
