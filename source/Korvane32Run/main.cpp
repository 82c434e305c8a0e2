// The program's entry: questions are shown as Qt dialogs over the active
// window, transfers let the windows repaint between their blocks, live
// windows wait for their writes' replies away from the GUI thread (their
// polls never wait: the application's poller drives them from its event
// loop), the document templates learn their views, the later subsystems
// hand over their commands, then OwlMain builds the application and runs it.
#include <QApplication>

#include "comms/gui/KorvanePCSetupDlg.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "config/gui/KorvaneIOPointsList.h"
#include "instructions/gui/InstructionForm.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderTools.h"
#include "platform/Prompter.h"
#include "platform/gui/QtEventPump.h"
#include "platform/gui/QtPrompter.h"
#include "platform/gui/ThreadExchangeRunner.h"
#include "monitor/gui/LadderOnlineView.h"
#include "monitor/gui/MonitorCommands.h"
#include "rtutools/gui/DriverCommandsGui.h"
#include "rtutools/gui/FirmwareCommandsGui.h"
#include "rtutools/gui/RtuCommandsGui.h"
#include "shell/gui/KorvaneApp.h"
#include "site/gui/KorvaneProjectView.h"
#include "siteview/gui/KorvaneSiteView.h"

int main(int argc, char* argv[]) {
  platform::gui::QtPrompter prompter([]() -> QWidget* { return QApplication::activeWindow(); });
  platform::ScopedPrompter installed(prompter);
  platform::gui::ScopedQtEventPump pump;
  platform::gui::ThreadExchangeRunner exchangeRunner;
  platform::ScopedExchangeRunner writesOffTheGuiThread(exchangeRunner);
  RegisterProjectView();
  RegisterSiteView();
  RegisterX86Compiler();
  RegisterHitachiCompiler();
  RegisterLadderView();
  RegisterInstructionDialogs();
  RegisterLadderTools();
  RegisterMonitorCommands();
  RegisterLadderOnlineView();
  RegisterRtuCommands();
  RegisterDriverCommands();
  RegisterFirmwareCommands();
  RegisterEditDatabaseCommand();
  RegisterPcSetupCommand();
  return OwlMain(argc, argv);
}
