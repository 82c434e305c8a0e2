/*
 * Lets the user edit the PC's port settings and passes an accepted choice on to the settings file
 * and the link. CmPCPort reads the stored settings, or takes the defaults, and opens the dialog,
 * which turns them into texts and list positions in a transfer object and fills its controls from
 * that. OK copies the controls back into the object and has it checked; a refusal leaves the
 * dialog open. Once it is accepted, CmPCPort builds new settings from the same object and applies
 * them, while Cancel applies nothing.
 */
#include "comms/gui/KorvanePCSetupDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "comms/KorvaneV2Comms.h"
#include "comms/PcPortConfigurator.h"
#include "platform/MessageBox.h"
#include "platform/gui/TabOrder.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;
using platform::gui::FromQString;
using platform::gui::ToQString;

namespace {

// Filling the emptied list makes its first entry current, so callers choose the index afterwards.
void SetTexts(QComboBox& list, const std::vector<std::string>& entries) {
  list.clear();
  for (const std::string& entry : entries) list.addItem(ToQString(entry));
}

// A field holds its text limit, or a longer setting whole: nothing is cut.
void ShowText(QLineEdit& edit, const std::string& text, std::size_t limit) {
  // The limit goes first because QLineEdit cuts a text set beyond it: with a limit of 15 and a
  // stored text of 20 characters, the field is widened to 20 before the text arrives.
  edit.setMaxLength(static_cast<int>(std::max(limit, text.size())));
  edit.setText(ToQString(text));
}

// A number field takes a typed or pasted number whole: OK refuses one it
// cannot hold, where a cut one would read as another number.
void ShowNumber(QLineEdit& edit, const std::string& text) { edit.setText(ToQString(text)); }

}  // namespace

korvanePCSetupDlg::korvanePCSetupDlg(QWidget* parent, const IPcPortsInfo& settings, korvanePCSetupDlgXfer& transfer,
                                     int /*resourceId*/, PcPortList ports)
    : QDialog(parent),
      settings(settings),
      transfer(transfer),
      ports(std::move(ports)),
      ipAddress(new QLineEdit(this)),
      timeout(new QLineEdit(this)),
      pcAddress(new QLineEdit(this)),
      retries(new QLineEdit(this)),
      portList(new QComboBox(this)),
      speedList(new QComboBox(this)),
      repeatList(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("PC Communication Setup"));
  const std::pair<QWidget*, int> ids[] = {{ipAddress, kIpAddress}, {timeout, kTimeout},   {pcAddress, kPcAddress},
                                          {retries, kRetries},     {portList, kPortList}, {speedList, kSpeedList},
                                          {repeatList, kRepeatList}};
  // Each control's object name is its id in decimal, so it can be found by number.
  for (const auto& [widget, id] : ids) widget->setObjectName(QString::number(id));
  repeatList->setEditable(true);
  // Any rate can be typed, and pressing Enter does not add it to the list.
  repeatList->setInsertPolicy(QComboBox::NoInsert);
  // Resource order, each control beside its label.
  const std::pair<const char*, QWidget*> rows[] = {
      {"PC Port:", portList},
      {"IP Address (Ethernet only):", ipAddress},
      {"Baud Rate (Serial only):", speedList},
      {"Comms Timeout (sec):", timeout},
      {"Comms Repeat Rate (sec):", repeatList},
      {"PC's Network Address (251-255):", pcAddress},
      {"Number Of Retries:", retries},
  };
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& [label, control] : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    grid->addWidget(control, row++, 1);
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  // 1 and 2 are the Windows ids IDOK and IDCANCEL, in the same decimal form as the other names.
  ok->setObjectName(QStringLiteral("1"));
  cancel->setObjectName(QStringLiteral("2"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before SetupWindow fills the list, so the slot already runs during construction and
  // may use only what exists by then.
  connect(portList, &QComboBox::currentIndexChanged, this, [this] { CbnPortSelChange(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(grid);
  whole->addLayout(buttons);
  platform::gui::TabInLayoutOrder(*this);
  SetupWindow();
}

// Replaces whatever the caller's transfer object held. The address field is set explicitly at the
// end because the port list signals only when its index changes.
void korvanePCSetupDlg::SetupWindow() {
  transfer = PcSetupFields(settings, ports);
  TransferToControls();
  ipAddress->setEnabled(IsTcpSelected());
}

void korvanePCSetupDlg::TransferToControls() {
  SetTexts(*portList, transfer.ports);
  SetTexts(*speedList, transfer.speeds);
  SetTexts(*repeatList, transfer.repeats);
  portList->setCurrentIndex(transfer.portIndex);
  speedList->setCurrentIndex(transfer.speedIndex);
  // A stored rate that is not in the list gives -1, which deselects the first entry that filling
  // made current. That also empties the edit text, so the rate is written in after it.
  const int repeat = repeatList->findText(ToQString(transfer.repeat));
  repeatList->setCurrentIndex(repeat);
  if (repeat < 0) repeatList->setEditText(ToQString(transfer.repeat));
  ShowText(*ipAddress, transfer.ipAddress, korvanePCSetupDlgXfer::kIpAddressLength);
  ShowNumber(*timeout, transfer.timeout);
  ShowNumber(*pcAddress, transfer.pcAddress);
  ShowNumber(*retries, transfer.retries);
}

// Numbers stay as typed text for CheckPcSetup to judge. The repeat rate is read as text, not as an
// index, since it may not be a list entry.
void korvanePCSetupDlg::ControlsToTransfer() {
  transfer.ipAddress = FromQString(ipAddress->text());
  transfer.timeout = FromQString(timeout->text());
  transfer.pcAddress = FromQString(pcAddress->text());
  transfer.retries = FromQString(retries->text());
  transfer.portIndex = portList->currentIndex();
  transfer.speedIndex = speedList->currentIndex();
  transfer.repeat = FromQString(repeatList->currentText());
}

// Goes by the entry's text, not its position, as the list depends on the ports passed in. The
// match is exact, including case.
bool korvanePCSetupDlg::IsTcpSelected() const { return portList->currentText() == QStringLiteral("TCP"); }

// Disabling the address keeps its text, which ControlsToTransfer still reads for a serial port.
void korvanePCSetupDlg::CbnPortSelChange() { ipAddress->setEnabled(IsTcpSelected()); }

// The transfer object holds the refused values after a failed check, so it counts only once exec()
// returns Accepted.
void korvanePCSetupDlg::CmOk() {
  ControlsToTransfer();
  const std::optional<PcSetupRefusal> refusal = CheckPcSetup(transfer);
  if (!refusal) {
    accept();
    return;
  }
  platform::MessageBox(refusal->message, kPcSetupCaption, platform::MB_OK | platform::MB_ICONSTOP);
  const auto selectAll = [](QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
  };
  switch (refusal->focus) {
    case PcSetupControl::kIpAddress: ipAddress->setFocus(); break;
    case PcSetupControl::kPcAddress: selectAll(pcAddress); break;
    case PcSetupControl::kRepeat: repeatList->setFocus(); break;
    case PcSetupControl::kTimeout: selectAll(timeout); break;
    case PcSetupControl::kRetries: selectAll(retries); break;
  }
}

// Gives nullptr for an id that is not a line edit's, the lists' ids included; List does the
// reverse.
QLineEdit* korvanePCSetupDlg::Edit(ControlId id) const {
  switch (id) {
    case kIpAddress: return ipAddress;
    case kTimeout: return timeout;
    case kPcAddress: return pcAddress;
    case kRetries: return retries;
    default: return nullptr;
  }
}

QComboBox* korvanePCSetupDlg::List(ControlId id) const {
  switch (id) {
    case kPortList: return portList;
    case kSpeedList: return speedList;
    case kRepeatList: return repeatList;
    default: return nullptr;
  }
}

void CmPCPort(QWidget* parent, korvaneV2Comms& link, const std::string& folder, IAvailablePcPorts& ports) {
  PcPortConfigurator file(folder, &ports);
  std::unique_ptr<IPcPortsInfo> settings(file.ReadPortConfigFromFile());
  // An EmptyPcPortsInfo holds no settings to show, so the defaults replace it. The settings must
  // outlive the dialog and are needed again below, as the base for the chosen ones.
  if (dynamic_cast<EmptyPcPortsInfo*>(settings.get())) settings = PcPortConfigurator::DefaultSettings();
  korvanePCSetupDlgXfer transfer;
  korvanePCSetupDlg dialog(parent, *settings, transfer, korvanePCSetupDlg::kResourceId, ports.GetAvailablePorts());
  KLOG_INFO("PC port setup.");
  if (dialog.exec() != QDialog::Accepted) return;
  const PCPortsInfo chosen = PcSetupSettings(transfer, *settings);
  // Logged before applying, so the choice is on record even when the write fails.
  LogPcSetupSettings(chosen);
  if (ApplyPcSetup(chosen, file, link)) return;
  platform::MessageBox(SaveFailureText("Could not write configuration file.", file.FilePath(), file.WriteError()),
                       kPcSetupCaption, platform::MB_OK | platform::MB_ICONSTOP);
  KLOG_WARN("Could not write configuration file.");
}

void RegisterPcSetupCommand() {
  korvaneApp::AddCommandInstaller("pc setup", [](korvaneApp& app) {
    // The handler keeps a reference to the application, which must outlive it. The link, main
    // window and folder are looked up when the command runs, not at registration, so app.comms
    // must be set by then.
    app.SetCommandHandler(CM_PCPORT, [&app] {
      AvailablePcPorts ports;
      CmPCPort(app.MainWindow(), *app.comms, GetLocalAppDataPath(), ports);
    });
  });
}
