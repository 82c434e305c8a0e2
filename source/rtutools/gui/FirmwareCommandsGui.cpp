/*
 * Gives the firmware commands their windows and sets their handlers. The CPU, HB and auto-detect
 * commands share one long-lived object, while the video and redundancy downloads build a wait
 * window and drop it again on each run.
 */
#include "rtutools/gui/FirmwareCommandsGui.h"

#include <memory>

#include "rtutools/FirmwareCommands.h"
#include "rtutools/RedundancyDownload.h"
#include "rtutools/VideoDownload.h"
#include "rtutools/gui/ColdStartWaitWindow.h"
#include "rtutools/gui/KorvaneDownloadFirmwareDlg.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/ProgressDialogRunner.h"

using namespace Korvane32;

namespace {

// Keep runner declared before commands: members are built in declaration order, and commands is
// given runner.
struct FirmwareCommandsOfApp {
  explicit FirmwareCommandsOfApp(korvaneApp& app)
      : runner(app.MainWindow()),
        commands({{*app.comms, app, [&app] { return !app.mdiClient || app.mdiClient->viewCount == 0; }},
                  runner,
                  [&app]() -> std::optional<std::string> {
                    korvaneDownloadFirmwareDlg dialog(app.MainWindow());
                    return dialog.Execute("0");
                  },
                  GetLocalAppDataPath(), std::make_shared<AvailablePcPorts>()}) {}
  ProgressDialogRunner runner;
  FirmwareCommands commands;
};

void InstallFirmwareCommands(korvaneApp& app) {
  // Each of the three handlers holds a copy of this pointer, so the shared object lives until the
  // last of them is gone.
  auto firmware = std::make_shared<FirmwareCommandsOfApp>(app);
  app.SetCommandHandler(CM_DOWNLOADFIRMWARE, [firmware] { firmware->commands.CmDownloadFirmware(); });
  app.SetCommandHandler(CM_DOWNLOADHBFIRMWARE, [firmware] { firmware->commands.CmDownloadHbFirmware(); });
  app.SetCommandHandler(CM_AUTODETECT, [firmware] { firmware->commands.CmAutodetect(); });
  app.SetCommandHandler(CM_DOWNLOADVIDEOMODULE, [&app] {
    // The wait window comes before the download that gets its address, so it outlives it.
    ColdStartWaitWindow wait(app.MainWindow(), ColdStartWaitWindow::DownloadLines());
    VideoDownload video({*app.comms, app, [&app] { return !app.mdiClient || app.mdiClient->viewCount == 0; }}, &wait);
    video.CmDownloadVideoModule();
  });
}

}  // namespace

void CmDownloadRedundancyFirmware(korvaneApp& app) {
  ColdStartWaitWindow wait(app.MainWindow(), ColdStartWaitWindow::DownloadLines());
  // The namespace picks the function that takes the link and a wait window; the global one of the
  // same name is the caller here.
  Korvane32::CmDownloadRedundancyFirmware(*app.comms, &wait);
}

void RegisterFirmwareCommands() { korvaneApp::AddCommandInstaller("firmware commands", InstallFirmwareCommands); }
