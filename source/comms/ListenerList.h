#pragma once
// The ordered, non-owning listener list behind the link's three notifiers.
// Listeners are called in order of subscription on the notifying thread. The
// list is guarded, so a window may subscribe or leave on the GUI thread while
// a worker notifies; once Unsubscribe returns, that listener is not running
// and will not be called again.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace Korvane32 {

template <typename Listener>
class ListenerList {
 public:
  // A listener subscribed twice is called twice.
  void Add(Listener* listener) {
    std::lock_guard lock(mutex);
    listeners.push_back(listener);
  }
  // Removes the first entry equal to `listener`; an unknown one changes nothing.
  void Remove(Listener* listener) {
    std::lock_guard lock(mutex);
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end()) listeners.erase(found);
  }
  // Null entries are skipped. Indexing (not iterators) keeps a listener that
  // changes the list from its own call out of undefined behaviour.
  template <typename Call>
  void ForEach(Call&& call) {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < listeners.size(); ++i)
      if (Listener* listener = listeners[i]) call(*listener);
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex);
    return listeners.size();
  }

 private:
  mutable std::recursive_mutex mutex;
  std::vector<Listener*> listeners;
};

}  // namespace Korvane32
