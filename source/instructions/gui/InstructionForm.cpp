#include "instructions/gui/InstructionForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "instructions/InstructionFamilies.h"
#include "instructions/gui/TEditParam.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

constexpr int kRowsPerColumn = 17;  // long field lists continue in a further column

}  // namespace

korvaneInstructionForm::korvaneInstructionForm(InstructionDialog& dialog, QWidget* parent)
    : korvaneConfigForm(dialog, parent), dialog(dialog) {
  auto* grid = new QGridLayout;
  int row = 0;
  int column = 0;
  for (const FieldSpec& field : dialog.Family().fields) {
    QWidget* label = field.labelId != 0 && dialog.Has(field.labelId) ? static_cast<QWidget*>(MakeLabel(field.labelId))
                                                                      : StaticLabel(field.label);
    QWidget* control = MakeField(field);
    if (field.bind == Bind::Flags) {
      delete label;
      grid->addWidget(control, row, column + 1);
    } else {
      grid->addWidget(label, row, column);
      grid->addWidget(control, row, column + 1);
    }
    if (++row == kRowsPerColumn) {
      row = 0;
      column += 2;
    }
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  for (int id : dialog.ControlIds())
    if (dialog.At(id).kind == ConfigDialogModel::Kind::Button) layout->addWidget(MakeButton(id));
  layout->addWidget(MakeOkCancel());
  Refresh();
}

QWidget* korvaneInstructionForm::MakeField(const FieldSpec& field) {
  switch (dialog.At(field.id).kind) {
    case ConfigDialogModel::Kind::Check: return MakeCheck(field.id);
    case ConfigDialogModel::Kind::List: return MakeList(field.id);
    default: break;
  }
  if (field.bind != Bind::Param) return MakeEdit(field.id);
  // An operand: the parameter edit, kept in step with the model as MakeEdit's.
  auto* edit = new TEditParam(this, field.id, dialog.Context().app);
  const std::size_t limit = dialog.At(field.id).limit;
  if (limit != 0) edit->setMaxLength(static_cast<int>(limit));
  Register(field.id, edit);
  connect(edit, &QLineEdit::textEdited, this,
          [this, id = field.id](const QString& text) { dialog.SetText(id, platform::gui::FromQString(text)); });
  connect(edit, &TEditParam::pointSelected, this, &korvaneInstructionForm::EvPointSelected);
  edit->setText(platform::gui::ToQString(dialog.Text(field.id)));
  return edit;
}

void korvaneInstructionForm::EvPointSelected(int id) {
  if (id != kFirstOperandField || !dialog.Has(kCommentField)) return;
  auto* field = findChild<TEditParam*>(QString::number(id));
  auto* comment = findChild<QLineEdit*>(QString::number(kCommentField));
  if (field == nullptr || comment == nullptr) return;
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
    InstructionDialog dialog(*family, context, request.command);
    if (const auto& notice = dialog.OpeningNotice()) ShowFailure(*notice);
    korvaneInstructionForm form(dialog, &request.view);
    return form.exec() == QDialog::Accepted ? static_cast<int>(platform::IDOK) : static_cast<int>(platform::IDCANCEL);
  });
}
