#include "config/gui/KorvaneSiteAddressDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using Korvane32::SiteAddressModel;

korvaneSiteAddress::korvaneSiteAddress(SiteAddressModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  // The fields are made before OK and Cancel: the tab order follows the
  // layout, and the address takes the focus when the dialog opens.
  // The address takes whatever is typed, a sign or an exponent too: the
  // command refuses what is not an address and says why, rather than the
  // field dropping characters so that "-1" would read as 1.
  QLineEdit* address = MakeEdit(SiteAddressModel::kAddress);
  address->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
  MakeEdit(SiteAddressModel::kDescription)->setMinimumWidth(fontMetrics().averageCharWidth() * 34);
  auto* fields = new QFormLayout;
  fields->addRow(StaticLabel("Site Address (0-249):"), address);
  fields->addRow(StaticLabel("Site Description:"), Control(SiteAddressModel::kDescription));
  LayOutWithOkCancel(fields);
  address->setFocus();
}

bool RunSiteAddressDialog(Korvane32::SiteAddressFields& fields, QWidget* parent) {
  SiteAddressModel model(fields);
  korvaneSiteAddress dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}
