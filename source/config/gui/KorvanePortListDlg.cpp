/*
 * Shows a button and a text line per port and opens a port's own dialog from its button. The
 * dialog owns its PortListModel, built over the caller's work tables with a function that measures
 * text in the edits' font. A click goes through OnButton to CmPort, which runs the port dialog and
 * reports an accepted result to the list model before refreshing the lines.
 */
#include "config/gui/KorvanePortListDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/PortConfigModel.h"
#include "config/gui/KorvanePortModuleCfgDlg.h"
#include "config/gui/ColumnHeader.h"

using namespace Korvane32;

namespace {

// The model lives in the dialog, but the base class wants it first: the
// lines are measured in the font the edits show them in.
std::unique_ptr<PortListModel> MakeModel(PortWorkTables& work) {
  // The font is copied into the measuring function, so the model can go on using it after this
  // call.
  return std::make_unique<PortListModel>(
      work, [font = config_gui::EditFont()](std::string_view text) { return config_gui::TextWidth(font, text); });
}

}  // namespace

korvanePortListDlg::korvanePortListDlg(PortWorkTables& work, QWidget* parent)
    : korvanePortListDlg(MakeModel(work), parent) {}

// The base class binds to *model before ports takes the pointer over, as members are initialised
// after bases.
korvanePortListDlg::korvanePortListDlg(std::unique_ptr<PortListModel> model, QWidget* parent)
    : korvaneConfigForm(*model, parent), ports(std::move(model)) {
  auto* grid = new QGridLayout;
  grid->addWidget(StaticLabel("Port"), 0, 0, Qt::AlignCenter);
  QLabel* captions = MakeLabel(-1);
  grid->addWidget(captions, 0, 1);
  for (int n = 0; n < kPortCount; ++n) {
    QPushButton* button = MakeButton(PortListModel::kFirstPortButton + n);
    button->setMaximumWidth(fontMetrics().averageCharWidth() * 6);
    grid->addWidget(button, n + 1, 0);
    QLineEdit* line = MakeEdit(PortListModel::kFirstLine + n);
    grid->addWidget(line, n + 1, 1);
  }
  auto* first = static_cast<QLineEdit*>(Control(PortListModel::kFirstLine));
  // Comes before the line width is worked out, since that reads the captions' indent.
  config_gui::AlignHeader(*captions, *first);
  // The access column starts at 470 pixels; room for its longest text.
  const int lineWidth = 2 * captions->indent() + 470 +
                        config_gui::TextWidth(first->font(), "  Level 0 (Unlimited)") +
                        first->fontMetrics().averageCharWidth() * 2;
  for (int n = 0; n < kPortCount; ++n) Control(PortListModel::kFirstLine + n)->setMinimumWidth(lineWidth);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeOkCancel());
  // Enter opens the first port, not OK, while no other button has the focus.
  static_cast<QPushButton*>(Control(PortListModel::kFirstPortButton))->setDefault(true);
  Refresh();
}

korvanePortListDlg::~korvanePortListDlg() = default;

void korvanePortListDlg::OnButton(int id) {
  const int n = id - PortListModel::kFirstPortButton;
  // Ids outside the port range are ignored: kFirstPortButton + 2 opens port index 2, a smaller id
  // gives a negative n.
  if (n >= 0 && n < kPortCount) CmPort(n);
}

void korvanePortListDlg::CmPort(int n) {
  // The port's model lives for this call and, declared first, outlasts the dialog that refers to
  // it.
  std::unique_ptr<PortConfigModel> port = ports->OpenPort(n);
  korvanePortModuleCfgDlg dialog(*port, this);
  // After Cancel the list model is not told and the lines stay as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  ports->PortAccepted(n);
  Refresh();
}

bool RunPortListDialog(PortWorkTables& work, QWidget* parent) {
  korvanePortListDlg dialog(work, parent);
  return dialog.exec() == QDialog::Accepted;
}
