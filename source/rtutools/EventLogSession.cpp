/*
 * Uploads the event logs of an RTU, keeps them for the log window, clears them in the RTU and
 * writes them to a text file. An upload goes in a fixed order: log count, dialog, firmware level,
 * definition table for the older format, first matching log, then blocks fetched by the worker.
 * Replies land in one shared buffer, so each must be read before the next exchange. The filters
 * come from one shared settings object, and recordCount says how many entries of the presized
 * record list are filled.
 */
#include "rtutools/EventLogSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <thread>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/EventLogProgress.h"
#include "rtutools/RtuDiagnostics.h"
#include "shell/FileSizeLimits.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"
#include "rtutools/RtuClockCommand.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {
namespace {

constexpr int kLevelWithFirstLog = 0x26C;  // below it the first log is asked for at an index
constexpr int kDefinitionSize = 18;
// Offset of the first definition from the table address, so the definition with index 2 lies at 4
// + 18 * 2 = 40.
constexpr int kDefinitionTableStart = 4;
constexpr int kEntriesAt = 5;  // reply data byte of the first entry

constexpr char kUploadCaption[] = "Upload Event Logs";
// The most logs any RTU can keep: its whole memory (16 MB, the largest
// address space of the family) filled with the smallest entries. A count
// beyond it is a damaged reply; the records are never sized by it.
constexpr std::uint32_t kMostLogsAnRtuHolds = (16u << 20) / 10;
constexpr char kClearCaption[] = "Event Log";
constexpr unsigned kStop = platform::MB_ICONSTOP;
constexpr unsigned kAbortRetryIgnore = platform::MB_ABORTRETRYIGNORE | platform::MB_ICONSTOP | platform::MB_TASKMODAL;

// Gives only the second within the minute, so the value falls back to 0 every minute and cannot
// measure longer spans by itself.
int LocalSecond() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_sec;
}

void Idle(korvaneV2Comms& link) { ShowPicture(link, 0); }

// The scroll bar's maximum: pairs of records beyond the first twelve.
int ScrollMaximum(std::uint32_t total) { return total > 12 ? static_cast<int>((total - 12) / 2) : 0; }

// The window's range: one bar step per change of the percentage.
int ProgressSteps(std::uint32_t total) {
  // Two records get two steps instead of the one that total - 1 would give. 50 records give 49
  // steps, and anything above 100 gives 100. CmUpload calls this only for more than one log, so
  // the result is never 0.
  if (total == 2) return 2;
  return total <= 100 ? static_cast<int>(total) - 1 : 100;
}

}  // namespace

// Sets the filters to take every log and fills the date and time with the given moment. The
// priority and user type texts keep what they held, which the check ignores while both comparisons
// are 0.
void EventLogUploadData::Reset(const std::tm& now) {
  priorityComparison = userTypeComparison = 0;
  dateFilter = kAllDates;
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions. The layout has to stay
  // dd/mm/yyyy because EventLogFilterTime reads this text back.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  date = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  time = text;
  rtu.clear();
  maxLogs.clear();
}

// One object for the whole process, created on first use, so the settings last from one upload to
// the next. The worker reads it again for each block, so it must not change while an upload runs.
EventLogUploadData& TheEventLogUploadData() {
  static EventLogUploadData data;
  return data;
}

// Returns the refusal for the first field that fails, or an empty text when all pass. Priority,
// user type and date are looked at only when their filter is switched on, so leftover text in an
// unused field does no harm.
std::string CheckEventLogUploadData(const EventLogUploadData& data) {
  // Each the whole text typed: a number followed by anything else is none,
  // and only the RTU and the maximum have a meaning when empty (0: every
  // RTU, every log).
  if (data.priorityComparison != 0) {
    // 0 to 7 is what the three priority bits of a log's class byte can hold.
    const TypedEntry priority = ReadTypedEntry(data.priority, 0, 7);
    if (!priority.value) return RefusalUnder("Incorrect priority.", priority);
  }
  if (data.userTypeComparison != 0) {
    const TypedEntry userType = ReadTypedEntry(data.userType, 1, 32);
    if (!userType.value) return RefusalUnder("Incorrect user type", userType);
  }
  if (data.dateFilter != kAllDates) {
    const ClockEntry when = CheckClockEntry(data.date, data.time, "Incorrect date or time.");
    if (!when.setting) return when.refusal;
  }
  const TypedEntry rtu = ReadTypedEntryOrEmpty(data.rtu, 0, 0, kHighestRtuFilter);
  if (!rtu.value) return RefusalUnder("Incorrect RTU number.", rtu);
  // Any 32-bit number will do, since CmUpload cuts it down to the number of logs the RTU reports.
  const TypedEntry maxLogs = ReadTypedEntryOrEmpty(data.maxLogs, 0, 0, UINT32_MAX);
  if (!maxLogs.value) return RefusalUnder("Incorrect maximum number of logs.", maxLogs);
  return {};
}

// Returns true only when the position really changed. With a maximum of 10, a move to 15 ends at
// 10, and a second such move returns false.
bool EventLogScroll::MoveTo(int to) {
  // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined when
  // its bounds are reversed.
  to = std::clamp(to, 0, std::max(maximum, 0));
  if (to == position) return false;
  position = to;
  return true;
}

// A press is handled at once and restarts the count. Of the events that follow, the first three
// are passed over and the fourth onwards are handled; a counter that has wrapped to 0 counts as
// handled too.
bool EventLogKeyRepeat::Handles(Key key) {
  if (key == Key::kPress) {
    counter = 0;
    return true;
  }
  ++counter;
  return counter > 3 || counter == 0;
}

// The clock, the exchange, the link check and the pause are held as callables, and the rest of the
// class reaches them only through these. The lambdas capture the link by reference, so it must
// outlive the session.
EventLogSession::EventLogSession(korvaneV2Comms& link)
    : clockSecond(LocalSecond),
      exchange([&link](RtuRequest& request, unsigned flags, std::uint8_t* reply) {
        return Exchange(link, request, flags, reply).has_value();
      }),
      linkCheck([&link] { Korvane32::LinkCheck(link, link.RtuAddress() == 0); }),
      reportPause([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }),
      link(link) {}

void EventLogSession::LinkCheck() { linkCheck(); }

// Starts a request with the function code and the subfunction byte. Callers append the remaining
// bytes, and the order of their Add calls is the order in the message.
RtuRequest EventLogSession::Request(int subFunction) const {
  RtuRequest request = DirectRequest(link, RequestEventLogging::kCode);
  request.Add8(static_cast<std::uint32_t>(subFunction));
  return request;
}

// Repeats the same request until a reply arrives or the user gives up; any answer but Abort and
// Ignore tries again. Ignore also returns kReply, with the frame code cleared, so callers must
// compare the frame code before they use the data.
EventLogSession::Answer EventLogSession::ExchangeAsking(RtuRequest& request, unsigned flags, const char* question) {
  for (;;) {
    if (exchange(request, flags, reply)) return Answer::kReply;
    const int answer = platform::MessageBox(question, kUploadCaption, kAbortRetryIgnore);
    if (answer == platform::IDABORT) return Answer::kAborted;
    if (answer == platform::IDIGNORE) {
      reply[kFrameCodeAt] = 0;  // nothing arrived to be read
      return Answer::kReply;
    }
  }
}

// Data starts at reply[7]. A frame length below 8 counts as no data, and an overlong one is cut to
// what a frame of the maximum size can carry, so that a damaged length cannot lead the readers
// astray.
int EventLogSession::ReplyDataSize() const { return std::clamp(FrameLength(reply) - 8, 0, kMaxFrameSize - 9); }

// Reads a word with its high byte first, or 0 when it does not lie wholly within the data. Index 3
// needs at least five data bytes and reads reply[10] and reply[11].
std::uint16_t EventLogSession::ReplyWord(int dataIndex) const {
  if (dataIndex + 2 > ReplyDataSize()) return 0;
  return static_cast<std::uint16_t>(reply[7 + dataIndex] << 8 | reply[8 + dataIndex]);
}

// The count is data byte 2, which is there only if the reply has at least three data bytes.
int EventLogSession::EntriesClaimed() const { return ReplyDataSize() > 2 ? reply[9] : 0; }

// The smaller of the claimed count and the whole entries that fit. With 12-byte entries and 100
// data bytes, (100 - 5) / 12 gives room for 7, so a claim of 10 yields 7. The entry size depends
// on firmwareLevel, which must be read first.
std::size_t EventLogSession::EntriesHeld() const {
  const int claimed = EntriesClaimed();
  const int room = std::max(ReplyDataSize() - kEntriesAt, 0) / static_cast<int>(EventLogEntrySize(firmwareLevel));
  return static_cast<std::size_t>(std::min(claimed, room));
}

// Does not check i itself; it must be below EntriesHeld().
EventLogRecord EventLogSession::Entry(std::size_t i) const {
  const std::size_t size = EventLogEntrySize(firmwareLevel);
  return DecodeEventLogEntry({reply + 7 + kEntriesAt + i * size, size}, firmwareLevel);
}

// Both limits include the filter time itself. The "before" limit is tested only when the caller
// asks for it: ReadFirstLog does so for the first log, while the block loop tests the "since"
// limit alone.
bool EventLogSession::WithinFilterTime(const EventLogRecord& record, bool before) const {
  const int filter = TheEventLogUploadData().dateFilter;
  if (filter == kSinceDate) return record.time >= filterTime;
  if (filter == kBeforeDate && before) return record.time <= filterTime;
  return true;
}

bool EventLogSession::ReadLogCount() {
  LinkCheck();
  RtuRequest request = Request(kCountRequest);
  request.Add8(0);
  if (!exchange(request, 0, reply)) return false;
  logCount = ReplyWord(2);
  // Only a longer reply carries the high word. Words of 2 and 1 then give 0x10002, or 65538 logs;
  // a shorter reply leaves the count at 16 bits.
  if (FrameLength(reply) >= 18) logCount |= static_cast<std::uint32_t>(ReplyWord(4)) << 16;
  return true;
}

// Uses a buffer of its own, so the shared reply is left as it was. On failure the level becomes 0,
// which counts as the older log format.
int EventLogSession::ReadFirmwareLevel() {
  std::uint8_t status[kMaxFrameSize] = {};
  if (!link.RequestRtuStatus(0, status)) {
    Tell("Unable to communicate with RTU.", "Upload Configuration", kStop);
    Idle(link);
    return firmwareLevel = 0;
  }
  return firmwareLevel = EventLogFirmwareLevel(status[7], status[8]);
}

bool EventLogSession::ReadTablePointer() {
  platform::WaitCursor wait;
  // The table's address and its number of definitions: items '$'18 and '$'20.
  RtuRequest items = DirectRequest(link, GetMultiData::kCode);
  items.Add8(2);
  items.Add8('$');
  items.Add8(18);
  items.Add8('$');
  items.Add8(20);
  if (ExchangeAsking(items, 0, "Comms failure reading RTU parameters.") == Answer::kAborted) {
    Idle(link);
    return false;
  }
  // Nine data bytes are needed because the second word read below occupies bytes 7 and 8. An
  // ignored failure ends here too, its frame code having been cleared.
  if (FrameCode(reply) != SendMultiData::kCode || ReplyDataSize() < 9) return false;
  tableAddress = ReplyWord(3);
  definitions.assign(ReplyWord(7), {});
  return true;
}

// Fetches one definition per exchange. definitionCount is set only once the loop has ended
// normally, so after an abort or an unsuitable reply it stays at the 0 that UploadDefinitionTable
// gave it.
bool EventLogSession::ReadDefinitions() {
  platform::WaitCursor wait;
  std::size_t read = 0;
  for (; read < definitions.size(); ++read) {
    const std::uint32_t offset = kDefinitionTableStart + kDefinitionSize * static_cast<std::uint32_t>(read);
    RtuRequest request = DirectRequest(link, RequestFile::kCode);
    request.Add16(tableAddress);
    request.Add16(offset);
    request.Add8(kDefinitionSize);
    if (ExchangeAsking(request, 0, "Comms failure reading RTU parameters.") == Answer::kAborted) {
      Idle(link);
      return false;
    }
    if (FrameCode(reply) != SendFile::kCode || ReplyDataSize() < kEntriesAt + kDefinitionSize) return false;
    const std::span<const std::uint8_t> bytes(reply + 7 + kEntriesAt, kDefinitionSize);
    if (bytes[14] == 0) break;  // a class of 0 ends the table
    definitions[read] = DecodeEventLogDefinition(bytes);
  }
  Idle(link);
  definitionCount = read;
  return true;
}

bool EventLogSession::UploadDefinitionTable() {
  definitions.clear();
  definitionCount = 0;
  LinkCheck();
  if (!ReadTablePointer()) {
    Tell("Cannot obtain table pointer.", "Upload Event Table", kStop);
    return false;
  }
  if (!ReadDefinitions()) {
    Tell("Cannot upload definition table.", "Upload Definition Table", kStop);
    return false;
  }
  return true;
}

// Builds either form of the first-log request; a null index leaves the index word out. rtuFilter
// and filterTime must be set beforehand. Only a "before" date is sent to the RTU; a "since" date
// is tested on the logs that come back.
RtuRequest EventLogSession::FirstLogRequest(const std::uint32_t* index) const {
  const EventLogUploadData& data = TheEventLogUploadData();
  RtuRequest request = Request(index ? kFirstLogAtIndexRequest : kFirstLogRequest);
  request.Add8(rtuFilter);
  request.Add8(1);
  if (index) request.Add16(*index);
  request.Add8(EventLogFilterByte(data.priorityComparison, data.priority));
  request.Add8(EventLogFilterByte(data.userTypeComparison, data.userType));
  if (data.dateFilter == kBeforeDate) request.Add32(static_cast<std::uint32_t>(filterTime));
  return request;
}

// Returns 0 when the first matching log is stored in records[0], 1 when there is none or the reply
// is unsuitable, and 2 when the user aborted. After 2 the idle picture is already shown, so the
// caller has nothing left to do.
int EventLogSession::ReadFirstLog() {
  platform::WaitCursor wait;
  const EventLogUploadData& data = TheEventLogUploadData();
  filterTime = EventLogFilterTime(data.date, data.time);
  LinkCheck();
  RtuRequest request = FirstLogRequest(nullptr);
  recordCount = 0;
  if (ExchangeAsking(request, 0, "Could not read event logs.") == Answer::kAborted) {
    Idle(link);
    return 2;
  }
  if (FrameCode(reply) != SendEventLogging::kCode) return 1;
  if (EntriesClaimed() == 0 && firmwareLevel < kLevelWithFirstLog) {
    // Older firmware answers with where the newest log lies instead.
    std::uint32_t index = static_cast<std::uint32_t>(ReplyWord(3)) - 2u;
    if (index > logCount) index += logCount;
    RtuRequest atIndex = FirstLogRequest(&index);
    recordCount = 0;
    if (ExchangeAsking(atIndex, 0, "Comms failure uploading event logs.") == Answer::kAborted) {
      Idle(link);
      return 2;
    }
  }
  if (FrameCode(reply) != SendEventLogging::kCode || EntriesHeld() == 0 || records.empty()) return 1;
  // The worker's first block request starts from this index.
  nextIndex = ReplyWord(3);
  const EventLogRecord first = Entry(0);
  filterTime = EventLogFilterTime(data.date, data.time);
  if (!WithinFilterTime(first, true)) return 1;
  records[0] = first;
  recordCount = 1;
  return 0;
}

// Call it after recordCount has been raised. The rule decides whether a report is due at all, and
// the bar moves one step only when the percentage differs from the last one, in keeping with
// ProgressSteps.
void EventLogSession::Report(IProgressListener& progress, EventLogProgress& rule, int& steps, int& lastPercent) {
  const auto report = rule.Counted(static_cast<std::int64_t>(recordCount), clockSecond());
  if (!report) return;
  if (report->percent != lastPercent) {
    lastPercent = report->percent;
    ++steps;
  }
  progress.OnProgress(ProgressInfo(steps, 0, report->done, logCount, ""));
  reportPause();
}

// Fills records from index 1 on, since ReadFirstLog has stored the first. uploadComplete stays
// false if the window never appears, the user aborts or a reply is unsuitable, and CmUpload then
// marks the upload as partial.
void EventLogSession::UploadWorker(IDownloadListener& download, IProgressListener& progress) {
  uploadComplete = false;
  bool windowUp = false;
  // The progress window may not be up yet, so the worker tries up to 99 times, a millisecond or
  // more apart, until its status text is accepted.
  for (int i = 0; i < 99 && !windowUp; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    windowUp = download.OnDownloadStatus("Uploading events...", IDownloadListener::kProgressText);
  }
  if (!windowUp) {
    // Only the worker closes the progress window; left open it could never go.
    progress.CloseProgress();
    return;
  }
  const EventLogUploadData& data = TheEventLogUploadData();
  // Either way a full block holds 120 bytes of entries: 10 of 12 bytes or 12 of 10 bytes.
  const int perBlock = IsCurrentEventLogFormat(firmwareLevel) ? 10 : 12;
  blockCount = 0;
  LinkCheck();
  EventLogProgress rule(logCount, clockSecond());
  int steps = 0;
  int lastPercent = 0;
  filterTime = EventLogFilterTime(data.date, data.time);
  for (;;) {
    RtuRequest request = Request(kBlockRequest);
    request.Add8(rtuFilter);
    request.Add8(static_cast<std::uint32_t>(perBlock));
    request.Add16(nextIndex);
    request.Add8(EventLogFilterByte(data.priorityComparison, data.priority));
    request.Add8(EventLogFilterByte(data.userTypeComparison, data.userType));
    if (ExchangeAsking(request, kQuiet, "Comms failure reading event logs.") == Answer::kAborted ||
        FrameCode(reply) != SendEventLogging::kCode) {
      progress.CloseProgress();
      return;
    }
    bool stop = false;
    const std::size_t held = EntriesHeld();
    for (std::size_t i = 0; i < held && recordCount < records.size(); ++i) {
      const EventLogRecord record = Entry(i);
      // One log older than the "since" date ends the whole upload rather than being skipped, which
      // relies on the logs arriving newest first.
      if (!WithinFilterTime(record, false)) {
        stop = true;
        break;
      }
      records[recordCount++] = record;
      Report(progress, rule, steps, lastPercent);
    }
    if (EntriesClaimed() < perBlock) stop = true;  // a short block is the last
    nextIndex = ReplyWord(3);
    ++blockCount;
    // The hook runs before the cancel test, so a cancel made within it takes effect in this same
    // round.
    if (afterBlock) afterBlock();
    if (progress.IsCancelled() || recordCount >= records.size() || stop) {
      progress.CloseProgress();
      // A cancel by the user ends here as well, so it counts as complete and not as a partial
      // upload.
      uploadComplete = true;
      return;
    }
  }
}

// The order of steps matters. The count limits the dialog's maximum and sizes the records, and the
// firmware level must be known before the header is set or an entry is decoded.
void EventLogSession::CmUpload(EventLogUploadHost& host) {
  if (!ReadLogCount()) {
    Tell("Unable to communicate with RTU.", kUploadCaption, kStop);
    return Idle(link);
  }
  if (logCount == 0) {
    Tell("No logs in RTU.", kUploadCaption, kStop);
    return Idle(link);
  }
  // The limit works out at 16777216 / 10 = 1677721 logs. It is tested before the records are
  // allocated, so a damaged count cannot ask for a huge amount of memory.
  if (logCount > kMostLogsAnRtuHolds) {
    KLOG_WARN("Upload event logs: the RTU reports " << logCount << " logs, more than its memory holds.");
    char text[128];
    std::snprintf(text, sizeof text, "The RTU reports %lu logs, more than its memory can hold.\nNo logs were uploaded.",
                  static_cast<unsigned long>(logCount));
    Tell(text, kUploadCaption, kStop);
    return Idle(link);
  }
  if (!host.RunUploadDialog(logCount)) return Idle(link);
  const EventLogUploadData& data = TheEventLogUploadData();
  rtuFilter = EventLogRtuFilter(data.rtu);
  // Checked by the dialog (CheckEventLogUploadData).
  maxLogs = static_cast<std::uint32_t>(ReadTypedEntryOrEmpty(data.maxLogs, 0, 0, UINT32_MAX).value.value_or(0));
  // From here on logCount is the number of logs wanted: 500 in the RTU with a maximum of 100 gives
  // 100, while a maximum of 0 keeps 500.
  if (maxLogs != 0) logCount = std::min(logCount, maxLogs);
  records.clear();
  recordCount = 0;
  partial = false;
  try {
    // All records are allocated up front, so the worker only writes into existing elements and the
    // list never moves during the upload.
    records.assign(logCount, {});
  } catch (const std::bad_alloc&) {
    records = {};
    Tell("Cannot allocate memory for event logs.", kUploadCaption, kStop);
    return;
  }
  // The upload goes on whether or not the definition table could be read.
  if (!IsCurrentEventLogFormat(ReadFirmwareLevel())) UploadDefinitionTable();
  host.SetHeader();
  filterTime = EventLogFilterTime(data.date, data.time);
  const int first = ReadFirstLog();
  if (first == 2) return;
  if (first == 1) {
    Tell("No selected logs in RTU.", kUploadCaption, kStop);
    return Idle(link);
  }
  if (logCount > 1) {
    host.RunWorker(ProgressSteps(logCount), [this](IDownloadListener& download, IProgressListener& progress) {
      UploadWorker(download, progress);
    });
  }
  // logCount is tested again because only the worker sets uploadComplete; for a single log the
  // flag may still be that of an earlier upload.
  if (logCount > 1 && !uploadComplete) {
    // What arrived before the upload broke off is what the window holds now,
    // and it says so.
    partial = true;
    scroll = {ScrollMaximum(static_cast<std::uint32_t>(recordCount)), 0};
    return host.ShowFromFirst();
  }
  // Fewer logs than wanted is normal when a filter ends the upload early, so the user is told the
  // number and nothing is marked as partial.
  if (recordCount != logCount) {
    char text[64];
    std::snprintf(text, sizeof text, "Number of logs uploaded: %lu.", static_cast<unsigned long>(recordCount));
    platform::MessageBox(text, kUploadCaption, platform::MB_OK | platform::MB_TASKMODAL);
  }
  scroll = {ScrollMaximum(logCount), 0};
  host.ShowFromFirst();
}

// Asks for access and confirmation before anything is sent. Only the logs in the RTU are cleared;
// the records already uploaded stay in the session. The inner block ends the wait cursor before
// the result is shown.
void EventLogSession::CmClear(const ISecurityAccess& security) {
  if (!CheckAccess(security, 0)) return;
  if (platform::MessageBox("Clear event logs in RTU now?", kClearCaption,
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_TASKMODAL) != platform::IDOK)
    return;
  bool cleared = false;
  {
    platform::WaitCursor wait;
    LinkCheck();
    RtuRequest request = Request(kClearRequest);
    request.Add8(rtuFilter);
    for (int i = 0; i < 3; ++i) request.Add8(0);  // carry nothing
    cleared = exchange(request, 0, reply);
  }
  if (cleared) Tell("Event logs cleared.", kClearCaption, platform::MB_ICONINFORMATION);
  else Tell("Unable to communicate with RTU.", kClearCaption, kStop);
  Idle(link);
}

bool EventLogSession::SaveTableAsText(const std::string& path, const EventLogView& view, int* error) {
  platform::WaitCursor wait;
  // The export names system events by their built-in names only.
  EventLogView exported = view;
  exported.sysLogs = {};
  const std::size_t count = recordCount;
  // Steps through pictures 8 to 23: with 32 records, record 0 shows 8 and record 31 shows 8 + 15 =
  // 23. The callback runs only after a record is written, so count is not 0 when it divides.
  const auto progress = [this, count](std::size_t i) { ShowPicture(link, 8 + static_cast<int>(16 * i / count)); };
  const bool saved = SaveEventLogsAsText(path, Records(), exported, progress, error);
  Idle(link);
  return saved;
}

// The second number is the count wanted after the dialog's maximum. With a maximum of 100 and a
// break after 40, the text is "Partial upload: 40 of 100 logs".
std::string EventLogSession::PartialText() const {
  if (!partial) return {};
  char text[96];
  std::snprintf(text, sizeof text, "Partial upload: %lu of %lu logs", static_cast<unsigned long>(recordCount),
                static_cast<unsigned long>(logCount));
  return text;
}

// A partial upload needs a confirmation before the file dialog opens. Cancelling either one ends
// the command without a message.
void EventLogSession::CmSaveAs(const EventLogView& view) {
  if (partial) {
    char text[192];
    std::snprintf(text, sizeof text,
                  "The upload was broken off: only %lu of %lu logs were read.\nSave them anyway?",
                  static_cast<unsigned long>(recordCount), static_cast<unsigned long>(logCount));
    if (platform::MessageBox(text, "Save Event Log",
                             platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_TASKMODAL) != platform::IDYES)
      return;
  }
  platform::FileRequest request;
  request.caption = "Save As";
  request.filter = "Text files (*.txt)|*.txt";
  request.defaultExtension = "txt";
  const auto chosen = platform::CurrentPrompter().SaveFile(request);
  if (!chosen) return;
  const std::string path = chosen->string();
  // The file type is judged by the end of the name alone, in any case of letters, so "LOGS.Txt"
  // passes and "logs.csv" is refused.
  const bool txt = EndsWithIgnoringCase(path, "TXT");
  if (!txt) {
    Tell("Cannot save file.", "Save Event Log", kStop);
    return;
  }
  int error = 0;
  if (SaveTableAsText(path, view, &error)) {
    Tell("Event logs saved.", "Save Event Logs", platform::MB_ICONINFORMATION);
    return;
  }
  Tell(SaveFailureText("Cannot save file.", path, error), "Save Event Log", kStop);
}

std::vector<std::string> EventLogSession::ShowLogs(std::size_t first, const EventLogView& view) const {
  return EventLogLines(Records(), first, view);
}

// The view refers to the definitions and the labels without owning them, so it must not be used
// after they are gone or after a new upload has rebuilt the definition table.
EventLogView EventLogSession::View(const IProjectLookup* labels, const std::string& dataFolder) const {
  EventLogView view;
  view.firmwareLevel = firmwareLevel;
  view.definitions = Definitions();
  view.labels = labels;
  // The file is read afresh on each call. If that fails, sysLogs keeps present at false and the
  // view is still returned.
  if (auto text = ReadWholeFileTelling(dataFolder + "/SYSLOGS.TXT", FileSizeLimits::kSystemLogFile, "Event Log")) view.sysLogs = {true, std::move(*text)};
  return view;
}

}  // namespace Korvane32
