#pragma once
// The two link statistics windows on timer 50: the RTU's record of one
// network RTU (a new window per command) and the PC's own counts (single,
// thePCCommStatWindow), with the commands that open them.
#include <QDialog>
#include <QPointer>
#include <map>

#include "monitor/PollerTimer.h"
#include "monitor/gui/QtPollTimer.h"
#include "rtutools/CommStatistics.h"

class QLineEdit;
class korvaneApp;

namespace Korvane32 {

class korvaneCommStat : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 23;

  korvaneCommStat(int networkRtu, QWidget* parent, int resourceId, Korvane32::LinkPoller& linkPoller);
  ~korvaneCommStat() override;

  void EvTimer(int timerId);
  void CmClose();
  QString ControlText(int id) const;
  RtuCommStatPoller& Poller() { return poller; }

 protected:
  void reject() override { CmClose(); }

 private:
  Korvane32::PollerTimer timer;
  RtuCommStatPoller poller;
  std::map<int, QLineEdit*> fields;
};

}  // namespace Korvane32

class korvanePCCommStat : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 59;

  korvanePCCommStat(QWidget* parent, korvaneV2Comms& comms, int resourceId);
  ~korvanePCCommStat() override;

  void StartTimer(int periodMs) { timer.Start(periodMs); }
  void Show();
  void EvTimer(int timerId);
  void CmReset();
  void CmClose();
  QString ControlText(int id) const;

 protected:
  void reject() override { CmClose(); }
  void paintEvent(QPaintEvent* event) override;

 private:
  korvaneV2Comms& comms;
  QtPollTimer timer;
  std::map<int, QLineEdit*> fields;
};

extern QPointer<korvanePCCommStat> thePCCommStatWindow;

void CmCommStat(korvaneApp& app);
void CmPCCommStat(korvaneApp& app);
