#pragma once
// What the event log window does with the RTU and with the logs it holds:
// the upload (the count, the upload dialog's filters, the first log, the
// blocks of logs on a worker thread under a progress window, the definition
// table of older firmware), clearing the logs in the RTU, the lines shown
// and the text export. The window keeps one session; the session asks the
// window (EventLogUploadHost) only for what needs a window.
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "comms/KorvaneV2Comms.h"
#include "comms/RtuFrame.h"
#include "rtutools/EventLogRecords.h"
#include "shell/IDownloadListener.h"
#include "shell/IProgressListener.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

class RtuRequest;

enum EventLogDateFilter : int { kAllDates = 0, kSinceDate = 1, kBeforeDate = 2 };

// The upload dialog's values, one record for every run of the dialog while
// the program runs. Comparisons: 0 "ALL", 1 ">=", 2 "<=", 3 "=".
struct EventLogUploadData {
  int priorityComparison = 0;
  std::string priority;  // 1 character
  int userTypeComparison = 0;
  std::string userType;  // 2 characters
  int dateFilter = kAllDates;
  std::string date;  // dd/mm/yyyy
  std::string time;  // hh:mm:ss
  std::string rtu;
  std::string maxLogs;

  // A new event log window: the lists back at their first entry, the date
  // and time `now` (local), the RTU and maximum empty; the priority and user
  // type keep what was typed last.
  void Reset(const std::tm& now);
};
EventLogUploadData& TheEventLogUploadData();
// The dialog's check on OK: "" when the values may be used, otherwise the
// message that keeps the dialog open.
std::string CheckEventLogUploadData(const EventLogUploadData& data);

// What the upload needs of the window that runs it.
class EventLogUploadHost {
 public:
  using Work = std::function<void(IDownloadListener&, IProgressListener&)>;
  virtual ~EventLogUploadHost() = default;
  // The upload dialog for `count` logs; true when it ended with OK (its
  // values are then in TheEventLogUploadData()).
  virtual bool RunUploadDialog(std::uint32_t count) = 0;
  // A progress window of `steps` steps: runs `work` on a worker thread with
  // the window as both listeners, polling suspended from before the thread
  // starts until it has been joined, and returns once the worker has closed
  // the window and has been joined.
  virtual void RunWorker(int steps, const Work& work) = 0;
  // The header line for the firmware level and the label mode.
  virtual void SetHeader() = 0;
  // The records from the first one, with the scroll bar's range and position.
  virtual void ShowFromFirst() = 0;
};

// The scroll bar of the window counts pairs of records.
struct EventLogScroll {
  int maximum = 0;  // the minimum is 0
  int position = 0;
  // Moves to `to`, clamped to the range; true when the position changed.
  bool MoveTo(int to);
};

// The repeat rule of the scrolling keys (Page Up, Page Down, Home, End): a
// press scrolls, a held key scrolls again only from its fourth repeat on,
// and its release counts as a repeat.
class EventLogKeyRepeat {
 public:
  enum class Key { kPress, kRepeat, kRelease };
  // True when this key event scrolls.
  bool Handles(Key key);

 private:
  std::uint32_t counter = 0;
};

class EventLogSession {
 public:
  static constexpr int kFirstLogRequest = 2;
  static constexpr int kBlockRequest = 3;
  static constexpr int kFirstLogAtIndexRequest = 4;
  static constexpr int kCountRequest = 5;
  static constexpr int kClearRequest = 6;

  explicit EventLogSession(korvaneV2Comms& link);

  // ---- the upload ----
  void CmUpload(EventLogUploadHost& host);
  // Sub-function 5: the count into logCount; false when the exchange failed.
  bool ReadLogCount();
  // The firmware level from the status of RTU 0; 0 (older firmware) after
  // "Unable to communicate with RTU.".
  int ReadFirmwareLevel();
  // Older firmware: the definitions into `definitions`; false when the
  // table could not be read (its message shown).
  bool UploadDefinitionTable();
  bool ReadTablePointer();
  bool ReadDefinitions();
  // 0 one log stored, 1 none, 2 the user aborted.
  int ReadFirstLog();
  // The worker thread's part: the blocks after the first log.
  void UploadWorker(IDownloadListener& download, IProgressListener& progress);

  // ---- the window's other commands ----
  // Level 0 only, after the question; sub-function 6 with the last RTU filter.
  void CmClear(const ISecurityAccess& security);
  // The save dialog, the ".TXT" check and the export; a partial upload is
  // saved only when the user says so.
  void CmSaveAs(const EventLogView& view);
  // The upload broke off (Abort, or no answer) after some logs were read:
  // the window holds fewer logs than the RTU was asked for.
  bool Partial() const { return partial; }
  // How the window says so ("Partial upload: 111 of 400 logs"); empty when whole.
  std::string PartialText() const;
  // False when the file cannot be written, with the system's reason in `error`.
  bool SaveTableAsText(const std::string& path, const EventLogView& view, int* error = nullptr);
  // The fourteen lines from record `first` on.
  std::vector<std::string> ShowLogs(std::size_t first, const EventLogView& view) const;
  // What the lines need besides the records: the level, the definitions
  // read, the labels in label mode and "SYSLOGS.TXT" from `dataFolder`.
  EventLogView View(const IProjectLookup* labels, const std::string& dataFolder) const;

  std::span<const EventLogRecord> Records() const { return {records.data(), recordCount}; }
  std::span<const EventLogDefinition> Definitions() const { return {definitions.data(), definitionCount}; }

  // Seconds field of the wall clock, for the progress rule (tests replace it).
  std::function<int()> clockSecond;
  // Run after each block the worker has taken in (tests stop there).
  std::function<void()> afterBlock;
  // The link's side, replaceable where replies are fed without an RTU (the
  // fuzz harness): one exchange whose reply frame lands in `reply` (true
  // when one came), the link check before a run of requests, and the short
  // pause after each progress report that lets the window draw.
  std::function<bool(RtuRequest& request, unsigned flags, std::uint8_t* reply)> exchange;
  std::function<void()> linkCheck;
  std::function<void()> reportPause;

  // ---- the window's upload state ----
  int firmwareLevel = 0;
  std::uint32_t logCount = 0;  // the count, then the number of logs to upload
  std::uint8_t rtuFilter = 0;
  std::uint32_t maxLogs = 0;  // 0: no limit
  std::uint16_t nextIndex = 0;
  int blockCount = 0;
  std::int64_t filterTime = 0;
  bool uploadComplete = false;
  bool partial = false;
  std::vector<EventLogRecord> records;  // allocated for logCount
  std::size_t recordCount = 0;
  std::vector<EventLogDefinition> definitions;  // allocated for the announced number
  std::size_t definitionCount = 0;
  std::uint16_t tableAddress = 0;
  EventLogScroll scroll;

 private:
  enum class Answer { kReply, kAborted };
  // One exchange into `reply`; on failure asks `question` (Abort, Retry,
  // Ignore) until a reply comes or the user gives up. After Ignore the reply
  // holds no function code, so its parse is skipped.
  Answer ExchangeAsking(RtuRequest& request, unsigned flags, const char* question);
  RtuRequest Request(int subFunction) const;
  // The first-log requests: sub-function 2, or 4 at `index`.
  RtuRequest FirstLogRequest(const std::uint32_t* index) const;
  void LinkCheck();
  // Reply data: its length by the frame's length byte, entries and words.
  int ReplyDataSize() const;
  std::uint16_t ReplyWord(int dataIndex) const;
  // The entries the reply claims (data byte 2), and those of them it holds.
  int EntriesClaimed() const;
  std::size_t EntriesHeld() const;
  EventLogRecord Entry(std::size_t i) const;
  // False when the filter time rejects the log ("Since": an older one;
  // "Before" also a later one).
  bool WithinFilterTime(const EventLogRecord& record, bool before) const;
  void Report(IProgressListener& progress, class EventLogProgress& rule, int& steps, int& lastPercent);

  korvaneV2Comms& link;
  std::uint8_t reply[kMaxFrameSize] = {};
};

}  // namespace Korvane32
