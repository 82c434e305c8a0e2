// The driver commands in the real main frame: their access levels, the
// drivers list measured in the message box's font, a driver download
// through the place dialog and the progress window into the simulated RTU,
// and the redundancy code download the command runs for older firmware.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "LiveWindowFixture.h"
#include "MemoryHandlers.h"
#include "rtutools/gui/DownloadFwDriverDlg.h"
#include "rtutools/gui/DriverCommandsGui.h"
#include "shell/gui/ProgressDialog.h"

using namespace Korvane32;

namespace {

class DriverCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterDriverCommands(); }
};
const auto* const installed = testing::AddGlobalTestEnvironment(new DriverCommandsInstalled);

class DriverCommandsWindow : public LiveWindowFixture {
 protected:
  DriverCommandsWindow() {
    sim.WithState([](rtusim::RtuState& s) {
      s.cpuBits = 0xE0 | 0x0C;  // VK-42
      s.config.words[0x2415] = 0x2000;
      s.config.words[0x2416] = 0x0400;
    });
  }
};

}  // namespace

// The offset field holds both ends of the offsets the download takes: none
// loses a digit or its sign in the field.
TEST_F(DriverCommandsWindow, TheOffsetFieldHoldsEveryOffsetWhole) {
  DownloadFwDriverDlg dialog(0);
  for (const char* typed : {"-9999999", "9999999", "-1", "+9999999"}) {
    dialog.OffsetEdit()->setText(QString::fromLatin1(typed));
    EXPECT_EQ(dialog.OffsetEdit()->text().toStdString(), typed);
  }
}

TEST_F(DriverCommandsWindow, EnabledAtTheirAccessLevels) {
  for (int level = 0; level <= 4; ++level) {
    app.accessLevel = level;
    EXPECT_EQ(app.responses.IsEnabled(CM_READDRIVERSINFO), std::optional<bool>(level <= 1)) << level;
    EXPECT_EQ(app.responses.IsEnabled(CM_DOWNLOADFIRMWAREMODULE), std::optional<bool>(level == 0)) << level;
  }
}

TEST_F(DriverCommandsWindow, DriversInfoPadsItsColumnsInTheBoxFont) {
  sim.WithState([](rtusim::RtuState& s) {
    s.drivers.drivers = {{0xF840, "MODBUS", true, 3, 2048, 1, 1}, {0xF900, "ALLEN BRADLEY", false, 0x12, 4096, 1, 2}};
  });
  ASSERT_TRUE(Command(CM_READDRIVERSINFO));
  const auto messages = prompter.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& text = messages[0];
  const std::size_t lineEnd = text.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  const std::string first = text.substr(0, lineEnd);
  const std::string second = text.substr(lineEnd + 1, text.find('\n', lineEnd + 1) - lineEnd - 1);
  EXPECT_EQ(first.rfind("MODBUS ", 0), 0u);
  EXPECT_NE(second.find("BETA: 12"), std::string::npos);
  // Each column starts at the same pixel width or just past it on both lines.
  for (const char* column : {"Offset FLASH", "Size: "}) {
    const int a = TextWidth(first.substr(0, first.find(column)));
    const int b = TextWidth(second.substr(0, second.find(column)));
    EXPECT_LE(std::abs(a - b), TextWidth(" ")) << column;
  }
}

TEST_F(DriverCommandsWindow, DriverDownloadGoesThroughThePlaceDialogAndTheProgressWindow) {
  const std::filesystem::path driver = root.path() / "modbus.drv";
  std::string bytes(3000, '\x5A');
  bytes.replace(5, 6, "MODBUS");
  bytes[25] = bytes[26] = '\0';  // no fixed flash segment: the user chooses the place
  testsupport::WriteFileBytes(driver, bytes);
  prompter.AnswerPath(driver.string());

  bool placed = false;
  bool finished = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<DownloadFwDriverDlg*>(modal); dialog && !placed) {
      placed = true;
      Shot(*dialog, "download-firmware-driver");
      dialog->PlaceCombo()->setCurrentIndex(1);
      dialog->OffsetEdit()->setText(QStringLiteral("3"));
      dialog->accept();
    }
    if (auto* progress = qobject_cast<ProgressDialog*>(modal)) {
      auto* button = progress->findChild<QPushButton*>("button");
      if (button && button->isEnabled() && button->text() == QStringLiteral("&Finish") && !finished) {
        finished = true;
        Shot(*progress, "downloading-driver");
        button->click();
      }
    }
  });
  poll.start();
  ASSERT_TRUE(Command(CM_DOWNLOADFIRMWAREMODULE));
  poll.stop();

  EXPECT_TRUE(placed);
  EXPECT_TRUE(finished);
  // 3 kB into the SRAM area starting at paragraph 0x2000.
  const auto memory = rtusim::ReadMemory(sim.State(), 0x20C0, 0, bytes.size());
  EXPECT_EQ(std::string(memory.begin(), memory.end()), bytes);
  EXPECT_EQ(Requests(31), 1u);  // the warm start
}

TEST_F(DriverCommandsWindow, OlderFirmwareGetsTheRedundancyCodeDownloadInstead) {
  sim.WithState([](rtusim::RtuState& s) {
    s.cpuBits = 0x60 | 0x0C;  // VK-40
    s.firmwareLow = 0xA1;     // 1.27a
    s.firmwareMinor = 0x27;
    s.config.words[0x240B] = 0x3000;  // the redundancy staging area
  });
  const std::filesystem::path image = root.path() / "redund.bin";
  std::string bytes(1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 11 + 1);
  testsupport::WriteFileBytes(image, bytes);
  prompter.AnswerPath(image.string()).Answer(platform::IDYES);
  ASSERT_TRUE(Command(CM_DOWNLOADFIRMWAREMODULE));

  const auto messages = prompter.Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front().rfind("Download " + image.string() + " now?", 0), 0u);
  EXPECT_EQ(messages.back(), "Download completed successfully.\nRTU needs to be reconfigured.");
  for (const auto& asked : prompter.Questions())
    if (asked.text == messages.front()) {
      EXPECT_EQ(asked.caption, "Download Redundancy");
    }
  const rtusim::RtuState s = sim.State();
  const rtusim::Bytes& flashed = s.firmware.flash.at(0xC000);
  EXPECT_EQ(std::string(flashed.begin(), flashed.begin() + 1000), bytes);
  // Logic processing stays off; I/O scanning comes back after the download.
  EXPECT_EQ(s.transfers.programControls, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0, 0}, {1, 0}, {1, 1}}));
}
