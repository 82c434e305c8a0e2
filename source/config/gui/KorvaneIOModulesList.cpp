/*
 * Shows the site's module entries over an IOModulesListModel and turns its buttons into calls on
 * that model. The constructor makes the controls by the model's ids and fills them with Refresh. A
 * click reaches OnButton, which picks the matching command method; that method lets the model do
 * the work and then refreshes the form. For adding and configuring, the model gets a callback that
 * runs the module's own dialog on top of this window.
 */
#include "config/gui/KorvaneIOModulesList.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/gui/KorvaneIOModuleDlgs.h"

using namespace Korvane32;
using M = IOModulesListModel;

korvaneIOModulesList::korvaneIOModulesList(IOModulesListModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent), modules(model) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* group = new QGroupBox(QStringLiteral(" Module List "), this);
  auto* inside = new QVBoxLayout(group);
  QLabel* header = MakeLabel(M::kHeader);
  header->setFont(fixed);
  inside->addWidget(header);
  QListWidget* list = MakeListBox(M::kList);
  list->setFont(fixed);
  // Room for 60 characters by 16 lines, measured in the fixed font so that the size follows the
  // system's font.
  list->setMinimumSize(QFontMetrics(fixed).horizontalAdvance(QLatin1Char('M')) * 60,
                       QFontMetrics(fixed).height() * 16);
  inside->addWidget(list);

  auto* buttons = new QHBoxLayout;
  for (int id : {M::kAdd, M::kDelete, M::kConfigure, M::kReadFromRtu}) buttons->addWidget(MakeButton(id));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  QDialogButtonBox* okCancel = MakeOkCancel();
  // Cancel is the dialog's default: Enter leaves the site as it was.
  okCancel->button(QDialogButtonBox::Ok)->setDefault(false);
  okCancel->button(QDialogButtonBox::Cancel)->setDefault(true);
  layout->addWidget(okCancel);
  Refresh();
}

void korvaneIOModulesList::OnButton(int id) {
  switch (id) {
    case M::kAdd: CmAddModule(); break;
    case M::kDelete: CmDeleteModule(); break;
    case M::kConfigure: CmConfigureModule(); break;
    case M::kReadFromRtu: ImportFromRtu(); break;
    default: break;
  }
}

// The form has a single list box, so its id needs no check.
void korvaneIOModulesList::OnListDoubleClick(int) { CmConfigureModule(); }

void korvaneIOModulesList::CmAddModule() {
  RefreshAndShow(modules.CmAddModule([this](ConfigDialogModel& model, int resource) {
    return RunModuleDialog(model, resource, this);
  }));
}

void korvaneIOModulesList::CmDeleteModule() {
  modules.CmDeleteModule();
  Refresh();
}

void korvaneIOModulesList::CmConfigureModule() {
  modules.CmConfigureModule([this](ConfigDialogModel& model, int resource) {
    return RunModuleDialog(model, resource, this);
  });
  Refresh();
}

void korvaneIOModulesList::ImportFromRtu() {
  RefreshAndShow(modules.ImportFromRtu());
}

bool RunIOModulesList(korvaneSiteDocument& site, korvaneV2Comms& comms, QWidget* parent) {
  IOModulesListModel model(site, comms);
  // The dialog keeps a reference to the model; declared after it, the dialog is destroyed first.
  korvaneIOModulesList dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}
