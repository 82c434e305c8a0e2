/*
 * Opens the register windows and the free-form display from menu commands. The register commands
 * share one sequence: construct the window with the application's poller and display formats,
 * store it in its global pointer, create it, then start its timer. The free-form display instead
 * asks for a text file and lives in an MDI child.
 */
#include "monitor/gui/RegisterCommands.h"

#include <QIcon>

#include "monitor/RegisterFormat.h"
#include "monitor/gui/KorvaneFreeFormDisplay.h"
#include "monitor/gui/KorvaneNetworkRegistersChoice.h"
#include "monitor/gui/TRegDialog.h"
#include "platform/Prompter.h"
#include "shell/DialogFolder.h"
#include "shell/CommandIds.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

void InstallRegisterCommands() {
  korvaneApp::AddCommandInstaller("registers", [](korvaneApp& app) {
    app.SetCommandHandler(CM_LOCALREGS, [&app] { CmLocalRegs(app); });
    app.SetCommandHandler(CM_NETWORKREGS, [&app] { CmNetworkRegs(app); });
    app.SetCommandHandler(CM_TIMERREGS, [&app] { CmTimerRegs(app); });
    app.SetCommandHandler(CM_FREEFORMATREGS, [&app] { CmFreeFormatRegs(app); });
  });
}

void CmLocalRegs(korvaneApp& app) {
  KLOG_INFO("Open local registers dialog.");
  // There is no test for an open window here: each call makes another one, and the global then
  // points to the newest.
  auto* window =
      new korvaneLocalRegisters(&app, &app.Poller(), app.regDisplayFormats, app.MainWindow(), TRegDialog::kResourceId);
  theLocalRegistersWindow = window;
  window->Create();
  window->StartTimer(0);
}

void CmTimerRegs(korvaneApp& app) {
  KLOG_INFO("Open timer registers dialog.");
  // Only one timer registers window is open at a time. It clears this pointer when it closes, so
  // the next command makes a new one.
  if (theTimerRegistersWindow) {
    theTimerRegistersWindow->show();
    theTimerRegistersWindow->raise();
    theTimerRegistersWindow->activateWindow();
    return;
  }
  auto* window =
      new korvaneTimerRegisters(&app, &app.Poller(), app.regDisplayFormats, app.MainWindow(), TRegDialog::kResourceId);
  theTimerRegistersWindow = window;
  window->Create();
  window->StartTimer(0);
}

void CmNetworkRegs(korvaneApp& app) {
  korvaneNetworkRegistersChoice choice(app.MainWindow(), korvaneNetworkRegistersChoice::kResourceId);
  // Cancelling returns before the global kind is touched, so the previous choice stays in force.
  if (choice.exec() != QDialog::Accepted) return;
  const int number = choice.rtuNumber;
  // This must be set before the window is constructed: the constructor of korvaneNetworkRegisters
  // takes its register kind from this global, not from a parameter.
  theNetworkRegisterKind = choice.kind;
  const char* kind = choice.kind == kNetworkKindDigitals  ? "digital"
                     : choice.kind == kNetworkKindAnalogs ? "analog"
                                                          : "network";
  KLOG_INFO("Open network registers dialog. RTU " << number << " Register type: " << kind);
  auto* window =
      new korvaneNetworkRegisters(&app, &app.Poller(), app.regDisplayFormats, number, app.MainWindow(),
                                  TRegDialog::kResourceId);
  theNetworkRegistersWindow = window;
  window->Create();
  window->StartTimer(0);
}

void CmFreeFormatRegs(korvaneApp& app) {
  platform::FileRequest request;
  request.filter = "Text files (*.txt)|*.txt";
  request.defaultExtension = "txt";
  request.initialFolder = DialogFolder();
  const auto path = platform::CurrentPrompter().OpenFile(request);
  // An empty result means no file was chosen.
  if (!path) return;
  KLOG_DEBUG("Free format registers: " << path->string());
  // The display needs the MDI client as its host, so without one nothing is made.
  if (!app.mdiClient) return;
  auto* display = new korvaneFreeFormDisplay(*path, &app.settings, app.Poller());
  auto* child = new korvaneMDIChild(*app.mdiClient, QStringLiteral("Freeform Display"), display);
  child->setWindowIcon(QIcon(QStringLiteral(":/icons/1001.png")));
  display->SetupWindow();
  child->show();
  // Unlike the register windows, which start with 0, this one starts with the link's repeat
  // period.
  display->Display().StartTimer(app.comms->RepeatMs());
}
