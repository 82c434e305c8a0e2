/*
 * Asks the user for an RTU address in a modal dialog and hands back the typed text, which nothing
 * here turns into a number or checks against a range.
 */
#include "rtutools/gui/KorvaneDownloadFirmwareDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/gui/Text.h"

korvaneDownloadFirmwareDlg::korvaneDownloadFirmwareDlg(QWidget* parent, int /*resourceId*/)
    : QDialog(parent), address(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Firmware Download"));
  address->setObjectName(QString::number(kAddressEdit));
  // Three characters are enough for the highest address, 249, but letters or 999 fit as well.
  address->setMaxLength(3);
  auto* whole = new QVBoxLayout(this);
  for (const char* line : {"Enter RTU address for download.",
                           " 0 for download to local RTU (via RS232 serial link at 115.2kBaud )",
                           " 1 - 249 for remote download to specified RTU over network"})
    whole->addWidget(new QLabel(QString::fromLatin1(line), this));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("RTU Address:"), address);
  whole->addLayout(fields);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  whole->addWidget(buttons);
}

std::optional<std::string> korvaneDownloadFirmwareDlg::Execute(const std::string& initial) {
  address->setText(platform::gui::ToQString(initial));
  // Selected after setText, which drops a selection, so that the first key typed replaces the
  // initial address.
  address->selectAll();
  address->setFocus();
  // Cancel gives nullopt, while OK on an empty field gives an empty string, so callers can tell
  // the two apart.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return platform::gui::FromQString(address->text());
}
