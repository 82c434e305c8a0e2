/*
 * Shows the RTU's status as read-only texts that a poller supplies by control id. A timer tick
 * goes through EvTimer to the poller, whose listener calls ShowTexts, and that copies the texts
 * into the controls BuildLayout entered in the two id maps. The window runs either modeless
 * through Create or modal through Execute. Each way of closing it stops the timer and clears
 * theRTUStatusWindow if it points here, so the steps may safely run twice.
 */
#include "monitor/gui/KorvaneRTUStatus.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "monitor/gui/DisplayListPainter.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

QPointer<korvaneRTUStatus> theRTUStatusWindow;

namespace {

// QLineEdit cuts longer text to this length, also when setText supplies it.
constexpr int kFieldTextLimit = 32;

struct LabelledField {
  int id;
  const char* label;
};

constexpr LabelledField kFirmwareFields[] = {
    {kStatusAddress, "RTU address"},          {kStatusProcessor, "Processor Type"},
    {kStatusRamSize, "RAM Size"},             {kStatusFirmware, "Firmware Version"},
    {kStatusIoProcessing, "I/O Processing:"}, {kStatusLogicProcessing, "Logic Processing:"},
    {kStatusNetblocks, "Netblocks Used:"},
};
constexpr LabelledField kClockFields[] = {
    {kStatusDate, "Date (DD/MM/YYYY):"},
    {kStatusTime, "Time (HH:MM:SS):"},
};
// The drivers' two columns; names fill the fields in id order.
constexpr int kLeftDrivers[] = {40251, 40252, 40253, 40254, 40259, 40260, 40263};
// Each column needs seven entries, one for each grid row. The ids do not run straight down: the
// fifth row pairs 40259 with 40261, and the last pairs 40263 with 40264.
constexpr int kRightDrivers[] = {40255, 40256, 40257, 40258, 40261, 40262, 40264};

// Measures both labellings in the given font and returns the widest label in pixels. Entry 0 of
// each is left out.
int WidestLabel(const QFontMetrics& metrics) {
  int widest = 0;
  for (const ParameterLabelling* labelling : {&kCommunicationParameterLabels, &kGeneralParameterLabels})
    for (std::size_t i = 1; i < labelling->size(); ++i)
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1((*labelling)[i])));
  return widest;
}

}  // namespace

// The poller is given the timer, so timer must stay declared before poller in the class.
korvaneRTUStatus::korvaneRTUStatus(QWidget* parent, int /*resourceId*/, LinkPoller& linkPoller)
    : QDialog(parent), timer(linkPoller, kPollTimer, [this](int id) { EvTimer(id); }), poller(linkPoller, timer) {
  setWindowTitle(QStringLiteral("RTU Status"));
  BuildLayout();
  // Its whole width, not the share of the screen a new window gets at most.
  resize(sizeHint());
  poller.SetPollListener([this](PollingWindow::TickResult) { ShowTexts(); });
  // shownRevision is still empty here, so this first call cannot return early and the controls get
  // the poller's starting texts.
  ShowTexts();
}

korvaneRTUStatus::~korvaneRTUStatus() {
  // Members go in reverse order, the poller before the timer, so the timer is stopped first and no
  // tick can reach a destroyed poller.
  timer.Kill();
  if (theRTUStatusWindow == this) theRTUStatusWindow = nullptr;
}

void korvaneRTUStatus::BuildLayout() {
  // Makes a read-only field and enters it in fields under its id; ShowTexts can fill only the
  // controls entered this way.
  auto field = [this](int id) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setMaxLength(kFieldTextLimit);
    edit->setObjectName(QString::number(id));
    fields[id] = edit;
    return edit;
  };
  auto form = [&](const char* title, const auto& rows) {
    auto* group = new QGroupBox(QString::fromLatin1(title), this);
    auto* layout = new QFormLayout(group);
    for (const LabelledField& row : rows) layout->addRow(QString::fromLatin1(row.label), field(row.id));
    return group;
  };

  parameterGroup = new QGroupBox(this);
  auto* parameters = new QFormLayout(parameterGroup);
  // The labels are the poll's: sized for either labelling from the start,
  // the window opens as wide before the RTU's first answer as after it.
  const int labelWidth = WidestLabel(fontMetrics());
  for (int i = 0; i < kStatusParameterCount; ++i) {
    auto* label = new QLabel(this);
    label->setMinimumWidth(labelWidth);
    parameterLabels[kStatusParameterLabel1 + i] = label;
    // Label and value are paired by offset, so both id ranges must be consecutive over
    // kStatusParameterCount.
    parameters->addRow(label, field(kStatusParameter1 + i));
  }

  auto* drivers = new QGroupBox(QStringLiteral(" Firmware drivers included "), this);
  auto* driverGrid = new QGridLayout(drivers);
  for (int row = 0; row < 7; ++row) {
    driverGrid->addWidget(field(kLeftDrivers[row]), row, 0);
    driverGrid->addWidget(field(kRightDrivers[row]), row, 1);
  }

  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setDefault(true);
  close->setFocus();
  connect(close, &QPushButton::clicked, this, [this] { CmClose(); });

  auto* left = new QVBoxLayout;
  left->addWidget(form(" Firmware ", kFirmwareFields));
  left->addWidget(form(" Real-Time Clock ", kClockFields));
  auto* right = new QVBoxLayout;
  right->addWidget(parameterGroup);
  right->addWidget(drivers);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(columns);
  whole->addLayout(buttons);
}

// Brings the controls up to date with the poller. Staleness is compared as well as the revision,
// because the texts can turn grey without any of them changing.
void korvaneRTUStatus::ShowTexts() {
  // A poll whose reply repeated the last one leaves every text as it was.
  if (shownRevision == poller.Revision() && shownStale == poller.Stale()) return;
  shownRevision = poller.Revision();
  shownStale = poller.Stale();
  ++shownPolls;
  QList<QWidget*> values;
  for (const auto& [id, edit] : fields) values.append(edit);
  ShowStale(values, poller.Stale());
  for (const auto& [id, text] : poller.Texts()) {
    const QString shown = platform::gui::ToQString(text);
    if (const auto edit = fields.find(id); edit != fields.end()) {
      // setText drops the selection and moves the cursor, so a field whose text is unchanged is
      // left alone and the user can go on selecting in it.
      if (edit->second->text() != shown) edit->second->setText(shown);
    } else if (const auto label = parameterLabels.find(id); label != parameterLabels.end()) {
      label->second->setText(shown);
    } else if (id == kStatusParameterGroup) {
      parameterGroup->setTitle(shown);
    }
  }
}

QString korvaneRTUStatus::ControlText(int id) const {
  if (const auto edit = fields.find(id); edit != fields.end()) return edit->second->text();
  if (const auto label = parameterLabels.find(id); label != parameterLabels.end()) return label->second->text();
  if (id == kStatusParameterGroup) return parameterGroup->title();
  return {};
}

void korvaneRTUStatus::SetupWindow() {
  poller.PollOnce();
  // If the listener has already shown this poll, the revision check makes the call return at once.
  ShowTexts();
}

void korvaneRTUStatus::Create() {
  // Closing deletes the window, so one opened this way must have been allocated with new.
  setAttribute(Qt::WA_DeleteOnClose);
  SetupWindow();
  show();
}

// Does not set WA_DeleteOnClose, so the caller still owns the window after exec returns.
int korvaneRTUStatus::Execute() {
  SetupWindow();
  poller.StartTimer(0);
  return exec();
}

void korvaneRTUStatus::EvTimer(int timerId) {
  poller.EvTimer(timerId);  // the poll listener shows what it read
}

// Polls as if the window's own timer had just fired.
void korvaneRTUStatus::PollRTU() { EvTimer(kPollTimer); }

void korvaneRTUStatus::CmClose() {
  timer.Kill();
  if (theRTUStatusWindow == this) theRTUStatusWindow = nullptr;
  // A modal run must end through done() so that exec returns; a modeless window closes and is then
  // deleted if Create opened it.
  if (isModal())
    done(QDialog::Rejected);
  else
    close();
}

void korvaneRTUStatus::reject() { CmClose(); }

// The close box: the same as Close (the dialog's own handling would come
// back through reject()).
void korvaneRTUStatus::closeEvent(QCloseEvent* event) {
  timer.Kill();
  if (theRTUStatusWindow == this) theRTUStatusWindow = nullptr;
  // The visibility test keeps done() from being called again for a dialog that is already hidden.
  if (isModal() && isVisible()) done(QDialog::Rejected);
  event->accept();
}
