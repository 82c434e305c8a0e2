#include "shell/DownloadRunner.h"

#include <chrono>
#include <thread>

void FinishWhenUserCloses(IProgressListener& progress) {
  // The user may take minutes; a short nap keeps the core free meanwhile.
  while (!progress.IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  progress.CloseProgress();
}
