#pragma once
// The ladder window's commands: ids, menu texts and the access level each is
// granted at; the layout of the window's own menu, whose pop-ups join the
// main menu while a ladder window is active; and the two popup menus of new
// elements for an empty input cell and an empty output cell. The instruction
// commands, their texts and their places on the element menus come from the
// element rows (ladder/ElementCodes.h); only the pop-ups' titles are here.
#include <vector>

#include "shell/CommandTable.h"

namespace Korvane32 {

enum LadderViewCommandId : int {
  CM_LADDERFBMGENRX = 7107,  // the first instruction command
  CM_LADDERCOMPILE = 7114,
  CM_LADDERDOWNLOAD = 7115,
  CM_DEBUGON = 7116,
  CM_INSERTPAGEBEFORE = 7117,
  CM_DELETEPAGE = 7118,
  CM_INSERTPAGEAFTER = 7119,
  CM_LINEDRAWCHARS = 7120,
  CM_LADDERTARGETFIRMWARE = 7121,
  CM_VIEWLABELS = 7122,
  CM_VIEWADDRESSES = 7123,
  CM_IECNAMES = 7124,
  CM_TARNELLNAMES = 7125,
  CM_COMMENTFIELD = 7145,
  CM_FBSTART = 7202,
  CM_LIBRARYINCLUDE = 7206,
  CM_SEARCH = 7217,
  CM_REPEATSEARCH = 7218,
  CM_SEARCHREPLACE = 7219,
  CM_LADDERDOWNLOADCHANGES = 7265,
  CM_LADDERPRINTTEXT = 7304,
  CM_LADDERREPORT = 7305,
  CM_INTRAC = 7189,  // on the menu, but nothing handles it
  CM_DEBUGOFF = 11842,
};

// The instruction commands: 7107 to 7303 (some of them unused).
inline constexpr int kFirstInstructionCommand = 7107;
inline constexpr int kLastInstructionCommand = 7303;
inline bool IsInstructionCommand(int id) { return id >= kFirstInstructionCommand && id <= kLastInstructionCommand; }
// Elements that may only stand in column 0.
inline bool NeedsColumnZero(int id) { return id == CM_COMMENTFIELD || id == CM_FBSTART || id == CM_LIBRARYINCLUDE; }

// Every command of the window's table with its menu text and access rule;
// the instruction commands of the popup menus are always granted.
const std::vector<CommandInfo>& LadderViewCommands();
const CommandInfo* FindLadderViewCommand(int id);

// The window's menu: "&File", "&Ladder" and "&Window".
const std::vector<MenuPopup>& LadderViewMenuLayout();
// "Select Rung Function" (input columns) and "Select Coil Function" (the
// output column): the element choices for an empty cell.
const MenuPopup& InputElementMenu();
const MenuPopup& OutputElementMenu();
// Every command of the two element menus, once each.
std::vector<int> ElementMenuCommands();

}  // namespace Korvane32
