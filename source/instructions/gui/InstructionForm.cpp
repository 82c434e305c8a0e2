/*
 * Builds and runs the window in which an instruction is edited. RegisterInstructionDialogs() gives
 * the ladder editor a filter and a runner; the runner looks up the family of a command, makes the
 * InstructionDialog that holds the data and runs the form over it. The constructor picks one of
 * four arrangements, and these place the table's fields through MakeField(), mostly by way of
 * AddRow(). A point picked in an edit comes back through EvPointSelected(), which may copy its
 * label into the comment. The form keeps a reference to the InstructionDialog, not a copy, so the
 * dialog has to outlive it.
 */
#include "instructions/gui/InstructionForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

#include "instructions/InstructionFamilies.h"
#include "instructions/gui/TEditParam.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/gui/Text.h"
#include "shell/gui/HelpFile.h"

using namespace Korvane32;

namespace {

constexpr int kRowsPerColumn = 17;   // long field lists continue in a further column
constexpr int kPairsPerColumn = 8;   // multi-copy
constexpr int kVariablesPerColumn = 16;

bool IsOperand(const FieldSpec& field) { return field.bind == Bind::Param; }

}  // namespace

korvaneInstructionForm::korvaneInstructionForm(InstructionDialog& dialog, QWidget* parent)
    : korvaneConfigForm(dialog, parent), dialog(dialog) {
  auto* layout = new QVBoxLayout(this);
  switch (dialog.Family().arrange) {
    case Arrange::Rows: layout->addLayout(ArrangeRows()); break;
    case Arrange::CopyPairs: layout->addLayout(ArrangeCopyPairs()); break;
    case Arrange::Variables: layout->addLayout(ArrangeVariables()); break;
    case Arrange::Groups: layout->addLayout(ArrangeGroups()); break;
  }
  // Buttons belong to no arrangement; they go below it, in the order of ControlIds().
  for (int id : dialog.ControlIds())
    if (dialog.At(id).kind == ConfigDialogModel::Kind::Button) layout->addWidget(MakeButton(id));
  QDialogButtonBox* buttons = MakeOkCancel();
  buttons->addButton(QDialogButtonBox::Help);
  connect(buttons, &QDialogButtonBox::helpRequested, this, &korvaneInstructionForm::CmHelp);
  layout->addWidget(buttons);
  Refresh();
}

QWidget* korvaneInstructionForm::FieldLabel(const FieldSpec& field) {
  // A label control the dialog owns wins over the table's fixed text. With neither, the result is
  // null and the caller leaves the label's cell empty.
  if (field.labelId != 0 && dialog.Has(field.labelId)) return MakeLabel(field.labelId);
  return field.label[0] != '\0' ? StaticLabel(field.label) : nullptr;
}

// The field's label (a check box is its own) and control at (row, column).
void korvaneInstructionForm::AddRow(QGridLayout& grid, int row, int column, const FieldSpec& field) {
  if (dialog.At(field.id).kind != ConfigDialogModel::Kind::Check)
    if (QWidget* label = FieldLabel(field)) grid.addWidget(label, row, column);
  grid.addWidget(MakeField(field), row, column + 1);
  if (field.note[0] != '\0') grid.addWidget(StaticLabel(field.note), row, column + 2);
}

QLayout* korvaneInstructionForm::ArrangeRows() {
  const InstructionFamily& family = dialog.Family();
  std::vector<const FieldSpec*> shown;
  for (int id : family.screenOrder)
    for (const FieldSpec& field : family.fields)
      if (field.id == id) shown.push_back(&field);
  // An empty screen order, or one that matches fewer fields than the table has, is dropped as a
  // whole. The fields then appear in table order, so a field left out of the list does not vanish
  // from the window.
  if (shown.size() != family.fields.size()) {
    shown.clear();
    for (const FieldSpec& field : family.fields) shown.push_back(&field);
  }
  const auto plain = [](const FieldSpec* field) { return field->group == 0 && !field->sameRow; };
  if (std::all_of(shown.begin(), shown.end(), plain)) {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const FieldSpec* field : shown) {
      // The factor 3 leaves room for label, control and note. The 18th field has row 17, so it
      // lands in grid row 0, column 3.
      AddRow(*grid, row % kRowsPerColumn, 3 * (row / kRowsPerColumn), *field);
      ++row;
    }
    return grid;
  }
  // A run of fields of one group shares its group box; a field marked to sit
  // beside the previous one (a filter's value after its mode) takes the
  // third column.
  const std::vector<const char*>& titles = family.groups;
  auto* layout = new QVBoxLayout;
  QGridLayout* grid = nullptr;
  int group = -1;
  int row = -1;
  for (const FieldSpec* field : shown) {
    // A group number without a title becomes 0, which keeps titles[group - 1] below within range.
    const int fieldGroup = field->group > 0 && field->group <= static_cast<int>(titles.size()) ? field->group : 0;
    // A new box starts whenever the group changes, so fields of one group that stand apart in the
    // order get two boxes with the same title.
    if (grid == nullptr || fieldGroup != group) {
      group = fieldGroup;
      grid = new QGridLayout;
      if (group == 0) {
        layout->addLayout(grid);
      } else {
        auto* box = new QGroupBox(QString::fromLatin1(titles[group - 1]), this);
        box->setLayout(grid);
        layout->addWidget(box);
      }
      row = -1;
    }
    // At the start of a grid there is no previous row to sit beside, so the field gets a row of
    // its own there. Beside a previous field its own label is not drawn.
    if (field->sameRow && row >= 0)
      grid->addWidget(MakeField(*field), row, 2);
    else
      AddRow(*grid, ++row, 0, *field);
  }
  return layout;
}

// The other fields in rows, then the operands in pairs: pair k in column
// k / 8, row k % 8, under the headings of its column.
QLayout* korvaneInstructionForm::ArrangeCopyPairs() {
  auto* layout = new QVBoxLayout;
  auto* top = new QGridLayout;
  auto* pairs = new QGridLayout;
  int row = 0;
  int operand = 0;
  for (const FieldSpec& field : dialog.Family().fields) {
    if (!IsOperand(field)) {
      AddRow(*top, row++, 0, field);
      continue;
    }
    const int pair = operand / 2;
    // Even operands are destinations and odd ones sources, so the table has to list them in that
    // order. Operand 17 belongs to pair 8 and lands in column 3, grid row 1, just under the
    // heading.
    const int column = 2 * (pair / kPairsPerColumn) + operand % 2;
    pairs->addWidget(MakeField(field), 1 + pair % kPairsPerColumn, column);
    ++operand;
  }
  // Rounds up to whole columns of pairs: 32 operands are 16 pairs, (16 + 7) / 8 = 2, which makes
  // four headings. Nine pairs get four headings too.
  for (int column = 0; column < 2 * ((operand / 2 + kPairsPerColumn - 1) / kPairsPerColumn); ++column)
    pairs->addWidget(StaticLabel(column % 2 == 0 ? "Destination:" : "Source:"), 0, column);
  layout->addLayout(top);
  layout->addLayout(pairs);
  return layout;
}

// The numbered rows: " 1." to "32." in two columns of 16, each followed by
// the fields of that row (a label the dialog sets, then the control).
QLayout* korvaneInstructionForm::ArrangeVariables() {
  auto* layout = new QVBoxLayout;
  auto* top = new QGridLayout;
  auto* group = new QGroupBox(QStringLiteral("Variables"), this);
  auto* rows = new QGridLayout(group);
  constexpr int kCellsPerRow = 4;  // number, label, control, control
  std::map<int, int> used;         // row -> grid cells taken after its number
  int topRow = 0;
  for (const FieldSpec& field : dialog.Family().fields) {
    if (field.variableRow <= 0) {
      AddRow(*top, topRow++, 0, field);
      continue;
    }
    const int index = field.variableRow - 1;
    const int gridRow = index % kVariablesPerColumn;
    const int first = kCellsPerRow * (index / kVariablesPerColumn);
    // Several fields may share a numbered row; the number is drawn with the first of them. Row 17
    // has index 16 and starts at grid row 0, cell 4, so its label takes cell 5 and two controls
    // take 6 and 7, which uses up kCellsPerRow.
    if (!used.contains(field.variableRow)) {
      rows->addWidget(StaticLabel(QStringLiteral("%1.").arg(field.variableRow, 2).toLatin1().constData()), gridRow,
                      first);
      used[field.variableRow] = 1;
    }
    if (QWidget* label = FieldLabel(field)) rows->addWidget(label, gridRow, first + used[field.variableRow]++);
    rows->addWidget(MakeField(field), gridRow, first + used[field.variableRow]++);
  }
  layout->addLayout(top);
  layout->addWidget(group);
  return layout;
}

// The fields outside the groups in one row, then each group box with its
// two columns of label and control, in table order within a column.
QLayout* korvaneInstructionForm::ArrangeGroups() {
  auto* layout = new QVBoxLayout;
  auto* top = new QGridLayout;
  const std::vector<const char*>& titles = dialog.Family().groups;
  std::vector<QGridLayout*> grids;
  for (const char* title : titles) {
    auto* box = new QGroupBox(QString::fromLatin1(title), this);
    grids.push_back(new QGridLayout(box));
  }
  std::map<std::pair<int, int>, int> rows;  // (group, column) -> rows used
  int topColumn = 0;
  for (const FieldSpec& field : dialog.Family().fields) {
    if (field.group <= 0 || field.group > static_cast<int>(grids.size())) {
      AddRow(*top, 0, 2 * topColumn++, field);
      continue;
    }
    const int column = field.groupColumn == 0 ? 0 : 1;
    // The map starts a missing key at 0, so each column of each group counts its rows on its own.
    AddRow(*grids[field.group - 1], rows[{field.group, column}]++, 2 * column, field);
  }
  layout->addLayout(top);
  for (QGridLayout* grid : grids) layout->addWidget(grid->parentWidget());
  return layout;
}

void korvaneInstructionForm::CmHelp() { OpenHelpContext(kHelpFile, dialog.HelpContext()); }

void korvaneInstructionForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    CmHelp();
    return;
  }
  korvaneConfigForm::keyPressEvent(event);
}

QWidget* korvaneInstructionForm::MakeField(const FieldSpec& field) {
  switch (dialog.At(field.id).kind) {
    case ConfigDialogModel::Kind::Check: return MakeCheck(field.id);
    case ConfigDialogModel::Kind::List: return MakeList(field.id);
    default: break;
  }
  if (field.id == kCommentField) return MakeEdit(field.id);
  // Every other edit, filled by the table or by the family's hooks, is a
  // parameter edit: a double click picks a variable for it.
  auto* edit = new TEditParam(this, field.id, dialog.Context().app);
  connect(edit, &TEditParam::pointSelected, this, &korvaneInstructionForm::EvPointSelected);
  return MakeEdit(field.id, edit);
}

void korvaneInstructionForm::EvPointSelected(int id) {
  if (id != kFirstOperandField || !dialog.Family().pointLabelToComment || !dialog.Has(kCommentField)) return;
  // Both edits are found by object name, the field id in decimal. If either is missing under that
  // name, the comment stays as it is.
  auto* field = findChild<TEditParam*>(QString::number(id));
  auto* comment = findChild<QLineEdit*>(QString::number(kCommentField));
  if (field == nullptr || comment == nullptr) return;
  // The label goes through the dialog and is read back from it, so the edit shows the text the
  // dialog really keeps.
  dialog.SetText(kCommentField, field->Label());
  comment->setText(platform::gui::ToQString(dialog.Text(kCommentField)));
}

void RegisterInstructionDialogs() {
  SetInstructionDialogFilter([](int command) { return FamilyOfCommand(command) != nullptr; });
  SetInstructionDialogRunner([](const InstructionEditRequest& request) {
    const InstructionFamily* family = FamilyOfCommand(request.command);
    if (family == nullptr) return static_cast<int>(platform::IDCANCEL);
    const InstructionContext context{request.cell, request.rowStart, request.column, &request.document,
                                     request.view.Settings()};
    // Declared ahead of the form, so that it is destroyed after the form that refers to it.
    InstructionDialog dialog(*family, context, request.command);
    // A notice does not stop the edit; the form still opens after it.
    if (const auto& notice = dialog.OpeningNotice()) ShowFailure(*notice);
    korvaneInstructionForm form(dialog, &request.view);
    return form.exec() == QDialog::Accepted ? static_cast<int>(platform::IDOK) : static_cast<int>(platform::IDCANCEL);
  });
}
