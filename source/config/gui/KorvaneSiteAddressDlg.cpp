#include "config/gui/KorvaneSiteAddressDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using Korvane32::SiteAddressModel;

korvaneSiteAddress::korvaneSiteAddress(SiteAddressModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  // The fields are made before OK and Cancel: the tab order follows the
  // layout, and the address takes the focus when the dialog opens.
  QLineEdit* address = MakeEdit(SiteAddressModel::kAddress);
  address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), address));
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
