#include "shell/gui/ProgressDialogRunner.h"

#include <QTimer>
#include <thread>

#include "shell/gui/ProgressDialog.h"

void ProgressDialogRunner::Run(const std::string& caption, const DownloadWorkerBody& body) {
  ProgressDialog dialog(parent, kSteps, caption);
  std::thread worker;
  QTimer::singleShot(0, &dialog, [&] {
    worker = std::thread([&] {
      body(dialog, dialog);
      // A body that ended without closing still ends the modal run.
      dialog.CloseProgress();
    });
  });
  dialog.exec();
  if (worker.joinable()) worker.join();
}
