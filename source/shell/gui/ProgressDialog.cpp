/*
 * Carries a worker thread's progress to the widgets of a modal dialog. The listener calls store
 * values and set change flags under the mutex, then emit a queued signal; UpdateControls, on the
 * GUI thread, shows the flagged values and clears the flags. In the other direction the button
 * clears `waiting`, which the worker reads through IsCancelled. The window closes when
 * CloseProgress is called, not when the user presses the button.
 */
#include "shell/gui/ProgressDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/Text.h"

using platform::gui::ToQString;

ProgressDialog::ProgressDialog(QWidget* parent, int stepCount, const std::string& caption, int /*resourceId*/)
    : QDialog(parent), stepCount(stepCount), caption(caption) {
  messageText = new QLabel(this);
  messageText->setObjectName("message");
  progressBar = new QProgressBar(this);
  progressBar->setObjectName("progress");
  progressBar->setTextVisible(false);
  progressBar->setMinimumSize(354, 20);
  doneText = new QLabel("0", this);
  doneText->setObjectName("done");
  totalText = new QLabel("0", this);
  totalText->setObjectName("total");
  button = new QPushButton(this);
  button->setObjectName("button");
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this] { CmButton(); });
  // Queued, because the signal may be emitted on the worker's thread while the slot touches
  // widgets and must run on the dialog's thread.
  connect(this, &ProgressDialog::ControlsOutOfDate, this, &ProgressDialog::UpdateControls, Qt::QueuedConnection);
  connect(
      this, &ProgressDialog::CloseAsked, this,
      [this] {
        windowExists = false;
        if (isVisible()) QDialog::done(QDialog::Rejected);
      },
      Qt::QueuedConnection);

  auto* amounts = new QHBoxLayout;
  amounts->addWidget(doneText);
  amounts->addWidget(new QLabel("/", this));
  amounts->addWidget(totalText);
  amounts->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(messageText);
  layout->addWidget(progressBar);
  layout->addLayout(amounts);
  layout->addLayout(buttons);
}

void ProgressDialog::SetupWindow() {
  setWindowTitle(ToQString(caption));
  // A step count of zero or less gives the range 0 to 0, which Qt shows as a busy bar.
  progressBar->setRange(0, std::max(stepCount, 0));
  {
    // The inner block frees the mutex before UpdateControls locks it again; a std::mutex locked
    // twice by one thread would deadlock.
    std::lock_guard lock(mutex);
    message = "Waiting for the download to begin.";
    buttonText = "&Cancel";
    messageChanged = buttonChanged = true;
    // Progress reported before the window existed shows now.
    positionChanged = totalChanged = doneChanged = true;
  }
  waiting = true;
  // Set after the opening texts, so they cannot overwrite a status accepted from now on. A report
  // stored just before this line sent no signal, but its flag is still set and the call below
  // shows it.
  windowExists = true;
  UpdateControls();
}

void ProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!windowExists) SetupWindow();
}

int ProgressDialog::exec() {
  // A close requested after this test is not lost: its queued signal is handled by the event loop
  // that exec starts.
  if (closeRequested) return QDialog::Rejected;
  return QDialog::exec();
}

void ProgressDialog::PostUpdate() {
  if (windowExists) emit ControlsOutOfDate();
}

void ProgressDialog::OnProgress(ProgressInfo report) {
  {
    std::lock_guard lock(mutex);
    if (report.position != position) {
      position = report.position;
      positionChanged = true;
    }
    if (report.total != total) {
      total = report.total;
      totalChanged = true;
    }
    if (report.done != done) {
      done = report.done;
      doneChanged = true;
    }
  }
  PostUpdate();
}

bool ProgressDialog::OnDownloadStatus(const std::string& text, int status) {
  if (!windowExists) return false;
  {
    std::lock_guard lock(mutex);
    if (text != message) {
      message = text;
      messageChanged = true;
    }
    // A busy worker cannot be cancelled, so the button is disabled until a finished or failed
    // status enables it as Finish; other statuses leave it alone.
    if (status == kBusy) {
      buttonEnabled = false;
      buttonChanged = true;
    } else if (status == kFinished || status == kFailed) {
      buttonText = "&Finish";
      buttonEnabled = true;
      buttonChanged = true;
    }
  }
  PostUpdate();
  return true;
}

// Also true after Finish is pressed, as both captions belong to the same button.
bool ProgressDialog::IsCancelled() { return !waiting; }

int ProgressDialog::GetStepCount() { return stepCount; }

void ProgressDialog::CloseProgress() {
  closeRequested = true;
  emit CloseAsked();
}

void ProgressDialog::CmButton() { waiting = false; }

void ProgressDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  CmButton();
}

void ProgressDialog::reject() {
  // Escape is the button, not a close: only the worker closes the window.
  if (closeRequested) {
    QDialog::reject();
    return;
  }
  CmButton();
}

void ProgressDialog::UpdateControls() {
  // Held until the flags are cleared, so a report arriving meanwhile waits and sets its flag
  // afterwards instead of losing it.
  std::lock_guard lock(mutex);
  if (messageChanged) messageText->setText(ToQString(message));
  if (buttonChanged) {
    button->setText(ToQString(buttonText));
    button->setEnabled(buttonEnabled);
  }
  // The bar shows the reported step itself, so fast reports never leave it behind.
  if (positionChanged) progressBar->setValue(std::clamp(position, 0, std::max(stepCount, 0)));
  if (totalChanged) totalText->setText(QString::number(static_cast<qint64>(total)));
  if (doneChanged) doneText->setText(QString::number(static_cast<qint64>(done)));
  messageChanged = buttonChanged = positionChanged = totalChanged = doneChanged = false;
}
