#pragma once
// The wait cursor while the GUI thread waits on something slow (the RTU
// link). A modal dialog shown meanwhile (a question, a choice) gets the
// normal cursor while it is up. What it covered is painted once after it
// goes: at once when the thread goes back to waiting (PaintOwed), so that
// the dialog's picture does not stay on the screen meanwhile, and otherwise
// by the event loop with whatever the command changed (a file opened).
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <vector>

namespace platform::gui {

class BusyCursor : public QObject {
 public:
  // GUI thread only; nests.
  void Begin();
  void End();
  bool Busy() const { return depth > 0; }
  // The thread is about to wait: paints now what dialogs gone meanwhile
  // covered.
  void PaintOwed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DialogShown(QWidget* dialog);
  void DialogHidden(QWidget* dialog);

  int depth = 0;
  std::vector<QPointer<QWidget>> dialogs;  // modal windows up meanwhile, each with the normal cursor
  QRegion owed;                            // on the screen: what they covered, not painted since
};

}  // namespace platform::gui
