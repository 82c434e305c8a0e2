/*
 * A modal dialog edits a TerminalChoice: local or remote port, RTU address, port number, echo and
 * VT100. Execute copies the choice into the controls, runs the dialog and copies everything back
 * on OK only. Address and port travel as text in both directions, so turning them into numbers is
 * left to the code that uses the choice.
 */
#include "rtutools/gui/KorvaneTerminalDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

// Counts characters, not a numeric range; it also cuts text set by the program, so "1234" would
// show as "123".
constexpr int kNumberLength = 3;

// Hands back the same pointer with its own type, which lets a control be created and named inside
// the constructor's initializer list.
template <typename Control>
Control* Named(Control* control, int id) {
  control->setObjectName(QString::number(id));
  return control;
}

QLineEdit* NumberEdit(QWidget* parent, int id) {
  auto* edit = Named(new QLineEdit(parent), id);
  edit->setMaxLength(kNumberLength);
  edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 8);
  return edit;
}

}  // namespace

korvaneTerminalDlg::korvaneTerminalDlg(QWidget* parent, int /*resourceId*/)
    : QDialog(parent),
      localPort(Named(new QRadioButton(QStringLiteral("Local PC Port"), this), kLocalPort)),
      remotePort(Named(new QRadioButton(QStringLiteral("Remote RTU Port:"), this), kRemotePort)),
      rtuAddress(NumberEdit(this, kRtuAddress)),
      portNumber(NumberEdit(this, kPortNumber)),
      echo(Named(new QCheckBox(QStringLiteral("Echo Characters"), this), kEcho)),
      vt100(Named(new QCheckBox(QStringLiteral("VT100 emulation"), this), kVt100)) {
  setWindowTitle(QString::fromLatin1(kTerminalCaption));
  // Made without a parent: addLayout below gives it to the outer layout, which then owns it. The
  // two edits already belong to the dialog.
  auto* remote = new QFormLayout;
  remote->setContentsMargins(24, 0, 0, 0);
  remote->addRow(QStringLiteral("RTU Address:"), rtuAddress);
  remote->addRow(QStringLiteral("Port Number:"), portNumber);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Help has no page of its own here: the button does nothing.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [] {});
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(localPort);
  whole->addWidget(remotePort);
  whole->addLayout(remote);
  whole->addWidget(echo);
  whole->addWidget(vt100);
  whole->addStretch();
  whole->addWidget(buttons);
}

bool korvaneTerminalDlg::Execute(TerminalChoice& choice) {
  // Radio buttons with the same parent exclude each other, so if both flags came in true, the
  // later call would win and Remote would be selected.
  localPort->setChecked(choice.localPort);
  remotePort->setChecked(choice.remotePort);
  rtuAddress->setText(platform::gui::ToQString(choice.rtuAddress));
  portNumber->setText(platform::gui::ToQString(choice.portNumber));
  echo->setChecked(choice.echo);
  vt100->setChecked(choice.vt100);
  // Cancel or closing the dialog leaves the choice untouched, including text already typed.
  if (exec() != QDialog::Accepted) return false;
  choice.localPort = localPort->isChecked();
  choice.remotePort = remotePort->isChecked();
  choice.rtuAddress = platform::gui::FromQString(rtuAddress->text());
  choice.portNumber = platform::gui::FromQString(portNumber->text());
  choice.echo = echo->isChecked();
  choice.vt100 = vt100->isChecked();
  return true;
}
