#pragma once
// The RTU status window: the reply to Request RTU Status, polled on timer 50
// (RtuStatusPoller does the polling and decoding; this window shows its
// texts). Modeless and single (theRTUStatusWindow) when opened by the RTU
// Status command; modal when a module page or the hardware overview runs it
// for an older CPU.
#include <QDialog>
#include <QPointer>
#include <map>
#include <optional>

#include "monitor/RtuStatusPoller.h"
#include "monitor/PollerTimer.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class korvaneRTUStatus : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 22;

  korvaneRTUStatus(QWidget* parent, int resourceId, Korvane32::LinkPoller& linkPoller);
  ~korvaneRTUStatus() override;

  // Modeless: set up (one poll) and shown; the opener starts the timer.
  void Create();
  // Modal: set up, timer 50 started at once, run until closed.
  int Execute();

  void SetupWindow();
  void EvTimer(int timerId);
  // Close button, Esc and the close box: stops the timer, lets go of
  // theRTUStatusWindow when it is this window, and closes.
  void CmClose();
  void PollRTU();

  // The text a control shows now (an edit field or a label of the parameter group).
  QString ControlText(int id) const;
  Korvane32::RtuStatusPoller& Poller() { return poller; }
  // Tests: the times the window showed its texts again.
  long ShownPolls() const { return shownPolls; }
  Korvane32::PollerTimer& Timer() { return timer; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void ShowTexts();

  Korvane32::PollerTimer timer;
  Korvane32::RtuStatusPoller poller;
  std::map<int, QLineEdit*> fields;
  std::map<int, QLabel*> parameterLabels;
  QGroupBox* parameterGroup = nullptr;
  std::optional<unsigned> shownRevision;  // the poller's texts and staleness shown
  bool shownStale = false;
  long shownPolls = 0;
};

// The modeless RTU status window while it is open.
extern QPointer<korvaneRTUStatus> theRTUStatusWindow;
