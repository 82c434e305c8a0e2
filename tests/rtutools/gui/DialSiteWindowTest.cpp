// The dial-site window opened from the main frame against the simulated RTU:
// its status texts up to the end of the polling, no window after a refused
// dial, and a window of its own per dial.
#include <QApplication>
#include <QPointer>

#include "DialHandlers.h"
#include "LiveWindowFixture.h"
#include "rtutools/gui/KorvaneDialSite.h"
#include "rtutools/gui/RtuCommandsGui.h"

using namespace Korvane32;
using Kind = rtusim::DialStep::Kind;

namespace {

// Runs the dial command through the fixture's main frame and examines the window it leaves behind.
// Registration happens once in a global test environment; a test then queues the RTU numbers for
// the prompter before issuing the command, which takes them while it runs. The windows are found
// among Qt's top-level widgets.
class DialCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
// GoogleTest takes ownership of the environment. The pointer exists so that the registration runs
// during static initialisation, before the tests start.
const auto* const installed = testing::AddGlobalTestEnvironment(new DialCommandsInstalled);

class DialSiteWindow : public LiveWindowFixture {
 protected:
  // Hidden windows are left out, so one that is closed but not yet deleted doesn't count.
  std::vector<korvaneDialSite*> Windows() {
    std::vector<korvaneDialSite*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<korvaneDialSite*>(widget); window && window->isVisible()) found.push_back(window);
    return found;
  }
};

}  // namespace

TEST_F(DialSiteWindow, ShowsTheDialUntilConnected) {
  sim.WithState([](rtusim::RtuState& s) { s.dial.course = {{Kind::kRegister, 0x10}, {Kind::kFrame, 1}}; });
  prompter.AnswerText("12");
  ASSERT_TRUE(Command(CM_DIALSITE));
  ASSERT_EQ(Windows().size(), 1u);
  // Guarded, because closing may delete the window; the last check accepts a deleted or a hidden
  // one.
  QPointer<korvaneDialSite> window = Windows()[0];
  EXPECT_EQ(window->windowTitle(), "Dial Site");
  EXPECT_EQ(window->StatusText(), "Dialing RTU 12 ...");  // shown from the start
  ASSERT_TRUE(WaitFor([&] { return window->StatusText() == "Dialing site.."; }, 30000));
  Shot(*window, "dial-site");
  ASSERT_TRUE(WaitFor([&] { return window->StatusText() == "Connected !"; }, 30000));
  EXPECT_FALSE(window->Poller().Polling());
  window->CmOk();
  EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(DialSiteWindow, RefusedDialOpensNoWindow) {
  sim.WithState([](rtusim::RtuState& s) { s.dial.refuse = true; });
  prompter.AnswerText("12").Answer(platform::IDOK);
  ASSERT_TRUE(Command(CM_DIALSITE));
  EXPECT_EQ(prompter.Messages().back(), "Negative acknowledgment from RTU.");
  EXPECT_TRUE(Windows().empty());
}

TEST_F(DialSiteWindow, EachDialOpensAWindowOfItsOwn) {
  prompter.AnswerText("1").AnswerText("2");
  ASSERT_TRUE(Command(CM_DIALSITE));
  ASSERT_TRUE(Command(CM_DIALSITE));
  const auto windows = Windows();
  ASSERT_EQ(windows.size(), 2u);
  // Top-level widgets come in no fixed order, so the sum 1 + 2 is compared.
  EXPECT_EQ(windows[0]->Poller().Rtu() + windows[1]->Poller().Rtu(), 3);
  for (korvaneDialSite* window : windows) window->CmOk();
}
