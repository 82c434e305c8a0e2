#pragma once
// The ladder window's editor tools: the text printout and the register
// report (and, as they come, search and monitoring), joined to the window's
// tool commands.
void RegisterLadderTools();
