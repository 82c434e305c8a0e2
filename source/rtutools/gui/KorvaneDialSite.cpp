/*
 * Starts a dial through the poller and shows its status in a small window until OK is pressed.
 * CmDialSite dials before showing anything and starts the timer only after success; from then on
 * each tick goes to the poller, whose listener refreshes the label. OK ends the polling, closes
 * the window and calls ShowPicture.
 */
#include "rtutools/gui/KorvaneDialSite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/gui/Text.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"

using namespace Korvane32;

namespace {

constexpr int kStatusLength = 256;

}  // namespace

korvaneDialSite::korvaneDialSite(QWidget* parent, int /*resourceId*/, LinkPoller& linkPoller)
    : QDialog(parent),
      comms(linkPoller.Link()),
      timer(linkPoller, kPollTimer, [this](int id) { EvTimer(id); }),
      poller(linkPoller, timer) {
  setWindowTitle(QString::fromLatin1(kDialCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  status = new QLabel(this);
  status->setObjectName(QString::number(kDialStatusControl));
  status->setMinimumWidth(240);
  status->setAlignment(Qt::AlignCenter);
  poller.SetPollListener([this](PollingWindow::TickResult) { ShowStatus(); });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(status);
  whole->addLayout(buttons);
}

korvaneDialSite::~korvaneDialSite() { timer.Kill(); }

// Shows the status whatever the result, so the label is filled before the window appears.
bool korvaneDialSite::Dial() {
  const bool dialled = poller.Dial();
  ShowStatus();
  return dialled;
}

void korvaneDialSite::ShowStatus() {
  // At most 255 bytes are shown: a text of 300 loses its last 45.
  status->setText(platform::gui::ToQString(poller.StatusText().substr(0, kStatusLength - 1)));
}

void korvaneDialSite::EvTimer(int timerId) {
  poller.Tick(timerId, isActiveWindow());  // the poll listener shows what it read
}

void korvaneDialSite::CmOk() {
  // The timer stops before the window goes. Deletion on close is deferred, so comms can still be
  // used after close.
  timer.Kill();
  done(QDialog::Rejected);  // close() alone ends in reject() and is refused
  close();
  ShowPicture(comms, 0);
}

QString korvaneDialSite::StatusText() const { return status->text(); }

void CmDialSite(korvaneApp& app) {
  KLOG_INFO("Dial site.");
  auto window = std::make_unique<korvaneDialSite>(app.MainWindow(), korvaneDialSite::kResourceId, app.Poller());
  // After a failed dial the unique_ptr deletes the window; it was not shown, so no close would do
  // it.
  if (!window->Dial()) return;
  korvaneDialSite* shown = window.release();  // deletes itself on close
  shown->show();
  shown->activateWindow();
  shown->StartTimer(0);
}
