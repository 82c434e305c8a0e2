#pragma once
// The wait cursor while the GUI thread waits on something slow (the RTU
// link). A modal dialog shown meanwhile (a question, a choice) gets the
// normal cursor while it is up, and when it goes the windows under it are
// painted at once: the GUI thread may go straight back to waiting, and a
// dialog's picture must not stay on the screen until then.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform::gui {

class BusyCursor : public QObject {
 public:
  // GUI thread only; nests.
  void Begin();
  void End();
  bool Busy() const { return depth > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DialogShown(QWidget* dialog);
  void DialogHidden(QWidget* dialog);

  int depth = 0;
  std::vector<QPointer<QWidget>> dialogs;  // modal windows up meanwhile, each with the normal cursor
};

}  // namespace platform::gui
