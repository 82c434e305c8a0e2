/*
 * Builds the settings dialogs for the kinds of port and picks the one to run. Each constructor
 * ties the control ids of its own model to labelled fields, adds OK and Cancel, and calls Refresh
 * last, once its controls exist. RunPortSettingsDialog is the way in from the port configuration
 * dialog: it turns the kind of settings into a dialog class, casts the model to match and reports
 * whether OK closed it. The dialogs hold no state of their own here; the values are the model's
 * business.
 */
#include "config/gui/KorvanePortSettingsDlgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/EthernetCfgModel.h"
#include "config/PortSettingsModels.h"
#include "config/gui/KorvaneEthernetCfgDlg.h"

using namespace Korvane32;

namespace {

// A form of labelled fields above OK and Cancel.
QFormLayout* FieldsOver(QDialog& dialog, QDialogButtonBox* buttons) {
  // Giving the dialog as parent installs this as its top layout, which then owns the nested form
  // layout. The returned form may still be empty: rows added later appear above the buttons,
  // because its place is already taken.
  auto* layout = new QVBoxLayout(&dialog);
  auto* fields = new QFormLayout;
  layout->addLayout(fields);
  layout->addWidget(buttons);
  return fields;
}

}  // namespace

korvanePSTNCfgDlg::korvanePSTNCfgDlg(PstnCfgModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  fields->addRow(StaticLabel("Dial Retries:"), MakeEdit(PstnCfgModel::kRetries));
  fields->addRow(StaticLabel("Dial Timeout (seconds):"), MakeEdit(PstnCfgModel::kTimeout));
  fields->addRow(StaticLabel("On Line Inactivity (seconds):"), MakeEdit(PstnCfgModel::kInactivity));
  fields->addRow(StaticLabel("Hang Up After (seconds):"), MakeEdit(PstnCfgModel::kHangUp));
  layout->addLayout(fields);

  // The modem string, its defaults and the group around them are hidden
  // for GPRS and GPRS2.
  QGroupBox* group = MakeGroup(PstnCfgModel::kStringGroup);
  // Two columns: the string and its label, then a label across both, then the four default buttons
  // two by two. They sit inside the group, so hiding the group hides them as well.
  auto* inside = new QGridLayout(group);
  inside->addWidget(MakeLabel(PstnCfgModel::kInitLabel), 0, 0);
  QLineEdit* init = MakeEdit(PstnCfgModel::kInitString);
  // Room for about 32 average characters, measured in the edit's own font rather than the
  // dialog's. It is a minimum width, not a limit on the length of the text.
  init->setMinimumWidth(init->fontMetrics().averageCharWidth() * 32);
  inside->addWidget(init, 0, 1);
  inside->addWidget(MakeLabel(PstnCfgModel::kDefaultLabel), 1, 0, 1, 2);
  inside->addWidget(MakeButton(PstnCfgModel::kExternalModem), 2, 0);
  inside->addWidget(MakeButton(PstnCfgModel::kM34Board), 2, 1);
  inside->addWidget(MakeButton(PstnCfgModel::kM22Board), 3, 0);
  inside->addWidget(MakeButton(PstnCfgModel::kFalcomGsm), 3, 1);
  layout->addWidget(group);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

korvanePLineCfgDlg::korvanePLineCfgDlg(PLineCfgModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  QFormLayout* fields = FieldsOver(*this, MakeOkCancel());
  fields->addRow(StaticLabel("Attenuation Level (dB):"), MakeEdit(PLineCfgModel::kAttenuation));
  Refresh();
}

// The first three values are typed, while bandwidth and radio mode are picked from lists.
korvaneY2RadioCfgDlg::korvaneY2RadioCfgDlg(Y2RadioCfgModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  QFormLayout* fields = FieldsOver(*this, MakeOkCancel());
  fields->addRow(StaticLabel("Rx Frequency (Hz):"), MakeEdit(Y2RadioCfgModel::kRxFrequency));
  fields->addRow(StaticLabel("Tx Frequency (Hz):"), MakeEdit(Y2RadioCfgModel::kTxFrequency));
  fields->addRow(StaticLabel("Min Rx Detection Level (dB):"), MakeEdit(Y2RadioCfgModel::kDetectLevel));
  fields->addRow(StaticLabel("Bandwidth:"), MakeList(Y2RadioCfgModel::kBandwidth));
  fields->addRow(StaticLabel("Radio Mode:"), MakeList(Y2RadioCfgModel::kRadioMode));
  Refresh();
}

korvaneSSRadioCfgDlg::korvaneSSRadioCfgDlg(SSRadioCfgModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* defaults = new QGroupBox(QStringLiteral(" Select Default String for "), this);
  auto* buttons = new QGridLayout(defaults);
  buttons->addWidget(MakeButton(SSRadioCfgModel::kRadioDefaults), 0, 0);
  buttons->addWidget(MakeButton(SSRadioCfgModel::kPointToPoint), 0, 1);
  buttons->addWidget(MakeButton(SSRadioCfgModel::kPointToMultipoint), 1, 0);
  buttons->addWidget(MakeButton(SSRadioCfgModel::kInternational), 1, 1);
  // Made after the buttons' group but added to the layout before it, so the default string stands
  // at the top, above the buttons that choose a default.
  auto* defaultRow = new QFormLayout;
  defaultRow->addRow(MakeLabel(601), MakeEdit(SSRadioCfgModel::kDefaultString));
  auto* unique = new QGroupBox(QStringLiteral(" Make Network Unique "), this);
  auto* fields = new QFormLayout(unique);
  // The ranges in these labels are plain text; nothing in this constructor limits what the edits
  // take. A changed range has to be changed in the label too.
  fields->addRow(StaticLabel("Vendor ID (16 - 32767):"), MakeEdit(SSRadioCfgModel::kVendorId));
  fields->addRow(StaticLabel("Destination Address (0 - 65535):"), MakeEdit(SSRadioCfgModel::kDestination));
  fields->addRow(StaticLabel("Hopping Pattern (0 - 6):"), MakeEdit(SSRadioCfgModel::kHopping));
  layout->addLayout(defaultRow);
  layout->addWidget(defaults);
  layout->addWidget(unique);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

korvaneTMRCfgDlg::korvaneTMRCfgDlg(TmrCfgModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  QFormLayout* fields = FieldsOver(*this, MakeOkCancel());
  fields->addRow(StaticLabel("On Line Inactivity (seconds):"), MakeEdit(TmrCfgModel::kInactivity));
  fields->addRow(StaticLabel("Hang Up After (seconds):"), MakeEdit(TmrCfgModel::kHangUp));
  Refresh();
}

// `settings` must be the kind that `model` was made for. The casts below are static and unchecked,
// so a mismatched pair would be undefined behaviour; CmConfigure keeps them matched by using one
// value for both calls.
bool RunPortSettingsDialog(PortSettings settings, ConfigDialogModel& model, QWidget* parent) {
  std::unique_ptr<korvaneConfigForm> dialog;
  switch (settings) {
    case PortSettings::Pstn: dialog = std::make_unique<korvanePSTNCfgDlg>(static_cast<PstnCfgModel&>(model), parent); break;
    case PortSettings::PLine: dialog = std::make_unique<korvanePLineCfgDlg>(static_cast<PLineCfgModel&>(model), parent); break;
    case PortSettings::Y2Radio:
      dialog = std::make_unique<korvaneY2RadioCfgDlg>(static_cast<Y2RadioCfgModel&>(model), parent);
      break;
    case PortSettings::SsRadio:
      dialog = std::make_unique<korvaneSSRadioCfgDlg>(static_cast<SSRadioCfgModel&>(model), parent);
      break;
    case PortSettings::Tmr: dialog = std::make_unique<korvaneTMRCfgDlg>(static_cast<TmrCfgModel&>(model), parent); break;
    case PortSettings::Ethernet:
      dialog = std::make_unique<korvaneEthernetCfgDlg>(static_cast<EthernetCfgModel&>(model), parent);
      break;
  }
  // A kind without a case leaves the pointer null, which gives false without showing anything.
  // Otherwise exec blocks until the dialog closes, and the unique_ptr destroys it on return
  // instead of leaving it to the parent.
  return dialog && dialog->exec() == QDialog::Accepted;
}
