#include "monitor/gui/MonitorCommands.h"

#include "monitor/gui/KorvaneRTUStatus.h"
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
    app.SetCommandHandler(CM_RTUSTATUS, [&app] { CmRTUStatus(app); });
  });
}

void CmRTUStatus(korvaneApp& app) {
  KLOG_INFO("Get RTU status.");
  if (theRTUStatusWindow) {
    Activate(*theRTUStatusWindow);
    return;
  }
  auto* window = new korvaneRTUStatus(app.MainWindow(), korvaneRTUStatus::kResourceId, *app.comms);
  theRTUStatusWindow = window;
  window->Create();
  window->Poller().StartTimer(0);
}
