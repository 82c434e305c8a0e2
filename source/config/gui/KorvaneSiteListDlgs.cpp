#include "config/gui/KorvaneSiteListDlgs.h"

#include "config/DirectoryListModels.h"
#include "config/InactMonListModel.h"
#include "config/NetListModel.h"
#include "config/gui/KorvaneLineListDlg.h"

using namespace Korvane32;

bool RunInactMonListDialog(InactivityMonitors& monitors, QWidget* parent) {
  korvaneInactMonListModel model(monitors);
  return RunLineListDialog(model, parent);
}

bool RunNetListDialog(NetworkLinks& links, QWidget* parent) {
  korvaneNetListModel model(links, korvaneLineListDlg::LineMeasure(parent));
  return RunLineListDialog(model, parent);
}

bool RunPhoneDirDialog(PhoneDirectoryWork& work, QWidget* parent) {
  korvanePhoneDirModel model(work, korvaneLineListDlg::LineMeasure(parent));
  return RunLineListDialog(model, parent);
}

bool RunTmrDirDialog(TmrDirectoryWork& work, QWidget* parent) {
  korvaneTMRDirModel model(work);
  return RunLineListDialog(model, parent);
}
