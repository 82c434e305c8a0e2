/*
 * Lays out three address edits and a type list over the model's controls, leaving the exchange of
 * values and the handling of OK to the base form.
 */
#include "config/gui/KorvaneEthernetCfgDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using Korvane32::EthernetCfgModel;

korvaneEthernetCfgDlg::korvaneEthernetCfgDlg(EthernetCfgModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  layout->addLayout(fields);
  layout->addWidget(MakeOkCancel());
  // The edits are made and registered before the rows are added, since Control finds only
  // registered widgets and would return nullptr for them otherwise.
  for (int id : {EthernetCfgModel::kIpAddress, EthernetCfgModel::kGateway, EthernetCfgModel::kSubnetMask})
    MakeEdit(id)->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
  fields->addRow(StaticLabel("IP Address:"), Control(EthernetCfgModel::kIpAddress));
  fields->addRow(StaticLabel("Gateway IP Addr:"), Control(EthernetCfgModel::kGateway));
  fields->addRow(StaticLabel("Subnet Mask:"), Control(EthernetCfgModel::kSubnetMask));
  fields->addRow(StaticLabel("Type:"), MakeList(EthernetCfgModel::kIpType));
  Refresh();
}
