#pragma once
// Observers of the comms activity picture: idle, busy, the outcome of each
// exchange and the progress of long transfers (CommsGadgetState).
#include "comms/ListenerList.h"

namespace Korvane32 {

// Picture numbers of the toolbar's comms picture strip.
enum CommsGadgetState : int {
  kGadgetIdle = 0,
  kGadgetBusyAfterGood = 1,
  kGadgetGood = 2,
  kGadgetNak = 3,  // also: busy after a failed exchange
  kGadgetNoReply = 4,
  kGadgetCrcError = 5,  // also: busy after a CRC error
  kGadgetRetrying = 6,
  kGadgetNoAccess = 7,  // also: busy after a No access reply
  kGadgetProgressFirst = 8,
  kGadgetProgressLast = 23,
};

class ICommsStatusGadgetEvent {
 public:
  virtual ~ICommsStatusGadgetEvent() = default;
  virtual void OnGadgetState(int state) = 0;
};

class CommsStatusGadgetNotifier {
 public:
  virtual ~CommsStatusGadgetNotifier() = default;
  virtual void Notify(int state) {
    listeners.ForEach([&](ICommsStatusGadgetEvent& l) { l.OnGadgetState(state); });
  }
  virtual void Subscribe(ICommsStatusGadgetEvent* listener) { listeners.Add(listener); }
  virtual void Unsubscribe(ICommsStatusGadgetEvent* listener) { listeners.Remove(listener); }

 private:
  ListenerList<ICommsStatusGadgetEvent> listeners;
};

}  // namespace Korvane32
