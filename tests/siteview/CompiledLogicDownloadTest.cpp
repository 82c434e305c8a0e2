// A ladder program compiled for a site goes to the simulated RTU through the
// site's ladder download: the compiled file's header, code base, checksums
// and forms are what the download expects, and the RTU ends up holding the
// file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "PrologueOnlyCompiler.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "compiler/CompileTargetChoice.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/CompileCommand.h"
#include "siteview/LadderDownloadCommands.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using rtusim::Bytes;
using rtusim::RtuState;

namespace {

class CompiledLogicDownload : public ::testing::Test, public LinkToSimulator {
 protected:
  CompiledLogicDownload() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder / "PUMP.SDB");
    CopyField(site.siteName, "PUMP");
    site.siteAddress = 1;
    site.memoryConfig.sourceSize = 0;  // no source file in the RTU: no question after the download
    link->SetRtuAddress(1);
    compilertest::WriteProgram(folder / "PUMP.LL",
                               {{compilertest::RungRow({compilertest::Contact(1, true)}, compilertest::Coil(2)),
                                 compilertest::RungRow({compilertest::Contact(3)}, compilertest::Coil(4))}});
  }

  // Compiles the site as its Compile command does; true when the compiler
  // reported success.
  bool CompileSite() {
    EXPECT_EQ(site.SaveSite_INIFormat(), 0);
    std::vector<std::string> lines;
    auto compiler = CreateCompiler(TargetForRtuType(site.rtuType),
                                   CompileFileList(CompileProjectFile("", site.GetDocPath().string()), "PUMP",
                                                   site.GetDocPath().string()),
                                   [&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_NE(compiler, nullptr);
    if (!compiler) return false;
    const int result = compiler->Compile(site.rtuType, TargetFirmwareWord(CompileTargetChoiceRecord{}),
                                         CompileCodeBase(site));
    EXPECT_EQ(result, 0) << (lines.empty() ? "" : lines.back());
    return result == 0;
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

TEST_F(CompiledLogicDownload, EachTargetsFileReachesTheRtuWhereItsPartitionSays) {
  compilertest::RegisterPrologueOnlyCompilers();
  RegisterX86Compiler();  // the real x86 generator; the Hitachi one is the test generator
  struct Case {
    const char* name;
    std::uint8_t cpu;
    int rtuType;
    std::uint16_t logicStart, logicSize;
    std::uint32_t segment, offset;
  } cases[] = {
      {"VK-40, 16-bit x86 at its logic start", 0x60, 2, 0x2000, 64 * 64, 0x2000, 0},
      {"VK-51, 32-bit x86 with code base 0", 0x40, 3, 100, 64, 10, 0x9000},
      {"ZN-31, Hitachi 'X' form", 0xC0, 5, 0x0100, 64 * 64, 0x41, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.WithState([&c](RtuState& s) {
      s.cpuBits = c.cpu | 0x0C;
      s.transfers = {};
      s.config.words[0x240B] = c.logicStart;
      s.config.words[0x240C] = c.logicSize;
    });
    site.rtuType = c.rtuType;
    site.memoryConfig.logicStart = c.logicStart;
    ASSERT_TRUE(CompileSite());
    const std::string compiled = (folder / "PUMP.LLO").string();
    const std::string file = testsupport::ReadFileBytes(compiled);
    ASSERT_GT(file.size(), 106u);

    testsupport::ScriptedPrompter local;
    platform::ScopedPrompter use(local);
    RunLadderDownloadCommand(site, *link, false, {});
    EXPECT_EQ(local.Messages(), std::vector<std::string>{"Download complete."});
    EXPECT_EQ(rtusim::ReadMemory(sim.State(), c.segment, c.offset, file.size()), Bytes(file.begin(), file.end()));
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "PUMP.LLX"), file) << "kept as the last download";
  }
}

}  // namespace
