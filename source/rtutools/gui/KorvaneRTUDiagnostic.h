/*
 * Declares two polling dialogs that share a pattern: a timer drives a poller, and maps keyed by
 * control id link the poller's texts to the widgets. The basic window creates the advanced one and
 * keeps a guarded pointer to it.
 */
#pragma once
// The RTU diagnostics window (self-test results) and its advanced window
// (watchdog and cold-start counters), both polling on timer 50; each keeps
// its own texts. A new diagnostics window per command.
#include <QDialog>
#include <QPointer>
#include <map>

#include "monitor/PollerTimer.h"
#include "rtutools/RtuDiagnostics.h"

class QCheckBox;
class QLineEdit;
class korvaneApp;

class korvaneRTUAdvancedDiagnostic : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 49;

  korvaneRTUAdvancedDiagnostic(QWidget* parent, int resourceId, Korvane32::LinkPoller& linkPoller,
                               const Korvane32::ISecurityAccess& security);
  ~korvaneRTUAdvancedDiagnostic() override;

  // Starts the timer directly, whereas the diagnostics window goes through its poller.
  void StartTimer(int periodMs) { timer.Start(periodMs); }
  void EvTimer(int timerId);
  void CmResetWatchdog();
  void CmResetColdStart();
  void CmOk();
  QString ControlText(int id) const;

 protected:
  // Escape and the title bar's close button end here too, so the timer is stopped on those routes
  // as well.
  void reject() override { CmOk(); }

 private:
  void ShowTexts();

  korvaneV2Comms& comms;
  // Must stay declared before the poller, whose constructor takes a reference to it.
  Korvane32::PollerTimer timer;
  Korvane32::RtuAdvancedDiagnosticPoller poller;
  // The widgets belong to the dialog as Qt children; the map only refers to them.
  std::map<int, QLineEdit*> fields;
};

class korvaneRTUDiagnostic : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 21;

  korvaneRTUDiagnostic(QWidget* parent, int resourceId, Korvane32::LinkPoller& linkPoller,
                       const Korvane32::ISecurityAccess& security);
  ~korvaneRTUDiagnostic() override;

  void StartTimer(int periodMs) { poller.StartTimer(periodMs); }
  void EvTimer(int timerId);
  void CmOk();
  void CmAdvanced();
  QString ControlText(int id) const;
  bool Ticked(int id) const;
  korvaneRTUAdvancedDiagnostic* Advanced() const { return advanced; }

 protected:
  void reject() override { CmOk(); }

 private:
  void ShowTexts();

  korvaneV2Comms& comms;
  const Korvane32::ISecurityAccess& security;
  Korvane32::PollerTimer timer;
  Korvane32::RtuDiagnosticPoller poller;
  std::map<int, QLineEdit*> fields;
  std::map<int, QCheckBox*> boxes;
  // Null before the first CmAdvanced and again once that window is deleted.
  QPointer<korvaneRTUAdvancedDiagnostic> advanced;  // the one made last
};

void CmDiagnostic(korvaneApp& app);
