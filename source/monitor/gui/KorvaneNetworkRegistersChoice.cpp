/*
 * Asks for a network RTU's number and a kind of register, and leaves the answers in rtuNumber and
 * kind once OK accepts them. The constructor fills the dialog from theChoiceXfer and CmOk writes
 * back to it, so the typed number outlives the dialog object. A radio click changes kind at once,
 * while rtuNumber is set only after the number has passed its check.
 */
#include "monitor/gui/KorvaneNetworkRegistersChoice.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

#include "comms/KorvaneV2Comms.h"
#include "monitor/RegisterGrid.h"
#include "platform/MessageBox.h"

using namespace Korvane32;

namespace {

korvaneNetworkRegistersChoiceXfer theChoiceXfer;

constexpr int kKindIds[] = {421, 422, 423};
constexpr const char* kKindNames[] = {"Registers", "Digitals", "Analogs"};

}  // namespace

korvaneNetworkRegistersChoice::korvaneNetworkRegistersChoice(QWidget* parent, int /*resourceId*/) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Network RTU Registers Overview"));
  // Each opening starts with "Registers"; the number typed last stays.
  theChoiceXfer.registers = 1;
  theChoiceXfer.digitals = theChoiceXfer.analogs = 0;

  rtuEdit = new QLineEdit(QString::fromLatin1(theChoiceXfer.rtuText), this);
  rtuEdit->setObjectName(QString::number(kRtuEdit));
  rtuEdit->setMaxLength(3);
  auto* number = new QFormLayout;
  number->addRow(QStringLiteral("Network RTU Number (1-249):"), rtuEdit);

  auto* group = new QGroupBox(QStringLiteral(" Register Type "), this);
  auto* radios = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    kinds[i] = new QRadioButton(QString::fromLatin1(kKindNames[i]), group);
    kinds[i]->setObjectName(QString::number(kKindIds[i]));
    radios->addWidget(kinds[i]);
    connect(kinds[i], &QRadioButton::clicked, this, [this, i] { kind = static_cast<std::uint8_t>(i + 1); });
  }
  // setChecked does not emit clicked, so kind is set by hand to agree with the button shown.
  kinds[0]->setChecked(true);
  kind = 1;

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { CmOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* whole = new QVBoxLayout(this);
  whole->addLayout(number);
  whole->addWidget(group);
  whole->addWidget(buttons);
}

// Takes a kind from 1 to 3; any other value gives nullptr.
QRadioButton* korvaneNetworkRegistersChoice::KindButton(int chosen) const {
  return chosen >= 1 && chosen <= 3 ? kinds[chosen - 1] : nullptr;
}

void korvaneNetworkRegistersChoice::CmOk() {
  const QByteArray typed = rtuEdit->text().toLatin1().left(3);
  // Cleared first, as a shorter number would keep the tail of the old one: 12 copied over 249
  // would read 129. At most three characters are copied, so the fourth stays the terminator.
  std::memset(theChoiceXfer.rtuText, 0, sizeof theChoiceXfer.rtuText);
  std::memcpy(theChoiceXfer.rtuText, typed.constData(), static_cast<std::size_t>(typed.size()));
  theChoiceXfer.registers = kind == 1;
  theChoiceXfer.digitals = kind == 2;
  theChoiceXfer.analogs = kind == 3;
  // The text is stored before this check, so a refused number is still what the next opening shows
  // if the user then cancels.
  const auto number = NetworkRtuNumber(typed.toStdString());
  if (!number) {
    platform::MessageBox(kNetworkRtuRangeMessage, "Network Registers",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TASKMODAL);
    rtuEdit->setFocus();
    return;
  }
  rtuNumber = static_cast<std::uint8_t>(*number);
  accept();
  // Reached only with an accepted number; a refused one has returned above and notifies nobody.
  theComms.gadgetNotifier.Notify(0);
}
