#pragma once
// What a worker thread running a long transfer reports its progress to.
// Every operation may be called from any thread.
#include "shell/ProgressInfo.h"

class IProgressListener {
 public:
  virtual ~IProgressListener() = default;
  virtual void OnProgress(ProgressInfo report) = 0;
  // True once the user has asked to stop (or to finish); the worker goes on
  // while it is false.
  virtual bool IsCancelled() = 0;
  // Ends the progress display; the opener's wait returns.
  virtual void CloseProgress() = 0;
  // Steps of the whole transfer; workers scale their positions to it.
  virtual int GetStepCount() = 0;
};
