#pragma once
// The modal "Logic Compilation" window in which a compilation reports its
// lines. The site window creates it, starts the compiler on a worker thread
// and runs it modally; every line arrives through AddMessage on the compile
// thread. Its Download and Changes buttons close it and post the site
// window's download commands, which therefore run only after the site
// window has joined the compile thread.
#include <QDialog>
#include <atomic>
#include <mutex>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class logicCompilationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 69;
  static constexpr int kMessagesId = 409;
  static constexpr int kDownloadId = 301;
  static constexpr int kChangesId = 302;

  // `parent`: the site window, which receives the posted download commands.
  explicit logicCompilationDlg(QWidget* parent);
  ~logicCompilationDlg() override;

  // Appends one line (and "\r\n") to the text and shows it. Any thread; the
  // lines sent before the window is shown appear when it opens.
  void AddMessage(std::string message);
  // Every line received so far, each followed by "\r\n".
  std::string Text() const;
  // The compiler has returned: adds the verdict line and, after a failure,
  // disables Download and Changes, so nothing half-compiled reaches the RTU.
  // Any thread.
  void CompileEnded(bool succeeded);

  static constexpr const char* kSucceededLine = "Compilation successful.";
  static constexpr const char* kFailedLine = "Compilation failed: nothing to download.";

  // Close the window as OK, then post "Down&load to RTU" (25002) or
  // "D&ownload changes to RTU" (25064) to the site window.
  void CmDownload();
  void CmChanges();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetupWindow();
  // Shows the accumulated text; GUI thread only.
  void ShowText();
  void CloseAndPost(int command);
  void ShowVerdict();

  enum class Verdict { Unknown, Succeeded, Failed };

  QPushButton* close;
  QPushButton* download;
  QPushButton* changes;
  QPlainTextEdit* messages;
  QLabel* heading;

  mutable std::mutex mutex;  // guards `text`
  std::string text;
  std::atomic<bool> windowExists{false};
  std::atomic<bool> refreshPending{false};
  std::atomic<Verdict> verdict{Verdict::Unknown};
};
