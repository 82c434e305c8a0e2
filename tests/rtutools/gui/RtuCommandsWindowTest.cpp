// The direct RTU commands in the real main frame: which access levels may
// use each, the clock dialog, and a command run from the frame against the
// simulated RTU.
#include <QLineEdit>

#include "LiveWindowFixture.h"
#include "ModalScript.h"
#include "rtutools/gui/KorvaneRTClock.h"
#include "rtutools/gui/RtuCommandsGui.h"

using namespace Korvane32;

namespace {

// Checks the enabling of the commands against a table of access levels, then runs two of them to
// the end and looks at the state they leave in the simulated RTU. A lower level grants more, so a
// command is enabled from level 0 up to the highest one listed for it. Commands go through the
// main frame's own responses, which are registered once before the tests.
class RtuCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
// Owned by GoogleTest; registered at static initialisation.
const auto* const installed = testing::AddGlobalTestEnvironment(new RtuCommandsInstalled);

class RtuCommandsWindow : public LiveWindowFixture {};

struct AccessCase {
  int id;
  int highestLevel;  // enabled at levels 0 to this one
};

}  // namespace

TEST_F(RtuCommandsWindow, EachCommandIsEnabledUpToItsAccessLevel) {
  const AccessCase cases[] = {
      {CM_WARMSTART, 1},      {CM_COLDSTART, 0},       {CM_ENABLESCANNING, 1}, {CM_DISABLESCANNING, 1},
      {CM_ENABLELOGIC, 1},    {CM_DISABLELOGIC, 1},    {CM_SWAPMASTER, 1},     {CM_UNLOCKRTU, 4},
      {CM_PCSYSTEMID, 1},     {CM_RTCLOCK, 1},         {CM_WRITESYSTEMREG, 1}, {CM_RTUSTATUS, 4},
      {CM_HWOVERVIEW, 3},
  };
  for (int level = 0; level <= 4; ++level) {
    // The level is read anew at each query, so changing it needs no new window.
    app.accessLevel = level;
    for (const AccessCase& c : cases)
      EXPECT_EQ(app.responses.IsEnabled(c.id), std::optional<bool>(level <= c.highestLevel))
          << "command " << c.id << " at level " << level;
  }
}

TEST_F(RtuCommandsWindow, WarmStartFromTheFrameReachesTheRtu) {
  ASSERT_TRUE(Command(CM_WARMSTART));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Warm start completed."});
  sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.warmStarts, 1); });
}

TEST_F(RtuCommandsWindow, TheClockDialogSetsTheRtuClockFromWhatWasTyped) {
  testsupport::ModalScript script;
  script.Then([](QDialog& modal) {
    auto* dialog = qobject_cast<korvaneRTClock*>(&modal);
    // An unexpected dialog must still be closed, or the command that opened it would not return.
    if (!dialog) {
      ADD_FAILURE() << "the command opened " << modal.windowTitle().toStdString();
      modal.reject();
      return;
    }
    Shot(*dialog, "real-time-clock");
    dialog->DateEdit()->setText(QStringLiteral("02/01/2030"));
    dialog->TimeEdit()->setText(QStringLiteral("06:07:08"));
    dialog->accept();
  });
  ASSERT_TRUE(Command(CM_RTCLOCK));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"The clock has been set."});
  sim.WithState([](rtusim::RtuState& s) {
    // The date is typed day first. The year is stored as 2030 - 1900 = 130, followed by month 1
    // and day 2.
    EXPECT_EQ(s.clock[0], 130);
    EXPECT_EQ(s.clock[1], 1);
    EXPECT_EQ(s.clock[2], 2);
  });
}
