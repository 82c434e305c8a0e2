// The configuration forms over their models: edits and lists reach the
// model, a refused OK keeps the dialog open with the field focused and
// selected, settings dialogs open from Configure and claim their record.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <QPushButton>

#include "FocusOrder.h"
#include "GuiTestApp.h"
#include "ModalScript.h"
#include "ScriptedPrompter.h"
#include "config/EthernetCfgModel.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/tables/PortTables.h"
#include "config/gui/KorvanePagerCfgDlg.h"
#include "config/gui/KorvanePortListDlg.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "config/gui/KorvaneEthernetCfgDlg.h"
#include "config/gui/KorvanePortSettingsDlgs.h"
#include "config/gui/KorvaneSiteAddressDlg.h"
#include "config/gui/KorvaneVariablesList.h"
#include "config/PortListModel.h"
#include "config/VariablesListModel.h"
#include "platform/gui/CaptionFit.h"
#include <QImage>
#include <QListWidget>
#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

// Starts each test with the application running, messages going to a scripted prompter, and port
// tables in which no port is in use. The dialogs work on models over these tables, so a test can
// act on a widget and then look at the record behind it.
class ConfigForms : public testing::Test {
 protected:
  ConfigForms() : installed(prompter) {
    guitest::App();
    // Clears the settings records along with the port types, so a record found claimed later was
    // claimed by the test itself.
    for (int n = 0; n < kPortCount; ++n) {
      work.ports[n].portType = kPortUnused;
      FreeSideRecords(work, n);
    }
  }
  // Widgets carry their control id in decimal as object name. The result is null if no child has
  // that id or if it is of another widget class.
  template <class Widget>
  static Widget* Field(QWidget& dialog, int id) {
    return dialog.findChild<Widget*>(QString::number(id));
  }

  testsupport::ScriptedPrompter prompter;
  // Declared after the prompter because members are built in this order and the constructor passes
  // the prompter to it.
  platform::ScopedPrompter installed;
  PortWorkTables work;
};

TEST_F(ConfigForms, SiteAddressOpensOnTheAddressAndTabsInLayoutOrder) {
  SiteAddressFields fields;
  SiteAddressModel model(fields);
  korvaneSiteAddress dialog(model, nullptr);
  dialog.show();
  dialog.activateWindow();
  // Focus arrives through the event loop once the window is active, not during show, so the test
  // has to wait for it.
  ASSERT_TRUE(guitest::WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
  auto* address = Field<QLineEdit>(dialog, SiteAddressModel::kAddress);
  ASSERT_EQ(QApplication::focusWidget(), address) << "typing goes into the first field";
  for (const char* key : {"1", "2"}) {
    QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, QString::fromLatin1(key));
    // Sent to whatever has the focus rather than to the address field, so the text found there
    // shows where typing really goes.
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  EXPECT_EQ(address->text(), "12");
  // A sign and an exponent stay in the field, for the command to refuse
  // with its reason, never dropped so that "-1" would read as 1.
  address->clear();
  for (const char key : std::string("-1e999")) {
    // The key code is 0 because a line edit inserts the event's text, whatever the code.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(key)));
    QApplication::sendEvent(address, &press);
  }
  EXPECT_EQ(address->text(), "-1e999");
  // Walks the tab order from the address field; four stops mean that nothing but the two edits and
  // the two buttons takes part.
  const std::vector<QWidget*> chain = guitest::TabChain(*address);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[1], Field<QLineEdit>(dialog, SiteAddressModel::kDescription));
  // The '&' marks the shortcut letter in a button's text and is removed to compare the visible
  // word.
  EXPECT_EQ(qobject_cast<QPushButton*>(chain[2])->text().remove(QLatin1Char('&')), "OK");
  EXPECT_EQ(qobject_cast<QPushButton*>(chain[3])->text().remove(QLatin1Char('&')), "Cancel");
}

// The title bar shows the whole caption: with the program's rule, a dialog
// narrower than its caption opens wide enough for it.
TEST_F(ConfigForms, ANarrowDialogOpensWideEnoughForItsCaption) {
  platform::gui::CaptionFit rule;
  // The filter must be in place before show, as it widens the dialog while that runs. It is taken
  // off again straight afterwards so that it does not affect other tests in the same application.
  QApplication::instance()->installEventFilter(&rule);
  EthernetPortConfig entry;
  entry.port = kSideRecordUnused;
  EthernetCfgModel model(entry);
  korvaneEthernetCfgDlg dialog(model, nullptr);
  dialog.show();
  QApplication::instance()->removeEventFilter(&rule);
  // Measures with the font set for title bars, since the dialog's own font could give another
  // width.
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  EXPECT_GT(dialog.width(), title.horizontalAdvance(dialog.windowTitle()) + 100) << dialog.windowTitle().toStdString();
}

// The columns where text lies within a rectangle of an image: a pixel less
// than half as bright as the background (the brightest pixel there).
std::vector<int> InkColumns(const QImage& image, const QRect& area) {
  // The brightest pixel must be known before any pixel can be judged, hence two passes over the
  // area.
  int background = 0;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y) background = std::max(background, qGray(image.pixel(x, y)));
  std::vector<int> columns;
  // On a background of 255 a pixel of 127 counts as text, as 254 is below 255, and one of 128 does
  // not. Leaving the inner loop at the first hit enters a column once, and columns come in
  // ascending order, so two results can be compared directly.
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (2 * qGray(image.pixel(x, y)) < background) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// A header's captions stand where the lines below it put their fields: the
// header's own text shown as a line lands on the same pixel columns, and
// each caption starts within a blank of its column's field.
TEST_F(ConfigForms, ListHeadersStandOverTheirColumns) {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  site.AddVariable("LEVEL_HIGH", kVarInt, "#R12", "Tank level");
  work.ports[0].portType = kPortTypeRs232;
  work.ports[0].moduleCode = 30;
  work.ports[0].baudRate = 9600;
  korvaneVariablesList variables(site, nullptr);
  korvanePortListDlg ports(work, nullptr);
  auto* variablesHeader = Field<QLabel>(variables, VariablesListModel::kHeader);
  auto* variableLines = Field<QListWidget>(variables, VariablesListModel::kList);
  auto* portsHeader = ports.findChild<QLabel*>(QStringLiteral("-1"));
  // The second port's line serves as a scratch row; its text is replaced by the header's below.
  auto* portLine = Field<QLineEdit>(ports, PortListModel::kFirstLine + 1);
  ASSERT_TRUE(variablesHeader && variableLines && portsHeader && portLine);
  variableLines->addItem(variablesHeader->text());  // a row showing the header's text
  portLine->setText(portsHeader->text());

  struct Case {
    const char* name;
    QWidget& dialog;
    QLabel& header;
    // A function and not a stored rectangle, because the position is read after the dialog has
    // been shown and laid out.
    std::function<QRect()> row;  // the row showing the header's text, in the dialog
  };
  const std::vector<Case> cases = {
      {"Variables List", variables, *variablesHeader,
       [&] {
         // The last item is the row that was added with the header's text.
         QListWidgetItem* item = variableLines->item(variableLines->count() - 1);
         const QRect rect = variableLines->visualItemRect(item);
         // The item's rectangle is relative to the list's viewport and has to be moved into the
         // dialog's coordinates, which are those of the image.
         return QRect(variableLines->viewport()->mapTo(&variables, rect.topLeft()), rect.size());
       }},
      {"PORT LIST", ports, *portsHeader,
       [&] { return QRect(portLine->mapTo(&ports, QPoint(0, 0)), portLine->size()).adjusted(0, 3, 0, -3); }},
  };
  for (const Case& c : cases) {
    c.dialog.show();
    ASSERT_TRUE(guitest::WaitFor([&] { return c.dialog.isVisible(); }));
    const QImage shot = c.dialog.grab().toImage();
    const QRect header(c.header.mapTo(&c.dialog, QPoint(0, 0)), c.header.size());
    const QRect row = c.row();
    // Inside the row's frame, over the same pixel columns for both.
    const int left = row.left() + 2;
    const int right = row.right() - 3;
    // Both areas use the row's left and right edges and differ in height alone, so equal column
    // numbers mean equal horizontal positions.
    const std::vector<int> headerInk = InkColumns(shot, QRect(QPoint(left, header.top()), QPoint(right, header.bottom())));
    const std::vector<int> rowInk = InkColumns(shot, QRect(QPoint(left, row.top()), QPoint(right, row.bottom())));
    // Two blank areas would compare as equal; asking for more than 20 columns makes sure that text
    // was really drawn.
    ASSERT_GT(headerInk.size(), 20u) << c.name;
    EXPECT_EQ(headerInk, rowInk) << c.name;
    c.dialog.hide();
  }
}

TEST_F(ConfigForms, RefusedOkShowsTheMessageAndSelectsTheField) {
  EthernetPortConfig entry;
  entry.port = kSideRecordUnused;
  EthernetCfgModel model(entry);
  korvaneEthernetCfgDlg dialog(model, nullptr);
  dialog.show();
  auto* ip = Field<QLineEdit>(dialog, EthernetCfgModel::kIpAddress);
  auto* gateway = Field<QLineEdit>(dialog, EthernetCfgModel::kGateway);
  ip->setText("10.0.0.5");
  // Setting text from code does not raise textEdited, the signal for a user's edit, so the test
  // raises it to pass the text on to the model.
  emit ip->textEdited(ip->text());
  // Three parts instead of four, which makes the gateway the field to be refused while the IP
  // address is well formed.
  gateway->setText("10.0.0");
  emit gateway->textEdited(gateway->text());
  prompter.Answer(platform::IDOK);
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Gateway IP Address has an incorrect format.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Ethernet Configuration");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
  EXPECT_EQ(dialog.focusWidget(), gateway);
  EXPECT_EQ(gateway->selectedText(), "10.0.0");
  // Nothing reaches the record on a refusal, not even the valid IP address: the fields are written
  // once the whole dialog is accepted.
  EXPECT_EQ(entry.port, kSideRecordUnused);
  EXPECT_STREQ(entry.ipAddress, "");

  // An empty gateway is allowed. The IP address typed before the refusal is still in the model, so
  // this OK stores it without typing it again.
  gateway->setText("");
  emit gateway->textEdited("");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_STREQ(entry.ipAddress, "10.0.0.5");
}

// Text edits stop at their field's width; a number edit takes a typed or
// pasted number whole, so that OK refuses it rather than keep the digits
// that fit as another number.
TEST_F(ConfigForms, TextEditsStopAtTheirWidthAndNumberEditsTakeTheWholeNumber) {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  PagerCfgModel model(site);
  korvanePagerCfgDlg dialog(model, nullptr);
  EXPECT_EQ(Field<QLineEdit>(dialog, PagerCfgModel::kPhone)->maxLength(), 29);
  EXPECT_EQ(Field<QLineEdit>(dialog, PagerCfgModel::GroupId(5, 2))->maxLength(), 13);
  EXPECT_EQ(Field<QLineEdit>(dialog, PagerCfgModel::kFirstPagerNumber + 11)->maxLength(), 14);
  auto* password = Field<QLineEdit>(dialog, PagerCfgModel::kPassword);
  EXPECT_EQ(password->maxLength(), 15);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  auto* via = Field<QLineEdit>(dialog, PagerCfgModel::kVia);
  // One more than the largest signed 32-bit number, 2147483647. If the edit cut it to fewer
  // digits, OK would see a different number that might pass.
  QApplication::clipboard()->setText(QStringLiteral("2147483648"));
  via->selectAll();
  // A paste counts as a user's edit, so the text reaches the model without a signal raised by
  // hand.
  via->paste();
  EXPECT_EQ(via->text(), QStringLiteral("2147483648"));
  EXPECT_EQ(model.Text(PagerCfgModel::kVia), "2147483648");
  auto* wait = Field<QLineEdit>(dialog, PagerCfgModel::WaitId(1, 0));
  wait->selectAll();
  // The largest unsigned 32-bit number, typed key by key to cover the other way in; its ten digits
  // must all arrive in the model.
  for (const QChar key : QStringLiteral("4294967295")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QApplication::sendEvent(wait, &press);
  }
  EXPECT_EQ(model.Text(PagerCfgModel::WaitId(1, 0)), "4294967295");
  ASSERT_TRUE(model.Ok().has_value());
  EXPECT_EQ(model.Ok()->message, "Invalid Via.");
}

TEST_F(ConfigForms, PortDialogFollowsTypeAndProtocolChoices) {
  // The model takes the port number counted from 1, so 3 goes with the record at index 2.
  PortConfigModel model(work, 3);
  model.LoadRecord(work.ports[2]);
  korvanePortModuleCfgDlg dialog(model, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Module Port Configuration");
  auto* configure = Field<QPushButton>(dialog, PortConfigModel::kConfigure);
  auto* frame = Field<QComboBox>(dialog, PortConfigModel::kFrameFormat);
  // The dialog is never shown, so isVisible would be false for its children in any case. isHidden
  // tells whether the widget itself has been hidden.
  EXPECT_TRUE(configure->isHidden());
  EXPECT_TRUE(frame->isHidden());
  auto* type = Field<QComboBox>(dialog, PortConfigModel::kType);
  // Changing the index raises the combo box's signal, through which the dialog updates its other
  // fields as it would for a user's choice.
  type->setCurrentIndex(type->findText("Ethernet"));
  EXPECT_FALSE(configure->isHidden());
  EXPECT_EQ(Field<QLabel>(dialog, PortConfigModel::kPreTxLabel)->text(), "TN sockets:");
  EXPECT_FALSE(Field<QComboBox>(dialog, PortConfigModel::kBaud)->isEnabled());
  auto* protocol = Field<QComboBox>(dialog, PortConfigModel::kProtocol);
  // The frame format belongs to this protocol and appears with it, already holding a usable
  // default.
  protocol->setCurrentIndex(protocol->findText("User-Defined"));
  EXPECT_FALSE(frame->isHidden());
  EXPECT_EQ(frame->currentText(), "8 None 1");
}

TEST_F(ConfigForms, ConfigureRunsTheSettingsDialogAndClaimsItsRecord) {
  // Port index 2 already owns a record of another kind. Accepting PSTN settings must free that one
  // and claim the modem record, so that the port does not keep two.
  work.tmr[2].port = 2;
  PortConfigModel model(work, 3);
  model.LoadRecord(work.ports[2]);
  korvanePortModuleCfgDlg dialog(model, nullptr);
  auto* type = Field<QComboBox>(dialog, PortConfigModel::kType);
  type->setCurrentIndex(type->findText("PSTN"));

  ModalScript script;
  // The step is queued before the command because the settings dialog is modal: CmConfigure does
  // not return until that dialog is closed.
  script.Then([](QDialog& pstn) {
    ModalScript::Type(pstn, 40216, "7");
    ModalScript::Press(pstn, 303);  // M22-R Option Board
    ModalScript::Ok(pstn);
  });
  dialog.CmConfigure();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"PSTN Configuration"});
  EXPECT_EQ(work.modem[2].port, 2);
  EXPECT_EQ(work.modem[2].value1, 7u);
  // The test never types this string; it comes with the board chosen by button 303.
  EXPECT_STREQ(work.modem[2].initString, "AT&FTE0V0S0=2&C1&W");
  EXPECT_EQ(work.tmr[2].port, kSideRecordUnused);

  // Cancel in a settings dialog changes nothing.
  script.Then([](QDialog& pstn) {
    // Types 9 over the stored 7 and cancels. The record still holding 7 shows that the dialog
    // edits a copy until OK.
    ModalScript::Type(pstn, 40216, "9");
    ModalScript::Cancel(pstn);
  });
  dialog.CmConfigure();
  EXPECT_EQ(work.modem[2].value1, 7u);
}

TEST_F(ConfigForms, ConfigureOnATypeWithoutSettingsSaysSo) {
  PortConfigModel model(work, 3);
  model.LoadRecord(work.ports[2]);
  korvanePortModuleCfgDlg dialog(model, nullptr);
  // The port is unused here, a type without a settings dialog, so the command ends in a message,
  // which needs an answer ready.
  prompter.Answer(platform::IDOK);
  dialog.CmConfigure();
  ASSERT_EQ(prompter.Messages(), std::vector<std::string>{"This type is not configurable."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Module Port Configuration");
}

TEST_F(ConfigForms, PortListShowsEveryPortAndReformatsAfterAnAcceptedPort) {
  work.ports[0].portType = kPortTypeRs232;
  work.ports[0].moduleCode = 30;
  work.ports[0].baudRate = 9600;
  korvanePortListDlg dialog(work, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Site Port List");
  EXPECT_TRUE(Field<QLineEdit>(dialog, 40200)->text().startsWith("VK-x P1"));
  EXPECT_TRUE(Field<QLineEdit>(dialog, 40200)->isReadOnly());
  // A line's id is 40200 plus the port's index, so this is the last one used here, index 15. An
  // unused port shows a single blank.
  EXPECT_EQ(Field<QLineEdit>(dialog, 40215)->text(), " ");
  EXPECT_TRUE(Field<QPushButton>(dialog, 301)->isDefault());

  ModalScript script;
  script.Then([](QDialog& port) {
    ModalScript::Choose(port, PortConfigModel::kType, "RS-422");
    ModalScript::Ok(port);
  });
  dialog.CmPort(15);
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"Module Port Configuration"});
  EXPECT_TRUE(Field<QLineEdit>(dialog, 40215)->text().startsWith("HB-x P2"));
  // The line is formatted anew from the accepted record. The list writes the type as RS422, while
  // the dialog offers it as RS-422.
  EXPECT_TRUE(Field<QLineEdit>(dialog, 40215)->text().contains("RS422"));
  EXPECT_EQ(work.ports[15].portType, 9);
}

}  // namespace
