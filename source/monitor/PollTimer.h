#pragma once
// A live window's timer as its polling logic sees it. The window implements
// it with a timer of its own; tests use a fake they tick by hand.
namespace Korvane32 {

// Window timer ids of the live windows.
enum PollTimerId : int {
  kModulePageTimer = 48,  // module pages and the register bit editor
  kOverviewTimer = 49,    // hardware overview
  kPollTimer = 50,        // RTU status, register grids, free-form display, tool windows
  kTerminalTimer = 51,    // comms terminals, every 100 ms
  kOnlineViewTimer = 52,  // ladder editor's online view
};

class IPollTimer {
 public:
  virtual ~IPollTimer() = default;
  // (Re)starts the timer: the first tick after `periodMs`; 0 ticks as soon
  // as the window is idle.
  virtual void Start(int periodMs) = 0;
  virtual void Kill() = 0;
  virtual bool IsRunning() const = 0;
  virtual int PeriodMs() const = 0;
};

}  // namespace Korvane32
