/*
 * Shows the site's variables in a list and passes the buttons' commands to the list model.
 * Commands that need input receive a callback from Runner, through which the model opens the add
 * or replicate dialog without knowing the widget classes. After each command the form is brought
 * up to date, either by Refresh or by RefreshAndShow with the command's result. The two small
 * dialogs only bind their model's fields.
 */
#include "config/gui/KorvaneVariablesList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/gui/ColumnHeader.h"

using namespace Korvane32;
using M = VariablesListModel;

namespace {

// The lines are aligned in the font the list shows them in.
std::unique_ptr<VariablesListModel> MakeModel(korvaneSiteDocument& site) {
  // The font is captured by value, so the measure does not depend on anything local to this
  // function.
  return std::make_unique<VariablesListModel>(
      site, [font = config_gui::ListFont()](std::string_view text) { return config_gui::TextWidth(font, text); });
}

}  // namespace

korvaneVariableAddDlg::korvaneVariableAddDlg(VariableAddModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using A = VariableAddModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Label:"), MakeEdit(A::kLabel));
  form->addRow(StaticLabel("Type:"), MakeList(A::kType));
  form->addRow(StaticLabel("Parameter:"), MakeEdit(A::kParameter));
  form->addRow(StaticLabel("Description:"), MakeEdit(A::kDescription));
  Control(A::kDescription)->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  LayOutWithOkCancel(form);
}

korvaneVariableReplicateDlg::korvaneVariableReplicateDlg(VariableReplicateModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using R = VariableReplicateModel;
  auto* form = new QFormLayout;
  // Type is an edit here, where the add dialog offers a list.
  form->addRow(StaticLabel("Label:"), MakeEdit(R::kLabel));
  form->addRow(StaticLabel("Type:"), MakeEdit(R::kType));
  form->addRow(StaticLabel("Parameter:"), MakeEdit(R::kParameter));
  form->addRow(StaticLabel("Description:"), MakeEdit(R::kDescription));
  form->addRow(StaticLabel("Number of replications:"), MakeEdit(R::kCount));
  Control(R::kDescription)->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  LayOutWithOkCancel(form);
}

korvaneVariablesList::korvaneVariablesList(korvaneSiteDocument& site, QWidget* parent)
    : korvaneVariablesList(MakeModel(site), parent) {}

// The base form is initialised before the member, so `*model` is read while the parameter still
// owns it. Moving the unique_ptr afterwards does not move the model itself, and the base's
// reference stays good.
korvaneVariablesList::korvaneVariablesList(std::unique_ptr<VariablesListModel> model, QWidget* parent)
    : korvaneConfigForm(*model, parent), variables(std::move(model)) {
  auto* layout = new QVBoxLayout(this);
  QLabel* header = MakeLabel(M::kHeader);
  layout->addWidget(header);
  QListWidget* list = MakeListBox(M::kList);
  // The header and the list must both exist by now, since the header is lined up with the list.
  config_gui::AlignHeader(*header, *list);
  list->setMinimumSize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 20);
  layout->addWidget(list);
  auto* buttons = new QGridLayout;
  buttons->addWidget(MakeButton(M::kAdd), 0, 0);
  buttons->addWidget(MakeButton(M::kDelete), 0, 1);
  buttons->addWidget(MakeButton(M::kModify), 0, 2);
  buttons->addWidget(MakeButton(M::kReplicate), 0, 3);
  buttons->addWidget(MakeButton(M::kFromModules), 1, 0, 1, 2);
  buttons->addWidget(MakeButton(M::kFromLadder), 1, 2, 1, 2);
  // This button is made directly rather than with MakeButton and is connected straight to accept,
  // so OnButton has no case for it. It spans both button rows in the last column.
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("1"));
  connect(close, &QPushButton::clicked, this, &korvaneConfigForm::accept);
  buttons->addWidget(close, 0, 4, 2, 1);
  layout->addLayout(buttons);
  Refresh();
}

korvaneVariablesList::~korvaneVariablesList() = default;

// The resource number alone decides the dialog and the cast: the replicate resource means a
// VariableReplicateModel, and anything else is taken as a VariableAddModel. A model passing
// another type under another resource would be cast wrongly. The callback holds `this`, so it must
// not be kept beyond the life of this window.
VariableDialogRun korvaneVariablesList::Runner() {
  return [this](ConfigDialogModel& model, int resource) {
    if (resource == VariableReplicateModel::kResource) {
      korvaneVariableReplicateDlg dialog(static_cast<VariableReplicateModel&>(model), this);
      return dialog.exec() == QDialog::Accepted;
    }
    korvaneVariableAddDlg dialog(static_cast<VariableAddModel&>(model), this);
    return dialog.exec() == QDialog::Accepted;
  };
}

void korvaneVariablesList::OnButton(int id) {
  switch (id) {
    case M::kAdd: CmAddVariable(); break;
    case M::kDelete: CmDeleteVariable(); break;
    case M::kModify: CmModifyVariable(); break;
    case M::kReplicate: CmReplicate(); break;
    case M::kFromModules: GenerateFromModules(); break;
    case M::kFromLadder: ImportLadderVariables(); break;
    default: break;
  }
}

void korvaneVariablesList::CmAddVariable() {
  variables->CmAddVariable(Runner());
  Refresh();
}

void korvaneVariablesList::CmDeleteVariable() {
  variables->CmDeleteVariable();
  Refresh();
}

// The command, with any dialog it opens, has finished before RefreshAndShow starts, because its
// result is the argument.
void korvaneVariablesList::CmModifyVariable() { RefreshAndShow(variables->CmModifyVariable(Runner())); }

void korvaneVariablesList::CmReplicate() { RefreshAndShow(variables->CmReplicate(Runner())); }

void korvaneVariablesList::GenerateFromModules() {
  variables->GenerateFromModules();
  Refresh();
}

void korvaneVariablesList::ImportLadderVariables() { RefreshAndShow(variables->ImportLadderVariables()); }

// The result of exec is dropped: there is no OK or Cancel to tell apart, as changes reach the site
// while the list is open.
void RunVariablesList(korvaneSiteDocument& site, QWidget* parent) {
  korvaneVariablesList dialog(site, parent);
  dialog.exec();
}
