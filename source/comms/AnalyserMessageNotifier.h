#pragma once
// Observers of every frame or byte string the link sends (direction 1) or
// receives (direction 0), for the comms analyser. The bytes are valid only
// during the call; a listener that keeps them copies them.
#include <cstdint>

#include "comms/ListenerList.h"

class IAnalyserMessage {
 public:
  virtual ~IAnalyserMessage() = default;
  virtual void OnAnalyserMessage(const std::uint8_t* bytes, int count, int direction) = 0;
};

class AnalyserMessageNotifier {
 public:
  virtual ~AnalyserMessageNotifier() = default;
  virtual void Notify(const std::uint8_t* bytes, int count, int direction) {
    listeners.ForEach([&](IAnalyserMessage& l) { l.OnAnalyserMessage(bytes, count, direction); });
  }
  virtual void Subscribe(IAnalyserMessage* listener) { listeners.Add(listener); }
  virtual void Unsubscribe(IAnalyserMessage* listener) { listeners.Remove(listener); }

 private:
  Korvane32::ListenerList<IAnalyserMessage> listeners;
};
