/*
 * Lays out the configuration dialogs of the I/O modules and runs the one that fits a resource
 * number. RunModuleDialog picks the class, shows it modally and reports whether it was accepted.
 * Each constructor only makes widgets for its model's control ids and arranges them; the base form
 * carries the values both ways and asks the model on OK. Edits reach the model as they are made,
 * so after Cancel it may already hold changed values and the caller has to go by the result.
 */
#include "config/gui/KorvaneIOModuleDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Korvane32;

namespace {

// The slot edit, narrow as its three characters.
QLineEdit* SlotEdit(QLineEdit* edit, const QWidget& dialog) {
  // A maximum width is set because a form layout may otherwise stretch the edit across the whole
  // field column.
  edit->setMaximumWidth(dialog.fontMetrics().averageCharWidth() * 8);
  return edit;
}

}  // namespace

korvaneIOModuleAddDlg::korvaneIOModuleAddDlg(IOModuleAddModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(IOModuleAddModel::kSlot), *this));
  form->addRow(StaticLabel("Module Type:"), MakeList(IOModuleAddModel::kType));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(IOModuleAddModel::kScanPriority));
  LayOutWithOkCancel(form);
}

// Serves the resource numbers that have no case of their own in RunModuleDialog.
korvaneIOModuleConfigDlg::korvaneIOModuleConfigDlg(IOModuleGenericConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = IOModuleGenericConfigModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(M::kSlot), *this));
  form->addRow(StaticLabel("Module Type:"), MakeList(M::kType));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(M::kScanPriority));
  LayOutWithOkCancel(form);
}

korvaneQA34ModuleConfigDlg::korvaneQA34ModuleConfigDlg(QA34ModuleConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = QA34ModuleConfigModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(M::kSlot), *this));
  // The scan rate shares the narrow width of the slot edit, so the two line up.
  form->addRow(StaticLabel("Scan Rate (secs):"), SlotEdit(MakeEdit(M::kScanRate), *this));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(M::kScanPriority));
  LayOutWithOkCancel(form);
}

korvaneQU32ModuleConfigDlg::korvaneQU32ModuleConfigDlg(QU32ModuleConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = QU32ModuleConfigModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(M::kSlot), *this));
  // The check box carries its own caption from the model; the empty label keeps it in the column
  // of the other fields.
  form->addRow(QString(), MakeCheck(M::kFailsafe));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(M::kScanPriority));
  LayOutWithOkCancel(form);
}

korvaneQA40ModuleConfigDlg::korvaneQA40ModuleConfigDlg(QA40ModuleConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = QA40ModuleConfigModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(M::kSlot), *this));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(M::kScanPriority));
  form->addRow(StaticLabel("Channel Range:"), MakeList(M::kRange));
  LayOutWithOkCancel(form);
}

korvaneFY41ModuleConfigDlg::korvaneFY41ModuleConfigDlg(FY41ModuleConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = FY41ModuleConfigModel;
  auto* form = new QFormLayout;
  form->addRow(StaticLabel("Slot Address:"), SlotEdit(MakeEdit(M::kSlot), *this));
  form->addRow(StaticLabel("Scan Priority:"), MakeList(M::kScanPriority));
  form->addRow(StaticLabel("Battery Type:"), MakeList(M::kBatteryType));
  form->addRow(StaticLabel("Battery Capacity:"), MakeList(M::kCapacity));
  LayOutWithOkCancel(form);
}

namespace Korvane32 {

// Arranges nested groups instead of one form, so it builds its outer layout itself and must call
// MakeOkCancel and Refresh at the end, which LayOutWithOkCancel does for the smaller dialogs.
korvaneQD40ModuleConfigDlg::korvaneQD40ModuleConfigDlg(QD40ModuleConfigModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  using M = QD40ModuleConfigModel;
  const int chars = fontMetrics().averageCharWidth();
  // Limits an edit to a number of average characters and returns it, so that it can be made,
  // narrowed and placed in one expression.
  auto narrow = [chars](QLineEdit* edit, int width) {
    edit->setMaximumWidth(chars * width);
    return edit;
  };

  auto* top = new QHBoxLayout;
  top->addWidget(StaticLabel("Slot Address:"));
  top->addWidget(narrow(MakeEdit(M::kSlot), 6));
  top->addSpacing(chars * 4);
  top->addWidget(StaticLabel("Scan Priority:"));
  top->addWidget(MakeList(M::kScanPriority));
  top->addStretch();

  auto* channels = new QGroupBox(this);
  // The Make functions create widgets as children of the dialog; adding them to this grid moves
  // them into the group box, while their ids stay registered with the form.
  auto* grid = new QGridLayout(channels);
  grid->addWidget(StaticLabel("Channel\nInversion"), 0, 0);
  grid->addWidget(StaticLabel("Sequence\n-Of-Events"), 0, 1);
  // Control ids run on from the first one, so the model must number the 16 channels without gaps.
  // Row 0 holds the headings: channel index 0 goes to row 1 and index 15 to row 16, which leaves
  // rows 17 and 18 for the buttons.
  for (int channel = 0; channel < 16; ++channel) {
    grid->addWidget(MakeCheck(M::kFirstInversion + channel), channel + 1, 0);
    grid->addWidget(MakeCheck(M::kFirstSoe + channel), channel + 1, 1);
  }
  // These buttons run the model's command, and the Refresh after it shows the result in the check
  // boxes.
  grid->addWidget(MakeButton(M::kInvertAllOn), 17, 0);
  grid->addWidget(MakeButton(M::kInvertAllOff), 18, 0);
  grid->addWidget(MakeButton(M::kSoeAllOn), 17, 1);
  grid->addWidget(MakeButton(M::kSoeAllOff), 18, 1);

  auto* filters = new QGroupBox(QStringLiteral("Debounce Filters"), this);
  auto* filterForm = new QFormLayout(filters);
  const char* filterNames[] = {"Ch. 1-4", "Ch. 5-8", "Ch. 9-12", "Ch. 13-16"};
  // Each filter covers four channels: i = 2 takes the third list, labelled "Ch. 9-12".
  for (int i = 0; i < 4; ++i) filterForm->addRow(StaticLabel(filterNames[i]), MakeList(M::kFirstFilter + i));

  auto* counters = new QGroupBox(QStringLiteral("Counter Inputs"), this);
  auto* counterGrid = new QGridLayout(counters);
  counterGrid->addWidget(StaticLabel("Type"), 0, 1);
  counterGrid->addWidget(StaticLabel("DI Channel\n1 - 16"), 0, 2);
  counterGrid->addWidget(StaticLabel("Variable"), 0, 3);
  // Seven counters are numbered from 1 on screen but from 0 in their ids: k = 6 is shown as 7, in
  // row 7, and uses the first id of each kind plus 6.
  for (int k = 0; k < 7; ++k) {
    counterGrid->addWidget(new QLabel(QString::number(k + 1), counters), k + 1, 0);
    counterGrid->addWidget(MakeList(M::kFirstCounterType + k), k + 1, 1);
    counterGrid->addWidget(narrow(MakeEdit(M::kFirstCounterChannel + k), 6), k + 1, 2);
    counterGrid->addWidget(MakeLabel(M::kFirstRegisterText + k), k + 1, 3);
  }
  // The eighth register text has no type or channel beside it, so it stands alone in row 8,
  // outside the loop.
  counterGrid->addWidget(MakeLabel(M::kFirstRegisterText + 7), 8, 3);
  // All eight labels are registered by now, so Control finds each of them. The minimum width holds
  // the column open while a text is empty or short, as a change of text alone does not resize the
  // dialog.
  for (int i = 0; i < 8; ++i) Control(M::kFirstRegisterText + i)->setMinimumWidth(chars * 15);

  auto* log = new QFormLayout;
  log->addRow(StaticLabel("User Type:"), narrow(MakeEdit(M::kUserType), 6));
  log->addRow(StaticLabel("Priority:"), narrow(MakeEdit(M::kPriority), 6));
  log->addRow(StaticLabel("Base Reg:"), narrow(MakeEdit(M::kBaseRegister), 10));
  log->addRow(StaticLabel("Mapping:"), MakeList(M::kMapping));
  log->addRow(StaticLabel("ON Status Reg:"), narrow(MakeEdit(M::kOnRegister), 10));
  log->addRow(StaticLabel("OFF Status Reg:"), narrow(MakeEdit(M::kOffRegister), 10));

  auto* right = new QVBoxLayout;
  right->addWidget(filters);
  right->addWidget(counters);
  right->addLayout(log);
  // The stretch takes up spare height, so the groups keep to the top beside the taller channel
  // column.
  right->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(channels);
  middle->addLayout(right);

  // The outer layout is installed on the dialog itself and takes over the nested ones; OK and
  // Cancel come below them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

}  // namespace Korvane32

// The resource number alone decides the cast, and static_cast checks nothing at run time: the
// model must really be of the class whose kResource is passed. A model with a dialog of its own
// needs a case here, or it is treated as an IOModuleGenericConfigModel.
bool RunModuleDialog(ConfigDialogModel& model, int resource, QWidget* parent) {
  std::unique_ptr<korvaneConfigForm> dialog;
  switch (resource) {
    case IOModuleAddModel::kResource:
      dialog = std::make_unique<korvaneIOModuleAddDlg>(static_cast<IOModuleAddModel&>(model), parent);
      break;
    case QA34ModuleConfigModel::kResource:
      dialog = std::make_unique<korvaneQA34ModuleConfigDlg>(static_cast<QA34ModuleConfigModel&>(model), parent);
      break;
    case QU32ModuleConfigModel::kResource:
      dialog = std::make_unique<korvaneQU32ModuleConfigDlg>(static_cast<QU32ModuleConfigModel&>(model), parent);
      break;
    case QA40ModuleConfigModel::kResource:
      dialog = std::make_unique<korvaneQA40ModuleConfigDlg>(static_cast<QA40ModuleConfigModel&>(model), parent);
      break;
    case FY41ModuleConfigModel::kResource:
      dialog = std::make_unique<korvaneFY41ModuleConfigDlg>(static_cast<FY41ModuleConfigModel&>(model), parent);
      break;
    case QD40ModuleConfigModel::kResource:
      dialog = std::make_unique<korvaneQD40ModuleConfigDlg>(static_cast<QD40ModuleConfigModel&>(model), parent);
      break;
    default:
      dialog = std::make_unique<korvaneIOModuleConfigDlg>(static_cast<IOModuleGenericConfigModel&>(model), parent);
      break;
  }
  // exec blocks until the dialog closes. The unique_ptr then destroys it on return, so it does not
  // linger as a child of the parent, and the model remains with the caller.
  return dialog->exec() == QDialog::Accepted;
}
