#pragma once
// What a long transfer on the GUI thread needs of the windows: a chance for
// them to repaint and run their timers between two blocks, and the wait
// cursor while it runs. The GUI installs its own pump; without one (tests,
// workers of a program without windows) both do nothing.
namespace platform {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Handles what waits for the calling thread's windows (repaints, timers),
  // never user input, so that no command starts in the middle of a transfer.
  virtual void DispatchPending() = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The calling thread is about to wait on something slow (the link): what
  // its windows owe the screen is painted first.
  virtual void BeforeWait() {}
};

// Installs a pump (nullptr: none); returns the previous.
EventPump* SetEventPump(EventPump* pump);

// One round of the installed pump, between two blocks of a transfer.
void DispatchPendingMessages();

// Whatever blocks the calling thread on the link calls this first.
void BeforeWait();

// The wait cursor for one scope; the previous cursor comes back however the
// scope ends.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  EventPump* pump;
};

}  // namespace platform
