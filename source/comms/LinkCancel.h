#pragma once
// Ends a link's waits on the wire from another thread. Once cancelled, every
// wait of the link ends at once and every later one does not start, until
// Resume: the program cancels at its end, so that nothing still waiting on a
// silent RTU holds it up for a time-out.
#include <atomic>

namespace Korvane32 {

class LinkCancel {
 public:
  LinkCancel();
  ~LinkCancel();
  LinkCancel(const LinkCancel&) = delete;
  LinkCancel& operator=(const LinkCancel&) = delete;

  // Any thread.
  void Cancel();
  // Waits go on as usual again; call while nothing waits.
  void Resume();
  bool Cancelled() const { return cancelled.load(); }
  // Readable from Cancel to Resume: a wait that polls it as well ends then.
  int WakeFd() const { return wakeFd; }

 private:
  std::atomic<bool> cancelled{false};
  int wakeFd;
};

}  // namespace Korvane32
