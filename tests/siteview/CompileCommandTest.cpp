// What the site window's Compile command works out before compiling: the
// project file, the file list from the site's section, the code base.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/CompileCommand.h"

namespace {

using namespace Korvane32;
using Files = std::vector<std::string>;

class CompileCommand : public ::testing::Test {
 protected:
  // The folder is declared first because members are initialised in declaration order and both
  // paths below are built from it.
  testsupport::TempFolder folder;
  std::string site = (folder / "pump.sdb").string();
  std::string project = (folder / "pump.PRJ").string();
};

TEST_F(CompileCommand, WithoutProjectFileTheSiteAndItsLadderAreCompiled) {
  // Neither a project file nor a ladder exists on disk here, so both names are derived from the
  // site's own: pump.sdb gives pump.PRJ and pump.LL.
  EXPECT_EQ(CompileProjectFile("", site), project);
  EXPECT_EQ(CompileFileList(project, "PUMP", site), (Files{site, (folder / "pump.LL").string()}));
}

TEST_F(CompileCommand, LadderFileFoundInAnyCase) {
  testsupport::WriteFileBytes(folder / "pump.ll", "\1\0");
  testsupport::WriteFileBytes(folder / "pump.prj", "");
  // Once the files exist, their spelling on disk wins over the derived upper-case extension. The
  // empty project has no [PUMP] section, so the list still falls back on the site and its ladder.
  EXPECT_EQ(CompileProjectFile("", site), (folder / "pump.prj").string());
  EXPECT_EQ(CompileFileList(project, "PUMP", site), (Files{site, (folder / "pump.ll").string()}));
}

TEST_F(CompileCommand, OpenProjectIsUsedWhateverItsExtension) {
  // The open project keeps its folder and base name and gets the extension .PRJ; the site path
  // plays no part in the result.
  EXPECT_EQ(CompileProjectFile("/plants/north.prj", site), "/plants/north.PRJ");
}

TEST_F(CompileCommand, SiteSectionGivesTheFilesInFileOrder) {
  std::filesystem::create_directories(folder / "p");
  const std::string plant = (folder / "p" / "plant.prj").string();
  testsupport::WriteFileBytes(plant,
                              "[TANK]\r\nADDRESS=3\r\nSDB=.\\tank.sdb\r\n1=.\\tank.LL\r\n\r\n"
                              "[Pump]\r\nADDRESS=4\r\nDESCRIPTION=Pump house = north\r\nSDB=.\\pump.sdb\r\n"
                              "VAR=.\\pump.VAR\r\n1=.\\pump.LL\r\n2=..\\lib\\fb.lib\r\n3=D:\\x\\y.LL\r\n"
                              "sdb=ignored\r\n[NEXT]\r\nSDB=.\\next.sdb\r\n");
  const std::string p = (folder / "p").string();
  // "PUMP" matches the heading [Pump] whatever the case. ADDRESS, DESCRIPTION, VAR and the second,
  // lower-case sdb add nothing to the list, [NEXT] ends the section, and the absolute D: path
  // stays as written. The lib entry climbs out of p into the folder above it.
  EXPECT_EQ(CompileFileList(plant, "PUMP", site),
            (Files{p + "/pump.sdb", p + "/pump.LL", folder.path().string() + "/lib/fb.lib", "D:\\x\\y.LL"}));
}

// The project file keeps paths in its code page; the list names the files as
// the file system does, so they open.
TEST_F(CompileCommand, ProjectPathsInTheFilesCodePageNameTheFilesOnDisk) {
  const std::string project = (folder / "plant.prj").string();
  testsupport::WriteFileBytes(project, "[\xFCnterwer]\r\nADDRESS=3\r\nSDB=.\\\xFCnterwerk.sdb\r\n"
                                       "1=.\\\xFCnterwerk.LL\r\n2=/lib/\u65E5.LL\r\n\r\n");
  const std::string p = folder.path().string();
  // The section name is passed in the file's code page, with the single byte FC, while the
  // expected paths hold that letter as U+00FC. The third entry must come through unchanged.
  EXPECT_EQ(CompileFileList(project, "\xFCnterwer", site),
            (Files{p + "/\u00FCnterwerk.sdb", p + "/\u00FCnterwerk.LL", "/lib/\u65E5.LL"}));
}

TEST_F(CompileCommand, SectionWithoutFilesGivesAnEmptyList) {
  testsupport::WriteFileBytes(project, "[PUMP]\nADDRESS=4\nDESCRIPTION=Pump\n");
  // A section that is found but names no files gives an empty list; the fallback to the site and
  // its ladder is for a project without the section.
  EXPECT_TRUE(CompileFileList(project, "PUMP", site).empty());
}

TEST_F(CompileCommand, ProjectWithoutTheSiteSectionFallsBackToTheSiteFiles) {
  testsupport::WriteFileBytes(project, "[TANK]\nSDB=.\\tank.sdb\n");
  EXPECT_EQ(CompileFileList(project, "PUMP", site), (Files{site, (folder / "pump.LL").string()}));
}

TEST_F(CompileCommand, RelativeNamesResolveAgainstTheProjectFolder) {
  struct Case {
    std::string folder;
    std::string name;
    std::string path;
  };
  // Each leading ".." takes one folder off the end, with either kind of slash: /a/b/c and
  // ..\..\x.lib lose c and b and give /a/x.lib.
  const Case cases[] = {
      {"/p", ".\\pump.LL", "/p/pump.LL"},
      {"/p", "..\\lib\\fb.lib", "/lib/fb.lib"},
      {"/a/b/c", "..\\..\\x.lib", "/a/x.lib"},
      {"/a/b", "./pump.LL", "/a/b/pump.LL"},
      {"/a/b", "../lib/fb.lib", "/a/lib/fb.lib"},
      {"", "..\\..\\x.lib", "/x.lib"},  // never above the root
      {"C:", "..\\x.lib", "C:/x.lib"},  // nor above a drive
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveProjectRelativeName(c.folder, c.name), c.path) << c.name;
}

TEST_F(CompileCommand, SiteLadderPathReplacesAnSdbExtensionOnly) {
  EXPECT_EQ(SiteLadderPath(site), (folder / "pump.LL").string());
  // An extension that merely starts with .SDB is replaced as well, but .txt comes back untouched.
  // The ladder on disk is written after these checks because its spelling, pump.ll, then replaces
  // the derived pump.LL.
  EXPECT_EQ(SiteLadderPath((folder / "pump.SDBX").string()), (folder / "pump.LL").string());
  EXPECT_EQ(SiteLadderPath((folder / "pump.txt").string()), (folder / "pump.txt").string());
  testsupport::WriteFileBytes(folder / "pump.ll", "\1\0");
  EXPECT_EQ(SiteLadderPath(site), (folder / "pump.ll").string());
}

TEST_F(CompileCommand, CodeBaseAndRtuTypes) {
  korvaneSiteDocument document;
  document.memoryConfig.logicStart = 0x4100;
  document.rtuType = 1;
  // Type 1 is compiled at the site's logic start, while type 3 has code base 0 even though a logic
  // start is set.
  EXPECT_EQ(CompileCodeBase(document), 0x4100);
  document.rtuType = 3;
  EXPECT_EQ(CompileCodeBase(document), 0);
  EXPECT_TRUE(RtuTypeCompiles(9));
  EXPECT_FALSE(RtuTypeCompiles(10));
}

}  // namespace
