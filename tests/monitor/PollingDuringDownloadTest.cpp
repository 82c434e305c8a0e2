// A configuration download on a worker thread while the RTU status window and
// the hardware overview keep polling: the download's conversation reaches the
// RTU whole, with no poll between its frames, and the polls go on around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

#include "FakePollTimer.h"
#include "TickPoints.h"
#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "monitor/HardwareOverviewPoller.h"
#include "monitor/RtuStatusPoller.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigDownload.h"

using namespace Korvane32;
using monitortest::FakePollTimer;
using Tick = PollingWindow::TickResult;

namespace {

struct LocalTarget : IDownloadTargetDialog {
  int Execute() override { return kLocalRtu; }
};

struct Level0 : ISecurityAccess {
  int GetAccessLevel() const override { return 0; }
  std::string GetUserName() const override { return {}; }
  std::string GetUserCredential() const override { return {}; }
};

// What identifies a frame of the download whatever its message number.
using FrameShape = std::tuple<std::uint8_t, std::uint8_t, std::size_t>;  // destination, function, length

class DownloadWhilePolling : public testing::Test {
 protected:
  DownloadWhilePolling() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder.path() / "Pump.SDB");
    site.siteAddress = 1;
    site.rtuType = 9;
    std::strcpy(site.siteName, "Pump");
    for (int slot : {0, 2}) {
      IOModuleRecord& module = site.ioModules[site.ioModuleCount++];
      module.slot = static_cast<std::uint8_t>(slot);
      module.moduleType = 5;
      module.params[0] = 0x11;
    }
  }

  static void PrepareRtu(commstest::LinkToSimulator& link) {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
    link.sim.WithState([](rtusim::RtuState& s) {
      s.hardwareModules.assign(3, rtusim::HardwareModule{5, 0x21});
    });
  }

  // The download alone, each of its waits a call of `wait`.
  bool Download(commstest::LinkToSimulator& link, std::function<void()> wait) {
    ConfigDownload download(site, *link.link, target);
    download.Context().wait = [wait = std::move(wait)](int) { wait(); };
    return download.DownloadConfigOnly();
  }

  static std::vector<FrameShape> Shapes(const commstest::LinkToSimulator& link) {
    std::vector<FrameShape> shapes;
    for (const rtusim::ReceivedFrame& frame : link.sim.Received())
      shapes.emplace_back(frame.bytes.at(1), frame.bytes.at(6), frame.bytes.size());
    return shapes;
  }

  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  LocalTarget target;
  Level0 security;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace

TEST_F(DownloadWhilePolling, TheDownloadsFramesReachTheRtuWholeAndThePollsGoOnAroundThem) {
  // The download's own conversation, measured on an RTU nobody polls.
  std::vector<FrameShape> alone;
  {
    commstest::LinkToSimulator link;
    PrepareRtu(link);
    ASSERT_TRUE(Download(link, [] {}));
    alone = Shapes(link);
  }
  ASSERT_GT(alone.size(), 5u);

  commstest::LinkToSimulator link;
  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  PrepareRtu(link);
  FakePollTimer statusTimer;
  FakePollTimer overviewTimer;
  RtuStatusPoller status(linkPoller, statusTimer);
  HardwareOverviewPoller overview(linkPoller, overviewTimer, &security);
  ASSERT_EQ(status.EvTimer(kPollTimer), Tick::kPolled);
  ASSERT_EQ(overview.EvTimer(kOverviewTimer), Tick::kPolled);

  monitortest::TickPoints waits;
  bool downloaded = false;
  std::thread worker([&] {
    downloaded = Download(link, [&] { waits.Reached(); });
    waits.Done();
  });
  int ticked = 0;
  int skipped = 0;
  waits.TickDuringEach([&] {
    for (Tick tick : {status.EvTimer(kPollTimer), overview.EvTimer(kOverviewTimer)}) {
      ++ticked;
      if (tick == Tick::kSkipped) ++skipped;
    }
  });
  worker.join();
  ASSERT_TRUE(downloaded);
  ASSERT_GT(ticked, 0);
  EXPECT_EQ(skipped, ticked);  // the download's conversation holds through its waits
  // After the download (and the warm start's reconnection) both poll again.
  ASSERT_TRUE(link.sim.WaitForConnections(2, 5000));
  EXPECT_EQ(status.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(overview.EvTimer(kOverviewTimer), Tick::kPolled);
  EXPECT_EQ(status.Texts().at(40231), "1.32f");
  EXPECT_EQ(overview.SlotCount(), 3);

  // Every frame arrived whole, and the download's frames form one unbroken run.
  for (const rtusim::ReceivedFrame& frame : link.sim.Received()) EXPECT_TRUE(frame.crcOk);
  EXPECT_EQ(link.sim.SkippedBytes(), 0u);
  const std::vector<FrameShape> shapes = Shapes(link);
  const auto run = std::search(shapes.begin(), shapes.end(), alone.begin(), alone.end());
  ASSERT_NE(run, shapes.end()) << "the download's frames were split by other frames";
}
