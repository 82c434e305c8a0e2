/*
 * Runs one modal question over the caller's transfer: the constructor fills the list of places for
 * the driver family, then Execute copies the texts and selection in, blocks in exec and copies the
 * answer back. The offset travels as plain text, and nothing here checks that it is a number.
 */
#include "rtutools/gui/DownloadFwDriverDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/Text.h"

using namespace Korvane32;
using platform::gui::FromQString;
using platform::gui::ToQString;

DownloadFwDriverDlg::DownloadFwDriverDlg(int driverFamily)
    : QDialog(nullptr), places(new QComboBox(this)), offset(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Download Firmware Driver"));
  places->setObjectName(QString::number(kPlaceCombo));
  // Items keep the order of DriverPlaces, so the combo index can serve as the transfer's
  // selection.
  for (const std::string& place : DriverPlaces(driverFamily)) places->addItem(ToQString(place));
  offset->setObjectName(QString::number(kOffsetEdit));
  offset->setMaxLength(kOffsetLimit);
  auto* whole = new QVBoxLayout(this);
  const int ids[3] = {kSizeLine, kAreaLine, kSramLine};
  for (int i = 0; i < 3; ++i) {
    lines[i] = new QLabel(this);
    lines[i]->setObjectName(QString::number(ids[i]));
    whole->addWidget(lines[i]);
  }
  auto* offsetRow = new QHBoxLayout;
  offsetRow->addWidget(offset);
  offsetRow->addWidget(new QLabel(QStringLiteral("kB"), this));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Download to:"), places);
  fields->addRow(QStringLiteral("At address offset:"), offsetRow);
  whole->addLayout(fields);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  whole->addWidget(buttons);
}

bool DownloadFwDriverDlg::Execute(DriverDialogTransfer& transfer) {
  const std::string* texts[3] = {&transfer.sizeLine, &transfer.areaLine, &transfer.sramLine};
  for (int i = 0; i < 3; ++i) lines[i]->setText(ToQString(texts[i]->substr(0, kLineLimit)));
  offset->setText(ToQString(transfer.addressText));
  // A selection outside the list goes to the nearest item: with two places, -1 becomes 0 and 5
  // becomes 1. The list must have an item, as std::clamp needs an upper bound not below 0.
  places->setCurrentIndex(std::clamp(transfer.selection, 0, places->count() - 1));
  offset->setFocus();
  // Cancel returns before the transfer is written, so it keeps its old values.
  if (exec() != QDialog::Accepted) return false;
  transfer.addressText = FromQString(offset->text());
  transfer.selection = places->currentIndex();
  return true;
}
