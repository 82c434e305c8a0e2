/*
 * A modal dialog turns three flags of a transfer record into check boxes and back. Execute fills
 * the boxes, runs the dialog and writes the flags only after OK, so one record can be passed in
 * again and opens with the last accepted choice.
 */
#include "rtutools/gui/KorvaneReadLocalRegs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

using namespace Korvane32;

namespace {

QCheckBox* NewBox(QWidget* parent, const char* text, int id) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  // The object name is the id in decimal, so 201 gives "201" and findChild can reach the box by
  // it.
  box->setObjectName(QString::number(id));
  return box;
}

}  // namespace

korvaneReadLocalRegs::korvaneReadLocalRegs(QWidget* parent, int /*resourceId*/)
    : QDialog(parent),
      localRegisters(NewBox(this, "Local Registers", kLocalRegisters)),
      eventLogPointers(NewBox(this, "EventLog Pointer Registers", kEventLogPointers)),
      commsCounters(NewBox(this, "Comms Counter Registers", kCommsCounters)) {
  setWindowTitle(QStringLiteral("Read RTU Variables to file"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* whole = new QVBoxLayout(this);
  for (QCheckBox* box : {localRegisters, eventLogPointers, commsCounters}) whole->addWidget(box);
  whole->addStretch();
  whole->addWidget(buttons);
  // 165 by 92 dialog units at the application's 8-point font.
  resize(fontMetrics().averageCharWidth() * 165 / 4, fontMetrics().height() * 92 / 8);
}

// An id other than the three gives null, so a caller with a free id has to test the result.
QCheckBox* korvaneReadLocalRegs::Box(int id) const {
  if (id == kLocalRegisters) return localRegisters;
  if (id == kEventLogPointers) return eventLogPointers;
  if (id == kCommsCounters) return commsCounters;
  return nullptr;
}

bool korvaneReadLocalRegs::Execute(korvaneReadLocalRegsXfer& transfer) {
  // Any non-zero flag shows as ticked, but OK stores exactly 1 or 0: a 5 that comes in goes out as
  // 1.
  localRegisters->setChecked(transfer.localRegisters != 0);
  eventLogPointers->setChecked(transfer.eventLogPointers != 0);
  commsCounters->setChecked(transfer.commsCounters != 0);
  // Cancel returns before the first write, which leaves the record as the caller passed it.
  if (exec() != QDialog::Accepted) return false;
  transfer.localRegisters = localRegisters->isChecked() ? 1 : 0;
  transfer.eventLogPointers = eventLogPointers->isChecked() ? 1 : 0;
  transfer.commsCounters = commsCounters->isChecked() ? 1 : 0;
  return true;
}
