#pragma once
// The ladder window's Debug command (Ctrl+D, 7116) and Debug Off (11842):
// the page on screen shown live from the RTU on the window's timer 52.
void RegisterLadderOnlineView();
