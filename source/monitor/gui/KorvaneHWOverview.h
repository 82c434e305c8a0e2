#pragma once
// The hardware overview: the model in each of the RTU's 64 module slots,
// polled on timer 49 (HardwareOverviewPoller does the polling and the page
// factory's choices); a slot's button opens its live page. Modeless and
// single (theHWOverviewWindow); its pages close with it.
#include <QDialog>
#include <QPointer>
#include <map>
#include <optional>
#include <string>

#include "monitor/HardwareOverviewPoller.h"
#include "monitor/gui/DisplayListPainter.h"
#include "monitor/PollerTimer.h"

class QLabel;
class QPushButton;

class korvaneHWOverview : public QDialog, private Korvane32::ISlotOpener {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 24;

  korvaneHWOverview(const Korvane32::ISecurityAccess* securityAccess, QWidget* parent, int resourceId,
                    Korvane32::LinkPoller& linkPoller,
                    Korvane32::HardwareOverviewPoller::Clock now = Korvane32::HardwareOverviewPoller::SteadySeconds);
  ~korvaneHWOverview() override;

  // Set up (one request) and shown; the opener starts the timer.
  void Create();
  void SetupWindow();
  void EvTimer(int timerId);
  // Close button, Esc, the close box and the give-up: stops timer 49, lets
  // go of theHWOverviewWindow and closes (the pages with it).
  void CmClose();
  // The click on slot 1-64 (buttons 301-364).
  void ShowSlot(int slot);

  QString SlotText(int slot) const;
  QPushButton* SlotButton(int slot) const;
  Korvane32::HardwareOverviewPoller& Poller() { return poller; }
  Korvane32::PollerTimer& Timer() { return timer; }
  // Tests: the times the window showed its texts again.
  long ShownPolls() const { return shownPolls; }
  // The page the factory opened last, while it is open.
  QPointer<QDialog> lastPage;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool OpenPage(const Korvane32::SlotAction& action, const Korvane32::ModulePageArgs& args) override;
  void RunRtuStatus() override;
  void BuildLayout();
  void ShowTexts();
  void FollowTick(Korvane32::PollingWindow::TickResult result);

  Korvane32::PollerTimer timer;
  Korvane32::HardwareOverviewPoller poller;
  std::map<int, QLabel*> slotNames;  // texts 601-664
  Korvane32::StaleInk staleInk;      // the texts shown grey: read by each as it paints
  std::map<int, QPushButton*> slotButtons;
  std::map<int, std::string> shownNames;  // what the texts show
  bool closing = false;
  bool missedPolls = false;  // polls read while the window could not be seen
  std::optional<unsigned> shownRevision;  // the poller's texts and staleness shown
  bool shownStale = false;
  long shownPolls = 0;
};

// The hardware overview while it is open.
extern QPointer<korvaneHWOverview> theHWOverviewWindow;
