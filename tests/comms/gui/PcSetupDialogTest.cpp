// The "PC Communication Setup" dialog offscreen: what it shows from the
// settings, the IP field following the port, the refusals of OK, and the
// command writing "pcport.cfg" and reopening the link to the simulated RTU.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "CommsTestSupport.h"
#include "FocusOrder.h"
#include "GuiTestApp.h"
#include "ScriptedPrompter.h"
#include "Simulator.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/PcPortConfigurator.h"
#include "comms/gui/KorvanePCSetupDlg.h"

using namespace Korvane32;
using commstest::FakePorts;

namespace {

// Fixture shared by the dialog tests. Each test gets two fake serial ports, a transfer record that
// receives the entries on OK, and a scripted prompter that collects message boxes so that no real
// one blocks the run. The record is a member, so it outlives the dialogs a test creates and can be
// read after OK.
class PcSetupDialog : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is constructed, so it is obtained
  // here, ahead of every test body.
  PcSetupDialog() { guitest::App(); }
  std::unique_ptr<korvanePCSetupDlg> Dialog(const IPcPortsInfo& settings) {
    return std::make_unique<korvanePCSetupDlg>(nullptr, settings, transfer, korvanePCSetupDlg::kResourceId,
                                               ports.GetAvailablePorts());
  }

  FakePorts ports{{"/dev/ttyS0", "/dev/ttyUSB0"}};
  korvanePCSetupDlgXfer transfer;
  testsupport::ScriptedPrompter prompter;
  // Declared after the prompter so that it is destroyed first; the scope refers to the prompter
  // and must not outlive it.
  platform::ScopedPrompter scope{prompter};
};

TEST_F(PcSetupDialog, ShowsTheSettingsAndTheIpFieldFollowsThePort) {
  // The arguments run port, baud rate, timeout, repeat in milliseconds, retries, PC address, IP
  // address. Port 0 means TCP, and the repeat is shown in seconds, so 250 appears as "0.25".
  const PCPortsInfo tcp(0, 19200, 3, 250, 2, 254, "10.0.0.1");
  auto dialog = Dialog(tcp);
  EXPECT_EQ(dialog->windowTitle(), "PC Communication Setup");
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kPortList)->currentText(), "TCP");
  EXPECT_TRUE(dialog->Edit(korvanePCSetupDlg::kIpAddress)->isEnabled());
  EXPECT_EQ(dialog->Edit(korvanePCSetupDlg::kIpAddress)->text(), "10.0.0.1");
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kSpeedList)->currentText(), "19200");
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kRepeatList)->currentText(), "0.25");
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kRepeatList)->currentIndex(), -1) << "typed, not a list entry";

  // Serial ports count from 1 because 0 is taken by TCP, so 1 is the first fake port, /dev/ttyS0.
  // A speed of 14400 has no entry in the list, which leaves its index at -1.
  const PCPortsInfo serial(1, 14400, 3, 500, 2, 254, "");
  dialog = Dialog(serial);
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kPortList)->currentText(), "/dev/ttyS0");
  EXPECT_FALSE(dialog->Edit(korvanePCSetupDlg::kIpAddress)->isEnabled());
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kSpeedList)->currentIndex(), -1);
  EXPECT_EQ(dialog->List(korvanePCSetupDlg::kRepeatList)->currentText(), "0.5");
  // Index 0 is the TCP entry. Choosing it in the open dialog must enable the IP field, not just
  // the settings passed at construction.
  dialog->List(korvanePCSetupDlg::kPortList)->setCurrentIndex(0);
  EXPECT_TRUE(dialog->Edit(korvanePCSetupDlg::kIpAddress)->isEnabled());
}

TEST_F(PcSetupDialog, RefusalsKeepTheDialogOpenWithTheEntries) {
  const PCPortsInfo tcp(0, 9600, 3, 500, 2, 254, "10.0.0.1");
  auto dialog = Dialog(tcp);
  dialog->show();
  // Both the IP address and the PC address are wrong at the first OK, yet only the IP message is
  // expected: checking stops at the first bad field. Each later OK has one field corrected and so
  // reaches the next check, which is why three attempts give exactly three messages in this order.
  dialog->Edit(korvanePCSetupDlg::kIpAddress)->setText("0.1.2.3");
  dialog->Edit(korvanePCSetupDlg::kPcAddress)->setText("250");
  dialog->CmOk();
  dialog->Edit(korvanePCSetupDlg::kIpAddress)->setText("10.0.0.2");
  dialog->CmOk();
  dialog->Edit(korvanePCSetupDlg::kPcAddress)->setText("251");
  // 66 is just past the upper limit of 65 seconds. The text is typed rather than picked, since the
  // list is editable.
  dialog->List(korvanePCSetupDlg::kRepeatList)->setEditText("66");
  dialog->CmOk();
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Invalid IP address.", "Invalid PC address.",
                                                           "Invalid repeat rate. Must be between 0 and 65."}));
  for (const auto& question : prompter.Questions()) {
    EXPECT_EQ(question.caption, "PC Setup");
    EXPECT_EQ(question.icon, platform::Icon::Stop);
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->Edit(korvanePCSetupDlg::kPcAddress)->text(), "251");
  dialog->List(korvanePCSetupDlg::kRepeatList)->setCurrentIndex(0);  // "continuous"
  dialog->CmOk();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // The record holds the entries as text, so the list entry arrives as the word itself and not as
  // a number.
  EXPECT_EQ(transfer.repeat, "continuous");
  EXPECT_EQ(transfer.ipAddress, "10.0.0.2");
}

// The number fields take a pasted number whole; OK refuses one longer than
// the field's digits at that field, never keeps the digits that fit.
TEST_F(PcSetupDialog, NumbersArePastedWholeAndRefusedAtTheirField) {
  // A serial port with an empty IP address: the OK at the end is accepted, so the address is not
  // demanded when TCP is not chosen.
  const PCPortsInfo serial(1, 9600, 3, 500, 2, 254, "");
  auto dialog = Dialog(serial);
  dialog->show();
  // Selecting everything first makes the paste replace the old value. Comparing the text
  // afterwards catches a field that shortens the number: "1000" cut to three digits would become
  // "100", a valid timeout the user never entered.
  const auto paste = [](QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), text);
  };
  QLineEdit* address = dialog->Edit(korvanePCSetupDlg::kPcAddress);
  paste(address, QStringLiteral("2550"));
  dialog->CmOk();
  address->setText("251");
  QLineEdit* timeout = dialog->Edit(korvanePCSetupDlg::kTimeout);
  paste(timeout, QStringLiteral("1000"));
  dialog->CmOk();
  // The refusal must also move the focus to the offending field, so the user can correct it at
  // once.
  EXPECT_EQ(dialog->focusWidget(), timeout);
  timeout->setText("999");
  dialog->Edit(korvanePCSetupDlg::kRetries)->setText("10");
  dialog->CmOk();
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Invalid PC address.", "Invalid comms timeout. Must be between 0 and 999.",
                                      "Invalid number of retries. Must be between 0 and 9."}));
  EXPECT_TRUE(dialog->isVisible());
  dialog->Edit(korvanePCSetupDlg::kRetries)->setText("9");
  dialog->CmOk();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(transfer.timeout, "999");
  EXPECT_EQ(transfer.retries, "9");
}

TEST_F(PcSetupDialog, OkWritesTheSettingsFileAndReopensTheLink) {
  testsupport::TempFolder folder;
  rtusim::Simulator sim;
  const int port = sim.ListenTcp();
  korvaneV2Comms link(std::make_shared<FakePorts>(std::vector<std::string>{}));
  // The dialog offers only an IP address, so the simulator's TCP port number has to be given to
  // the link directly.
  link.SetTcpPort(port);
  PcPortConfigurator file(folder.path().string(), &ports);
  // The file starts out on a serial port, so the TCP values read back later can only come from the
  // dialog.
  ASSERT_TRUE(file.WritePortConfigToFile(PCPortsInfo(1, 9600, 3, 500, 2, 254, "")));
  commstest::LogCapture log;
  // CmPCPort runs the dialog modally and does not return until it closes. The timer must therefore
  // be queued before the call; it fires inside the dialog's own event loop and fills it in from
  // there.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<korvanePCSetupDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->List(korvanePCSetupDlg::kPortList)->setCurrentIndex(0);
    dialog->Edit(korvanePCSetupDlg::kIpAddress)->setText("127.0.0.1");
    dialog->List(korvanePCSetupDlg::kRepeatList)->setEditText("1.5");
    dialog->Edit(korvanePCSetupDlg::kPcAddress)->setText("253");
    dialog->CmOk();
  });
  CmPCPort(nullptr, link, folder.path().string(), ports);
  std::unique_ptr<IPcPortsInfo> written(file.ReadPortConfigFromFile());
  EXPECT_EQ(written->GetPort(), 0);
  EXPECT_EQ(written->GetIpAddress(), "127.0.0.1");
  // The typed "1.5" seconds are stored as 1500 milliseconds, and the link must report the same
  // figure.
  EXPECT_EQ(written->GetRepeat(), 1000 + 500);
  EXPECT_EQ(written->GetAddress(), 253);
  EXPECT_EQ(link.PcAddress(), 253);
  EXPECT_EQ(link.RepeatMs(), 1500);
  EXPECT_EQ(std::string(link.IpAddress()), "127.0.0.1");
  EXPECT_TRUE(sim.WaitForConnections(1, 5000)) << "the link opened on its new settings";
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(log.Messages("INFO"), std::vector<std::string>{"PC port setup."});
  // The chosen settings, before the link reopens on them.
  const std::vector<std::string> debug = log.Messages("DEBUG");
  // Asserted rather than expected because the next lines index the first two entries. More may
  // follow once the link reopens, so the count is only a minimum.
  ASSERT_GE(debug.size(), 2u);
  EXPECT_EQ(debug[0], "  Port: 0 Baud rate: 9600 Timeout: 3 Repeat rate: 1500");
  EXPECT_EQ(debug[1], "  IP address: 127.0.0.1 PC Address: 253 Retries: 2");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename(), "pcport.cfg") << "no temporary file left";
}

// Settings that cannot be written (their folder is gone) are reported with
// the file and the reason; the link keeps its old settings.
TEST_F(PcSetupDialog, SettingsThatCannotBeWrittenNameTheFileAndTheReason) {
  testsupport::TempFolder folder;
  // This subfolder is never created, so opening a file in it fails with "No such file or
  // directory".
  const std::filesystem::path gone = folder / "gone";
  korvaneV2Comms link(std::make_shared<FakePorts>(std::vector<std::string>{}));
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<korvanePCSetupDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->Edit(korvanePCSetupDlg::kIpAddress)->setText("127.0.0.1");
    dialog->Edit(korvanePCSetupDlg::kPcAddress)->setText("253");
    dialog->CmOk();
  });
  CmPCPort(nullptr, link, gone.string(), ports);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "Could not write configuration file.\n" + (gone / "pcport.cfg").string() + "\n" + "No such file or directory");
  EXPECT_EQ(prompter.Questions()[0].caption, "PC Setup");
  // The typed 253 must not reach the link when the write fails; 0 is what it reports before any
  // settings are applied.
  EXPECT_EQ(link.PcAddress(), 0);
}

TEST_F(PcSetupDialog, CancelChangesNothing) {
  testsupport::TempFolder folder;
  korvaneV2Comms link(std::make_shared<FakePorts>(std::vector<std::string>{}));
  PcPortConfigurator file(folder.path().string(), &ports);
  ASSERT_TRUE(file.WritePortConfigToFile(PCPortsInfo(1, 9600, 3, 500, 2, 254, "")));
  // Comparing raw bytes shows up any change to the file, even one that would read back as the same
  // settings.
  const std::string before = testsupport::ReadFileBytes(folder / "pcport.cfg");
  commstest::LogCapture log;
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  CmPCPort(nullptr, link, folder.path().string(), ports);
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "pcport.cfg"), before);
  EXPECT_EQ(link.PcAddress(), 0);
  // The INFO entry appears although the dialog was cancelled, so it marks the command being run,
  // not settings being applied.
  EXPECT_EQ(log.Messages("INFO"), std::vector<std::string>{"PC port setup."});
  EXPECT_TRUE(log.Messages("DEBUG").empty()) << "no settings were chosen";
}

// Tab goes down the dialog field by field, as it reads, then to OK and
// Cancel; with a serial port the IP address field, disabled, is passed by.
TEST_F(PcSetupDialog, TabGoesTopToBottomThenToTheButtons) {
  // Each entry is a control's id with its widget class; the second one, 40200, is the IP address
  // field.
  const std::vector<std::string> fields = {"250 (QComboBox)", "40200 (QLineEdit)", "280 (QComboBox)",
                                           "283 (QLineEdit)", "281 (QComboBox)",   "282 (QLineEdit)",
                                           "288 (QLineEdit)", "1 (QPushButton)",   "2 (QPushButton)"};
  struct Case {
    const char* what;
    PCPortsInfo settings;
    std::vector<std::string> order;
  } cases[] = {
      {"TCP", PCPortsInfo(0, 9600, 3, 500, 2, 254, "10.0.0.1"), fields},
      {"a serial port", PCPortsInfo(1, 9600, 3, 500, 2, 254, ""), {}},
  };
  cases[1].order = fields;
  // Drops the IP address field, leaving eight stops of the nine for a serial port.
  cases[1].order.erase(cases[1].order.begin() + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialog = Dialog(c.settings);
    dialog->show();
    dialog->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the key
    // presses below must wait for activation.
    ASSERT_TRUE(guitest::WaitFor([&] { return QApplication::activeWindow() == dialog.get(); }));
    const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(*dialog);
    EXPECT_EQ(orders.reading, c.order);
    EXPECT_EQ(orders.tab, c.order);
    // The keys themselves: Tab from the first field round to it again.
    dialog->List(korvanePCSetupDlg::kPortList)->setFocus(Qt::TabFocusReason);
    std::vector<std::string> tabbed;
    // The focused control is recorded before each Tab, so the list begins with the port list. The
    // last press goes from Cancel back to the start, which the check after the loop confirms.
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      tabbed.push_back(guitest::Named(QApplication::focusWidget()));
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      // sendEvent delivers the key before returning, so the focus has already moved when the next
      // pass reads it.
      QApplication::sendEvent(QApplication::focusWidget(), &tab);
    }
    EXPECT_EQ(tabbed, c.order);
    EXPECT_EQ(QApplication::focusWidget(), dialog->List(korvanePCSetupDlg::kPortList));
  }
}

}  // namespace
