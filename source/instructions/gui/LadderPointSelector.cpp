/*
 * Shows a project's variables as lines of a list and returns the one the user picks.
 * PointSelectorModel supplies the lines and the row to start on; OK and a double click both end in
 * CmOk(), which has the model turn the current row into a ChosenPoint. RunPointSelector() wraps
 * this in one modal call.
 */
#include "instructions/gui/LadderPointSelector.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/gui/Text.h"
#include "shell/AppSettings.h"

namespace Korvane32 {

namespace {

constexpr int kHeadingId = 7610;
constexpr int kListId = 7611;

}  // namespace

ladderPointSelector::ladderPointSelector(QWidget* parent, const ProjectVariableList& variables,
                                         const AppSettings& app, const std::string& startText)
    : QDialog(parent),
      model(variables, app.showLabels == 1, static_cast<std::uint8_t>(app.DestinationRtu()), startText),
      list(new TListBox2(this)) {
  setWindowTitle(QStringLiteral("Variable Selector"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* heading = new QLabel(QString::fromLatin1(kPointSelectorHeading), this);
  heading->setObjectName(QString::number(kHeadingId));
  heading->setFont(fixed);
  list->setObjectName(QString::number(kListId));
  list->setFont(fixed);
  // Lines are added in model order because CmOk() passes the bare row number back to the model;
  // sorting the list would pick the wrong variable.
  for (const std::string& line : model.Lines()) list->addItem(platform::gui::ToQString(line));
  list->setCurrentRow(model.Preselected());
  // Wide enough for 80 characters of the fixed font, plus 30 pixels.
  list->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(80, 'M')) + 30);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(list);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ladderPointSelector::CmOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list, &TListBox2::doubleClicked, this, &ladderPointSelector::CmOk);
}

void ladderPointSelector::CmOk() {
  // currentRow() is -1 when the list has no current line.
  chosen = model.Choose(list->currentRow());
  if (chosen) accept();  // nothing selected: the dialog stays open
}

std::optional<ChosenPoint> RunPointSelector(QWidget* parent, const ProjectVariableList& variables,
                                            const AppSettings& app, const std::string& startText) {
  ladderPointSelector selector(parent, variables, app, startText);
  if (selector.exec() != QDialog::Accepted) return std::nullopt;
  return selector.Chosen();
}

}  // namespace Korvane32
