/*
 * Edits a memory partition and sets it against what the connected RTU reports. The configuration
 * dialog makes its controls by the model's ids; its usage check asks the RTU, converts what is
 * typed, and opens one of two summaries on the working partition. Both summaries share a protected
 * constructor that draws the groups of a given layout and looks up each row's text by id, so they
 * differ only in the layout and texts they pass.
 */
#include "config/gui/KorvaneMemoryCfgDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "comms/KorvaneV2Comms.h"
#include "platform/EventPump.h"
#include "platform/gui/Text.h"

using namespace Korvane32;
using M = korvaneMemoryCfgModel;

korvaneMemoryCfgDlg::korvaneMemoryCfgDlg(M& model, korvaneV2Comms& link, QWidget* parent)
    : korvaneConfigForm(model, parent), memory(model), link(link) {
  auto* sizes = new QGroupBox(QStringLiteral(" Memory Size "), this);
  auto* grid = new QGridLayout(sizes);
  // The table drives the loop below: Event Logs fills columns 0 to 3 with label, edit, unit and
  // check box, while Compiled Logic, with 0 in the last field, stops after the unit.
  const struct {
    M::Id id;
    const char* label;
    int beside;  // a check box beside the size, or 0
  } rows[] = {
      {M::kEventLogs, "Event Logs:", M::kEventLogsExpansion},
      {M::kCompiledLogic, "Compiled Logic:", 0},
      {M::kNetworkBlocks, "Network Reg Blocks:", M::kOptimizeSpeed},
      {M::kImageBuffer, "Image Buffer:", M::kImageExpansion},
      {M::kFirmwareDrivers, "Firmware Drivers:", 0},
  };
  int row = 0;
  for (const auto& size : rows) {
    grid->addWidget(StaticLabel(size.label), row, 0);
    QLineEdit* edit = MakeEdit(size.id);
    edit->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
    grid->addWidget(edit, row, 1);
    grid->addWidget(StaticLabel("kB"), row, 2);
    if (size.beside) grid->addWidget(MakeCheck(size.beside), row, 3);
    ++row;
  }
  // The clicked signal comes from the user's action and not from setChecked(), so filling the form
  // raises no warning. The connection has to follow the loop, which makes the check box.
  connect(static_cast<QCheckBox*>(Control(M::kOptimizeSpeed)), &QCheckBox::clicked, this,
          &korvaneMemoryCfgDlg::OptimizeSpeedClicked);

  auto* presets = new QGroupBox(QStringLiteral(" Preset Configurations "), this);
  auto* presetLayout = new QVBoxLayout(presets);
  presetLayout->addWidget(MakeButton(M::kOutstationDefaults));
  presetLayout->addWidget(MakeButton(M::kMasterStationDefaults));
  auto* ladder = new QGroupBox(QStringLiteral(" Ladder Logic "), this);
  (new QVBoxLayout(ladder))->addWidget(MakeCheck(M::kStoreLadderSource));

  auto* right = new QVBoxLayout;
  right->addWidget(presets);
  right->addWidget(ladder);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(sizes);
  top->addLayout(right);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(MakeButton(M::kCheckMemoryUsage));
  bottom->addStretch();
  bottom->addWidget(MakeOkCancel());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  Refresh();
}

void korvaneMemoryCfgDlg::OnButton(int id) {
  if (id == M::kCheckMemoryUsage) {
    CheckMemoryUsage();
    return;
  }
  korvaneConfigForm::OnButton(id);
}

void korvaneMemoryCfgDlg::OptimizeSpeedClicked(bool ticked) {
  if (ticked) ShowFailure(M::OptimizeSpeedWarning());
}

void korvaneMemoryCfgDlg::CheckMemoryUsage() {
  RtuMemoryStatus status;
  {
    // The inner block ends the wait cursor's life with the request, before a summary opens.
    platform::WaitCursor wait;
    status = AskRtuMemoryStatus(link, memory.RtuType());
  }
  // Typed figures have to be converted before the summary reads the working partition, and the
  // refresh shows them as they were taken.
  memory.ConvertCfgBuffers();
  Refresh();
  // The RTU's answer and the configured type together decide which summary opens.
  if (UsesZn31Summary(status, memory.RtuType())) {
    korvaneZn31MemoryUsageDlg usage(memory.Working(), status, this);
    usage.exec();
  } else {
    korvaneMemoryUsageDlg usage(memory.Working(), status, this);
    usage.exec();
  }
  // exec() returns when the summary closes, so the idle notice follows that, whichever summary was
  // shown.
  link.gadgetNotifier.Notify(kGadgetIdle);
}

// The layout and texts are temporaries that last until the shared constructor returns; it copies
// what it shows into the widgets and keeps no reference to them.
korvaneMemoryUsageDlg::korvaneMemoryUsageDlg(const MemoryConfig& memory, const RtuMemoryStatus& status,
                                             QWidget* parent)
    : korvaneMemoryUsageDlg(MemoryUsageLayout(), MemoryUsageTexts(memory, status), parent) {}

korvaneMemoryUsageDlg::korvaneMemoryUsageDlg(const std::vector<UsageGroup>& layout, const UsageTexts& texts,
                                             QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("RTU Memory Usage"));
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  for (std::size_t g = 0; g < layout.size(); ++g) {
    auto* group = new QGroupBox(QString::fromLatin1(layout[g].title), this);
    auto* rows = new QFormLayout(group);
    for (const UsageRow& row : layout[g].rows) {
      const auto text = texts.find(row.id);
      // A row whose id has no text keeps its place with an empty value.
      auto* value = new QLabel(text == texts.end() ? QString() : platform::gui::ToQString(text->second), group);
      // The object name makes a figure findable by its control id: row id 12 is named "12".
      value->setObjectName(QString::number(row.id));
      // The figures are laid out in columns of characters ("%4u kB").
      value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      value->setMinimumWidth(QFontMetrics(value->font()).averageCharWidth() * 46);
      rows->addRow(QString::fromLatin1(row.label), value);
    }
    // The expansion memory stands in a column of its own.
    if (g == 2) {
      columns->addWidget(group, 0, Qt::AlignTop);
    } else {
      left->addWidget(group);
    }
  }
  // The loop may already have put the expansion group into columns, so the left column is inserted
  // in front of it instead of appended.
  columns->insertLayout(0, left);
  auto* buttons = new QDialogButtonBox(this);
  // The accept role makes the box emit accepted() for this button, which the connection below
  // turns into closing the dialog.
  QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::AcceptRole);
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layoutBox = new QVBoxLayout(this);
  layoutBox->addLayout(columns);
  layoutBox->addWidget(buttons);
}

korvaneZn31MemoryUsageDlg::korvaneZn31MemoryUsageDlg(const MemoryConfig& memory, const RtuMemoryStatus& status,
                                                     QWidget* parent)
    : korvaneMemoryUsageDlg(Zn31MemoryUsageLayout(), Zn31MemoryUsageTexts(memory, status), parent) {}

bool RunMemoryCfgDialog(MemoryConfig& working, const korvaneSiteDocument& site, korvaneV2Comms& link,
                        QWidget* parent) {
  M model(working, site);
  korvaneMemoryCfgDlg dialog(model, link, parent);
  return dialog.exec() == QDialog::Accepted;
}
