#pragma once
// The site's list dialogs, each owning its model over the table the site
// window's command hands in, and the helpers the commands run them with
// (true when closed with OK or "&Close").
#include <memory>
#include <utility>

#include "config/DirectoryListModels.h"
#include "config/InactMonListModel.h"
#include "config/NetListModel.h"
#include "config/SiteTables.h"
#include "config/gui/KorvaneLineListDlg.h"

// A list dialog with its own model, made before the form that shows it.
template <class ListModel>
class korvaneOwnedListDlg : public korvaneLineListDlg {
 public:
  template <class... Args>
  explicit korvaneOwnedListDlg(QWidget* parent, Args&&... args)
      : korvaneOwnedListDlg(std::make_unique<ListModel>(std::forward<Args>(args)...), parent) {}
  ListModel& List() { return *owned; }

 private:
  korvaneOwnedListDlg(std::unique_ptr<ListModel> model, QWidget* parent)
      : korvaneLineListDlg(*model, parent), owned(std::move(model)) {}
  std::unique_ptr<ListModel> owned;
};

class korvaneInactMonListDlg : public korvaneOwnedListDlg<Korvane32::korvaneInactMonListModel> {
 public:
  korvaneInactMonListDlg(Korvane32::InactivityMonitors& monitors, QWidget* parent)
      : korvaneOwnedListDlg(parent, monitors) {}
};

// Its lines and heading in columns of their own, measured in the font the
// lines show in, the heading in that font over the lines' text.
class korvaneNetListDlg : public korvaneOwnedListDlg<Korvane32::korvaneNetListModel> {
 public:
  korvaneNetListDlg(Korvane32::NetworkLinks& links, QWidget* parent);
};

// Edits the site's own directory: an opening sorts it and an accepted entry
// is in the site at once, even after Escape.
class korvanePhoneDirDlg : public korvaneOwnedListDlg<Korvane32::korvanePhoneDirModel> {
 public:
  korvanePhoneDirDlg(Korvane32::PhoneDirectoryWork& work, QWidget* parent)
      : korvaneOwnedListDlg(parent, work, LineMeasure(parent)) {}
  // Help (F1): the directory's page of the help.
  void CmHelp();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class korvaneTMRDirDlg : public korvaneOwnedListDlg<Korvane32::korvaneTMRDirModel> {
 public:
  korvaneTMRDirDlg(Korvane32::TmrDirectoryWork& work, QWidget* parent) : korvaneOwnedListDlg(parent, work) {}
};

bool RunInactMonListDialog(Korvane32::InactivityMonitors& monitors, QWidget* parent);
bool RunNetListDialog(Korvane32::NetworkLinks& links, QWidget* parent);
bool RunPhoneDirDialog(Korvane32::PhoneDirectoryWork& work, QWidget* parent);
bool RunTmrDirDialog(Korvane32::TmrDirectoryWork& work, QWidget* parent);
