#pragma once
// The site window's commands: their ids, their texts in the window's own
// menu, the access level each is granted at, and the layout of that menu,
// whose pop-ups join the main menu while a site window is active.
#include <vector>

#include "shell/CommandTable.h"

namespace Korvane32 {

// Command ids of the site window that the shell's table does not name.
enum SiteViewCommandId : int {
  CM_MEMORYCONFIG = 25000,
  CM_DOWNLOADCONFIG = 25013,
  CM_COMMSPARAMETERS = 25015,
  CM_PHONEDIRECTORY = 25017,
  CM_TMRDIRECTORY = 25018,
  CM_INACTMONLIST = 25019,
  CM_NETLIST = 25020,
  CM_PORTLIST = 25021,
  CM_SITENOACTION = 25042,
  CM_DOWNLOADLLFILE = 25043,
  CM_UPLOADLLFILE = 25044,
  CM_GETLLFILEDETAILS = 25045,
  CM_PAGERCONFIG = 25047,
  CM_IOMODULESLIST = 25052,
  CM_VARIABLESLIST = 25053,
  CM_GETLLOFILEDETAILS = 25079,
};

// Every command of the site window's table with its access rule; menu texts
// for those that its own menu carries (the File menu's Save, Save As and
// Print to Text File keep the main menu's texts).
const std::vector<CommandInfo>& SiteViewCommands();
const CommandInfo* FindSiteViewCommand(int id);

// The window's menu: "&Configuration", "&Logic" (with "&Advanced") and
// "&Window", in the menu groups they take over.
const std::vector<MenuPopup>& SiteViewMenuLayout();

}  // namespace Korvane32
