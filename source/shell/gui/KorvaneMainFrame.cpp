#include "shell/gui/KorvaneMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIClient.h"

korvaneMainFrame::korvaneMainFrame(korvaneApp& app, korvaneMDIClient* client) : app(app), client(client) {
  setCentralWidget(client);
  BuildStatusBar();
}

QAction* korvaneMainFrame::Action(int id) {
  if (auto found = actions.find(id); found != actions.end()) return found->second;
  auto* action = new QAction(this);
  action->setData(id);
  action->setObjectName(QStringLiteral("command%1").arg(id));
  action->setEnabled(false);
  const QString picture = QStringLiteral(":/toolbar/%1.png").arg(id);
  if (QFile::exists(picture)) action->setIcon(QIcon(picture));
  connect(action, &QAction::triggered, this, [this, id] {
    if (!app.DropCommandInHelpMode()) emit CommandChosen(id);
  });
  actions.emplace(id, action);
  return action;
}

namespace {

// A recessed status-bar field at least `chars` characters wide.
void AddField(QStatusBar* bar, QLabel* field, int chars, Qt::Alignment alignment) {
  field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  field->setAlignment(alignment | Qt::AlignVCenter);
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * chars + 2 * field->frameWidth() + 4);
  bar->addPermanentWidget(field);
}

}  // namespace

void korvaneMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  QFont font = bar->font();
  font.setPointSize(10);
  bar->setFont(font);
  // Port text, then the two text fields, then the Caps Lock indicator. The
  // message area on the left shows each menu item's and button's hint.
  AddField(bar, app.portStatusText, 6, Qt::AlignHCenter);
  AddField(bar, app.statusText1, 5, Qt::AlignLeft);
  AddField(bar, app.statusText2, 4, Qt::AlignLeft);
  capsLock = new QLabel(QStringLiteral("CAPS"));
  AddField(bar, capsLock, 4, Qt::AlignHCenter);
  SetCapsLock(false);
}

void korvaneMainFrame::SetCapsLock(bool on) { capsLock->setEnabled(on); }

void korvaneMainFrame::closeEvent(QCloseEvent* event) {
  // Every window is asked first (each may ask to save); one that refuses
  // keeps the program running with all its windows.
  if (!client->CloseChildren()) {
    event->ignore();
    return;
  }
  // The program ends now, without waiting on a silent RTU.
  app.EndConversations();
  event->accept();
}

void korvaneMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void korvaneMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  if (!paths.isEmpty()) emit FilesDropped(paths);
}
