// A field that holds text when its dialog opens has it selected, so that
// typing replaces it; focus moved after opening leaves the caret alone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "GuiTestApp.h"
#include "platform/gui/DialogFieldSelection.h"

namespace {

using guitest::App;
using guitest::WaitFor;

void Type(QWidget& target, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&target, &press);
  }
}

struct FieldDialog {
  FieldDialog() {
    auto* layout = new QVBoxLayout(&dialog);
    first = new QLineEdit(QStringLiteral("PumpRun"), &dialog);
    second = new QLineEdit(QStringLiteral("#R12"), &dialog);
    layout->addWidget(first);
    layout->addWidget(second);
  }
  // Shows the dialog and waits until `field` has the focus.
  bool Open(QWidget& field) {
    field.setFocus();
    dialog.show();
    dialog.activateWindow();
    return WaitFor([&] { return field.hasFocus(); });
  }
  QDialog dialog;
  QLineEdit* first;
  QLineEdit* second;
};

class DialogFieldSelectionTest : public ::testing::Test {
 protected:
  DialogFieldSelectionTest() { App().installEventFilter(&rule); }
  ~DialogFieldSelectionTest() override { App().removeEventFilter(&rule); }
  platform::gui::DialogFieldSelection rule;
};

TEST_F(DialogFieldSelectionTest, TheFieldFocusedOnOpeningHasItsTextSelectedSoTypingReplacesIt) {
  FieldDialog fields;
  ASSERT_TRUE(fields.Open(*fields.second));
  EXPECT_EQ(fields.second->selectedText(), "#R12");
  Type(*fields.second, QStringLiteral("#R7"));
  EXPECT_EQ(fields.second->text(), "#R7");
  EXPECT_EQ(fields.first->text(), "PumpRun");
}

// Under a window manager the dialog itself is focused as it is shown, before
// its field is.
TEST_F(DialogFieldSelectionTest, TheDialogFocusedItselfFirstStillHasItsFieldSelected) {
  FieldDialog fields;
  QFocusEvent toDialog(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&fields.dialog, &toDialog);
  ASSERT_TRUE(fields.Open(*fields.second));
  EXPECT_EQ(fields.second->selectedText(), "#R12");
}

TEST_F(DialogFieldSelectionTest, FocusMovedAfterOpeningKeepsTheCaretAndReopeningSelectsAgain) {
  FieldDialog fields;
  ASSERT_TRUE(fields.Open(*fields.first));
  fields.first->deselect();
  fields.first->end(false);
  // Moved by the dialog's code once open (a refused field, say): not selected.
  fields.second->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(WaitFor([&] { return fields.second->hasFocus(); }));
  EXPECT_FALSE(fields.second->hasSelectedText());
  fields.dialog.hide();
  // The offscreen platform activates a window only when it is first shown.
  QApplication::setActiveWindow(&fields.dialog);
  ASSERT_TRUE(fields.Open(*fields.first));
  EXPECT_EQ(fields.first->selectedText(), "PumpRun");
  Type(*fields.first, QStringLiteral("Level"));
  EXPECT_EQ(fields.first->text(), "Level");
}

TEST_F(DialogFieldSelectionTest, AnEditableListOpeningWithTextHasItSelected) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* combo = new QComboBox(&dialog);
  combo->setEditable(true);
  combo->setEditText(QStringLiteral("COM1"));
  layout->addWidget(combo);
  combo->setFocus();
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return combo->hasFocus(); }));
  EXPECT_EQ(combo->lineEdit()->selectedText(), "COM1");
}

// A window that is not a dialog (an editor view) keeps its caret.
TEST_F(DialogFieldSelectionTest, AFieldOfAnOrdinaryWindowKeepsItsCaret) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit(QStringLiteral("text"), &window);
  layout->addWidget(edit);
  edit->setFocus();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
  EXPECT_FALSE(edit->hasSelectedText());
}

}  // namespace
