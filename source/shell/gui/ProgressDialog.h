#pragma once
// The progress window of long transfers. The opener constructs it, starts a
// worker thread with it as the worker's listener, runs it modally and joins
// the worker when the modal run returns. The listener operations may be
// called from any thread: they store what they are told and ask the GUI
// thread to update the controls; only the GUI thread touches widgets.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDialog : public QDialog, public IProgressListener, public IDownloadListener {
  Q_OBJECT

 public:
  ProgressDialog(QWidget* parent, int stepCount, const std::string& caption, int resourceId = 97);

  void OnProgress(ProgressInfo report) override;
  bool IsCancelled() override;
  void CloseProgress() override;
  int GetStepCount() override;
  bool OnDownloadStatus(const std::string& message, int status) override;

  // Returns at once (Rejected) when the worker closed the progress before the
  // window was shown.
  int exec() override;

 signals:
  // The listener operations' requests to the GUI thread. A connection made on
  // the GUI thread carries them, so nothing of a request is left for the
  // worker to free after the GUI thread has run it.
  void ControlsOutOfDate();
  void CloseAsked();

 protected:
  // The dialog's button (and its Close box) only tell the worker; the worker
  // decides when the window closes.
  virtual void CmButton();
  // Shows every stored value whose change flag is set; GUI thread only.
  virtual void UpdateControls();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void SetupWindow();
  void PostUpdate();

  QProgressBar* progressBar;
  QLabel* doneText;     // 601
  QLabel* totalText;    // 602
  QLabel* messageText;  // 603
  QPushButton* button;  // 39054

  // Values reported by the worker and not yet shown, guarded by `mutex`.
  std::mutex mutex;
  std::int64_t done = 0;
  std::int64_t total = 0;
  int position = 0;
  const int stepCount;
  std::string message;
  std::string buttonText;
  bool buttonEnabled = true;
  bool messageChanged = false;
  bool buttonChanged = false;
  bool positionChanged = false;
  bool totalChanged = false;
  bool doneChanged = false;

  std::atomic<bool> waiting{true};
  std::atomic<bool> windowExists{false};
  std::atomic<bool> closeRequested{false};
  const std::string caption;
};
