#pragma once
// The dial-site window: shows how the dialling of a network RTU goes,
// polling its status on timer 50 until the link is up or has failed. A new
// window per successful dial command; it stays until OK.
#include <QDialog>

#include "monitor/PollerTimer.h"
#include "rtutools/DialSite.h"

class QLabel;
class korvaneApp;

class korvaneDialSite : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 47;

  korvaneDialSite(QWidget* parent, int resourceId, Korvane32::LinkPoller& linkPoller);
  ~korvaneDialSite() override;

  // The dial step, run before the window shows.
  bool Dial();
  void StartTimer(int periodMs) { poller.StartTimer(periodMs); }
  void EvTimer(int timerId);
  void CmOk();
  QString StatusText() const;
  const Korvane32::DialSitePoller& Poller() const { return poller; }

 protected:
  void reject() override { CmOk(); }

 private:
  void ShowStatus();

  korvaneV2Comms& comms;
  Korvane32::PollerTimer timer;
  Korvane32::DialSitePoller poller;
  QLabel* status = nullptr;
};

// "Dial Site": the dial step, then a window when the RTU took the request.
void CmDialSite(korvaneApp& app);
