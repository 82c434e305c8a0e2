#pragma once
// The event log window: fourteen lines of the logs uploaded from the RTU,
// the upload with its dialog and progress window, scrolling by bar, wheel
// and keys, the label view, clearing the RTU's logs and the text export.
// Run modally by the application's "&Event Logging" command.
#include <QDialog>
#include <QObject>
#include <array>
#include <string>

#include "rtutools/EventLogSession.h"
#include "shell/AppSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class korvaneApp;
class korvaneEventLog;

// The scrolling keys of an event log window while it is in front (Page Up,
// Page Down, Home, End), with their repeat rule, before any widget sees
// them. Watches the application's keys from its construction on; each
// window owns its own.
class EventLogKeyboardHook : public QObject {
  Q_OBJECT
 public:
  explicit EventLogKeyboardHook(korvaneEventLog& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  korvaneEventLog& window;
  Korvane32::EventLogKeyRepeat repeat;
};

// The upload dialog: the filters and the maximum, kept in
// TheEventLogUploadData() between runs.
class korvaneEventLogUpload : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 44;
  enum Control : int {
    kPriorityComparison = 250,
    kUserTypeComparison = 251,
    kDateFilter = 252,
    kCountText = 500,
    kPriority = 40200,
    kUserType = 40201,
    kDate = 40202,
    kTime = 40203,
    kRtu = 40204,
    kMaxLogs = 40205,
  };

  korvaneEventLogUpload(QWidget* parent, std::uint32_t count);
  void SetupWindow();
  // Takes the values, checks them; closes with OK only when they pass.
  void CmOk();

 private:
  void TakeValues();

  std::uint32_t count;
  QLabel* countText;
  QComboBox* priorityComparison;
  QComboBox* userTypeComparison;
  QComboBox* dateFilter;
  QLineEdit* priority;
  QLineEdit* userType;
  QLineEdit* date;
  QLineEdit* time;
  QLineEdit* rtu;
  QLineEdit* maxLogs;
};

class korvaneEventLog : public QDialog, private Korvane32::EventLogUploadHost {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 43;
  enum Control : int {
    kClear = 234,
    kScrollBar = 240,
    kLabelView = 301,
    kHeader = 32101,
    kFirstLine = 32601,  // to 32614
    kSaveAs = 32633,
    kUpload = 32634,
  };

  korvaneEventLog(QWidget* parent, korvaneV2Comms& comms, const Korvane32::ISecurityAccess& security,
                  Korvane32::AppSettings& settings, std::string dataFolder);
  ~korvaneEventLog() override;

  // Before the first showing: the link check, the firmware level, the header.
  void SetupWindow();
  void CmUpload();
  void CmClear();
  void CmSaveAs();
  void CmLabelView();
  void ShowLogs(std::size_t first);
  void SetHeader() override;
  bool AddressName(int rtu, int address, int bit, std::string& name) const;
  bool SaveTableAsText(const std::string& path);
  void ScrollUp(int n);
  void ScrollDown(int n);
  void ScrollToFirst();
  void ScrollToLast();
  void EvScrollBar();

  Korvane32::EventLogSession& Session() { return session; }
  QString Line(int index) const;
  QString Header() const;
  QScrollBar* ScrollBar() const { return scrollBar; }

 protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool RunUploadDialog(std::uint32_t count) override;
  void RunWorker(int steps, const Work& work) override;
  void ShowFromFirst() override;
  bool LabelMode() const;
  Korvane32::EventLogView View() const;
  void MoveTo(int position);
  void ShowScrollBar();

  korvaneV2Comms& comms;
  const Korvane32::ISecurityAccess& security;
  Korvane32::AppSettings& settings;
  const std::string dataFolder;
  Korvane32::EventLogSession session;
  QLabel* header;
  std::array<QLabel*, Korvane32::kEventLogLines> lines{};
  QScrollBar* scrollBar;
  bool setUp = false;
  EventLogKeyboardHook keys{*this};
};

// "&Event Logging": the event log window, run modally.
void CmEventLog(korvaneApp& app);
