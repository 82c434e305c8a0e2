#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "SiteBlocksSupport.h"
#include "siteview/DownloadDirectoryBlocks.h"
#include "siteview/DownloadPortBlocks.h"

using namespace Korvane32;
using blocktest::Forms;

namespace {

// The port and directory blocks in the download's order, through the real
// link to the simulated RTU.
class BlocksOverLink : public testing::Test, public commstest::LinkToSimulator {
 protected:
  BlocksOverLink() {
    site.SetNewSiteDefaults();
    blocktest::FillBlockAreas(site);
    context.later = {1, 0};
    context.cpuKind = 0xE0;
  }

  void SendAll() {
    for (auto block : {SendPortList, SendInactivityMonitors, SendNetworkList, SendPstnSettings,
                       SendPhoneDirectory, SendTmrConfiguration, SendEthernetSettings, SendPagerSettings})
      ASSERT_TRUE(block(context));
  }

  rtusim::ConfigBlocks Held() {
    rtusim::ConfigBlocks held;
    sim.WithState([&](rtusim::RtuState& state) { held = state.config; });
    return held;
  }

  commstest::LogCapture log;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
  korvaneSiteDocument site;
  ConfigDownloadContext context{site, *link};
};

TEST_F(BlocksOverLink, NewFirmwareHoldsEveryAreaAsTheSiteHasIt) {
  context.firmware = 0x42F;
  context.rtuType = 9;
  context.optionWords = {0xFFFF, 0xFFFF, 0xFFFF};
  SendAll();
  // Only the FSK port warns: this CPU is no Pico.
  EXPECT_EQ(prompter.Messages().size(), 1u);
  blocktest::ExpectRtuHoldsBlockAreas(Held(), site, Forms::kNew, true);
}

TEST_F(BlocksOverLink, OldFirmwareTakesTheOlderFormsAndNoEthernet) {
  context.firmware = 0x250;
  context.rtuType = 0;
  site.rtuType = 0;
  context.optionWords = {0x0404, 0, 0};  // TMR and paging only
  SendAll();
  EXPECT_FALSE(prompter.Messages().empty());  // the port warnings, each answered OK
  blocktest::ExpectRtuHoldsBlockAreas(Held(), site, Forms::kOld, false);
}

}  // namespace
