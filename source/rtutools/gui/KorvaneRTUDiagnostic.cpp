/*
 * Shows an RTU's self-test results and restart counters in two modeless windows that refresh by
 * polling. In each, a timer tick runs EvTimer, the poller reads and keeps texts by control id, and
 * its listener calls ShowTexts, which copies them to the widgets with the same ids. The first
 * window opens the second, after an access check, and both use the same link poller. Closing
 * either by any route goes through CmOk, which stops the timer first.
 */
#include "rtutools/gui/KorvaneRTUDiagnostic.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/Text.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

namespace {

constexpr int kFieldLength = 255;

// Makes a display-only field and enters it in `fields`, the map through which ShowFields and
// TextOf find it. An id must be used once per window, since a second field would replace the first
// in the map.
QLineEdit* Field(QWidget* parent, int id, std::map<int, QLineEdit*>& fields) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setEnabled(false);
  edit->setMaxLength(kFieldLength);
  edit->setObjectName(QString::number(id));
  fields[id] = edit;
  return edit;
}

QPushButton* Button(QWidget* parent, const char* text, std::function<void()> action) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

// An id without a text leaves its field as it was, so earlier values stay visible; texts for ids
// that have no field here are passed over.
void ShowFields(const ControlTexts& texts, const std::map<int, QLineEdit*>& fields) {
  for (const auto& [id, edit] : fields)
    if (const auto text = texts.find(id); text != texts.end()) edit->setText(platform::gui::ToQString(text->second));
}

// An id that has no field gives an empty string, the same as a field still empty.
QString TextOf(const std::map<int, QLineEdit*>& fields, int id) {
  const auto field = fields.find(id);
  return field == fields.end() ? QString() : field->second->text();
}

}  // namespace

korvaneRTUDiagnostic::korvaneRTUDiagnostic(QWidget* parent, int /*resourceId*/, LinkPoller& linkPoller,
                                           const ISecurityAccess& security)
    : QDialog(parent),
      comms(linkPoller.Link()),
      security(security),
      timer(linkPoller, kPollTimer, [this](int id) { EvTimer(id); }),
      poller(linkPoller, timer) {
  setWindowTitle(QStringLiteral("RTU Diagnostics"));
  // The window is made with new and nobody deletes it, so closing it has to.
  setAttribute(Qt::WA_DeleteOnClose);
  // The result of the tick is ignored: the texts are shown again whatever it was.
  poller.SetPollListener([this](PollingWindow::TickResult) { ShowTexts(); });
  auto* firmware = new QGroupBox(QStringLiteral(" Firmware "), this);
  auto* form = new QFormLayout(firmware);
  form->addRow(QStringLiteral("Processor Type:"), Field(this, kDiagProcessor, fields));
  form->addRow(QStringLiteral("Total RAM Size:"), Field(this, kDiagRamSize, fields));
  form->addRow(QStringLiteral("Firmware Version:"), Field(this, kDiagFirmware, fields));
  auto* passed = new QGroupBox(QStringLiteral(" Diagnostics Passed "), this);
  auto* checks = new QVBoxLayout(passed);
  const std::pair<int, const char*> boxTexts[] = {
      {kDiagIoBus, " I/O Bus"}, {kDiagCmBus, " C/M Bus"}, {kDiagClock, " Real Time Clock"}, {kDiagRam, " RAM"}};
  for (const auto& [id, text] : boxTexts) {
    auto* box = new QCheckBox(QString::fromLatin1(text), passed);
    box->setEnabled(false);
    box->setObjectName(QString::number(id));
    boxes[id] = box;
    checks->addWidget(box);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button(this, "&Close", [this] { CmOk(); }));
  buttons->addStretch(1);
  buttons->addWidget(Button(this, "Advanced...", [this] { CmAdvanced(); }));
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(firmware);
  whole->addWidget(passed);
  whole->addWidget(new QLabel(QStringLiteral("NOTE: RAM test is only performed after Cold Start."), this));
  whole->addLayout(buttons);
}

// Stopped before the members go: the poller is destroyed ahead of the timer, and a tick in between
// would call into it.
korvaneRTUDiagnostic::~korvaneRTUDiagnostic() { timer.Kill(); }

void korvaneRTUDiagnostic::ShowTexts() {
  const ControlTexts& texts = poller.Texts();
  ShowFields(texts, fields);
  // Only the text "1" ticks a box and any other text clears it; a box without a text keeps its
  // state.
  for (const auto& [id, box] : boxes)
    if (const auto text = texts.find(id); text != texts.end()) box->setChecked(text->second == "1");
}

void korvaneRTUDiagnostic::EvTimer(int timerId) {
  poller.EvTimer(timerId);  // the poll listener shows what it read
}

void korvaneRTUDiagnostic::CmOk() {
  timer.Kill();
  // Hides the window, so the close event that follows finds it no longer visible and does not call
  // reject(), and with it CmOk, again.
  done(QDialog::Rejected);  // close() alone ends in reject() and is refused
  close();
  // Members can still be used here, because Qt puts off the deletion on close until control is
  // back in the event loop.
  ShowPicture(comms, 0);
}

void korvaneRTUDiagnostic::CmAdvanced() {
  if (!CheckAccess(security, 1)) return;
  // The new window is a child of this one and is destroyed with it at the latest. Only the newest
  // is remembered; one opened earlier stays open on its own.
  advanced = new korvaneRTUAdvancedDiagnostic(this, korvaneRTUAdvancedDiagnostic::kResourceId, poller.Poller(), security);
  advanced->show();
  advanced->activateWindow();  // it polls only in front, as a new window is
  advanced->StartTimer(0);
}

QString korvaneRTUDiagnostic::ControlText(int id) const { return TextOf(fields, id); }

// False for an unknown id as well as for an unticked box.
bool korvaneRTUDiagnostic::Ticked(int id) const {
  const auto box = boxes.find(id);
  return box != boxes.end() && box->second->isChecked();
}

korvaneRTUAdvancedDiagnostic::korvaneRTUAdvancedDiagnostic(QWidget* parent, int /*resourceId*/,
                                                           LinkPoller& linkPoller, const ISecurityAccess& security)
    : QDialog(parent),
      comms(linkPoller.Link()),
      timer(linkPoller, kPollTimer, [this](int id) { EvTimer(id); }),
      poller(linkPoller, timer, security, [this] { return isActiveWindow(); }) {
  setWindowTitle(QStringLiteral("RTU Advanced Diagnostic"));
  setAttribute(Qt::WA_DeleteOnClose);
  poller.SetPollListener([this](PollingWindow::TickResult) { ShowTexts(); });
  auto* grid = new QFormLayout;
  // Adds a counter's field with its reset button, and the note on a row of its own below.
  // Capturing by reference is enough, since the lambda is used only inside this constructor.
  auto counterRow = [&](const char* label, int id, const char* note, std::function<void()> reset) {
    auto* row = new QHBoxLayout;
    row->addWidget(Field(this, id, fields));
    row->addWidget(Button(this, "Reset", std::move(reset)));
    grid->addRow(QString::fromLatin1(label), row);
    grid->addRow(QString(), new QLabel(QString::fromLatin1(note), this));
  };
  counterRow("Watchdog Count:", kAdvWatchdog, "Incremented each time the RTU restarts.", [this] { CmResetWatchdog(); });
  grid->addRow(QString(), new QLabel(QStringLiteral("A warm start command will reset it to 1."), this));
  counterRow("Cold start Count:", kAdvColdStart, "Incremented each time the RTU is cold started.",
             [this] { CmResetColdStart(); });
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(grid);
  for (const char* line : {"NOTE: This information is only", "valid in firmware version", " V123a and after."})
    whole->addWidget(new QLabel(QString::fromLatin1(line), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button(this, "&Close", [this] { CmOk(); }));
  whole->addLayout(buttons);
}

korvaneRTUAdvancedDiagnostic::~korvaneRTUAdvancedDiagnostic() { timer.Kill(); }

void korvaneRTUAdvancedDiagnostic::ShowTexts() { ShowFields(poller.Texts(), fields); }

void korvaneRTUAdvancedDiagnostic::EvTimer(int timerId) {
  poller.Tick(timerId);  // the poll listener shows what it read
}

// Both resets leave the access check to the poller, which was given `security` for it.
void korvaneRTUAdvancedDiagnostic::CmResetWatchdog() { poller.ResetWatchdog(); }
void korvaneRTUAdvancedDiagnostic::CmResetColdStart() { poller.ResetColdStart(); }

void korvaneRTUAdvancedDiagnostic::CmOk() {
  timer.Kill();
  done(QDialog::Rejected);  // close() alone ends in reject() and is refused
  close();
  ShowPicture(comms, 0);
}

QString korvaneRTUAdvancedDiagnostic::ControlText(int id) const { return TextOf(fields, id); }

void CmDiagnostic(korvaneApp& app) {
  KLOG_INFO("Open RTU diagnostics.");
  // The application object itself serves as the security access. The window is modeless, so the
  // command returns while it goes on polling.
  auto* window = new korvaneRTUDiagnostic(app.MainWindow(), korvaneRTUDiagnostic::kResourceId, app.Poller(), app);
  window->show();
  window->StartTimer(0);
}
