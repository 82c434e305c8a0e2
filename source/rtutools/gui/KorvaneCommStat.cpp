/*
 * Shows link counts in read-only fields, which each window keeps in a map by control id. In
 * korvaneCommStat a tick goes to the poller, whose listener writes the new texts;
 * korvanePCCommStat takes its texts straight from comms on ticks, paints and resets. Both windows
 * delete themselves on close and kill their timer first.
 */
#include "rtutools/gui/KorvaneCommStat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/Text.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

// The QPointer becomes null by itself once the window is destroyed, so the test in CmPCCommStat
// does not meet a dangling pointer.
QPointer<korvanePCCommStat> thePCCommStatWindow;

namespace {

constexpr int kPcFieldLength = 16;

// The parent owns the field; the map only points to it, so that ShowTexts and TextOf can find it
// by id.
QLineEdit* ReadOnlyField(QWidget* parent, int id, std::map<int, QLineEdit*>& fields) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setObjectName(QString::number(id));
  fields[id] = edit;
  return edit;
}

// Texts whose id has no field are skipped. A field is set only when its text differs, which
// matters because the PC window also calls this from paintEvent.
void ShowTexts(const ControlTexts& texts, const std::map<int, QLineEdit*>& fields) {
  for (const auto& [id, text] : texts)
    if (const auto field = fields.find(id); field != fields.end()) {
      const QString shown = platform::gui::ToQString(text);
      if (field->second->text() != shown) field->second->setText(shown);
    }
}

QString TextOf(const std::map<int, QLineEdit*>& fields, int id) {
  const auto field = fields.find(id);
  return field == fields.end() ? QString() : field->second->text();
}

// With parent as the connection's context, the action is no longer called once the window is gone.
QPushButton* Button(QWidget* parent, const char* text, std::function<void()> action) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

}  // namespace

// The poller is given the timer, so timer must stay declared before poller in the class.
korvaneCommStat::korvaneCommStat(int networkRtu, QWidget* parent, int /*resourceId*/, LinkPoller& linkPoller)
    : QDialog(parent), timer(linkPoller, kPollTimer, [this](int id) { EvTimer(id); }), poller(linkPoller, timer, networkRtu) {
  setWindowTitle(QString::fromLatin1(kCommStatCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  poller.SetPollListener([this](PollingWindow::TickResult) { ShowTexts(poller.Texts(), fields); });
  auto* header = new QLabel(QStringLiteral(
      " RTU #            Link Type           Port/Via           Total Messages               Success                Fail"));
  auto* row = new QHBoxLayout;
  // Relies on the ids running without a gap from kCommStatRtu to kCommStatFailures; the fields
  // stand left to right in id order.
  for (int id = kCommStatRtu; id <= kCommStatFailures; ++id) {
    QLineEdit* field = ReadOnlyField(this, id, fields);
    field->setEnabled(false);
    row->addWidget(field);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button(this, "&Close", [this] { CmClose(); }));
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(header);
  whole->addLayout(row);
  whole->addLayout(buttons);
}

// Stops the ticks while poller and fields, which the callback uses, still exist.
korvaneCommStat::~korvaneCommStat() { timer.Kill(); }

void korvaneCommStat::EvTimer(int timerId) {
  poller.EvTimer(timerId);  // the poll listener shows what it read
}

// Reached from the button and, through reject, from the Esc key. done comes first because it hides
// the dialog: close on a visible QDialog would call reject and lead back here.
void korvaneCommStat::CmClose() {
  timer.Kill();
  done(QDialog::Rejected);
  close();
}

QString korvaneCommStat::ControlText(int id) const { return TextOf(fields, id); }

korvanePCCommStat::korvanePCCommStat(QWidget* parent, korvaneV2Comms& comms, int /*resourceId*/)
    : QDialog(parent), comms(comms), timer(this, kPollTimer, [this](int id) { EvTimer(id); }) {
  setWindowTitle(QStringLiteral("PC Comms Statistics"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout;
  const std::pair<int, const char*> rows[] = {
      {kPcStatGood, "Successes:"},
      {kPcStatFailed, "Failures:"},
      {kPcStatPercent, "% Success:"},
      {kPcStatConsecutive, "Successes since last fail:"},
      {kPcStatAverageMs, "Average response time (ms):"},
  };
  for (const auto& [id, label] : rows) {
    QLineEdit* field = ReadOnlyField(this, id, fields);
    field->setMaxLength(kPcFieldLength);
    form->addRow(QString::fromLatin1(label), field);
  }
  form->addRow(QString(), new QLabel(QStringLiteral("  (excluding failures)")));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button(this, "&Reset ", [this] { CmReset(); }));
  buttons->addStretch(1);
  buttons->addWidget(Button(this, "&Close", [this] { CmClose(); }));
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(form);
  whole->addLayout(buttons);
  Show();
}

korvanePCCommStat::~korvanePCCommStat() {
  timer.Kill();
  // Clears the global only if it still means this window, so a newer one opened in the meantime is
  // not forgotten.
  if (thePCCommStatWindow == this) thePCCommStatWindow = nullptr;
}

void korvanePCCommStat::Show() { ShowTexts(PcCommStatTexts(comms), fields); }

// Fills the fields again with each repaint, so an uncovered window shows current counts without
// waiting for a tick.
void korvanePCCommStat::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  Show();
}

// Reads memory only: it sends no request, so a transfer does not stop it.
void korvanePCCommStat::EvTimer(int /*timerId*/) {
  // CmPCCommStat starts the timer with 0; from the first tick on the period is RepeatMs, read anew
  // each time, so a changed value takes effect at the next tick.
  timer.Kill();
  timer.Start(comms.RepeatMs());
  Show();
}

void korvanePCCommStat::CmReset() {
  ResetPcCommStats(comms);
  Show();
}

void korvanePCCommStat::CmClose() {
  timer.Kill();
  // The deletion comes only later, so the window is forgotten now; otherwise the command could
  // bring back one that is closing.
  if (thePCCommStatWindow == this) thePCCommStatWindow = nullptr;
  done(QDialog::Rejected);
  close();
}

QString korvanePCCommStat::ControlText(int id) const { return TextOf(fields, id); }

void CmCommStat(korvaneApp& app) {
  static std::string lastEntry;  // the prompt keeps the last entry
  const std::optional<int> rtu = AskNetworkRtuNumber(*app.comms, lastEntry);
  // No number from the prompt means no window.
  if (!rtu) return;
  auto* window = new korvaneCommStat(*rtu, app.MainWindow(), korvaneCommStat::kResourceId, app.Poller());
  window->show();
  window->Poller().StartTimer(0);
}

void CmPCCommStat(korvaneApp& app) {
  KLOG_INFO("Open PC comms stats dialog.");
  if (thePCCommStatWindow) {
    thePCCommStatWindow->show();
    thePCCommStatWindow->raise();
    thePCCommStatWindow->activateWindow();
    return;
  }
  auto* window = new korvanePCCommStat(app.MainWindow(), *app.comms, korvanePCCommStat::kResourceId);
  thePCCommStatWindow = window;
  window->show();
  window->StartTimer(0);
}
