#include "rtutools/gui/KorvaneCommsAnalyser.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/Folders.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"

using namespace Korvane32;

namespace {

QLineEdit* NewEntry(QWidget* parent, int id) {
  auto* entry = new QLineEdit(parent);
  entry->setObjectName(QString::number(id));
  entry->setMaxLength(3);
  entry->setMaximumWidth(entry->fontMetrics().averageCharWidth() * 8);
  return entry;
}

// Rows of the window a line takes: it ends in CR LF and a decoded header
// adds one of its own.
int Rows(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), '\n')); }

QString Shown(const std::string& line) {
  std::string text;
  text.reserve(line.size());
  for (char c : line)
    if (c != '\r') text += c;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

korvaneCommsAnalyserDlg::korvaneCommsAnalyserDlg(QWidget* parent, int /*resourceId*/)
    : QDialog(parent),
      local(new QRadioButton(QStringLiteral("Local PC Port"), this)),
      remote(new QRadioButton(QStringLiteral("Remote RTU Port:"), this)),
      address(NewEntry(this, kRtuAddress)),
      port(NewEntry(this, kPortNumber)),
      parser(new QCheckBox(QStringLiteral("Include Command Parser (TN2,DNP3)"), this)) {
  setWindowTitle(QString::fromLatin1(kAnalyserCaption));
  local->setObjectName(QString::number(kLocalPort));
  remote->setObjectName(QString::number(kRemotePort));
  parser->setObjectName(QString::number(kParser));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* entries = new QFormLayout;
  entries->addRow(QStringLiteral("RTU Address:"), address);
  entries->addRow(QStringLiteral("Port Number:"), port);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(local);
  whole->addWidget(remote);
  whole->addLayout(entries);
  whole->addWidget(parser);
  whole->addStretch();
  whole->addWidget(buttons);
}

QWidget* korvaneCommsAnalyserDlg::Control(int id) const {
  switch (id) {
    case kLocalPort: return local;
    case kRemotePort: return remote;
    case kRtuAddress: return address;
    case kPortNumber: return port;
    case kParser: return parser;
    default: return nullptr;
  }
}

void korvaneCommsAnalyserDlg::Show(const CommsAnalyserChoice& choice) {
  local->setChecked(choice.localPort);
  remote->setChecked(!choice.localPort);
  address->setText(QString::fromLatin1(choice.rtuAddress.c_str()));
  port->setText(QString::fromLatin1(choice.portNumber.c_str()));
  parser->setChecked(choice.parser);
}

void korvaneCommsAnalyserDlg::Read(CommsAnalyserChoice& choice) const {
  choice.localPort = !remote->isChecked();
  choice.rtuAddress = address->text().toLatin1().toStdString();
  choice.portNumber = port->text().toLatin1().toStdString();
  choice.parser = parser->isChecked();
}

bool korvaneCommsAnalyserDlg::Execute(CommsAnalyserChoice& choice) {
  Show(choice);
  if (exec() != QDialog::Accepted) return false;
  Read(choice);
  return true;
}

korvaneCommsAnalyserRemote::korvaneCommsAnalyserRemote(AnalyserSettings settings, korvaneV2Comms& comms,
                                                       QWidget* parent)
    : QPlainTextEdit(parent), caption(settings.caption), lines(settings.lineLimit) {
  // Lines come from the link's thread or the capture thread; each is passed
  // by value and shown on the GUI thread. Lines still queued when the window
  // goes are dropped with it.
  session = std::make_unique<AnalyserSession>(comms, std::move(settings), [this](std::string line) {
    QMetaObject::invokeMethod(
        this, [this, line = std::move(line)] { EvAnalyserLine(line); }, Qt::QueuedConnection);
  });
}

korvaneCommsAnalyserRemote::~korvaneCommsAnalyserRemote() {
  CleanupWindow();
  session.reset();  // no line is handed over once the members go
}

void korvaneCommsAnalyserRemote::SetupWindow() {
  QFont font(QStringLiteral("Fixedsys"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(font);
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // The close of the frame around it ends the session while the window is whole.
  if (parentWidget()) parentWidget()->installEventFilter(this);
  session->SetupWindow();
}

void korvaneCommsAnalyserRemote::CleanupWindow() {
  if (cleanedUp) return;
  cleanedUp = true;
  session->CleanupWindow();
}

bool korvaneCommsAnalyserRemote::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Close) CleanupWindow();
  return QPlainTextEdit::eventFilter(watched, event);
}

void korvaneCommsAnalyserRemote::EvAnalyserLine(const std::string& line) { AddLine(line); }

void korvaneCommsAnalyserRemote::AddLine(const std::string& line) {
  if (lines.Paused()) return;  // already in the file
  const bool selecting = textCursor().hasSelection();
  const bool full = static_cast<int>(lines.Lines().size()) >= lines.Limit();
  const int dropped = full ? Rows(lines.Lines().front()) : 0;
  lines.AddLine(line);
  if (dropped > 0) {
    // The oldest line goes in one step, drawn once.
    setUpdatesEnabled(false);
    QTextCursor cut(document());
    cut.movePosition(QTextCursor::Start);
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, dropped);
    cut.removeSelectedText();
    setUpdatesEnabled(true);
  }
  // At the end, whatever the user has selected; a selection stays where it
  // is, otherwise the caret follows the newest line into view, at its start
  // so that a long line does not scroll the view sideways.
  appendPlainText(Shown(line));
  if (!selecting) {
    moveCursor(QTextCursor::End);
    moveCursor(QTextCursor::StartOfBlock);
    ensureCursorVisible();
  }
}

std::string korvaneCommsAnalyserRemote::Caption() const { return lines.Caption(caption); }

void korvaneCommsAnalyserRemote::ShowCaption() {
  const QString text = QString::fromLatin1(Caption().c_str());
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setWindowTitle(text);
  else setWindowTitle(text);
}

void korvaneCommsAnalyserRemote::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Q) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) lines.TogglePause();
  ShowCaption();
  event->accept();
}

CommsAnalyserChoice& CommsAnalyserRecord() {
  static CommsAnalyserChoice record;
  return record;
}

korvaneCommsAnalyserRemote* CmCommsAnalyser(korvaneApp& app, const RtuCommandContext& context,
                                            ICommsAnalyserDialog& dialog) {
  if (!dialog.Execute(CommsAnalyserRecord())) return nullptr;
  auto settings = PrepareCommsAnalyser(context, CommsAnalyserRecord(), GetLocalAppDataPath());
  if (!settings || !app.mdiClient) return nullptr;
  const QString caption = QString::fromLatin1(settings->caption.c_str());
  auto* window = new korvaneCommsAnalyserRemote(std::move(*settings), *app.comms);
  auto* child = new korvaneMDIChild(*app.mdiClient, caption, window);
  child->setWindowIcon(QIcon(QStringLiteral(":/icons/1001.png")));
  // Lines run to about a hundred characters: the window gets the default
  // child size rather than fitting its empty text.
  child->resize(app.mdiClient->DefaultChildSize());
  window->SetupWindow();
  child->show();
  return window;
}
