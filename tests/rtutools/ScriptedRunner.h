#pragma once
// A download runner for tests: runs the worker body on a thread of its own,
// as the progress window's runner does, records every status and progress
// report, and stands in for the user at the window: it presses the button
// once a final status (finished or failed) has come, when asked to cancel
// at a progress position, or when the worker has waited on the button alone
// for a while (a worker that ended without a final status).
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/DownloadRunner.h"

namespace rtutoolstest {

class ScriptedRunner : public IDownloadRunner, public IDownloadListener, public IProgressListener {
 public:
  void Run(const std::string& caption, const DownloadWorkerBody& body) override {
    {
      std::lock_guard lock(mutex);
      captions.push_back(caption);
      pressed = false;
      idlePolls = 0;
    }
    std::thread worker([&] { body(*this, *this); });
    worker.join();
  }

  bool OnDownloadStatus(const std::string& message, int status) override {
    std::lock_guard lock(mutex);
    statuses.emplace_back(message, status);
    idlePolls = 0;
    if (status == kFinished || status == kFailed) pressed = true;
    return true;
  }
  void OnProgress(ProgressInfo report) override {
    std::lock_guard lock(mutex);
    positions.push_back(report.position);
    idlePolls = 0;
    if (cancelAtPosition >= 0 && report.position >= cancelAtPosition) pressed = true;
  }
  bool IsCancelled() override {
    std::lock_guard lock(mutex);
    if (++idlePolls > kPatiencePolls) pressed = true;
    return pressed;
  }
  void CloseProgress() override {
    std::lock_guard lock(mutex);
    ++closes;
  }
  int GetStepCount() override { return 100; }

  std::vector<std::pair<std::string, int>> Statuses() const {
    std::lock_guard lock(mutex);
    return statuses;
  }
  std::vector<std::string> Texts() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> texts;
    for (const auto& s : statuses) texts.push_back(s.first);
    return texts;
  }
  int Closes() const {
    std::lock_guard lock(mutex);
    return closes;
  }
  std::vector<std::string> Captions() const {
    std::lock_guard lock(mutex);
    return captions;
  }

  int cancelAtPosition = -1;  // press the button at this progress position

 private:
  // About half a second of a worker doing nothing but asking for the button.
  static constexpr int kPatiencePolls = 25;

  mutable std::mutex mutex;
  std::vector<std::pair<std::string, int>> statuses;
  std::vector<int> positions;
  std::vector<std::string> captions;
  bool pressed = false;
  int idlePolls = 0;
  int closes = 0;
};

}  // namespace rtutoolstest
