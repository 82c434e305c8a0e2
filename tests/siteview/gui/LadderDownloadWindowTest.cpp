// The site window's ladder download commands in the real main frame, over
// the application's link to the simulated RTU.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "CommsTestSupport.h"
#include "CompiledLogicFixture.h"
#include "MemoryHandlers.h"
#include "ScriptedPrompter.h"
#include "Simulator.h"
#include "SiteWindowFixture.h"
#include "TempFolder.h"
#include "platform/MessageBox.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "site/TextField.h"
#include "siteview/SiteViewCommands.h"

using namespace Korvane32;
using testsupport::ReadFileBytes;

namespace {

constexpr int kSiteAddress = 12;

class LadderDownloadWindow : public SiteWindowFixture {
 protected:
  LadderDownloadWindow() {
    ConnectToSimulator(link, sim);
    // The configuration download's waits for the RTU pass on simulated time.
    link.UseTime(time);
    sim.OnIdle([this] { time.Wake(); });
    link.SetPcAddress(254);
    sim.WithState([](rtusim::RtuState& s) {
      s.address = kSiteAddress;
      s.cpuBits = 0xC0 | 0x0C;  // ZN-31: RTU type 6, Hitachi code, download type 2
      s.config.words[0x240B] = 0x0100;
      s.config.words[0x240C] = 64 * 64;
    });
    app.comms = &link;
    compiled.form = compiledtest::Form::kHitachiX;
    compiled.size = 3000;
    compiled.Write(root.path() / "pump.LLO");
  }
  ~LadderDownloadWindow() override {
    app.comms = &theComms;
    sim.OnIdle(nullptr);
    EXPECT_EQ(time.Stalls(), 0) << "the link waited on a deadline while the simulated RTU was busy";
  }

  korvaneSiteView& Open() {
    WriteSiteFile(root.path() / "pump.sdb", 6, kSiteAddress, "PUMP");
    return OpenSiteWindow(root.path() / "pump.sdb");
  }
  // The logic area as the RTU's partition places it (download type 2:
  // 16-byte paragraphs from the start of paged space 0x41).
  rtusim::Bytes LogicInRtu() {
    const rtusim::RtuState state = sim.State();
    const std::uint32_t start = state.config.words.at(0x240B);
    return rtusim::ReadMemory(state, 0x41 + (start >> 12), (start & 0xFFF) * 16, compiled.size);
  }

  // Before the simulator, whose thread wakes its waiters until it is joined.
  commstest::SimulatedLinkTime time{[this] { return sim.Idle(); }};
  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
  compiledtest::CompiledLogic compiled;
};

TEST_F(LadderDownloadWindow, DownloadToRtuSendsTheSitesCompiledLogicAndKeepsItsCopy) {
  korvaneSiteView& view = Open();
  ASSERT_TRUE(view.Responses().Dispatch(CM_DOWNLOADLADDER));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Download complete."});
  EXPECT_EQ(LogicInRtu(), compiled.Bytes());
  EXPECT_EQ(ReadFileBytes(root.path() / "pump.LLX"), ReadFileBytes(root.path() / "pump.LLO"));
  EXPECT_FALSE(link.suspendPolling);

  std::vector<std::uint8_t> changed = compiled.Bytes();
  changed[2000] ^= 0xFF;
  testsupport::WriteFileBytes(root.path() / "pump.LLO", std::string(changed.begin(), changed.end()));
  const std::size_t framesBefore = sim.Received().size();
  ASSERT_TRUE(view.Responses().Dispatch(CM_DOWNLOADCHANGES));
  std::size_t blocks = 0;
  for (std::size_t i = framesBefore; i < sim.Received().size(); ++i) blocks += sim.Received()[i].bytes[6] == 70;
  EXPECT_EQ(blocks, 1u);
  EXPECT_EQ(LogicInRtu(), rtusim::Bytes(changed.begin(), changed.end()));
}

TEST_F(LadderDownloadWindow, YesAfterTheConfigurationDownloadSendsTheLadder) {
  korvaneSiteView& view = Open();
  prompter.Answer(platform::IDYES);  // "Download Ladder Logic now?"
  ASSERT_TRUE(view.Responses().Dispatch(CM_DOWNLOADCONFIG));
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{
                                     "RTU Configuration has been downloaded.\nDownload Ladder Logic now?",
                                     "Download complete."}));
  EXPECT_NE(sim.State().config.words.at(0x240B), 0x0100) << "the site's own partition was downloaded first";
  EXPECT_EQ(LogicInRtu(), compiled.Bytes());
  EXPECT_TRUE(std::filesystem::exists(root.path() / "pump.LLX"));
  EXPECT_FALSE(link.suspendPolling);
}

}  // namespace
