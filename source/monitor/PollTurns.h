#pragma once
// The live windows of one link take it in turn. One poll is out at a time;
// a window whose tick falls due meanwhile waits in line and is served as
// soon as the poll out ends, first come first served, so that equal timers
// firing together all get their poll instead of all but one losing a whole
// period. A window is in line at most once: however many of its ticks fall
// due while it waits, it sends one request, built when its turn comes.
//
// Used on the windows' thread only (the exchange halves on poll threads
// never touch it).
#include <deque>
#include <memory>

class korvaneV2Comms;

namespace Korvane32 {

class PollingWindow;

class PollTurns {
 public:
  // The turns of `link`, shared by every window that polls it; they go
  // with the link's last window.
  static std::shared_ptr<PollTurns> Of(const korvaneV2Comms& link);
  ~PollTurns();

  // A poll's exchange is out (to a poll thread): the others wait.
  bool PollOut() const { return pollOut; }
  // `window` should wait for its turn: a poll is out, or others wait before it.
  bool MustWait(const PollingWindow& window) const;
  // Puts `window` in line, unless it is there already.
  void Wait(PollingWindow& window);
  bool Waiting(const PollingWindow& window) const;
  // A window goes: it leaves the line.
  void Leave(const PollingWindow& window);

  void PollStarted() { pollOut = true; }
  // The poll out is back, before its drawing: a tick of its own window
  // that fell due meanwhile waits only behind windows already in line.
  void PollReturned() { pollOut = false; }
  // After that drawing: the windows in line are served, in order, until
  // one has its poll out again.
  void ServeNext();

 private:
  explicit PollTurns(const korvaneV2Comms* link) : link(link) {}

  const korvaneV2Comms* link;
  bool pollOut = false;
  std::deque<PollingWindow*> line;
};

}  // namespace Korvane32
