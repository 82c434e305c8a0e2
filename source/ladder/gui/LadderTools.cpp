#include "ladder/gui/LadderTools.h"

#include "ladder/LadderSearch.h"
#include "ladder/LadderTextFiles.h"
#include "ladder/LadderViewCommands.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderSearchDialogs.h"
#include "ladder/gui/LadderViewHooks.h"

using namespace Korvane32;

namespace {

// The walk over the pages leaves the shown page and the cursor as they were;
// the window only needs drawing again.
void ShowAgain(LadderLogicView& view) {
  view.UpdatePageIndicator();
  view.Repaint();
}

// A search hit (or the place a search returns to): the cursor on the cell,
// the page indicator, the monitored registers of the page, a repaint.
SearchWindow SearchWindowOf(LadderLogicView& view) {
  return {view.CursorRow(), view.CursorCol(), [&view](int row, int column) {
            view.SetCursor(row, column);
            view.UpdatePageIndicator();
            if (view.debugOn && view.buildRequest) view.buildRequest();
            view.Repaint();
          }};
}

void CmSearch(LadderLogicView& view) {
  if (!RunSearchDialog(&view, LastSearch())) return;
  SearchWindow window = SearchWindowOf(view);
  SearchLadder(view.GetDocument(), view.Settings(), window, LastSearch());
}

void CmRepeatSearch(LadderLogicView& view) {
  SearchWindow window = SearchWindowOf(view);
  RepeatSearchLadder(view.GetDocument(), view.Settings(), window, LastSearch());
}

void CmSearchReplace(LadderLogicView& view) {
  view.StopMonitoring();
  if (!RunReplaceDialog(&view, LastReplace())) return;
  SearchWindow window = SearchWindowOf(view);
  ReplaceInLadder(view.GetDocument(), view.Settings(), window, LastReplace());
}

}  // namespace

void RegisterLadderTools() {
  SetLadderToolCommand(CM_SEARCH, CmSearch);
  SetLadderToolCommand(CM_REPEATSEARCH, CmRepeatSearch);
  SetLadderToolCommand(CM_SEARCHREPLACE, CmSearchReplace);
  SetLadderToolCommand(CM_LADDERPRINTTEXT, [](LadderLogicView& view) {
    PrintLadderToTextFile(view.GetDocument(), view.Settings());
    ShowAgain(view);
  });
  SetLadderToolCommand(CM_LADDERREPORT, [](LadderLogicView& view) {
    WriteLadderReportFile(view.GetDocument(), view.Settings());
    ShowAgain(view);
  });
}
