/*
 * The RTU commands are bound here to their command ids in the application's handler table.
 * RegisterRtuCommands only hands over an installer; when the application runs it,
 * InstallRtuCommands sets one handler per id. Commands with state between runs share an object
 * held by their handlers, while the others build their dialog and context anew at each run.
 */
#include "rtutools/gui/RtuCommandsGui.h"

#include <ctime>
#include <memory>

#include "rtutools/MemoryUploadCommand.h"
#include "rtutools/RegisterFileCommands.h"
#include "rtutools/RtuClockCommand.h"
#include "rtutools/RtuControlCommands.h"
#include "rtutools/SiteLinkCommands.h"
#include "rtutools/SystemRegisterCommand.h"
#include "rtutools/gui/ColdStartWaitWindow.h"
#include "rtutools/gui/KorvaneCommStat.h"
#include "rtutools/gui/KorvaneCommsAnalyser.h"
#include "rtutools/gui/KorvaneDialSite.h"
#include "rtutools/gui/KorvaneEventLog.h"
#include "rtutools/gui/KorvaneRTUDiagnostic.h"
#include "rtutools/gui/KorvaneReadLocalRegs.h"
#include "rtutools/gui/KorvaneRTClock.h"
#include "rtutools/gui/KorvaneTerminal.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

namespace {

// The view test is a function, not a value, so it is answered when the command asks and sees
// windows opened or closed since. A missing MDI client counts as no views. It holds the
// application by reference and must not outlive it.
RtuCommandContext ContextOf(korvaneApp& app) {
  return {*app.comms, app, [&app] { return !app.mdiClient || app.mdiClient->viewCount == 0; }};
}

// localtime_r fills the caller's own struct, so a later time conversion elsewhere can't change the
// result.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void InstallRtuCommands(korvaneApp& app) {
  // The commands live as long as the application's table holds them; the
  // system register command keeps the last id and value between runs.
  auto control = std::make_shared<RtuControlCommands>(ContextOf(app));
  auto systemRegister = std::make_shared<SystemRegisterCommand>(ContextOf(app));
  // Each handler copies the shared pointer, so the one control object stays until the last of its
  // handlers is gone.
  app.SetCommandHandler(CM_WARMSTART, [control] { control->CmWarmStart(); });
  app.SetCommandHandler(CM_COLDSTART, [control, &app] {
    // The window lives on this stack frame for just the length of the command, so the pointer
    // passed on must not be kept after the call.
    ColdStartWaitWindow wait(app.MainWindow());
    control->CmColdStart(&wait);
  });
  app.SetCommandHandler(CM_ENABLESCANNING, [control] { control->CmEnableScanning(); });
  app.SetCommandHandler(CM_DISABLESCANNING, [control] { control->CmDisableScanning(); });
  app.SetCommandHandler(CM_ENABLELOGIC, [control] { control->CmEnableLogic(); });
  app.SetCommandHandler(CM_DISABLELOGIC, [control] { control->CmDisableLogic(); });
  app.SetCommandHandler(CM_SWAPMASTER, [control] { control->CmSwapMaster(); });
  app.SetCommandHandler(CM_UNLOCKRTU, [control] { control->CmUnlockRTU(); });
  app.SetCommandHandler(CM_PCSYSTEMID, [control] { control->CmPCSystemId(); });
  app.SetCommandHandler(CM_RTCLOCK, [&app] {
    // The main window is the parent, yet the dialog is a local: it is destroyed at the end of the
    // handler and takes itself off the parent's child list.
    korvaneRTClock dialog(app.MainWindow(), korvaneRTClock::kResourceId);
    // The time is read when the command runs, not when the handlers are installed.
    CmRTClock(*app.comms, dialog, LocalNow());
  });
  app.SetCommandHandler(CM_WRITESYSTEMREG, [systemRegister] { systemRegister->CmWriteSystemReg(); });
  app.SetCommandHandler(CM_UPLOADMEMORY, [&app] { CmUploadMemory(*app.comms, GetLocalAppDataPath()); });
  app.SetCommandHandler(CM_COMMSTAT, [&app] { CmCommStat(app); });
  app.SetCommandHandler(CM_PCCOMMSTAT, [&app] { CmPCCommStat(app); });
  app.SetCommandHandler(CM_DIAGNOSTIC, [&app] { CmDiagnostic(app); });
  app.SetCommandHandler(CM_DIALSITE, [&app] { CmDialSite(app); });
  app.SetCommandHandler(CM_HANGUPSITE, [&app] { CmHangupSite(*app.comms); });
  app.SetCommandHandler(CM_CARRIERTEST, [&app] { CmCarrierTest(*app.comms); });
  app.SetCommandHandler(CM_READLOCALREGS, [&app] {
    korvaneReadLocalRegs dialog(app.MainWindow(), korvaneReadLocalRegs::kResourceId);
    CmReadLocalRegs(ContextOf(app), dialog);
  });
  app.SetCommandHandler(CM_WRITELOCALREGS, [&app] { CmWriteLocalRegs(ContextOf(app)); });
  app.SetCommandHandler(CM_EVENTLOG, [&app] { CmEventLog(app); });
  app.SetCommandHandler(CM_TERMINAL, [&app] { CmTerminal(app); });
  app.SetCommandHandler(CM_COMMSANALYSER, [&app] {
    korvaneCommsAnalyserDlg dialog(app.MainWindow(), korvaneCommsAnalyserDlg::kResourceId);
    CmCommsAnalyser(app, ContextOf(app), dialog);
  });
}

}  // namespace

// Nothing is bound by this call itself, so it has to come before the application runs its
// installers.
void RegisterRtuCommands() { korvaneApp::AddCommandInstaller("rtu commands", InstallRtuCommands); }
