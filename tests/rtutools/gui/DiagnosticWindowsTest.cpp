// The diagnostics and statistics windows opened from the main frame against
// the simulated RTU: what they show, the single PC statistics window and the
// access levels of the advanced window.
#include <QApplication>

#include "LiveWindowFixture.h"
#include "rtutools/gui/KorvaneCommStat.h"
#include "rtutools/gui/KorvaneRTUDiagnostic.h"
#include "rtutools/gui/RtuCommandsGui.h"

using namespace Korvane32;

namespace {

// Opens the diagnostics and statistics windows through the main frame's commands and checks the
// text and ticks they show for values planted in the simulated RTU. The commands are registered
// once for the whole program, before the first test. A test sets the simulator state and queues
// any answers, sends the command, finds the window it opened, and waits until the exchange has
// filled the controls.
class DiagnosticCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
// The initialiser runs before main, so the environment is known before the tests start. GoogleTest
// takes ownership and deletes it.
const auto* const installed = testing::AddGlobalTestEnvironment(new DiagnosticCommandsInstalled);

class DiagnosticWindows : public LiveWindowFixture {};

// Returns the last visible match in Qt's list, or null if there is none. Tests close their windows
// so that one of the same type is not found later.
template <typename Window>
Window* Newest() {
  Window* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) found = window;
  return found;
}

}  // namespace

TEST_F(DiagnosticWindows, DiagnosticWindowShowsTheSelfTest) {
  // Set before the window opens. The hex digits of the two firmware bytes reappear in the text:
  // 0xA1 and 0x29 give "1.29a".
  sim.WithState([](rtusim::RtuState& s) {
    s.firmwareLow = 0xA1;
    s.firmwareMinor = 0x29;
    s.diagnostics.diagnosticData = {0xB1, 0, 0, 0};
  });
  ASSERT_TRUE(Command(CM_DIAGNOSTIC));
  korvaneRTUDiagnostic* window = Newest<korvaneRTUDiagnostic>();
  ASSERT_TRUE(window);
  // Only the processor text is waited for, so the checks below rely on the same refresh having
  // filled the other controls.
  ASSERT_TRUE(WaitFor([&] { return window->ControlText(kDiagProcessor) == "TJX"; }));
  EXPECT_EQ(window->ControlText(kDiagRamSize), "512 kB");
  EXPECT_EQ(window->ControlText(kDiagFirmware), "1.29a");
  EXPECT_TRUE(window->Ticked(kDiagIoBus));
  EXPECT_FALSE(window->Ticked(kDiagRam));
  Shot(*window, "rtu-diagnostics");
  // The window may be deleted or just hidden on closing. QPointer turns null on deletion, so both
  // cases can be tested without touching a dead object.
  QPointer<korvaneRTUDiagnostic> closing = window;
  window->CmOk();
  EXPECT_TRUE(closing.isNull() || !closing->isVisible());
}

TEST_F(DiagnosticWindows, AdvancedWindowOpensUpToLevelOne) {
  ASSERT_TRUE(Command(CM_DIAGNOSTIC));
  korvaneRTUDiagnostic* window = Newest<korvaneRTUDiagnostic>();
  ASSERT_TRUE(window);
  // A lower number grants more: level 2 is refused, level 1 is let in. The queued IDOK answers the
  // refusal message.
  app.accessLevel = 2;
  prompter.Answer(platform::IDOK);
  window->CmAdvanced();
  EXPECT_FALSE(window->Advanced());
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");
  app.accessLevel = 1;
  window->CmAdvanced();
  ASSERT_TRUE(window->Advanced());
  QPointer<korvaneRTUAdvancedDiagnostic> advanced = window->Advanced();
  advanced->CmOk();
  EXPECT_TRUE(advanced.isNull() || !advanced->isVisible());
  window->CmOk();
}

TEST_F(DiagnosticWindows, PcStatisticsWindowIsSingleAndResets) {
  ASSERT_TRUE(Command(CM_PCCOMMSTAT));
  QPointer<korvanePCCommStat> first = thePCCommStatWindow;
  ASSERT_TRUE(first);
  ASSERT_TRUE(Command(CM_PCCOMMSTAT));
  // The second command must reuse the open window, so the global pointer stays the same.
  EXPECT_EQ(thePCCommStatWindow, first);
  // Three good exchanges and one that fails.
  theComms.ResetStatistics();
  // One plan per request, in order: three replies and one silence give 3 / 4, shown as " 75.00"
  // padded to six characters.
  sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, rtusim::kSilence});
  std::uint8_t reply[Korvane32::kMaxFrameSize];
  for (bool answered : {true, true, true, false}) EXPECT_EQ(theComms.RequestRtuStatus(0, reply), answered);
  ASSERT_TRUE(WaitFor([&] { return first->ControlText(kPcStatPercent) == " 75.00"; }));
  Shot(*first, "pc-comms-statistics");
  first->CmReset();
  EXPECT_EQ(first->ControlText(kPcStatPercent), "  0.00");
  first->CmClose();
  EXPECT_FALSE(thePCCommStatWindow);
}

TEST_F(DiagnosticWindows, RtuStatisticsWindowForTheNumberTyped) {
  // Word 0x310E supplies the success count the window must show.
  sim.WithState([](rtusim::RtuState& s) { s.config.words[0x3108 + 6] = 12; });
  prompter.AnswerText("33");
  ASSERT_TRUE(Command(CM_COMMSTAT));
  Korvane32::korvaneCommStat* window = Newest<Korvane32::korvaneCommStat>();
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitFor([&] { return window->ControlText(kCommStatSuccesses) == "12"; }));
  EXPECT_EQ(window->ControlText(kCommStatRtu), "33");
  Shot(*window, "rtu-comms-statistics");
  window->CmClose();
}
