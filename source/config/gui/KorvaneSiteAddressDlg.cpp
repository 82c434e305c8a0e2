#include "config/gui/KorvaneSiteAddressDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using Korvane32::SiteAddressModel;

korvaneSiteAddress::korvaneSiteAddress(SiteAddressModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  layout->addLayout(fields);
  layout->addWidget(MakeOkCancel());
  QLineEdit* address = MakeEdit(SiteAddressModel::kAddress);
  address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), address));
  address->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
  MakeEdit(SiteAddressModel::kDescription)->setMinimumWidth(fontMetrics().averageCharWidth() * 34);
  fields->addRow(StaticLabel("Site Address (0-249):"), address);
  fields->addRow(StaticLabel("Site Description:"), Control(SiteAddressModel::kDescription));
  Refresh();
}

bool RunSiteAddressDialog(Korvane32::SiteAddressFields& fields, QWidget* parent) {
  SiteAddressModel model(fields);
  korvaneSiteAddress dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}
