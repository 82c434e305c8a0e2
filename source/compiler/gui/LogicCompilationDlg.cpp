/*
 * Collects the compiler's lines in a mutex-guarded string and lets the GUI thread copy them into a
 * read-only text box. AddMessage and CompileEnded touch no widget themselves: they update shared
 * state and post ShowText or ShowVerdict. Lines that come before the first show wait in the string
 * until SetupWindow displays them. The download buttons go through CloseAndPost, which closes the
 * dialog, queues the command and looks at the verdict both before and after.
 */
#include "compiler/gui/LogicCompilationDlg.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/gui/GuiThread.h"
#include "platform/gui/Text.h"
#include "shell/CommandIds.h"
#include "shell/gui/CommandTarget.h"
#include "shell/gui/KorvaneApp.h"

namespace {

// Queues a command for `target`: through the application's router when there
// is one, otherwise straight to the window's own response table.
void PostCommandTo(QWidget* target, int command) {
  if (auto* app = qobject_cast<korvaneApp*>(QCoreApplication::instance()); app && app->router) {
    app->PostCommand(target, command);
    return;
  }
  // The target may be destroyed before the queued call runs; the guarded pointer is then null, the
  // cast gives null and the command is dropped.
  QPointer<QWidget> guarded(target);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guarded, command] {
        if (auto* handler = dynamic_cast<ICommandTarget*>(guarded.data())) handler->Responses().Dispatch(command);
      },
      Qt::QueuedConnection);
}

}  // namespace

logicCompilationDlg::logicCompilationDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Logic Compilation"));
  messages = new QPlainTextEdit(this);
  messages->setObjectName(QStringLiteral("messages"));
  messages->setReadOnly(true);
  messages->setLineWrapMode(QPlainTextEdit::NoWrap);  // long lines scroll sideways
  messages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  messages->setMinimumSize(460, 260);
  close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  download = new QPushButton(QStringLiteral("Download"), this);
  download->setObjectName(QStringLiteral("download"));
  download->setAutoDefault(false);
  changes = new QPushButton(QStringLiteral("Changes"), this);
  changes->setObjectName(QStringLiteral("changes"));
  changes->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(download, &QPushButton::clicked, this, [this] { CmDownload(); });
  connect(changes, &QPushButton::clicked, this, [this] { CmChanges(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  buttons->addWidget(download);
  buttons->addWidget(changes);
  auto* layout = new QVBoxLayout(this);
  heading = new QLabel(QStringLiteral("Compiling Ladder Logic..."), this);
  heading->setObjectName(QStringLiteral("heading"));
  layout->addWidget(heading);
  layout->addWidget(messages);
  layout->addLayout(buttons);
}

logicCompilationDlg::~logicCompilationDlg() = default;

void logicCompilationDlg::AddMessage(std::string message) {
  {
    std::lock_guard lock(mutex);
    text += message;
    text += "\r\n";
  }
  // One pending refresh shows every line that arrived before it runs.
  if (windowExists && !refreshPending.exchange(true))
    platform::gui::PostToGuiThread(this, [this] { ShowText(); });
}

std::string logicCompilationDlg::Text() const {
  std::lock_guard lock(mutex);
  return text;
}

void logicCompilationDlg::CompileEnded(bool succeeded) {
  // Stored before anything is posted, so CloseAndPost refuses a click after a failure even while
  // the buttons still wait for ShowVerdict to disable them.
  verdict = succeeded ? Verdict::Succeeded : Verdict::Failed;
  AddMessage(succeeded ? kSucceededLine : kFailedLine);
  platform::gui::PostToGuiThread(this, [this] { ShowVerdict(); });
}

void logicCompilationDlg::ShowVerdict() {
  const bool failed = verdict == Verdict::Failed;
  heading->setText(QString::fromLatin1(failed ? kFailedLine : kSucceededLine));
  download->setEnabled(!failed);
  changes->setEnabled(!failed);
  if (failed) close->setFocus();
}

void logicCompilationDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show sets the window up; later ones find windowExists already true.
  if (!windowExists) SetupWindow();
}

void logicCompilationDlg::SetupWindow() {
  // Must come before the text is read: a line added after the read then sees the flag and posts
  // its own refresh, while one added earlier is already in the text. In the other order a line
  // arriving between the two steps would stay hidden until another refresh.
  windowExists = true;
  ShowText();
  if (verdict != Verdict::Unknown) ShowVerdict();
}

void logicCompilationDlg::ShowText() {
  // Cleared before the text is copied, so that a line arriving after the copy posts a new refresh.
  // If it were cleared afterwards, such a line could find the flag still set and stay unseen.
  refreshPending = false;
  std::string shown = Text();
  std::erase(shown, '\r');
  messages->setPlainText(platform::gui::TextWithPathsToQString(shown));
  messages->verticalScrollBar()->setValue(messages->verticalScrollBar()->maximum());
}

void logicCompilationDlg::CmDownload() { CloseAndPost(Korvane32::CM_DOWNLOADLADDER); }

void logicCompilationDlg::CmChanges() { CloseAndPost(Korvane32::CM_DOWNLOADCHANGES); }

void logicCompilationDlg::CloseAndPost(int command) {
  // While the verdict is still Unknown the click goes through, and the queued call below looks
  // again in case the compilation has failed by then.
  if (verdict == Verdict::Failed) return;
  accept();
  // A download chosen while the compiler still runs goes on only once it has
  // ended well: the site window joins the compiler before this runs.
  QPointer<logicCompilationDlg> self(this);
  QWidget* target = parentWidget();
  QMetaObject::invokeMethod(
      this,
      [self, target, command] {
        if (self && self->verdict != Verdict::Failed) PostCommandTo(target, command);
      },
      Qt::QueuedConnection);
}
