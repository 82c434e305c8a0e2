/*
 * Shows the site's system parameters in two columns and runs the dialog on the caller's texts. The
 * constructor works in two passes: it first makes a control for each id the model lists, then
 * fetches them by id to place them in rows.
 */
#include "config/gui/KorvaneSysParametersDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using M = Korvane32::SysParametersModel;

KorvaneSysParameters::KorvaneSysParameters(M& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  // A new parameter needs both its id in ControlIds, to get an edit here, and a row below, to get
  // a place in the layout. The RTU type is skipped because it is made as a list instead.
  for (int id : model.ControlIds())
    if (id != M::kRtuType) MakeEdit(id)->setMinimumWidth(fontMetrics().averageCharWidth() * 12);
  MakeList(M::kRtuType);

  auto* general = new QFormLayout;
  general->addRow(StaticLabel("RTU/CPU Type:"), Control(M::kRtuType));
  general->addRow(StaticLabel("I/O Scan Interval (msec):"), Control(M::kIoScanInterval));
  general->addRow(StaticLabel("System Id (1-FF hex):"), Control(M::kSystemId));
  general->addRow(StaticLabel("RTU Status Register:"), Control(M::kStatusRegister));
  general->addRow(StaticLabel("DNP Base Register:"), Control(M::kDnp3BaseRegister));

  auto* comms = new QGroupBox(QStringLiteral("Comms Parameters"), this);
  auto* commsFields = new QFormLayout(comms);
  commsFields->addRow(StaticLabel("Comms Priority (0=hi 1=med 2=lo):"), Control(M::kCommsPriority));
  commsFields->addRow(StaticLabel("Global Retries:"), Control(M::kCommsRetries));
  commsFields->addRow(StaticLabel("Global Timeout (msec):"), Control(M::kCommsTimeout));
  commsFields->addRow(StaticLabel("Quiet Time before Tx (msec):"), Control(M::kQuietBeforeTx));
  commsFields->addRow(StaticLabel("Update Register Blocks:"), Control(M::kUpdateRegBlocks));
  commsFields->addRow(StaticLabel("Update Hardware Blocks:"), Control(M::kUpdateHwBlocks));

  auto* power = new QGroupBox(QStringLiteral("I/O Power Saving Control"), this);
  auto* powerFields = new QFormLayout(power);
  powerFields->addRow(StaticLabel("Interval (sec, 0=no saving):"), Control(M::kPowerInterval));
  powerFields->addRow(StaticLabel("Warmup time (sec):"), Control(M::kWarmUpTime));
  powerFields->addRow(StaticLabel("Sample Time (sec):"), Control(M::kSampleTime));

  auto* left = new QVBoxLayout;
  left->addLayout(general);
  left->addWidget(power);
  // The stretch takes up the spare height, so the general fields and the power box stay together
  // at the top of the left column.
  left->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  // Without the top alignment the box would be stretched to the height of the row.
  columns->addWidget(comms, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

bool RunSysParametersDialog(Korvane32::SysParameterFields& fields, QWidget* parent) {
  // Declared before the dialog, so it is destroyed after the form that refers to it.
  M model(fields);
  KorvaneSysParameters dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}
