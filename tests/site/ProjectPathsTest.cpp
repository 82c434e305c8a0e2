// Where a project keeps its files: relative texts with backslashes on the
// project's drive, resolved back against the project file's folder.
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "site/ProjectPaths.h"

namespace {

using testsupport::TempFolder;

struct RelativeCase {
  const char* project;
  const char* chosen;
  const char* stored;
};

TEST(ProjectPaths, RelativeTextsOnTheProjectsDriveAbsoluteElsewhere) {
  const RelativeCase cases[] = {
      {"/c/p/plant.prj", "/c/p/pump.sdb", ".\\pump.sdb"},
      {"/c/p/plant.prj", "/c/p/sub/x.sdb", ".\\sub\\x.sdb"},
      {"/c/p/plant.prj", "/c/q/x.sdb", "..\\q\\x.sdb"},
      {"/c/p/plant.prj", "/d/x.sdb", "/d/x.sdb"},
      {"/home/u/proj/plant.prj", "/home/v/x.sdb", "..\\..\\v\\x.sdb"},
      {"/home/u/proj/plant.prj", "/home/u/projects/x.sdb", "..\\projects\\x.sdb"},
      // Names differ in case on this system: P is another folder than p.
      {"/c/p/plant.prj", "/c/P/x.sdb", "..\\P\\x.sdb"},
      {"/c/p/plant.prj", "/c", "/c"},
  };
  for (const RelativeCase& c : cases)
    EXPECT_EQ(RelativeProjectPath(c.project, c.chosen), c.stored) << c.chosen;
}

class ResolvedPaths : public testing::Test {
 protected:
  void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  TempFolder root;
};

TEST_F(ResolvedPaths, RelativeTextsAreTakenFromTheProjectsFolder) {
  const std::string project = (root / "c/p/plant.prj").string();
  Touch(root / "c/p/pump.sdb");
  Touch(root / "c/p/sub/x.sdb");
  Touch(root / "c/q/x.sdb");
  EXPECT_EQ(ResolveProjectPath(project, ".\\pump.sdb"), root / "c/p/pump.sdb");
  EXPECT_EQ(ResolveProjectPath(project, "./pump.sdb"), root / "c/p/pump.sdb");
  EXPECT_EQ(ResolveProjectPath(project, ".\\sub\\x.sdb"), root / "c/p/sub/x.sdb");
  EXPECT_EQ(ResolveProjectPath(project, "..\\q\\x.sdb"), root / "c/q/x.sdb");
  EXPECT_EQ(ResolveProjectPath(project, (root / "c/q/x.sdb").string()), root / "c/q/x.sdb");
  // A file that does not exist yet keeps the name as stored.
  EXPECT_EQ(ResolveProjectPath(project, ".\\new.SDB"), root / "c/p/new.SDB");
}

TEST_F(ResolvedPaths, NamesWrittenOnWindowsMatchWhateverTheirCase) {
  const std::string project = (root / "plant/Plant.PRJ").string();
  Touch(root / "plant/Stations/pump.sdb");
  Touch(root / "lib/FB.ll");
  EXPECT_EQ(ResolveProjectPath(project, ".\\STATIONS\\PUMP.SDB"), root / "plant/Stations/pump.sdb");
  EXPECT_EQ(ResolveProjectPath(project, "..\\Lib\\fb.LL"), root / "lib/FB.ll");
  // Only the names that exist are matched; the rest follows as written.
  EXPECT_EQ(ResolveProjectPath(project, ".\\stations\\NEW.SDB"), root / "plant/Stations/NEW.SDB");
}

TEST_F(ResolvedPaths, ChosenPathsComeBackFromTheirStoredTexts) {
  const std::string project = (root / "c/p/plant.prj").string();
  for (const char* file : {"c/p/pump.sdb", "c/p/sub/deep/x.sdb", "c/q/r/x.LL", "c/x.sdb"}) {
    Touch(root / file);
    const std::string chosen = (root / file).string();
    EXPECT_EQ(ResolveProjectPath(project, RelativeProjectPath(project, chosen)), root / file) << file;
  }
}

}  // namespace
