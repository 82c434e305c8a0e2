/*
 * Forwards repaint and wait-cursor requests to one process-wide pump, or does nothing when none is
 * installed.
 */
#include "EventPump.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<EventPump*> installed{nullptr};

}  // namespace

EventPump* SetEventPump(EventPump* pump) { return installed.exchange(pump); }

void DispatchPendingMessages() {
  if (EventPump* pump = installed.load()) pump->DispatchPending();
}

void BeforeWait() {
  if (EventPump* pump = installed.load()) pump->BeforeWait();
}

// Keeps the pump it began with, so Begin and End reach the same one even after SetEventPump.
WaitCursor::WaitCursor() : pump(installed.load()) {
  if (pump) pump->BeginWaitCursor();
}

WaitCursor::~WaitCursor() {
  if (pump) pump->EndWaitCursor();
}

}  // namespace platform
