/*
 * Lets the user edit a date and a time in a modal dialog and passes both back as typed, without
 * parsing them.
 */
#include "rtutools/gui/KorvaneRTClock.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/gui/Text.h"

using namespace Korvane32;

korvaneRTClock::korvaneRTClock(QWidget* parent, int /*resourceId*/)
    : QDialog(parent), date(new QLineEdit(this)), time(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Real Time Clock"));
  date->setObjectName(QString::number(kDateEdit));
  time->setObjectName(QString::number(kTimeEdit));
  // Both fields share one limit, so neither text can come back longer than kClockTextLimit
  // characters.
  for (QLineEdit* edit : {date, time}) edit->setMaxLength(static_cast<int>(kClockTextLimit));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Enter Date (DD/MM/YYYY):"), date);
  fields->addRow(QStringLiteral("Enter Time (HH:MM:SS):"), time);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(fields);
  whole->addWidget(buttons);
}

bool korvaneRTClock::Execute(RtClockTransfer& transfer) {
  // Filled on each call, so a dialog run again shows the transfer's present texts and not those of
  // an earlier, cancelled edit.
  date->setText(platform::gui::ToQString(transfer.date));
  time->setText(platform::gui::ToQString(transfer.time));
  date->setFocus();
  // The transfer is written only after this test, so Cancel leaves both of its texts as they were.
  if (exec() != QDialog::Accepted) return false;
  transfer.date = platform::gui::FromQString(date->text());
  transfer.time = platform::gui::FromQString(time->text());
  return true;
}
