/*
 * Shows the RTU's event logs in a modal window and gathers the filters for uploading them. The
 * window draws and takes input, while its session holds the logs and the scroll position; commands
 * go to the session, which calls back through the upload host interface for the dialog, the worker
 * and the redraw. Bar, wheel and keys all change session.scroll and then redraw from twice its
 * position. The upload dialog and the session share their filters through TheEventLogUploadData().
 * An application-wide event filter catches the scrolling keys before the focused widget gets them.
 */
#include "rtutools/gui/KorvaneEventLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <ctime>

#include "comms/TransferGuard.h"
#include "platform/gui/Text.h"
#include "rtutools/DirectCommand.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "shell/gui/ProgressDialog.h"

using namespace Korvane32;
using platform::gui::FromQString;
using platform::gui::ToQString;

namespace {

constexpr int kTextLength = 49;
constexpr int kLineLength = 255;

// The upload dialog stores the list position and not the text, so the order of the items is part
// of the data: in the comparison lists 0 is "ALL" and 1 is ">=". Reordering them changes what a
// stored number stands for.
QComboBox* Choices(QWidget* parent, int id, std::initializer_list<const char*> items, int selected) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::number(id));
  for (const char* item : items) box->addItem(QString::fromLatin1(item));
  box->setCurrentIndex(selected);
  return box;
}

QLineEdit* Edit(QWidget* parent, int id, int length, const std::string& text) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  // The limit is set before the text, so a stored text longer than the field is cut when it is
  // shown.
  edit->setMaxLength(length);
  edit->setText(ToQString(text));
  return edit;
}

QPushButton* Button(QWidget* parent, int id, const char* text, std::function<void()> action) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  // Without auto-default a focused button does not take over the Enter key, which therefore stays
  // with the button made default.
  button->setAutoDefault(false);
  // The parent is the context of the connection, so the action, which usually captures that
  // window, is dropped when the window is destroyed.
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, unlike localtime, whose shared buffer another thread could
  // overwrite.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// ---- the upload dialog ----

korvaneEventLogUpload::korvaneEventLogUpload(QWidget* parent, std::uint32_t count) : QDialog(parent), count(count) {
  setWindowTitle(QStringLiteral("Upload Event Logs"));
  const EventLogUploadData& data = TheEventLogUploadData();
  countText = new QLabel(QStringLiteral("Insert number of logs"), this);
  countText->setObjectName(QString::number(kCountText));
  priorityComparison = Choices(this, kPriorityComparison, {"ALL", ">=", "<=", "="}, data.priorityComparison);
  priority = Edit(this, kPriority, 1, data.priority);
  userTypeComparison = Choices(this, kUserTypeComparison, {"ALL", ">=", "<=", "="}, data.userTypeComparison);
  userType = Edit(this, kUserType, 2, data.userType);
  dateFilter = Choices(this, kDateFilter, {"ALL", "Since", "Before"}, data.dateFilter);
  date = Edit(this, kDate, kTextLength, data.date);
  time = Edit(this, kTime, kTextLength, data.time);
  rtu = Edit(this, kRtu, kTextLength, data.rtu);
  maxLogs = Edit(this, kMaxLogs, kTextLength, data.maxLogs);

  // Only lays the widgets out; they already have the dialog as parent, and the row gets its owner
  // when the form takes it.
  auto pair = [](QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addWidget(right);
    return row;
  };
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Priority (0-7):"), pair(priorityComparison, priority));
  form->addRow(QStringLiteral("User Type (1-32):"), pair(userTypeComparison, userType));
  auto* when = new QHBoxLayout;
  when->addWidget(dateFilter);
  when->addWidget(date);
  when->addWidget(time);
  form->addRow(QStringLiteral("Date/Time:"), when);
  form->addRow(QStringLiteral("RTU:"), rtu);
  form->addRow(QStringLiteral("Max Logs to upload:"), maxLogs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  // OK goes through CmOk instead of straight to accept, so that values which fail the check keep
  // the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { CmOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(countText);
  whole->addLayout(form);
  whole->addWidget(buttons);
  // Comes last because it writes to countText, and replaces the placeholder text given above.
  SetupWindow();
}

void korvaneEventLogUpload::SetupWindow() {
  char text[64];
  // A 32-bit count has at most ten digits, so the text fits the 64 bytes. The cast makes the
  // argument match %lu on platforms where the two types differ.
  std::snprintf(text, sizeof text, "Number of logs in RTU is %lu          ", static_cast<unsigned long>(count));
  countText->setText(ToQString(text));
}

void korvaneEventLogUpload::TakeValues() {
  EventLogUploadData& data = TheEventLogUploadData();
  // A combo box without a selection reports -1, which is stored as 0, the "ALL" entry.
  data.priorityComparison = std::max(priorityComparison->currentIndex(), 0);
  data.priority = FromQString(priority->text());
  data.userTypeComparison = std::max(userTypeComparison->currentIndex(), 0);
  data.userType = FromQString(userType->text());
  data.dateFilter = std::max(dateFilter->currentIndex(), 0);
  data.date = FromQString(date->text());
  data.time = FromQString(time->text());
  data.rtu = FromQString(rtu->text());
  data.maxLogs = FromQString(maxLogs->text());
}

void korvaneEventLogUpload::CmOk() {
  // The check reads the shared data, so the values have to be stored first. A refused set
  // therefore stays there, even when the dialog is cancelled afterwards.
  TakeValues();
  const std::string refusal = CheckEventLogUploadData(TheEventLogUploadData());
  if (!refusal.empty()) {
    Tell(refusal, "Upload Event Logs", platform::MB_ICONSTOP);
    return;
  }
  accept();
}

// ---- the window ----

korvaneEventLog::korvaneEventLog(QWidget* parent, korvaneV2Comms& comms, const ISecurityAccess& security,
                                 AppSettings& settings, std::string dataFolder)
    : QDialog(parent),
      comms(comms),
      security(security),
      settings(settings),
      dataFolder(std::move(dataFolder)),
      session(comms) {
  setWindowTitle(QStringLiteral("Event Log"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  header = new QLabel(this);
  header->setObjectName(QString::number(kHeader));
  header->setFont(fixed);
  auto* list = new QVBoxLayout;
  list->setSpacing(0);
  list->addWidget(header);
  // Object names count up from kFirstLine: index 0 is 32601 and index 13 is 32614.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = new QLabel(this);
    lines[i]->setObjectName(QString::number(kFirstLine + static_cast<int>(i)));
    lines[i]->setFont(fixed);
    // Plain text keeps a label from reading a log text with angle brackets as markup.
    lines[i]->setTextFormat(Qt::PlainText);
    list->addWidget(lines[i]);
  }
  header->setTextFormat(Qt::PlainText);
  // Wide enough for a whole line of the current format.
  header->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(88, QChar('W'))));
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->setObjectName(QString::number(kScrollBar));
  scrollBar->setRange(0, 0);
  connect(scrollBar, &QScrollBar::valueChanged, this, [this] { EvScrollBar(); });
  auto* view = new QHBoxLayout;
  view->addLayout(list, 1);
  view->addWidget(scrollBar);

  auto* buttons = new QHBoxLayout;
  auto* close = Button(this, 1, "&Close", [this] { accept(); });
  // Enter closes the window, even with the focus on one of the other buttons.
  close->setDefault(true);
  buttons->addWidget(close);
  buttons->addWidget(Button(this, kUpload, "&Upload", [this] { CmUpload(); }));
  buttons->addWidget(Button(this, kSaveAs, "Save &As", [this] { CmSaveAs(); }));
  buttons->addWidget(Button(this, kClear, "&Clear", [this] { CmClear(); }));
  buttons->addWidget(Button(this, kLabelView, "&Label View", [this] { CmLabelView(); }));
  buttons->addStretch(1);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(view);
  whole->addLayout(buttons);

  // Each new window resets the filters, while repeated uploads from the same window find the
  // values entered last.
  TheEventLogUploadData().Reset(LocalNow());
}

korvaneEventLog::~korvaneEventLog() = default;

void korvaneEventLog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events come again when a hidden window is shown once more, so the flag limits the link
  // check and the firmware query to the first one.
  if (!setUp) SetupWindow();
}

void korvaneEventLog::SetupWindow() {
  setUp = true;
  // Address 0 is the RTU on the local serial link; for any other address the port is not detected
  // again. This has to come before SetHeader, which reads the firmware level over the link.
  if (comms.RtuAddress() == 0) comms.ReDetectPort(true);
  SetHeader();
  session.scroll = {};
  ShowScrollBar();
}

// Labels need both the setting and an open project; with the setting at 1 but no project open the
// header stays in its plain form.
bool korvaneEventLog::LabelMode() const { return settings.showLabels == 1 && settings.projectOpen != 0; }

// Built anew on each call, so a switched label view or another open project takes effect at the
// next redraw without any cached state to refresh.
EventLogView korvaneEventLog::View() const {
  return session.View(settings.showLabels == 1 ? settings.OpenProject() : nullptr, dataFolder);
}

void korvaneEventLog::SetHeader() {
  header->setText(ToQString(EventLogHeader(session.ReadFirmwareLevel(), LabelMode())));
}

// Fills all the lines from the log index `first`, which is a log number and not a scroll position;
// callers double the position themselves.
void korvaneEventLog::ShowLogs(std::size_t first) {
  const auto texts = session.ShowLogs(first, View());
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i]->setText(ToQString(texts[i].substr(0, kLineLength)));
}

bool korvaneEventLog::AddressName(int rtu, int address, int bit, std::string& name) const {
  return EventLogAddressName(rtu, address, bit, View().labels, name);
}

void korvaneEventLog::ShowScrollBar() {
  // Setting the range or value would emit valueChanged and so run EvScrollBar, which redraws; the
  // blocker keeps this update one-way, from session to bar.
  const QSignalBlocker quiet(scrollBar);
  scrollBar->setRange(0, session.scroll.maximum);
  scrollBar->setValue(session.scroll.position);
}

// Does nothing when the scroll state reports no move, which saves a redraw. One step is two logs:
// position 3 shows the logs from index 6 on.
void korvaneEventLog::MoveTo(int position) {
  if (!session.scroll.MoveTo(position)) return;
  ShowScrollBar();
  ShowLogs(2 * static_cast<std::size_t>(session.scroll.position));
}

// The target is not clipped here: at position 3, ScrollUp(7) asks for -4, and
// session.scroll.MoveTo decides what becomes of it.
void korvaneEventLog::ScrollUp(int n) { MoveTo(session.scroll.position - n); }
void korvaneEventLog::ScrollDown(int n) { MoveTo(session.scroll.position + n); }
void korvaneEventLog::ScrollToFirst() { MoveTo(0); }
void korvaneEventLog::ScrollToLast() { MoveTo(session.scroll.maximum); }

// Runs when the user moves the bar. The bar already stands at the new value, so only the session
// and the lines have to follow.
void korvaneEventLog::EvScrollBar() {
  session.scroll.MoveTo(scrollBar->value());
  ShowLogs(2 * static_cast<std::size_t>(session.scroll.position));
}

void korvaneEventLog::wheelEvent(QWheelEvent* event) {
  // Only the sign counts, so one wheel event is one step however large its delta; a purely
  // horizontal turn gives 0 and moves nothing.
  const int delta = event->angleDelta().y();
  if (delta > 0) ScrollUp(1);
  else if (delta < 0) ScrollDown(1);
  event->accept();
}

// Passes the window as the upload host, through which the session reaches RunUploadDialog,
// RunWorker, SetHeader and ShowFromFirst.
void korvaneEventLog::CmUpload() { session.CmUpload(*this); }

void korvaneEventLog::CmClear() { session.CmClear(security); }

void korvaneEventLog::CmSaveAs() { session.CmSaveAs(View()); }

bool korvaneEventLog::SaveTableAsText(const std::string& path) { return session.SaveTableAsText(path, View()); }

void korvaneEventLog::CmLabelView() {
  // Any value other than 1 counts as off and becomes 1. The header and the lines both depend on
  // the mode, so both are redrawn, at the same scroll position.
  settings.showLabels = settings.showLabels == 1 ? 0 : 1;
  SetHeader();
  ShowLogs(2 * static_cast<std::size_t>(session.scroll.position));
}

// True means the values passed the check, since the dialog accepts only from CmOk; the caller
// finds them in TheEventLogUploadData().
bool korvaneEventLog::RunUploadDialog(std::uint32_t count) {
  korvaneEventLogUpload dialog(this, count);
  return dialog.exec() == QDialog::Accepted;
}

void korvaneEventLog::RunWorker(int steps, const Work& work) {
  auto* app = qobject_cast<korvaneApp*>(QCoreApplication::instance());
  // The progress window belongs to the main frame when there is one, otherwise to this window.
  QWidget* owner = app && app->MainWindow() ? static_cast<QWidget*>(app->MainWindow()) : this;
  ProgressDialog progress(owner, steps, "Uploading Events");
  // Declared after `progress` and so destroyed before it, because the work holds a reference to
  // that window. The same object is passed for both of the work's parameters.
  WorkerTransfer transfer(comms, [&] { work(progress, progress); });
  // The worker starts once the window is up, so it never waits for it in vain.
  QTimer::singleShot(0, &progress, [&transfer] { transfer.Start(); });
  progress.exec();
}

void korvaneEventLog::ShowFromFirst() {
  // A partial upload says so in the title.
  const std::string partial = session.PartialText();
  // Sets the plain title again when there is no partial text, so the mark of an earlier partial
  // upload does not linger.
  setWindowTitle(partial.empty() ? QStringLiteral("Event Log") : QStringLiteral("Event Log - ") + ToQString(partial));
  ShowScrollBar();
  ShowLogs(0);
}

// An index outside the lines, such as -1 or 14, gives an empty string.
QString korvaneEventLog::Line(int index) const {
  return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(index)]->text()
                                                              : QString();
}

QString korvaneEventLog::Header() const { return header->text(); }

// ---- the keyboard hook ----

EventLogKeyboardHook::EventLogKeyboardHook(korvaneEventLog& window) : window(window) {
  // Removed from the application again when the hook is destroyed.
  QCoreApplication::instance()->installEventFilter(this);
}

// Returning true swallows the event; false lets it go on to its widget as usual. Being installed
// on the application, the filter sees the events of all its objects, hence the tests before a key
// is used.
bool EventLogKeyboardHook::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType()) return false;
  // While another window is in front, such as the upload dialog, its own fields keep these keys.
  if (QApplication::activeWindow() != &window) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = key->key();
  if (code != Qt::Key_PageUp && code != Qt::Key_PageDown && code != Qt::Key_Home && code != Qt::Key_End) return false;
  // Before the widget with the focus (which may use the key itself) and only
  // once: the widgets it passes on to see the same event again.
  QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  if (watched != first) return false;
  using Key = EventLogKeyRepeat::Key;
  if (!press && key->isAutoRepeat()) return true;  // the release half of a repeat
  const Key kind = !press ? Key::kRelease : key->isAutoRepeat() ? Key::kRepeat : Key::kPress;
  // The repeat rule may decline a press or repeat, and the key then reaches the focused widget as
  // usual.
  if (!repeat.Handles(kind)) return false;
  switch (code) {
    // Seven steps of two logs move the view by 14, one full window of lines.
    case Qt::Key_PageUp: window.ScrollUp(7); break;
    case Qt::Key_PageDown: window.ScrollDown(7); break;
    case Qt::Key_Home: window.ScrollToFirst(); break;
    default: window.ScrollToLast(); break;
  }
  return true;
}

// ---- the command ----

void CmEventLog(korvaneApp& app) {
  KLOG_INFO("Open event log dialog.");
  // A missing MDI client counts as having no open views.
  LinkCheck(*app.comms, !app.mdiClient || app.mdiClient->viewCount == 0);
  ShowPicture(*app.comms, 0);
  korvaneEventLog window(app.MainWindow(), *app.comms, app, app.settings, GetLocalAppDataPath());
  window.exec();
}
