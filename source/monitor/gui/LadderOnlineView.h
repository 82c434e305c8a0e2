#pragma once
// The ladder window's Debug command (Ctrl+D, 7116) and Debug Off (11842):
// the page on screen shown live from the RTU on the window's timer 52.
void RegisterLadderOnlineView();

class LadderLogicView;

// Where the view's polls stand: how many have ended and been handled (drawn,
// or found to change nothing), and whether one is under way. Lets a caller
// wait for a poll's end instead of for a time.
struct OnlinePolls {
  int handled = 0;
  bool inFlight = false;
  bool ticking = false;  // its timer 52 runs
};
OnlinePolls OnlinePollsOf(const LadderLogicView& view);
