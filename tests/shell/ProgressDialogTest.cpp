/*
 * Drives the modal progress window, mostly with worker threads that report to it while the GUI
 * thread is inside exec(). Steps that need the running window are queued before exec(), and a late
 * timer ends a run that would otherwise hang. Cancelling only sets a flag for the worker to poll;
 * CloseProgress is what ends the run. Values seen during the run are kept in locals and compared
 * after exec() has returned.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "GuiTestApp.h"
#include "shell/gui/ProgressDialog.h"

using guitest::App;
using guitest::WaitFor;

namespace {

// Finds the dialog's widgets by object name, so renaming one there leaves a null pointer here. The
// dialog owns them, and this must not be used after it is gone.
struct Controls {
  explicit Controls(ProgressDialog& d)
      : bar(d.findChild<QProgressBar*>("progress")),
        button(d.findChild<QPushButton*>("button")),
        message(d.findChild<QLabel*>("message")),
        done(d.findChild<QLabel*>("done")),
        total(d.findChild<QLabel*>("total")) {}
  QProgressBar* bar;
  QPushButton* button;
  QLabel* message;
  QLabel* done;
  QLabel* total;
};

// Runs `step` on the GUI thread once the dialog's modal run has started.
void WhenShown(ProgressDialog& dialog, std::function<void()> step) {
  // With a zero delay the step waits for the event loop, which here starts in exec(). The dialog
  // as context drops the timer if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, std::move(step));
}

// A safety net: a test that would hang ends its modal run and fails instead.
// It is no time limit: it waits long enough for a loaded machine or a
// sanitizer build and still well within the test run's own time-out.
void FailAfter(ProgressDialog& dialog) {
  QTimer::singleShot(60'000, &dialog, [&dialog] {
    ADD_FAILURE() << "the progress window did not close";
    // Named with its class to go straight to QDialog, past any handling in ProgressDialog, where
    // closing the window only cancels.
    dialog.QDialog::done(QDialog::Rejected);
  });
}

}  // namespace

TEST(ProgressDialog, WorkerReportingToTheEndLeavesAFullBarAndAFinishButton) {
  App();
  ProgressDialog dialog(nullptr, 100, "Downloading Firmware");
  Controls c(dialog);
  std::atomic<bool> finished{false};
  // Started inside the modal run but declared out here, so that it can be joined after exec().
  std::thread worker;
  WhenShown(dialog, [&] {
    worker = std::thread([&] {
      // The last report is 100 * 512 = 51200, equal to the total.
      for (int i = 1; i <= 100; ++i) dialog.OnProgress(ProgressInfo(i, 0.0, i * 512, 51200, ""));
      // Repeated until the status is taken; it returns false while there is no window to show it.
      while (!dialog.OnDownloadStatus("Download complete.", IDownloadListener::kFinished)) {
      }
      finished = true;
      while (!dialog.IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      dialog.CloseProgress();
    });
  });
  QString buttonAtEnd, messageAtEnd, doneAtEnd, totalAtEnd;
  int barAtEnd = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // `finished` alone is not enough, as the window may show a report later than the worker sent
    // it. The poll goes on until button and bar have caught up too.
    if (!finished || c.button->text() != "&Finish" || c.bar->value() != 100) return;
    barAtEnd = c.bar->value();
    buttonAtEnd = c.button->text();
    messageAtEnd = c.message->text();
    doneAtEnd = c.done->text();
    totalAtEnd = c.total->text();
    poll.stop();
    // The values are saved before this click. It makes IsCancelled true, the worker leaves its
    // loop and closes the window, and exec() returns.
    c.button->click();
  });
  poll.start(5);
  FailAfter(dialog);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  worker.join();

  EXPECT_EQ(dialog.windowTitle(), "Downloading Firmware");
  EXPECT_EQ(barAtEnd, 100);
  EXPECT_EQ(buttonAtEnd, "&Finish");
  EXPECT_TRUE(c.button->isEnabled());
  EXPECT_EQ(messageAtEnd, "Download complete.");
  EXPECT_EQ(doneAtEnd, "51200");
  EXPECT_EQ(totalAtEnd, "51200");
}

TEST(ProgressDialog, WorkerThatFinishesBeforeTheWindowShowsStillClosesIt) {
  App();
  ProgressDialog dialog(nullptr, 100, "Uploading Events");
  EXPECT_FALSE(dialog.IsCancelled());
  std::thread worker([&] {
    dialog.OnProgress(ProgressInfo(100, 0.0, 3, 3, ""));
    dialog.CloseProgress();
  });
  // Joined before exec(), so the request to close is certain to come first. The dialog has to
  // remember it, or exec() would run until the safety net fails the test.
  worker.join();
  FailAfter(dialog);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialog, ProgressReportedBeforeTheWindowExistsShowsWhenItOpens) {
  App();
  ProgressDialog dialog(nullptr, 50, "Downloading Driver");
  Controls c(dialog);
  // A status before the window exists has nowhere to go and says so.
  EXPECT_FALSE(dialog.OnDownloadStatus("early", 1));
  // Both counts exceed 4294967295, the largest 32-bit value, so a narrower type on the way to the
  // labels would show wrong numbers.
  dialog.OnProgress(ProgressInfo(20, 0.0, 5'000'000'000LL, 6'000'000'000LL, ""));
  int bar = -1;
  QString message, done, total, button;
  std::thread closer;
  WhenShown(dialog, [&] {
    bar = c.bar->value();
    message = c.message->text();
    done = c.done->text();
    total = c.total->text();
    button = c.button->text();
    closer = std::thread([&] { dialog.CloseProgress(); });
  });
  FailAfter(dialog);
  dialog.exec();
  closer.join();
  // The bar holds the position as reported, 20 of 50, and not the percentage 40.
  EXPECT_EQ(bar, 20);
  EXPECT_EQ(message, "Waiting for the download to begin.");
  EXPECT_EQ(button, "&Cancel");
  EXPECT_EQ(done, "5000000000");
  EXPECT_EQ(total, "6000000000");
}

TEST(ProgressDialog, CancelIsSeenByTheWorkerAndOnlyTheWorkerClosesTheWindow) {
  App();
  ProgressDialog dialog(nullptr, 100, "Downloading Firmware");
  Controls c(dialog);
  std::atomic<int> polls{0};
  std::atomic<bool> stillOpenAfterCancel{false};
  std::thread worker;
  WhenShown(dialog, [&] {
    worker = std::thread([&] {
      while (!dialog.IsCancelled()) {
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      dialog.CloseProgress();
    });
    // The Close box and Escape also only cancel.
    dialog.close();
    // Taken right after close(): the window must still be visible, with only the cancel flag set.
    stillOpenAfterCancel = dialog.isVisible() && dialog.IsCancelled();
  });
  FailAfter(dialog);
  dialog.exec();
  worker.join();
  EXPECT_TRUE(stillOpenAfterCancel);
  EXPECT_TRUE(dialog.IsCancelled());
  // No closing status was sent, so the button never turned to Finish.
  EXPECT_EQ(c.button->text(), "&Cancel");
}

TEST(ProgressDialog, BusyStatusDisablesTheButtonUntilTheTransferEnds) {
  App();
  ProgressDialog dialog(nullptr, 100, "Downloading HB Firmware");
  Controls c(dialog);
  bool enabledWhileBusy = true;
  bool enabledAfterFailure = false;
  QString textAfterFailure;
  WhenShown(dialog, [&] {
    dialog.OnDownloadStatus("Erasing flash...", IDownloadListener::kBusy);
    // The change may reach the button only through the event loop, so the test waits for it with a
    // limit and then reads the real state.
    WaitFor([&] { return !c.button->isEnabled(); }, 1000);
    enabledWhileBusy = c.button->isEnabled();
    // A failure ends the busy state just as success does: the button works again and reads Finish.
    dialog.OnDownloadStatus("Download failed. No response from RTU", IDownloadListener::kFailed);
    WaitFor([&] { return c.button->isEnabled(); }, 1000);
    enabledAfterFailure = c.button->isEnabled();
    textAfterFailure = c.button->text();
    dialog.CloseProgress();
  });
  FailAfter(dialog);
  dialog.exec();
  EXPECT_FALSE(enabledWhileBusy);
  EXPECT_TRUE(enabledAfterFailure);
  EXPECT_EQ(textAfterFailure, "&Finish");
  EXPECT_EQ(c.message->text(), "Download failed. No response from RTU");
}
