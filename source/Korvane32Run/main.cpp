// The program's entry: questions are shown as Qt dialogs over the active
// window, the document templates learn their views, then OwlMain builds the
// application and runs it.
#include <QApplication>

#include "ladder/gui/LadderLogicView.h"
#include "platform/Prompter.h"
#include "platform/gui/QtPrompter.h"
#include "shell/gui/KorvaneApp.h"
#include "site/gui/KorvaneProjectView.h"
#include "siteview/gui/KorvaneSiteView.h"

int main(int argc, char* argv[]) {
  platform::gui::QtPrompter prompter([]() -> QWidget* { return QApplication::activeWindow(); });
  platform::ScopedPrompter installed(prompter);
  RegisterProjectView();
  RegisterSiteView();
  RegisterLadderView();
  return OwlMain(argc, argv);
}
