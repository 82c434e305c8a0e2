// The project window's lines and the changes made through them: where sites
// and ladder files go, what the bounds refuse, what removing takes away,
// which site is current.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempFolder.h"
#include "site/ProjectModel.h"
#include "site/ProjectSiteChoice.h"
#include "site/TextField.h"

namespace {

using Change = ProjectModel::Change;

// The transfer record holds every field as text, so the address is passed as a string such as "5"
// too. The default path serves the tests that never look at the site's file.
korvaneProjectSiteCfgXfer Fields(const std::string& address, const std::string& name,
                                 const std::string& sitePath = ".\\x.SDB") {
  korvaneProjectSiteCfgXfer fields;
  CopyField(fields.address, address);
  CopyField(fields.name, name);
  CopyField(fields.sitePath, sitePath);
  return fields;
}

// Copies only the first lineCount entries, because lineText is longer than the list shown and what
// lies beyond that count is not part of it. The result is a copy, so a later change to the model
// does not alter it.
std::vector<std::string> Lines(const ProjectModel& model) {
  return {model.lineText.begin(), model.lineText.begin() + model.lineCount};
}

// Each test starts with an empty model whose project file lies in a temporary folder. The model is
// held by pointer so that a test can put a fresh one in its place halfway, as the bounds test
// does. Such a replacement has no projectPath until one is set.
class Project : public testing::Test {
 protected:
  // Sites A (address 1) and B (address 2), each with its one ladder file.
  void TwoSites() {
    model->AddSite(Fields("1", "A", ".\\a.SDB"));
    // With nothing selected, a new site goes to the end. AddSite has just selected A's line, so
    // without this reset B would be placed before A. The lines are then A 0, a.LL 1, B 2, b.LL 3.
    model->selectedLine = -1;
    model->AddSite(Fields("2", "B", ".\\b.SDB"));
  }
  void SetUp() override { model->projectPath = (folder / "plant.prj").string(); }
  testsupport::TempFolder folder;
  std::unique_ptr<ProjectModel> model = std::make_unique<ProjectModel>();
};

TEST_F(Project, SiteLineHasItsColumns) {
  korvaneProjectSiteCfgXfer fields = Fields("5", "PUMP", ".\\pump.SDB");
  CopyField(fields.description, "Main pump");
  model->AddSite(fields);
  EXPECT_EQ(model->FormatSiteLine(0), "Site 005:       PUMP       Main pump                        .\\pump.SDB");
  // The path column starts at a fixed place, since name and description are padded to their
  // widths.
  EXPECT_EQ(model->FormatSiteLine(0).find(".\\"), 60u);
  // AddSite gives a site its first ladder file by itself: the site's path with .SDB replaced by
  // .LL. The selected line is not a site line only, so a block has two lines from the start.
  EXPECT_EQ(Lines(*model)[1], "  LadderLogic: .\\pump.LL");
}

// The blocks go from A, B to A, C, B, since B's site line was selected when C came. With A's
// ladder line selected, D follows A's block, which gives A, D, C, B.
TEST_F(Project, ANewSiteGoesBeforeTheSelectedSiteOrAfterTheSelectedBlock) {
  TwoSites();
  EXPECT_EQ(model->selectedLine, 2) << "the new site's line is selected";
  model->selectedLine = 2;  // B's site line
  model->AddSite(Fields("3", "C"));
  model->selectedLine = 1;  // A's ladder line
  model->AddSite(Fields("4", "D"));
  std::vector<std::string> names;
  // Site lines are read in list order and lineSite leads from each to its record, because the
  // records themselves stay in the order of adding.
  for (int line = 0; line < model->lineCount; ++line)
    if (!model->IsLadderLine(line)) names.emplace_back(FieldText(model->sites[model->lineSite[line]].name));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "D", "C", "B"}));
  EXPECT_EQ(model->selectedLine, 2);
  // currentSite is an index into sites, not a line. D was the fourth site added, so it is record 3
  // although its line is 2.
  EXPECT_EQ(model->currentSite, 3);
  EXPECT_EQ(model->SelectedSite().name, "D");
  EXPECT_EQ(model->modified, 1);
}

TEST_F(Project, ALadderFileGoesRightBelowTheSelectedLine) {
  TwoSites();
  model->selectedLine = 0;
  ASSERT_EQ(model->AddLogicFile("first.LL"), Change::Done);
  model->selectedLine = 2;  // the second ladder line: a.LL
  ASSERT_EQ(model->AddLogicFile("third.LL"), Change::Done);
  const ProjectSiteRecord& a = model->sites[0];
  ASSERT_EQ(a.logicCount, 3);
  EXPECT_EQ(FieldText(a.logicFiles[0]), "first.LL");
  EXPECT_EQ(FieldText(a.logicFiles[1]), ".\\a.LL");
  EXPECT_EQ(FieldText(a.logicFiles[2]), "third.LL");
  EXPECT_EQ(Lines(*model)[1], "  LadderLogic: first.LL");
  EXPECT_EQ(Lines(*model)[3], "  LadderLogic: third.LL");
  EXPECT_EQ(model->selectedLine, 2) << "the selection stays";
  EXPECT_EQ(model->PlaceInBlock(3), 3);
  EXPECT_EQ(model->SelectedFile(), ".\\a.LL");
}

TEST_F(Project, BoundsRefuseSitesAndLadderFiles) {
  EXPECT_EQ(model->AddLogicFile("x.LL"), Change::NoSite);
  model->AddSite(Fields("1", "A"));
  // Starts at 1 because AddSite already stored one ladder file; fifteen more reach the limit of
  // 16.
  for (int i = 1; i < kMaxLogicFiles; ++i) ASSERT_EQ(model->AddLogicFile("x.LL"), Change::Done);
  EXPECT_EQ(model->AddLogicFile("x.LL"), Change::TooManyLogicFiles);
  EXPECT_EQ(model->sites[0].logicCount, 16);

  model = std::make_unique<ProjectModel>();
  // The same address and name are accepted again and again, so only the number of sites can refuse
  // here. 250 sites take 500 lines, well inside the list.
  for (int i = 0; i < kMaxProjectSites; ++i) ASSERT_EQ(model->AddSite(Fields("1", "S")), Change::Done) << i;
  EXPECT_EQ(model->AddSite(Fields("1", "S")), Change::TooManySites);
  // A full site table refuses ladder files as well, even though the selected site has only one.
  EXPECT_EQ(model->AddLogicFile("x.LL"), Change::TooManySites);
  EXPECT_EQ(model->siteCount, kMaxProjectSites);

  // A site leaves: its place in the 250 is free again.
  model->RemoveLine(0);
  EXPECT_EQ(model->AddSite(Fields("1", "S")), Change::Done);

  // 58 sites of 16 ladder files fill 986 lines; a site needs two more.
  model = std::make_unique<ProjectModel>();
  for (int s = 0; s < 58; ++s) {
    // Sends each site to the end. AddSite then selects the new site's line, so the ladder files
    // added next land in that site.
    model->selectedLine = -1;
    model->AddSite(Fields("1", "S"));
    for (int i = 1; i < kMaxLogicFiles; ++i) model->AddLogicFile("x.LL");
  }
  ASSERT_EQ(model->lineCount, 986);
  for (int i = 0; i < 6; ++i) {
    model->selectedLine = -1;
    ASSERT_EQ(model->AddSite(Fields("1", "T")), Change::Done);
  }
  model->AddLogicFile("x.LL");
  ASSERT_EQ(model->lineCount, 999);
  EXPECT_EQ(model->AddSite(Fields("1", "U")), Change::ListFull);
  EXPECT_EQ(model->AddLogicFile("x.LL"), Change::Done);
  // This site has just three ladder files, so the refusal comes from the full list and not from
  // the limit of 16.
  EXPECT_EQ(model->AddLogicFile("x.LL"), Change::ListFull);
  EXPECT_EQ(model->lineCount, kMaxProjectLines);
}

TEST_F(Project, RemovingTakesTheLineOrTheWholeBlock) {
  TwoSites();
  model->selectedLine = 2;
  model->AddLogicFile("b2.LL");  // B: b.LL's line 3 moves to 4
  model->RemoveLine(4);          // the last line
  EXPECT_EQ(model->selectedLine, 3) << "the new last line";
  EXPECT_EQ(model->sites[1].logicCount, 1);
  EXPECT_EQ(FieldText(model->sites[1].logicFiles[0]), "b2.LL");

  model->RemoveLine(0);  // site A with its ladder line
  EXPECT_EQ(model->siteCount, 1);
  EXPECT_EQ(model->lineCount, 2);
  // The records close up after a removal: B moves from index 1 to 0, and lineSite has to be
  // renumbered with it. An index into sites kept from before a removal may name another site.
  EXPECT_EQ(FieldText(model->sites[0].name), "B");
  EXPECT_EQ(model->lineSite[0], 0);
  EXPECT_EQ(model->selectedLine, 0);
  EXPECT_EQ(model->currentSite, 0);
  EXPECT_EQ(model->SelectSite(1, "A"), -1) << "a removed site is not found";

  model->RemoveLine(0);
  EXPECT_EQ(model->lineCount, 0);
  EXPECT_EQ(model->selectedLine, -1);
  EXPECT_FALSE(model->SelectedFile().has_value());
}

TEST_F(Project, SelectSiteNeedsTheAddressAndTheExactName) {
  TwoSites();
  model->AddSite(Fields("2", "B2"));  // before B, selected
  model->selectedLine = 0;
  // Writing selectedLine directly does not move currentSite; this call derives it from the
  // selected line.
  model->UpdateCurrentSite();
  EXPECT_EQ(model->SelectSite(2, "b"), -1);
  EXPECT_EQ(model->currentSite, 0) << "no match changes nothing";
  EXPECT_EQ(model->selectedLine, 0);
  EXPECT_EQ(model->SelectSite(2, "B"), 1);
  EXPECT_EQ(model->currentSite, 1);
  EXPECT_EQ(model->selectedLine, 4);
  EXPECT_EQ(model->SelectedSite().address, 2);
}

TEST_F(Project, ModifyingASiteRewritesItsLine) {
  TwoSites();
  korvaneProjectSiteCfgXfer fields = model->SiteFields(0);
  EXPECT_STREQ(fields.address, "1");
  CopyField(fields.address, "42");
  CopyField(fields.name, "ALPHA");
  CopyField(fields.description, "First");
  // Adding the sites has already set the flag, so it is cleared to show that ModifySite sets it.
  model->modified = 0;
  model->ModifySite(0, fields);
  EXPECT_EQ(Lines(*model)[0], model->FormatSiteLine(0));
  EXPECT_EQ(Lines(*model)[0].substr(0, 21), "Site 042:       ALPHA");
  // B's line was selected before, so ModifySite has moved the selection to the changed site.
  EXPECT_EQ(model->selectedLine, 0);
  EXPECT_EQ(model->currentSite, 0);
  EXPECT_EQ(model->modified, 1);
}

// The whole text must be one number from 1 to 249. Blanks around it and a plus sign are accepted,
// but anything left over after the digits, as in "1a", "5.0" or "2 4", refuses the text.
TEST(ProjectSiteAddress, OnlyOneTo249IsASiteAddress) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1}, {"249", 249}, {"5", 5}, {"0", std::nullopt}, {"250", std::nullopt}, {"999", std::nullopt},
      {"", std::nullopt}, {"abc", std::nullopt}, {"-5", std::nullopt}, {"1a", std::nullopt}, {" 5 ", 5}, {"+5", 5},
      {"5.0", std::nullopt}, {"2 4", std::nullopt},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(ParseProjectSiteAddress(text), address) << text;
}

// Only "ll" and "LL" mark a ladder file, whose path is kept as chosen. Everything else is a site
// and gets the extension .SDB, even the mixed-case "Ll". The dot in the folder rev1.2 is not taken
// for an extension.
TEST(ProjectSiteChoice, ExtensionsDecideSiteOrLadderFile) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"/p/pump.txt", false, "/p/pump.SDB"}, {"/p/pump", false, "/p/pump.SDB"},
      {"/p/pump.sdb", false, "/p/pump.SDB"}, {"/p/lib.ll", true, "/p/lib.ll"},
      {"/p/lib.LL", true, "/p/lib.LL"},     {"/p/lib.Ll", false, "/p/lib.SDB"},
      {"/x/rev1.2/pump", false, "/x/rev1.2/pump.SDB"},
  };
  for (const auto& [chosen, logic, path] : cases) {
    const ProjectFileChoice choice = ClassifyChosenFile(chosen);
    EXPECT_EQ(choice.logicFile, logic) << chosen;
    EXPECT_EQ(choice.path, path) << chosen;
  }
}

// The name comes from the file name cut to eight characters, so PUMPSTATION1 gives PUMPSTAT and a
// NAME line is ignored. Both the INI form and the form with one-letter keys are read. An address
// that is too big stays empty while name and description are still proposed; with no address line
// nothing is proposed.
TEST(ProjectSiteChoice, SiteFilesProposeTheirIdentity) {
  struct Case {
    const char* text;
    const char* address;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {"[SYSTEM PARAMETERS]\r\nNAME = X\r\nADDRESS = 005\r\nDESCRIPTION = Main pump\r\n", "5", "PUMPSTAT", "Main pump"},
      {"A 17\r\nS 174\r\nD\tOld station\r\nP 0\r\n", "17", "PUMPSTAT", "Old station"},
      {"ADDRESS = 000\r\nNAME = x\r\n", "0", "PUMPSTAT", ""},
      {"ADDRESS = 12345\r\nDESCRIPTION = far too big\r\n", "", "PUMPSTAT", "far too big"},
      {"NAME = none\r\nDESCRIPTION = no address\r\n", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    korvaneProjectSiteCfgXfer fields;
    ProposeSiteFields(c.text, "/plant/PUMPSTATION1.SDB", fields);
    EXPECT_STREQ(fields.address, c.address) << c.text;
    EXPECT_STREQ(fields.name, c.name) << c.text;
    EXPECT_STREQ(fields.description, c.description) << c.text;
  }
}

}  // namespace
