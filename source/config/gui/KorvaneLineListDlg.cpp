/*
 * Lays out a button and a text for each line of a LineListModel, with the page and closing
 * controls the model asks for, and passes input on to it. A line's button leads through OnButton
 * to EditLine, which runs the entry's dialog and lets the model judge the result. Paging keys come
 * through an application-wide event filter and the wheel through wheelEvent; both refresh the form
 * from the model. The model belongs to the caller and must outlive the dialog.
 */
#include "config/gui/KorvaneLineListDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>

#include "config/gui/KorvaneEntryDlg.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

constexpr int kLineCharacters = 120;

std::optional<PageKey> PagingKeyOf(int key) {
  switch (key) {
    case Qt::Key_PageUp: return PageKey::PageUp;
    case Qt::Key_PageDown: return PageKey::PageDown;
    case Qt::Key_Home: return PageKey::Home;
    case Qt::Key_End: return PageKey::End;
    default: return std::nullopt;
  }
}

}  // namespace

TextMeasure korvaneLineListDlg::LineMeasure(const QWidget* parent) {
  // The metrics are copied into the returned function, so it does not depend on the parent's
  // lifetime. Without a parent the application's font is measured.
  return [metrics = QFontMetrics(parent ? parent->font() : QApplication::font())](std::string_view text) {
    return metrics.horizontalAdvance(platform::gui::ToQString(text));
  };
}

korvaneLineListDlg::korvaneLineListDlg(LineListModel& model, QWidget* parent)
    : korvaneConfigForm(model, parent), list(model) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QLabel* heading = MakeLabel(LineListModel::kHeadingLabel);
  heading->setIndent(4);  // over the lines' text
  grid->addWidget(heading, 0, 1);
  const int lineWidth = fontMetrics().averageCharWidth() * kLineCharacters;
  for (int line = 0; line < model.LineCount(); ++line) {
    QPushButton* button = MakeButton(LineListModel::kFirstButton + line);
    button->setFixedWidth(fontMetrics().averageCharWidth() * 3);
    grid->addWidget(button, line + 1, 0);
    QLineEdit* text = MakeEdit(LineListModel::kFirstLine + line);
    text->setMinimumWidth(lineWidth);
    grid->addWidget(text, line + 1, 1);
  }
  grid->setVerticalSpacing(1);
  layout->addLayout(grid);

  auto* bottom = new QHBoxLayout;
  for (int id : model.PageButtons()) bottom->addWidget(MakeButton(id));
  if (model.Paged()) {
    bottom->addSpacing(16);
    bottom->addWidget(StaticLabel("Page"));
    QLineEdit* page = MakeEdit(LineListModel::kPageText);
    page->setFixedWidth(fontMetrics().averageCharWidth() * 7);
    bottom->addWidget(page);
  }
  bottom->addStretch();
  if (model.CloseOnly()) {
    // Close is an OK button under another text and goes through the form's accept().
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Close"));
    connect(buttons, &QDialogButtonBox::accepted, this, &korvaneConfigForm::accept);
    bottom->addWidget(buttons);
  } else {
    bottom->addWidget(MakeOkCancel());
  }
  layout->addLayout(bottom);

  // If the model's default id names no push button on the form, Enter goes to OK or Close instead.
  if (auto* button = qobject_cast<QPushButton*>(Control(model.DefaultButton()))) {
    button->setDefault(true);
  } else if (auto* box = findChild<QDialogButtonBox*>()) {
    box->button(QDialogButtonBox::Ok)->setDefault(true);
  }
  // A focused line edit would use Home and End for its own cursor; a filter on the application
  // sees the keys before it does.
  if (model.Paged()) qApp->installEventFilter(this);
  Refresh();
}

korvaneLineListDlg::~korvaneLineListDlg() = default;

void korvaneLineListDlg::OnButton(int id) {
  const int line = id - LineListModel::kFirstButton;
  // An id below kFirstButton gives a negative line. Such ids, and lines the model does not open,
  // go to the base form.
  if (line >= 0 && line < list.LineCount() && list.OpenLine(line)) {
    EditLine(line);
    return;
  }
  korvaneConfigForm::OnButton(id);
}

void korvaneLineListDlg::EditLine(int line) {
  EntryDialogModel* entry = list.OpenLine(line);
  if (!entry) return;
  korvaneEntryDlg dialog(*entry, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const Refusal refused = list.LineAccepted(line);
  // The list is brought up to date before the message, so it already shows the outcome behind it.
  Refresh();
  if (refused) ShowFailure(*refused);
}

bool korvaneLineListDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  // A key event reaches the window, the focused widget and its parents in
  // turn: it is taken once, where it is first delivered to a widget.
  QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : this;
  // The modal test leaves the keys alone while an entry dialog or a message stands on top.
  if ((press || event->type() == QEvent::KeyRelease) && QApplication::activeModalWidget() == this &&
      watched == receiver) {
    auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<PageKey> paging = PagingKeyOf(key->key());
    // The window system's own release of each repeat is not a key event of its own.
    if (paging && !(key->isAutoRepeat() && !press)) {
      // A repeat, or the release, comes while the key is already down.
      const bool alreadyDown = key->isAutoRepeat() || !press;
      // A key the model does not use is passed on to the focused widget.
      if (list.PagingKey(*paging, alreadyDown)) {
        Refresh();
        return true;
      }
    }
  }
  return korvaneConfigForm::eventFilter(watched, event);
}

void korvaneLineListDlg::wheelEvent(QWheelEvent* event) {
  list.Wheel(event->angleDelta().y());
  Refresh();
  event->accept();
}
