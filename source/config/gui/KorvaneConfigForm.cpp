/*
 * Keeps a dialog's widgets and its model in step through a map from control id to widget. The Make
 * functions create a widget, connect its user changes to the model and register it; Refresh then
 * walks the map and copies the model's state back into the widgets. The refreshing flag stops the
 * changes Refresh makes itself from returning to the model as choices of the user. A derived
 * dialog makes its widgets first and calls Refresh last, since the edits and list boxes get their
 * contents only there.
 */
#include "config/gui/KorvaneConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/CaptionFit.h"
#include "platform/gui/TabOrder.h"
#include "platform/gui/Text.h"

using Korvane32::ConfigDialogModel;
using platform::gui::FromQString;
using platform::gui::ToQString;

// The form keeps a reference to the model, so the model must outlive it. The caption is read once,
// here; Refresh does not update it.
korvaneConfigForm::korvaneConfigForm(ConfigDialogModel& model, QWidget* parent) : QDialog(parent), model(model) {
  setWindowTitle(ToQString(model.Caption()));
}

korvaneConfigForm::~korvaneConfigForm() = default;

QWidget* korvaneConfigForm::Control(int id) const {
  const auto found = widgets.find(id);
  return found == widgets.end() ? nullptr : found->second;
}

// Refresh asks the model for each registered id, so the model must have a control for it.
// Registering an id again replaces the widget that Refresh and Control reach.
void korvaneConfigForm::Register(int id, QWidget* widget) {
  widget->setObjectName(QString::number(id));
  widgets[id] = widget;
}

QLineEdit* korvaneConfigForm::MakeEdit(int id) { return MakeEdit(id, new QLineEdit(this)); }

QLineEdit* korvaneConfigForm::MakeEdit(int id, QLineEdit* edit) {
  const ConfigDialogModel::Control& control = model.At(id);
  // A number edit takes a pasted number whole, so that it is refused, never cut into another.
  if (control.limit != 0 && !control.number) edit->setMaxLength(static_cast<int>(control.limit));
  edit->setReadOnly(control.readOnly);
  // textEdited is emitted for the user's typing but not for setText, so this handler needs no
  // check of refreshing.
  connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
    model.SetText(id, FromQString(text));
    Refresh();  // texts that follow this one
  });
  Register(id, edit);
  return edit;
}

QComboBox* korvaneConfigForm::MakeList(int id) {
  auto* list = new QComboBox(this);
  // The entries go in before the signal is connected: adding the first one to an empty combo box
  // selects it, and that would reach the model as a choice.
  for (const std::string& item : model.At(id).items) list->addItem(ToQString(item));
  list->setMaxVisibleItems(20);
  connect(list, &QComboBox::currentIndexChanged, this, [this, id](int index) {
    if (refreshing) return;
    model.Select(id, index);
    Refresh();
  });
  Register(id, list);
  return list;
}

QPushButton* korvaneConfigForm::MakeButton(int id) {
  auto* button = new QPushButton(ToQString(model.At(id).text), this);
  // A QDialog's push buttons are auto-default; without this, Enter could press this button instead
  // of OK.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
  Register(id, button);
  return button;
}

QCheckBox* korvaneConfigForm::MakeCheck(int id) {
  auto* box = new QCheckBox(ToQString(model.At(id).text), this);
  connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
    if (!refreshing) model.SetChecked(id, checked);
  });
  Register(id, box);
  return box;
}

QListWidget* korvaneConfigForm::MakeListBox(int id) {
  auto* list = new QListWidget(this);
  connect(list, &QListWidget::currentRowChanged, this, [this, id](int row) {
    if (refreshing) return;
    model.Select(id, row);
    Refresh();
  });
  connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { OnListDoubleClick(id); });
  Register(id, list);
  return list;
}

QLabel* korvaneConfigForm::MakeLabel(int id) {
  auto* label = new QLabel(ToQString(model.At(id).text), this);
  Register(id, label);
  return label;
}

QGroupBox* korvaneConfigForm::MakeGroup(int id) {
  auto* group = new QGroupBox(ToQString(model.At(id).text), this);
  Register(id, group);
  return group;
}

QLabel* korvaneConfigForm::StaticLabel(const char* text) { return new QLabel(QString::fromLatin1(text), this); }

QDialogButtonBox* korvaneConfigForm::MakeOkCancel() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &korvaneConfigForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &korvaneConfigForm::reject);
  return buttons;
}

// Call this after the fields are made, because the Refresh at its end fills only widgets already
// registered.
void korvaneConfigForm::LayOutWithOkCancel(QLayout* fields) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(MakeOkCancel());
  Refresh();
}

void korvaneConfigForm::showEvent(QShowEvent* event) {
  // This waits until the first showing, when the derived constructor has finished its layout, and
  // runs once however often the dialog is shown.
  if (!tabOrdered) platform::gui::TabInLayoutOrder(*this);
  tabOrdered = true;
  QDialog::showEvent(event);
}

void korvaneConfigForm::OnButton(int id) { RefreshAndShow(model.Command(id)); }

void korvaneConfigForm::RefreshAndShow(const Korvane32::Refusal& refused) {
  Refresh();
  if (refused) ShowRefusal(*refused);
}

// Updates the lines in place instead of clearing the list, so unchanged items stay as they are.
// With 5 items shown and 3 in the model, rows 4 and 3 are deleted and rows 0 to 2 compared.
// takeItem hands the item to the caller, hence the delete. Removing rows can move the current row
// and emit its signal, so this must run while refreshing is set.
void korvaneConfigForm::ShowLines(QListWidget& list, const ConfigDialogModel::Control& control) {
  const int count = static_cast<int>(control.items.size());
  while (list.count() > count) delete list.takeItem(list.count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString line = ToQString(control.items[static_cast<std::size_t>(i)]);
    if (i < list.count()) {
      if (list.item(i)->text() != line) list.item(i)->setText(line);
    } else {
      list.addItem(line);
    }
  }
  // Done last, when the row exists; a selection of -1 leaves no current line.
  if (list.currentRow() != control.selection) list.setCurrentRow(control.selection);
}

void korvaneConfigForm::Refresh() {
  refreshing = true;
  bool shownOrHidden = false;
  for (const auto& [id, widget] : widgets) {
    const ConfigDialogModel::Control& control = model.At(id);
    // The two are equal just when the widget's state must change: hidden but wanted, or shown but
    // not wanted. isHidden is used because isVisible stays false for every widget until the dialog
    // itself is on screen.
    shownOrHidden |= widget->isHidden() == control.visible;
    widget->setHidden(!control.visible);
    widget->setEnabled(control.enabled);
    const QString text = ToQString(control.text);
    if (auto* lines = qobject_cast<QListWidget*>(widget)) {
      ShowLines(*lines, control);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // Setting the text moves the cursor to the end, so an edit that already matches is left
      // alone; otherwise typing in the middle of a text would lose its place.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      box->setChecked(control.selection == 1);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      // A dialog may offer other entries after a choice elsewhere.
      bool sameItems = list->count() == static_cast<int>(control.items.size());
      for (int i = 0; sameItems && i < list->count(); ++i)
        sameItems = list->itemText(i) == ToQString(control.items[static_cast<std::size_t>(i)]);
      // Clearing and refilling changes the current index on the way; the refreshing flag keeps
      // those steps from the model, and the model's own selection is set afterwards.
      if (!sameItems) {
        list->clear();
        for (const std::string& item : control.items) list->addItem(ToQString(item));
      }
      list->setCurrentIndex(control.selection);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(text);
    }
  }
  refreshing = false;
  // Before the first showing there is no size on screen to correct, so only a visible dialog is
  // fitted again.
  if (shownOrHidden && isVisible()) FitToShownFields();
}

void korvaneConfigForm::FitToShownFields() {
  // Fields hidden again give their room back: the dialog takes the size it
  // opens with for the fields it now shows.
  layout()->activate();
  // The layout is activated first so that adjustSize works from the fields as they are now shown
  // or hidden.
  adjustSize();
  platform::gui::FitCaption(*this);
}

void korvaneConfigForm::ShowRefusal(const Korvane32::FieldFailure& failure) {
  Korvane32::ShowFailure(failure);
  // A refusal whose focus id has no widget here still shows its message; the focus then stays
  // where it was.
  if (QWidget* field = Control(failure.focus)) {
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  }
}

void korvaneConfigForm::accept() {
  if (Korvane32::Refusal refused = model.Ok()) {
    // The widgets are refreshed before the refusal is shown, because setting a text afterwards
    // would undo the selection made in the refused field.
    Refresh();
    ShowRefusal(*refused);
    return;
  }
  QDialog::accept();
}
