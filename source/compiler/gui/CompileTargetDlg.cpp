/*
 * Builds the four radio buttons from one table and carries their state to and from the four flags
 * of CompileTargetChoice. The constructor reads the flags into the buttons; CmOk, reached through
 * the OK button, writes them back and logs the line of the first one set. One index ties a table
 * row, a button and a flag together, so the three must keep the same order.
 */
#include "compiler/gui/CompileTargetDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "compiler/CompileTargetChoice.h"
#include "shell/ProgramLogger.h"

namespace {

struct TargetButton {
  const char* text;
  const char* logLine;
};

constexpr TargetButton kButtons[4] = {
    {"Version 1.30a or later", "Target is latest firmware."},
    {"Version 1.28a to V1.29f", "Target is v1.28a to v1.29f."},
    {"Version 1.21e to V1.27f", "Target is v1.21e to v1.27f."},
    {"Version 1.21d or before", "Target is v1.21d or before."},
};

}  // namespace

CompileTargetDlg::CompileTargetDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Logic Compiler Target"));
  auto* group = new QGroupBox(QStringLiteral(" Compile for firmware "), this);
  auto* groupLayout = new QVBoxLayout(group);
  // The buttons exclude one another; a choice with no state set shows none set.
  for (int i = 0; i < 4; ++i) {
    buttons[i] = new QRadioButton(QString::fromLatin1(kButtons[i].text), group);
    // Names run from target417 to target420; index 2, for example, gives target419.
    buttons[i]->setObjectName(QStringLiteral("target%1").arg(kFirstButtonId + i));
    buttons[i]->setChecked(CompileTargetChoice.states[i] != 0);
    groupLayout->addWidget(buttons[i]);
  }
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, [this] { CmOk(); });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(box);
}

void CompileTargetDlg::CmOk() {
  // Each flag is rewritten, which clears the earlier choice. With no button checked all four
  // become 0 and the loop below logs nothing.
  for (int i = 0; i < 4; ++i) CompileTargetChoice.states[i] = buttons[i]->isChecked() ? 1 : 0;
  accept();
  for (int i = 0; i < 4; ++i) {
    if (CompileTargetChoice.states[i]) {
      KLOG_INFO(kButtons[i].logLine);
      break;
    }
  }
}
