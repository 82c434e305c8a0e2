#include "config/gui/KorvanePortListDlg.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/PortConfigModel.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

// The model lives in the dialog, but the base class wants it first: the
// lines are measured in the dialog's own font, which the edits show.
std::unique_ptr<PortListModel> MakeModel(PortWorkTables& work, const QFont& font) {
  return std::make_unique<PortListModel>(work, [metrics = QFontMetrics(font)](std::string_view text) {
    return metrics.horizontalAdvance(platform::gui::ToQString(text));
  });
}

QFont DialogFont(QWidget* parent) { return parent ? parent->font() : QFont(); }

// Where a line edit's text starts: its frame and the edit's own margin.
constexpr int kTextMargin = 4;

}  // namespace

korvanePortListDlg::korvanePortListDlg(PortWorkTables& work, QWidget* parent)
    : korvanePortListDlg(MakeModel(work, DialogFont(parent)), parent) {}

korvanePortListDlg::korvanePortListDlg(std::unique_ptr<PortListModel> model, QWidget* parent)
    : korvaneConfigForm(*model, parent), ports(std::move(model)) {
  auto* grid = new QGridLayout;
  grid->addWidget(StaticLabel("Port"), 0, 0, Qt::AlignCenter);
  QLabel* captions = MakeLabel(-1);
  captions->setIndent(kTextMargin);  // over the edits' text
  grid->addWidget(captions, 0, 1);
  // The access column starts at 470 pixels; room for its longest text.
  const int lineWidth =
      470 + fontMetrics().horizontalAdvance(QStringLiteral("  Level 0 (Unlimited)")) + 4 * kTextMargin + 16;
  for (int n = 0; n < kPortCount; ++n) {
    QPushButton* button = MakeButton(PortListModel::kFirstPortButton + n);
    button->setMaximumWidth(fontMetrics().averageCharWidth() * 6);
    grid->addWidget(button, n + 1, 0);
    QLineEdit* line = MakeEdit(PortListModel::kFirstLine + n);
    line->setMinimumWidth(lineWidth);
    grid->addWidget(line, n + 1, 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeOkCancel());
  static_cast<QPushButton*>(Control(PortListModel::kFirstPortButton))->setDefault(true);
  Refresh();
}

korvanePortListDlg::~korvanePortListDlg() = default;

void korvanePortListDlg::OnButton(int id) {
  const int n = id - PortListModel::kFirstPortButton;
  if (n >= 0 && n < kPortCount) CmPort(n);
}

void korvanePortListDlg::CmPort(int n) {
  std::unique_ptr<PortConfigModel> port = ports->OpenPort(n);
  korvanePortModuleCfgDlg dialog(*port, this);
  if (dialog.exec() != QDialog::Accepted) return;
  ports->PortAccepted(n);
  Refresh();
}

bool RunPortListDialog(PortWorkTables& work, QWidget* parent) {
  korvanePortListDlg dialog(work, parent);
  return dialog.exec() == QDialog::Accepted;
}
