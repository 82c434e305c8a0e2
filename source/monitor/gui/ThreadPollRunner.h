#pragma once
// The program's poll runner: the exchanges on a thread of its own pool, the
// drawing posted back to the GUI thread. The GUI thread never waits on an
// RTU; at the end of the program the runner waits for the exchanges still
// out (the windows are gone by then, and the link's exchanges cancelled, so
// none of them waits on an RTU), so none outlives the link it uses.
//
// Windows whose timers fire together go to the poll thread as one turn:
// their exchanges run back to back and their drawings come back together,
// so that a round of polls wakes the GUI and the poll thread once each
// rather than once a window (on a virtual machine each wake costs far more
// than a poll that changes nothing). On a slow line the drawings that are
// ready go back whenever the turn has run for a while, so no window waits
// on the others' exchanges to show its values. What the exchanges hand the
// GUI thread meanwhile that can wait a frame (the comms picture) rides along
// with the drawings.
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <vector>

#include "monitor/PollRunner.h"

class ThreadPollRunner final : public QObject, public Korvane32::IPollRunner {
 public:
  // `drawingsWaitAtMost`: a turn that has run this long hands back the
  // drawings that are ready before its next exchange.
  explicit ThreadPollRunner(std::chrono::milliseconds drawingsWaitAtMost = std::chrono::milliseconds(20));
  ~ThreadPollRunner() override;

  void Run(std::function<void()> exchange, std::function<void()> done) override;
  void RunInTurn(std::vector<Korvane32::PollHalves> polls) override;
  void Soon(std::function<void()> work) override;
  bool GathersTurns() const override { return true; }
  // Lets the GUI thread go on with its events until every exchange is back.
  void WaitForAll();

 private:
  // The exchanges still out end before the application (and the link) do.
  void HookApplicationEnd();
  // On a poll thread: a turn's exchanges, one after another.
  void ExchangeInTurn(std::vector<Korvane32::PollHalves>& polls);
  // From a poll thread: the drawings ready so far go to the GUI thread
  // (`last`: the turn is over).
  void HandBack(std::vector<std::function<void()>>& ready, bool last);
  // On the GUI thread: the drawings of polls back from a poll thread, in order.
  void Draw(std::vector<std::function<void()>>& drawings, bool last);

  const std::chrono::milliseconds drawingsWaitAtMost;
  QThreadPool pool;
  bool hooked = false;
  bool quitting = false;  // the application is ending: no more polls go out
  int turnsOut = 0;       // turns whose last hand-back is not drawn yet
};
