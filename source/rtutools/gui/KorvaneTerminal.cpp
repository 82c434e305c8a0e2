/*
 * CmTerminal asks for a terminal choice and opens one of two windows, on the PC's link or on an
 * RTU's port. Each window owns a poll timer and a session: typed characters and timer ticks go to
 * the session, which gets the window as its display. The remote window also makes its session
 * leave when the frame closes or the window is destroyed.
 */
#include "rtutools/gui/KorvaneTerminal.h"

#include <QEvent>
#include <QIcon>

#include "rtutools/gui/KorvaneTerminalDlg.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

// The header declares timer before session, so the timer exists when the session takes a reference
// to it and is destroyed after it.
korvaneTerminal::korvaneTerminal(korvaneV2Comms& comms, bool vt100, bool echo)
    : TerminalScreenWidget(nullptr, vt100),
      timer(this, kTerminalTimer, [this](int id) { EvTimer(id); }),
      session(comms, timer, *this, vt100, echo) {}

void korvaneTerminal::SetupWindow() {
  if (session.Vt100()) SetupScreen(session.Screen());
}

korvaneTerminalRemote::korvaneTerminalRemote(korvaneV2Comms& comms, int rtu, int portIndex, bool vt100,
                                             bool echo)
    : TerminalScreenWidget(nullptr, vt100),
      timer(this, kTerminalTimer, [this](int id) { EvTimer(id); }),
      session(comms, timer, *this, rtu, portIndex, vt100, echo) {}

// The destructor body runs while session and timer are still whole. After a frame's close event
// this is a second call to Leave.
korvaneTerminalRemote::~korvaneTerminalRemote() { session.Leave(); }

void korvaneTerminalRemote::SetupWindow() {
  // The filter needs the frame as parent, so SetupWindow has to run after the window was put into
  // its frame.
  if (parentWidget()) parentWidget()->installEventFilter(this);
  if (session.Vt100()) SetupScreen(session.Screen());
}

bool korvaneTerminalRemote::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Close) session.Leave();
  return TerminalScreenWidget::eventFilter(watched, event);
}

namespace {

// The dialog's values stay from one terminal command to the next.
TerminalChoice& LastChoice() {
  static TerminalChoice choice;
  return choice;
}

template <typename Window>
void OpenInFrame(korvaneApp& app, Window* window, const QString& caption) {
  auto* child = new korvaneMDIChild(*app.mdiClient, caption, window);
  const QIcon icon(QStringLiteral(":/icons/1001.png"));
  child->setWindowIcon(icon);
  // SetupWindow comes after the child took the window, and StartTimer comes last, so polling
  // begins on a window that is set up and shown.
  window->SetupWindow();
  child->adjustSize();
  child->show();
  window->setFocus();
  window->StartTimer();
}

}  // namespace

void CmTerminal(korvaneApp& app) {
  KLOG_DEBUG("Open terminal.");
  TerminalChoice& choice = LastChoice();
  {
    korvaneTerminalDlg dialog(nullptr, korvaneTerminalDlg::kResourceId);
    if (!dialog.Execute(choice)) return;
  }
  // The accepted choice is already stored here, so the next dialog shows it even if no window
  // opens.
  if (!app.mdiClient) return;
  if (choice.localPort) {
    OpenInFrame(app, new korvaneTerminal(*app.comms, choice.vt100, choice.echo), QStringLiteral("Terminal"));
    return;
  }
  const bool noViews = app.mdiClient->viewCount == 0;
  const auto target = EnterRemoteTerminal(*app.comms, choice, noViews);
  if (!target) return;
  // The port index counts from 0 and the caption from 1: index 0 reads "port 1".
  OpenInFrame(app,
              new korvaneTerminalRemote(*app.comms, target->rtu, target->portIndex, choice.vt100, choice.echo),
              QStringLiteral("Comms Terminal : RTU %1, port %2").arg(target->rtu).arg(target->portIndex + 1));
}
