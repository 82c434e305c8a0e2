/*
 * Builds the two modal search dialogs from one shared form and copies their entries to and from
 * the caller's option structs. A derived dialog fills the form while its members are initialized,
 * and the form records every field in the order it was added. The first time the dialog is shown,
 * that record becomes the tab order and is then emptied. The run functions write the entries back
 * only after the dialog was accepted, so a cancelled dialog leaves the caller's options as they
 * were.
 */
#include "ladder/gui/LadderSearchDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "platform/gui/Text.h"
#include "shell/gui/HelpFile.h"

using namespace Korvane32;

namespace {

constexpr int kSearchHelp = 7217;
constexpr int kReplaceHelp = 7219;

// A dialog of labelled edits (15 characters) and check boxes, each named by
// its control id; F1 opens the help at its context.
class SearchForm : public QDialog {
 public:
  // Both layouts must exist before Edit() or Check() is called; as the base class is constructed
  // first, derived dialogs can call them from their member initializers. Widgets and layouts
  // belong to the dialog through Qt's parent links, so the raw pointers need no delete.
  SearchForm(QWidget* parent, const char* caption, int helpContext) : QDialog(parent), helpContext(helpContext) {
    setWindowTitle(QString::fromLatin1(caption));
    auto* layout = new QVBoxLayout(this);
    fields = new QFormLayout;
    layout->addLayout(fields);
    checks = new QVBoxLayout;
    layout->addLayout(checks);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  void SetOkText(const char* text) { buttons->button(QDialogButtonBox::Ok)->setText(QString::fromLatin1(text)); }
  // The edit holds at most kSearchTextLimit characters, so a longer `text` is cut and the cut form
  // is what the entries return.
  QLineEdit* Edit(int id, const char* label, const std::string& text) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(static_cast<int>(kSearchTextLimit));
    edit->setText(platform::gui::ToQString(text));
    fields->addRow(QString::fromLatin1(label), edit);
    order.push_back(edit);
    return edit;
  }
  QCheckBox* Check(int id, const char* label, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(label), this);
    box->setObjectName(QString::number(id));
    box->setChecked(checked);
    checks->addWidget(box);
    order.push_back(box);
    return box;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1) return OpenHelpContext(kHelpFile, helpContext);
    QDialog::keyPressEvent(event);
  }
  // Typing goes into the first edit, its old text selected to be typed over,
  // and Tab follows the layout down to OK and Cancel.
  void showEvent(QShowEvent* event) override {
    // Runs its setup once: the cleared `order` makes a later show return early, which keeps the
    // focus and tab chain from being set again.
    QDialog::showEvent(event);
    if (order.empty()) return;
    order.push_back(buttons->button(QDialogButtonBox::Ok));
    order.push_back(buttons->button(QDialogButtonBox::Cancel));
    // Links each widget to the one before it. The search dialog has one edit, three boxes and two
    // buttons, so six entries give five links.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // The cast is unchecked, so a derived dialog must add an edit before its first check box.
    auto* first = static_cast<QLineEdit*>(order.front());
    first->setFocus();
    first->selectAll();
    order.clear();
  }

 private:
  int helpContext;
  QFormLayout* fields;
  QVBoxLayout* checks;
  QDialogButtonBox* buttons;
  std::vector<QWidget*> order;  // the fields in layout order, until shown
};

std::string TextOf(const QLineEdit* edit) { return platform::gui::FromQString(edit->text()); }

// "Ladder Logic Search".
class ladderSearchDlg : public SearchForm {
 public:
  // Members are initialized in declaration order, so the order of the fields below sets both the
  // layout and the tab order; `text` has to stay first.
  ladderSearchDlg(QWidget* parent, const SearchOptions& options)
      : SearchForm(parent, "Ladder Logic Search", kSearchHelp),
        text(Edit(7900, "Search for parameter or label:", options.text)),
        whole(Check(7556, "Find Whole Fields Only", options.wholeFields)),
        matchCase(Check(7557, "Match Case", options.matchCase)),
        thisPage(Check(7558, "This Page Only", options.thisPageOnly)) {}
  // The values are matched by position, so their order must follow the members of SearchOptions.
  SearchOptions Entries() const {
    return {TextOf(text), whole->isChecked(), matchCase->isChecked(), thisPage->isChecked()};
  }

 private:
  QLineEdit* text;
  QCheckBox* whole;
  QCheckBox* matchCase;
  QCheckBox* thisPage;
};

// "Ladder Logic Search and Replace"; its OK button is "Find Next".
class ladderSearchReplaceDlg : public SearchForm {
 public:
  ladderSearchReplaceDlg(QWidget* parent, const ReplaceOptions& options)
      : SearchForm(parent, "Ladder Logic Search and Replace", kReplaceHelp),
        text(Edit(7900, "Search for string:", options.text)),
        replacement(Edit(7901, "Replace with string:", options.replacement)),
        whole(Check(7556, "Find Whole Fields Only", options.wholeFields)),
        matchCase(Check(7557, "Match Case", options.matchCase)),
        thisPage(Check(7558, "This Page Only", options.thisPageOnly)),
        prompt(Check(7559, "Prompt on Replace", options.prompt)) {
    SetOkText("Find Next");
  }
  // Filled by position as well: the two texts come first, then the four flags, with `prompt` last.
  ReplaceOptions Entries() const {
    return {TextOf(text),          TextOf(replacement),     whole->isChecked(),
            matchCase->isChecked(), thisPage->isChecked(), prompt->isChecked()};
  }

 private:
  QLineEdit* text;
  QLineEdit* replacement;
  QCheckBox* whole;
  QCheckBox* matchCase;
  QCheckBox* thisPage;
  QCheckBox* prompt;
};

}  // namespace

bool RunSearchDialog(QWidget* parent, SearchOptions& options) {
  ladderSearchDlg dialog(parent, options);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The entries are read while the dialog still exists; its edits and boxes go away with it on
  // return.
  options = dialog.Entries();
  return true;
}

bool RunReplaceDialog(QWidget* parent, ReplaceOptions& options) {
  ladderSearchReplaceDlg dialog(parent, options);
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.Entries();
  return true;
}
