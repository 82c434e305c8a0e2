#pragma once
// The program's poll runner: each poll's exchange on a thread of its own
// pool, the drawing posted back to the GUI thread. The GUI thread never
// waits on an RTU; at the end of the program the runner waits for the
// exchanges still out (the windows are gone by then, and the link's
// exchanges cancelled, so none of them waits on an RTU), so none outlives
// the link it uses.
#include <QObject>
#include <QThreadPool>
#include <functional>

#include "monitor/PollingWindow.h"

class ThreadPollRunner final : public QObject, public Korvane32::IPollRunner {
 public:
  ThreadPollRunner();
  ~ThreadPollRunner() override;

  void Run(std::function<void()> exchange, std::function<void()> done) override;
  // Lets the GUI thread go on with its events until every exchange is back.
  void WaitForAll();

 private:
  QThreadPool pool;
  bool hooked = false;
  bool quitting = false;  // the application is ending: no more polls go out
};
