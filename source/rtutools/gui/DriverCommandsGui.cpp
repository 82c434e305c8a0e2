/*
 * Connects the driver commands to the application. RegisterDriverCommands hands over an installer,
 * which later sets one handler for the drivers list and one for the download. The download handler
 * builds a host that answers the command's questions with the application's own dialogs and
 * services, while the list handler passes TextWidth along to measure text.
 */
#include "rtutools/gui/DriverCommandsGui.h"

#include <QApplication>
#include <QFontMetrics>

#include "platform/gui/Text.h"
#include "rtutools/DriverDownloadCommand.h"
#include "rtutools/DriversInfoCommand.h"
#include "rtutools/gui/DownloadFwDriverDlg.h"
#include "rtutools/gui/FirmwareCommandsGui.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/ProgressDialogRunner.h"

using namespace Korvane32;

namespace {

RtuCommandContext ContextOf(korvaneApp& app) {
  // The lambda looks at the client each time it is called, so it sees views opened later; no MDI
  // client counts as no views. It holds app by reference, so app must outlive the context.
  return {*app.comms, app, [&app] { return !app.mdiClient || app.mdiClient->viewCount == 0; }};
}

class DriverDownloadHost : public IDriverDownloadHost {
 public:
  explicit DriverDownloadHost(korvaneApp& app) : app(app) {}

  bool ChooseFile(const std::string& filter, std::string& path) override { return app.ChooseFile(filter, 0, path); }
  bool RunDriverDialog(int driverFamily, DriverDialogTransfer& transfer) override {
    DownloadFwDriverDlg dialog(driverFamily);
    return dialog.Execute(transfer);
  }
  int GenerateSecurityList(const std::string& path) override {
    // Without a security object the result is 1; otherwise the generator's own result is passed
    // on.
    return app.security ? app.security->GenerateSecurityList(path) : 1;
  }
  int GenerateSecurityLPList(const std::string& path) override {
    return app.security ? app.security->GenerateSecurityLPList(path) : 1;
  }
  void DownloadRedundancyFirmware() override { ::CmDownloadRedundancyFirmware(app); }

 private:
  korvaneApp& app;
};

void InstallDriverCommands(korvaneApp& app) {
  app.SetCommandHandler(CM_READDRIVERSINFO, [&app] { CmReadDriversInfo(ContextOf(app), TextWidth); });
  app.SetCommandHandler(CM_DOWNLOADFIRMWAREMODULE, [&app] {
    // Host and runner are declared before the command that is given them, so they are destroyed
    // after it.
    DriverDownloadHost host(app);
    ProgressDialogRunner runner(app.MainWindow());
    DriverDownloadCommand command(ContextOf(app), host, runner, {GetExeFolder(), GetLocalAppDataPath()});
    command.CmDownloadFirmwareModule();
  });
}

}  // namespace

int TextWidth(std::string_view text) {
  // The list's columns line up in the box that shows it.
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  return metrics.horizontalAdvance(platform::gui::ToQString(text));
}

void RegisterDriverCommands() { korvaneApp::AddCommandInstaller("driver commands", InstallDriverCommands); }
