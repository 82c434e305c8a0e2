#include "instructions/gui/LadderPointSelector.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/Text.h"
#include "shell/AppSettings.h"

namespace Korvane32 {

namespace {

constexpr int kHeadingId = 7610;
constexpr int kListId = 7611;

}  // namespace

std::optional<ChosenPoint> RunPointSelector(QWidget* parent, const ProjectVariableList& variables,
                                            const AppSettings& app, const std::string& startText) {
  const PointSelectorModel model(variables, app.showLabels == 1, static_cast<std::uint8_t>(app.DestinationRtu()),
                                 startText);
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Variable Selector"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* heading = new QLabel(QString::fromLatin1(kPointSelectorHeading), &dialog);
  heading->setObjectName(QString::number(kHeadingId));
  heading->setFont(fixed);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QString::number(kListId));
  list->setFont(fixed);
  for (const std::string& line : model.Lines()) list->addItem(platform::gui::ToQString(line));
  list->setCurrentRow(model.Preselected());
  list->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(80, 'M')) + 30);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(heading);
  layout->addWidget(list);
  layout->addWidget(buttons);

  std::optional<ChosenPoint> chosen;
  const auto choose = [&] {
    chosen = model.Choose(list->currentRow());
    if (chosen) dialog.accept();  // nothing selected: the dialog stays open
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, choose);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, choose);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return chosen;
}

}  // namespace Korvane32
