#pragma once
// Status messages of a download, from the worker that runs it (any thread).
#include <string>

class IDownloadListener {
 public:
  // 0 and 1 only carry a text; busy disables the user's button (the phase
  // must not be interrupted); finished and failed turn it into "&Finish".
  enum Status : int { kText = 0, kProgressText = 1, kBusy = 2, kFinished = 3, kFailed = 5 };

  virtual ~IDownloadListener() = default;
  // False while there is no window to show the status in (it is dropped);
  // workers wait for true before they rely on the window.
  virtual bool OnDownloadStatus(const std::string& message, int status) = 0;
};
