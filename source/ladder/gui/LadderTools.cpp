#include "ladder/gui/LadderTools.h"

#include "ladder/LadderTextFiles.h"
#include "ladder/LadderViewCommands.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"

using namespace Korvane32;

namespace {

// The walk over the pages leaves the shown page and the cursor as they were;
// the window only needs drawing again.
void ShowAgain(LadderLogicView& view) {
  view.UpdatePageIndicator();
  view.Repaint();
}

}  // namespace

void RegisterLadderTools() {
  SetLadderToolCommand(CM_LADDERPRINTTEXT, [](LadderLogicView& view) {
    PrintLadderToTextFile(view.GetDocument(), view.Settings());
    ShowAgain(view);
  });
  SetLadderToolCommand(CM_LADDERREPORT, [](LadderLogicView& view) {
    WriteLadderReportFile(view.GetDocument(), view.Settings());
    ShowAgain(view);
  });
}
