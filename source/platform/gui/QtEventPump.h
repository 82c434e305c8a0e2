#pragma once
// The event pump of the Qt GUI: pending events of the GUI thread without
// user input, and the application's override cursor. Calls from a worker
// thread do nothing (a worker has no windows of its own).
#include "platform/EventPump.h"
#include "platform/gui/BusyCursor.h"

namespace platform::gui {

class QtEventPump final : public EventPump {
 public:
  void DispatchPending() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void BeforeWait() override;

 private:
  BusyCursor cursor;
};

// Installs a QtEventPump for one scope.
class ScopedQtEventPump {
 public:
  ScopedQtEventPump() : previous(SetEventPump(&pump)) {}
  ~ScopedQtEventPump() { SetEventPump(previous); }
  ScopedQtEventPump(const ScopedQtEventPump&) = delete;
  ScopedQtEventPump& operator=(const ScopedQtEventPump&) = delete;

 private:
  QtEventPump pump;
  EventPump* previous;
};

}  // namespace platform::gui
