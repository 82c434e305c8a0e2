/*
 * Lets the user edit the address, name and description of a project site. The constructor fills
 * the edits from the caller's transfer record, and CmOk copies three of them back once the address
 * has parsed. The record is held by reference, so it must outlive the dialog; Cancel leaves it as
 * it was.
 */
#include "site/gui/KorvaneProjectSiteCfg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/Text.h"
#include "site/ProjectModel.h"
#include "site/TextField.h"

namespace {

constexpr const char* kCaption = "Site Address And Description";

template <std::size_t N>
QLineEdit* FieldEdit(QWidget* parent, const char (&field)[N], int id) {
  auto* edit = new QLineEdit(platform::gui::ToQString(FieldText(field)), parent);
  // One character of the field is kept for the terminating NUL, so the edit accepts N - 1.
  edit->setMaxLength(static_cast<int>(N - 1));
  edit->setObjectName(QStringLiteral("edit%1").arg(id));
  return edit;
}

template <std::size_t N>
void TakeText(char (&field)[N], const QLineEdit* edit) {
  CopyField(field, platform::gui::FromQString(edit->text()));
}

}  // namespace

korvaneProjectSiteCfg::korvaneProjectSiteCfg(QWidget* parent, korvaneProjectSiteCfgXfer& transfer)
    : QDialog(parent), transfer(transfer) {
  setWindowTitle(QString::fromLatin1(kCaption));
  filename = FieldEdit(this, transfer.sitePath, 40202);
  // FieldEdit decoded the path as ordinary text; a file name has its own conversion, so the text
  // is set again.
  filename->setText(platform::gui::FileNameToQString(FieldText(transfer.sitePath)));
  filename->setReadOnly(true);
  filename->setEnabled(false);
  address = FieldEdit(this, transfer.address, 40200);
  name = FieldEdit(this, transfer.name, 40203);
  description = FieldEdit(this, transfer.description, 40201);
  filename->setMinimumWidth(filename->fontMetrics().averageCharWidth() * 48);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Filename:"), filename);
  form->addRow(QStringLiteral("Site Address (1-249):"), address);
  form->addRow(QStringLiteral("Site Name:"), name);
  form->addRow(QStringLiteral("Site Description:"), description);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through CmOk and not straight to accept, as the address has to be checked before
  // anything closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &korvaneProjectSiteCfg::CmOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  address->setFocus();
}

void korvaneProjectSiteCfg::CmOk() {
  // The label's range holds: a site address must be one an RTU can have.
  if (!ParseProjectSiteAddress(platform::gui::FromQString(address->text()))) {
    platform::MessageBox("Invalid site address.\nSpecify an address in range (1-249).", kCaption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // Nothing has been copied into the record yet. With the old text selected, the next typing
    // replaces it.
    address->setFocus();
    address->selectAll();
    return;
  }
  // The file is shown only; the record keeps it as it came.
  TakeText(transfer.address, address);
  TakeText(transfer.name, name);
  TakeText(transfer.description, description);
  accept();
}
