// Tab in the ladder window's own dialogs goes the way each reads: top to
// bottom, then left to right, then to its buttons.
#include <gtest/gtest.h>

#include <functional>

#include "FocusOrder.h"
#include "LadderWindowFixture.h"
#include "ModalScript.h"
#include "ladder/gui/LadderSearchDialogs.h"

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

class LadderDialogs : public laddertest::LadderWindowFixture {};

TEST_F(LadderDialogs, TabFollowsTheLayout) {
  SearchOptions search{"PUMP", true, false, true};
  ReplaceOptions replace{"PUMP", "VALVE", false, true, false, true};
  const struct {
    const char* what;
    std::function<void()> run;
  } dialogs[] = {
      {"search", [&] { RunSearchDialog(nullptr, search); }},
      {"search and replace", [&] { RunReplaceDialog(nullptr, replace); }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.what);
    ModalScript script;
    // Queued before the dialog runs, because run blocks in the dialog's own event loop until this
    // step cancels it.
    script.Then([](QDialog& shown) {
      const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(shown);
      // Two empty lists would compare equal, so the layout must first yield at least four stops.
      EXPECT_GE(orders.reading.size(), 4u);
      EXPECT_EQ(orders.tab, orders.reading) << "Tab:\n"
                                            << guitest::Lines(orders.tab) << "as read:\n"
                                            << guitest::Lines(orders.reading);
      ModalScript::Cancel(shown);
    });
    dialog.run();
    // A dialog that never opened would otherwise pass, since the expectations inside the step
    // would not have run.
    EXPECT_TRUE(script.Done());
  }
}

}  // namespace
