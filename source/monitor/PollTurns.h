#pragma once
// The live windows of one link take it in turn. The windows in line go out
// together, as one turn: their exchanges run one after another while no
// other window's poll goes out; a window whose tick falls due meanwhile
// waits in line and goes with the next turn, as soon as this one is back,
// so that equal timers firing together all get their poll instead of all
// but one losing a whole period. A window is in line at most once: however
// many of its ticks fall due while it waits, it sends one request, built
// when its turn comes.
//
// Used on the windows' thread only (the exchange halves on poll threads
// never touch it).
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "monitor/PollRunner.h"

class korvaneV2Comms;

namespace Korvane32 {

class PollingWindow;

class PollTurns : public std::enable_shared_from_this<PollTurns> {
 public:
  // The turns of `link`, shared by every window that polls it; they go
  // with the link's last window.
  static std::shared_ptr<PollTurns> Of(const korvaneV2Comms& link);
  ~PollTurns();

  // `window` should wait for its turn: polls are out, or others wait before it.
  bool MustWait(const PollingWindow& window) const;
  // Puts `window` in line, unless it is there already.
  void Wait(PollingWindow& window);
  bool Waiting(const PollingWindow& window) const;
  // A window goes: it leaves the line.
  void Leave(const PollingWindow& window);

  // A window's poll goes out: with the turn being gathered, or alone.
  void Send(PollHalves poll);
  // One poll is back, before its drawing: once the whole turn is back, a
  // tick of its window that fell due meanwhile waits only behind windows
  // already in line.
  void PollReturned() { --pollsOut; }
  // After a drawing, once the whole turn is back: the windows in line go
  // out as the next turn.
  void ServeNext();
  // The line is served once the events being handled now are done (as the
  // poll runner defers it), unless a turn is out: windows whose timers fire
  // together go out in one turn.
  void ServeSoon();

 private:
  explicit PollTurns(const korvaneV2Comms* link) : link(link) {}

  const korvaneV2Comms* link;
  int pollsOut = 0;
  bool serveAsked = false;
  std::vector<PollHalves>* gathering = nullptr;  // the turn ServeNext is putting together
  std::deque<PollingWindow*> line;
};

}  // namespace Korvane32
