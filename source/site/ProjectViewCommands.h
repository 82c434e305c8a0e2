#pragma once
// The project window's commands and its menu: "&File" and "&Project" in the
// File group, "&Window" in the Window group. The texts are the window's own
// (New is "Add a Site or Logic File" here, Open is "Open Site").
#include <vector>

#include "shell/CommandTable.h"

namespace Korvane32 {

enum ProjectViewCommandId : int {
  CM_ADDSITEORLOGIC = 24347,
  CM_REMOVESITEORLOGIC = 24348,
};

// Every command of the window's menu with its text there.
const std::vector<CommandInfo>& ProjectViewCommands();
const CommandInfo* FindProjectViewCommand(int id);
const std::vector<MenuPopup>& ProjectViewMenuLayout();

}  // namespace Korvane32
