/*
 * Installs the commands that open the RTU status window and the hardware overview, and starts the
 * registration of module pages and register commands. Each of the two windows is kept in a global
 * pointer: while it is set, the command only brings that window to the front. Otherwise the window
 * is made, stored, created and only then polled.
 */
#include "monitor/gui/MonitorCommands.h"

#include "monitor/PollingWindow.h"
#include "monitor/gui/KorvaneHWOverview.h"
#include "monitor/gui/KorvaneRTUStatus.h"
#include "monitor/gui/ModulePageFactory.h"
#include "monitor/gui/RegisterCommands.h"
#include "shell/CommandIds.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

namespace {

void Activate(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void RegisterMonitorCommands() {
  korvaneApp::AddCommandInstaller("monitor", [](korvaneApp& app) {
    // The handlers hold the application by reference, so it must outlive them.
    app.SetCommandHandler(CM_RTUSTATUS, [&app] { CmRTUStatus(app); });
    app.SetCommandHandler(CM_HWOVERVIEW, [&app] { CmHWOverview(app); });
  });
  RegisterModulePages();
  InstallRegisterCommands();
}

void CmRTUStatus(korvaneApp& app) {
  KLOG_INFO("Get RTU status.");
  if (theRTUStatusWindow) {
    Activate(*theRTUStatusWindow);
    return;
  }
  auto* window = new korvaneRTUStatus(app.MainWindow(), korvaneRTUStatus::kResourceId, app.Poller());
  theRTUStatusWindow = window;
  window->Create();
  window->Poller().StartTimer(0);
}

void CmHWOverview(korvaneApp& app) {
  KLOG_INFO("Get HW overview.");
  if (theHWOverviewWindow) {
    Activate(*theHWOverviewWindow);
    return;
  }
  auto* window = new korvaneHWOverview(&app, app.MainWindow(), korvaneHWOverview::kResourceId, app.Poller());
  theHWOverviewWindow = window;
  window->Create();
  // The global is tested again because Create() can end with it cleared; the local pointer must
  // not be used then.
  if (theHWOverviewWindow) window->Poller().StartTimer(0);
}
