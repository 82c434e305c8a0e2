#pragma once
// Runs the worker body of a download on a thread of its own while a modal
// progress window shows what it reports. The body reports through both
// listeners (they are the window) and ends the window itself with
// IProgressListener::CloseProgress; Run returns once the window has closed
// and the thread has been joined. The GUI's runner shows a ProgressDialog;
// tests give one that answers for the user.
#include <functional>
#include <string>

#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"

using DownloadWorkerBody = std::function<void(IDownloadListener& status, IProgressListener& progress)>;

class IDownloadRunner {
 public:
  virtual ~IDownloadRunner() = default;
  // `caption`: the progress window's caption.
  virtual void Run(const std::string& caption, const DownloadWorkerBody& body) = 0;
};

// The end every worker body shares: waits until the user has pressed the
// window's button (Finish or Cancel) or closed it, then closes the window.
void FinishWhenUserCloses(IProgressListener& progress);
