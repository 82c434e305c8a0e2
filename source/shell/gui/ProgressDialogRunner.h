#pragma once
// The GUI's download runner: a ProgressDialog over `parent`, the worker body
// on a standard thread started once the window shows (so its first status
// is never dropped), the window run modally, the thread joined after it.
#include "shell/DownloadRunner.h"

class QWidget;

class ProgressDialogRunner : public IDownloadRunner {
 public:
  explicit ProgressDialogRunner(QWidget* parent) : parent(parent) {}
  void Run(const std::string& caption, const DownloadWorkerBody& body) override;

  static constexpr int kSteps = 100;

 private:
  QWidget* parent;
};
