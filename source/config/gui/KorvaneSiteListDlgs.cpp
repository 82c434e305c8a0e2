#include "config/gui/KorvaneSiteListDlgs.h"

using namespace Korvane32;

namespace {

bool Accepted(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace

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
