// A dialog or message box opens wide enough for its title bar to show its
// whole caption (in the title bar's bold font, beside the bar's icon and
// buttons), a shorter fixed width included; a wider window keeps its width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "GuiTestApp.h"
#include "platform/gui/CaptionFit.h"

namespace {

using guitest::App;
using guitest::WaitFor;

// The caption in bold, with room for an icon and three buttons.
int TitleBarNeeds(const QString& caption) {
  // Qt returns the font set for this widget class, or the application's default if the class has
  // none, so the expected width is worked out without asking the rule under test.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  constexpr int kIconAndButtons = 100;
  return QFontMetrics(font).horizontalAdvance(caption) + kIconAndButtons;
}

std::unique_ptr<QDialog> SmallDialog(const char* caption) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowTitle(QString::fromLatin1(caption));
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(new QLabel(QStringLiteral("Tx no. bytes:"), dialog.get()));
  return dialog;
}

class CaptionFitTest : public ::testing::Test {
 protected:
  // Installed on the application object, the filter sees the events of every dialog a test opens;
  // the destructor takes it off while rule still exists.
  CaptionFitTest() { App().installEventFilter(&rule); }
  ~CaptionFitTest() override { App().removeEventFilter(&rule); }
  platform::gui::CaptionFit rule;
};

TEST_F(CaptionFitTest, EveryKindOfDialogOpensWideEnoughForItsWholeCaption) {
  struct Case {
    const char* name;
    // A factory, so that each dialog is built, shown and destroyed within its own pass of the loop
    // and no two are open together.
    std::function<std::unique_ptr<QDialog>()> make;
  };
  const std::vector<Case> cases = {
      {"a small dialog", [] { return SmallDialog("Data Comms: Get Shaft Encoder Position"); }},
      {"a fixed width shorter than its caption",
       [] {
         auto dialog = SmallDialog("Ladder Logic Search and Replace");
         // A fixed size sets minimum and maximum alike, so a plain resize would stay at 150; the
         // maximum has to rise before the dialog can widen.
         dialog->setFixedSize(150, 80);
         return dialog;
       }},
      {"a message box with a short text",
       [] {
         return std::unique_ptr<QDialog>(
             new QMessageBox(QMessageBox::Critical, QStringLiteral("User-defined Tx"), QStringLiteral("Invalid.")));
       }},
      {"a message box with a long caption",
       [] {
         return std::unique_ptr<QDialog>(new QMessageBox(QMessageBox::Warning,
                                                         QStringLiteral("Data Comms: Get Shaft Encoder Position"),
                                                         QStringLiteral("Invalid byte count.")));
       }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); })) << c.name;
    EXPECT_GE(dialog->width(), TitleBarNeeds(dialog->windowTitle())) << c.name;
  }
}

TEST_F(CaptionFitTest, ACaptionChangedWhileOpenWidensTheDialog) {
  std::unique_ptr<QDialog> dialog = SmallDialog("PEEK");
  dialog->show();
  ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
  // Nothing waits between this call and the check: Qt delivers the title change event before
  // setWindowTitle returns, so the dialog must already be wider by then.
  dialog->setWindowTitle(QStringLiteral("Tx/Rx Data (user-defined): a longer caption"));
  EXPECT_GE(dialog->width(), TitleBarNeeds(dialog->windowTitle()));
}

TEST_F(CaptionFitTest, ADialogWiderThanItsCaptionKeepsItsWidth) {
  std::unique_ptr<QDialog> dialog = SmallDialog("PEEK");
  // Far more than four letters plus the allowance of 100 need, so the exact comparison fails if
  // the width is cut down to the caption.
  dialog->resize(700, 200);
  dialog->show();
  ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->width(), 700);
}

}  // namespace
