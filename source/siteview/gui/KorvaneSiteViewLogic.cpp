// The site window's compile commands: Compile compiles the site's ladder
// program on a worker thread while the compile window shows the compiler's
// lines, Target Firmware Version chooses the firmware range of the next
// compilations.
#include <QCoreApplication>
#include <thread>

#include "compiler/CompileTargetChoice.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/gui/CompileTargetDlg.h"
#include "compiler/gui/LogicCompilationDlg.h"
#include "ladder/LadderLogicDocument.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/CompileCommand.h"
#include "siteview/MemoryPartition.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;

namespace {

korvaneApp* App() { return qobject_cast<korvaneApp*>(QCoreApplication::instance()); }

}  // namespace

void korvaneSiteView::CmCompileLogic() {
  UpdateMemoryConfig(*siteDocument);
  const int codeBase = CompileCodeBase(*siteDocument);
  const int targetFirmware = TargetFirmwareWord(CompileTargetChoice);
  if (LadderLogicDocument* ladder = siteDocument->ladderDocument; ladder && ladder->modified) {
    // Compiling the file on disk would not compile what the ladder window shows.
    if (!ladder->SaveLadderLogic()) {
      platform::MessageBox(kLadderNotSavedNotCompiled, "Compile Logic",
                           platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
      KLOG_WARN("Ladder logic not compiled. The ladder window's changes could not be saved.");
      return;
    }
    KLOG_INFO("Ladder logic saved.");
  }
  korvaneApp* app = App();
  const std::string openProject = app && app->settings.projectOpen ? std::string(FieldText(app->projectPath)) : "";
  const std::string sitePath = siteDocument->GetDocPath().string();
  const std::string projectFile = CompileProjectFile(openProject, sitePath);
  KLOG_INFO("Compile logic in project " << projectFile);
  std::vector<std::string> files =
      CompileFileList(projectFile, std::string(FieldText(siteDocument->siteName)), sitePath);

  const int rtuType = siteDocument->rtuType;
  if (!RtuTypeCompiles(rtuType)) {
    platform::MessageBox(kRtuTypeNotConfigured, "Compile Logic",
                         platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    KLOG_INFO("RTU Type must be configured in System Parameters before compiling Ladder Logic.");
    return;
  }
  compileDialog = std::make_unique<logicCompilationDlg>(this);
  std::unique_ptr<LadderCompilerBase> compiler = CreateCompiler(
      TargetForRtuType(rtuType), std::move(files), [this](const std::string& line) { CompileMessage(line); });
  if (!compiler) {
    platform::MessageBox("There is no compiler for this RTU type in this program.", "Compile Logic",
                         platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    return;
  }
  logicCompilationDlg* window = compileDialog.get();
  std::thread worker([&compiler, window, rtuType, targetFirmware, codeBase] {
    window->CompileEnded(compiler->Compile(rtuType, targetFirmware, codeBase) == 0);
  });
  compileDialog->exec();
  // Download commands the window posted run once this handler has returned,
  // that is after the compilation has ended.
  worker.join();
  ReloadRewrittenLadders(compiler->RewrittenFiles());
}

void korvaneSiteView::CompileMessage(const std::string& line) {
  if (compileDialog) compileDialog->AddMessage(line);
}

void korvaneSiteView::CmCompileTarget() {
  KLOG_INFO("Compile target");
  CompileTargetDlg dialog(this);
  dialog.exec();
}
