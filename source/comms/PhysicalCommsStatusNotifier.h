#pragma once
// Observers of the port: opened, failed or closed (the status bar's port text).
#include <string>

#include "comms/ListenerList.h"

namespace Korvane32 {

// Passed by value, so each listener gets its own copy. Also known as
// korvaneV2Comms::PhysicalCommsStatus.
struct PhysicalCommsStatus {
  enum State { kOpen = 0, kError = 1, kClosed = 2 };
  std::string portName;  // port-list name, or "ETH" for the TCP link
  std::string text;      // empty, the IP address, or the system's error text
  int state = kClosed;
};

class IPhysicalCommsStatusEvent {
 public:
  virtual ~IPhysicalCommsStatusEvent() = default;
  virtual void OnCommsStatus(PhysicalCommsStatus status) = 0;
};

class PhysicalCommsStatusNotifier {
 public:
  virtual ~PhysicalCommsStatusNotifier() = default;
  virtual void Notify(PhysicalCommsStatus status) {
    listeners.ForEach([&](IPhysicalCommsStatusEvent& l) { l.OnCommsStatus(status); });
  }
  virtual void Subscribe(IPhysicalCommsStatusEvent* listener) { listeners.Add(listener); }
  virtual void Unsubscribe(IPhysicalCommsStatusEvent* listener) { listeners.Remove(listener); }

 private:
  ListenerList<IPhysicalCommsStatusEvent> listeners;
};

}  // namespace Korvane32
