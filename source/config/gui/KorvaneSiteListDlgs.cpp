#include "config/gui/KorvaneSiteListDlgs.h"

#include <QKeyEvent>

#include "shell/gui/HelpFile.h"

using namespace Korvane32;

namespace {

bool Accepted(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace

void korvanePhoneDirDlg::CmHelp() {
  constexpr int kPhoneDirectoryHelp = 25017;
  OpenHelpContext(kHelpFile, kPhoneDirectoryHelp);
}

void korvanePhoneDirDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) return CmHelp();
  korvaneOwnedListDlg::keyPressEvent(event);
}

bool RunInactMonListDialog(InactivityMonitors& monitors, QWidget* parent) {
  korvaneInactMonListDlg dialog(monitors, parent);
  return Accepted(dialog);
}

bool RunNetListDialog(NetworkLinks& links, QWidget* parent) {
  korvaneNetListDlg dialog(links, parent);
  return Accepted(dialog);
}

bool RunPhoneDirDialog(PhoneDirectoryWork& work, QWidget* parent) {
  korvanePhoneDirDlg dialog(work, parent);
  return Accepted(dialog);
}

bool RunTmrDirDialog(TmrDirectoryWork& work, QWidget* parent) {
  korvaneTMRDirDlg dialog(work, parent);
  return Accepted(dialog);
}
