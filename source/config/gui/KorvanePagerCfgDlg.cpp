/*
 * Builds the pager form in three blocks: service settings, a grid of call sequences and a box of
 * numbered pager codes. The constructor is all the class has: it makes each input by a control id
 * of PagerCfgModel, which ties it to the model through the base form, and calls Refresh once they
 * all exist. RunPagerDialog makes the model on the site and runs the form modally.
 */
#include "config/gui/KorvanePagerCfgDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "site/SiteRecords.h"

using Korvane32::PagerCfgModel;

namespace {

// Read at sequence - 1, since sequences count from 1; kPagerSequenceCount must not exceed the
// names listed.
constexpr const char* kSequenceNames[] = {"1st Seq", "2nd Seq", "3rd Seq", "4th Seq", "5th Seq"};
// Read at call, which counts from 0; a further call per sequence needs a further name.
constexpr const char* kGroupNames[] = {"1st Group", "2nd Group", "3rd Group"};

}  // namespace

korvanePagerCfgDlg::korvanePagerCfgDlg(PagerCfgModel& model, QWidget* parent) : korvaneConfigForm(model, parent) {
  const int chars = fontMetrics().averageCharWidth();

  auto* service = new QGridLayout;
  service->addWidget(StaticLabel("Pager Type"), 0, 0);
  service->addWidget(MakeList(PagerCfgModel::kPagerType), 0, 1);
  service->addWidget(StaticLabel("Phone No."), 0, 2);
  service->addWidget(MakeEdit(PagerCfgModel::kPhone), 0, 3);
  service->addWidget(StaticLabel("Direct/Indirect"), 1, 0);
  service->addWidget(MakeList(PagerCfgModel::kRouting), 1, 1);
  service->addWidget(StaticLabel("Via (Port / RTU)"), 1, 2);
  service->addWidget(MakeEdit(PagerCfgModel::kVia), 1, 3);
  service->addWidget(StaticLabel("Password"), 2, 2);
  QLineEdit* password = MakeEdit(PagerCfgModel::kPassword);
  password->setEchoMode(QLineEdit::Password);  // the service password is never shown
  service->addWidget(password, 2, 3);
  // Control() looks a widget up by its id, so these widths come after the edits are made.
  Control(PagerCfgModel::kPhone)->setMinimumWidth(chars * 30);
  Control(PagerCfgModel::kVia)->setMaximumWidth(chars * 7);
  password->setMaximumWidth(chars * 20);
  // Column 4 stays empty and takes the spare width, which keeps the fields together on the left.
  service->setColumnStretch(4, 1);

  auto* sequences = new QGridLayout;
  // The sequence number is also the grid column; column 0 is left for the row captions.
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    sequences->addWidget(StaticLabel(kSequenceNames[sequence - 1]), 0, sequence, Qt::AlignHCenter);
  // Each call takes two rows under the headings, the group and its wait: call 0 uses rows 1 and 2,
  // call 2 rows 5 and 6.
  for (int call = 0; call < kPagerCallsPerSequence; ++call) {
    sequences->addWidget(StaticLabel(kGroupNames[call]), 1 + call * 2, 0);
    sequences->addWidget(StaticLabel("Wait for Ack\n(1-255min)"), 2 + call * 2, 0);
    for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence) {
      QLineEdit* group = MakeEdit(PagerCfgModel::GroupId(sequence, call));
      group->setMinimumWidth(chars * 12);
      sequences->addWidget(group, 1 + call * 2, sequence);
      QLineEdit* wait = MakeEdit(PagerCfgModel::WaitId(sequence, call));
      wait->setMaximumWidth(chars * 7);
      sequences->addWidget(wait, 2 + call * 2, sequence);
    }
  }

  // Two columns of six numbers, each read down before the next.
  auto* numbers = new QGroupBox(QStringLiteral("Pager Numbers "), this);
  auto* numberGrid = new QGridLayout(numbers);
  // The count has to be even. With 11 numbers the half would be 5, the outer loop would start a
  // third column at 10, and the inner loop would run past the last number.
  constexpr int kNumbersInColumn = kPagerNumberCount / 2;
  for (int first = 0; first < kPagerNumberCount; first += kNumbersInColumn) {
    auto* column = new QWidget(numbers);
    auto* columnGrid = new QGridLayout(column);
    columnGrid->setContentsMargins(0, 0, 0, 0);
    for (int n = first; n < first + kNumbersInColumn; ++n) {
      // The number runs on across the columns while the row starts again: n = 8 shows "9." in row
      // 2 of the second column, as 8 - 6 = 2.
      columnGrid->addWidget(new QLabel(QStringLiteral("%1.").arg(n + 1), column), n - first, 0, Qt::AlignRight);
      QLineEdit* number = MakeEdit(PagerCfgModel::kFirstPagerNumber + n);
      number->setMinimumWidth(chars * 16);
      columnGrid->addWidget(number, n - first, 1);
    }
    numberGrid->addWidget(column, 0, first / kNumbersInColumn);
  }
  numberGrid->addWidget(new QLabel(QStringLiteral("(RIC codes)"), numbers), 1, 0, 1, 2, Qt::AlignCenter);

  auto* middle = new QHBoxLayout;
  middle->addLayout(sequences);
  middle->addWidget(numbers);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(service);
  layout->addLayout(middle);
  layout->addWidget(StaticLabel(PagerCfgModel::kNote));
  layout->addWidget(MakeOkCancel());
  Refresh();
}

bool RunPagerDialog(korvaneSiteDocument& site, QWidget* parent) {
  PagerCfgModel model(site);
  korvanePagerCfgDlg dialog(model, parent);
  return dialog.exec() == QDialog::Accepted;
}
