#pragma once
// The two comms terminal windows inside the main frame: korvaneTerminal on
// the PC's own link, korvaneTerminalRemote on a port of an RTU (which it
// puts back out of terminal mode when its window closes). Both read on
// timer 51 every 100 ms.
#include <memory>

#include "monitor/gui/QtPollTimer.h"
#include "rtutools/TerminalSession.h"
#include "rtutools/gui/TerminalScreenWidget.h"

class korvaneApp;

class korvaneTerminal : public TerminalScreenWidget {
  Q_OBJECT
 public:
  korvaneTerminal(korvaneV2Comms& comms, bool vt100, bool echo);

  void SetupWindow();
  void StartTimer() { session.StartTimer(); }
  void EvChar(std::uint8_t c) override { session.EvChar(c); }
  void EvTimer(int timerId) { session.EvTimer(timerId); }
  const Korvane32::LocalTerminal& Session() const { return session; }

 private:
  QtPollTimer timer;
  Korvane32::LocalTerminal session;
};

class korvaneTerminalRemote : public TerminalScreenWidget {
  Q_OBJECT
 public:
  korvaneTerminalRemote(korvaneV2Comms& comms, int rtu, int portIndex, bool vt100, bool echo);
  ~korvaneTerminalRemote() override;

  void SetupWindow();
  void StartTimer() { session.StartTimer(); }
  void EvChar(std::uint8_t c) override { session.EvChar(c); }
  void EvTimer(int timerId) { session.EvTimer(timerId); }
  const Korvane32::RemoteTerminal& Session() const { return session; }

 protected:
  // The window's frame closing: the RTU's port leaves terminal mode first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtPollTimer timer;
  Korvane32::RemoteTerminal session;
};

// "Comms Terminal": the dialog, then a terminal window on the PC's link or,
// once the RTU has taken terminal mode for the port, on the RTU's port.
void CmTerminal(korvaneApp& app);
