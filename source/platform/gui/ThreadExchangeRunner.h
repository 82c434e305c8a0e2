#pragma once
// The program's exchange runner: a window's exchange runs on a thread of its
// own while the GUI thread goes on with its events in a local loop, as it
// does under a modal dialog. The window whose code waits there must outlive
// the wait: while an exchange is away, windows closed meanwhile are hidden
// at once and deleted only after the outermost wait has ended. When the
// application quits during the wait, the wait ends with the exchange (which
// the program's end cancels), the windows already gone from the screen.
#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/ExchangeAway.h"

namespace platform::gui {

// Takes every window of the application off the screen (it is quitting and
// waits for an exchange still out).
void HideAllWindows();

class ThreadExchangeRunner final : public QObject, public ExchangeRunner {
 public:
  void RunAway(const std::function<void()>& exchange) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int depth = 0;
  std::vector<QPointer<QObject>> heldDeletes;
};

}  // namespace platform::gui
