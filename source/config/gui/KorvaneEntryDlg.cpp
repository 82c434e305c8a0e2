/*
 * Builds a dialog from the rows of its model: each row's control kind decides between a combo box,
 * a check box and, for the remaining kinds, a line edit. The rows appear in the order the model
 * gives them.
 */
#include "config/gui/KorvaneEntryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/gui/Text.h"

using Korvane32::ConfigDialogModel;
using Korvane32::EntryDialogModel;

korvaneEntryDlg::korvaneEntryDlg(EntryDialogModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  layout->addLayout(fields);
  for (const EntryDialogModel::Row& row : model.Rows()) {
    switch (model.At(row.id).kind) {
      case ConfigDialogModel::Kind::List:
        fields->addRow(platform::gui::ToQString(row.label), MakeList(row.id));
        break;
      case ConfigDialogModel::Kind::Check:
        fields->addRow(MakeCheck(row.id));
        break;
      default: {
        QLineEdit* edit = MakeEdit(row.id);
        // The width follows the limit up to 32 characters, plus 2 to spare: a limit of 8 gives 10,
        // a limit of 100 gives 34.
        const int characters = std::min<int>(static_cast<int>(model.At(row.id).limit), 32);
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * (characters + 2));
        fields->addRow(platform::gui::ToQString(row.label), edit);
      }
    }
  }
  layout->addWidget(MakeOkCancel());
  Refresh();
}
