// The event log upload against the simulated RTU's ring of logs: formats by
// firmware level, the filters sent, the first log and the blocks on a worker
// with polling suspended, the stops, the failures and clearing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "CommandFixture.h"
#include "EventLogHandlers.h"
#include "TempFolder.h"
#include "comms/TransferGuard.h"
#include "rtutools/EventLogSession.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

// Runs EventLogSession against a simulated RTU that holds a ring of logs, from the count request
// to saving and clearing. CmUpload reads the firmware level and count, shows the dialog through
// Host, fetches the first log itself and leaves the remaining blocks to a worker that Host starts.
// Host and ProgressWindow replace the real windows and record what they are told, while the
// fixture fills the ring with logs whose time and value follow from their age. Tests must set up
// the RTU, the dialog values and the prompter's answers before calling the command, then compare
// records, request frames and messages.
constexpr std::uint32_t kNewestTime = 1700000000;
constexpr int kRequestEventLogging = 80;

// The progress window as the worker sees it.
struct ProgressWindow : IDownloadListener, IProgressListener {
  // The worker calls this while the test owns the object, so the text is stored under the lock.
  // The return value tells the caller whether the window is still up.
  bool OnDownloadStatus(const std::string& message, int) override {
    std::lock_guard lock(mutex);
    texts.push_back(message);
    return windowUp;
  }
  void OnProgress(ProgressInfo report) override {
    std::lock_guard lock(mutex);
    reports.push_back(report);
  }
  // Read without the mutex, which is why the flag is atomic; a test may set it in the middle of an
  // upload.
  bool IsCancelled() override { return cancelled; }
  void CloseProgress() override { ++closed; }
  int GetStepCount() override { return 100; }

  // Guards `texts` and `reports`, the two vectors filled from the worker's callbacks.
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<ProgressInfo> reports;
  bool windowUp = true;
  std::atomic<bool> cancelled{false};
  std::atomic<int> closed{0};
};

// Replaces the application's side of the upload: it answers the dialog, runs the worker and counts
// the calls that refresh the display. The values for the dialog must be set before the command
// runs.
struct Host : EventLogUploadHost {
  explicit Host(korvaneV2Comms& link) : link(link) {}
  bool RunUploadDialog(std::uint32_t count) override {
    dialogCounts.push_back(count);
    // The session takes its filters from this shared data, so the test's values are copied there
    // as the dialog would do on OK. After a cancel the shared data stays as it was.
    if (ok) TheEventLogUploadData() = values;
    return ok;
  }
  void RunWorker(int steps, const Work& work) override {
    stepCounts.push_back(steps);
    // Polling is sampled twice, here inside the job and again between construction and Start. The
    // tests expect it suspended at both moments, so that no poll can slip in before the worker
    // begins.
    WorkerTransfer transfer(link, [&] {
      suspendedInWorker = static_cast<bool>(link.suspendPolling);
      // One object plays both the download listener and the progress listener.
      work(window, window);
    });
    suspendedBeforeStart = static_cast<bool>(link.suspendPolling);
    transfer.Start();
  }
  void SetHeader() override { ++headers; }
  void ShowFromFirst() override { ++shows; }

  korvaneV2Comms& link;
  EventLogUploadData values;
  bool ok = true;
  std::vector<std::uint32_t> dialogCounts;
  std::vector<int> stepCounts;
  bool suspendedBeforeStart = false;
  bool suspendedInWorker = false;
  int headers = 0;
  int shows = 0;
  ProgressWindow window;
};

// `count` logs, the newest in the last slot, a minute apart; log i (0 the
// newest) holds register #R(i+1) with value i, from RTU 5, priority 2, user
// type 3, and points at definition i % 4.
std::vector<rtusim::SimEventLog> Ring(int count) {
  std::vector<rtusim::SimEventLog> ring(static_cast<std::size_t>(count));
  for (int slot = 0; slot < count; ++slot) {
    // The last slot has age 0. In a ring of 25, slot 24 is the newest and slot 0 has age 24, so it
    // is 24 minutes older.
    const int age = count - 1 - slot;
    auto& log = ring[static_cast<std::size_t>(slot)];
    log.time = kNewestTime - 60u * static_cast<std::uint32_t>(age);
    log.msecs = 250;
    log.value = static_cast<std::uint16_t>(age);
    // 0x4000 marks a plain number, as in the records tests, and the rest is a register address:
    // 0x5001 for the newest log, 0x5003 for the next.
    log.address = static_cast<std::uint16_t>(0x4000 | 0x1000 | (2 * age + 1));
    log.rtu = 5;
    // Packs to 0x43, the class byte the newer format hands back unchanged.
    log.logClass = (2 << 5) | 3;
    log.definition = static_cast<std::uint8_t>(age % 4);
  }
  return ring;
}

class EventLogUpload : public testing::Test, public CommandFixture {
 public:
  EventLogUpload() {
    // Without retries, a request that gets no reply appears once on the link, which keeps the
    // request counts in the failure tests exact.
    link.link->SetRetries(0);
    // A clock that stands still leaves percentage changes as the sole trigger for progress
    // reports.
    session.clockSecond = [] { return 0; };
    // Together with the time below this is kNewestTime, so a date filter that is switched on
    // starts from the newest log.
    host.values.date = "14/11/2023";
    host.values.time = "22:13:20";
  }
  // Resets the ring, its newest slot and the definition table, but not settings such as
  // reportedCount or cutAtBlock, which tests apply after calling it.
  void Rtu(int level, int logs) {
    link.sim.WithState([&](rtusim::RtuState& s) {
      rtusim::SetFirmwareLevel(s, level);
      s.eventLogs.ring = Ring(logs);
      // An empty ring gets slot 0, since logs - 1 would turn into a huge index when cast.
      s.eventLogs.newest = logs > 0 ? static_cast<std::size_t>(logs - 1) : 0;
      s.eventLogs.wideCount = level >= 0x30A;
      // The last entry, with class 0, marks the end of the table and is not counted as a
      // definition.
      rtusim::PutEventLogDefinitions(s, 0x2000,
                                     {{"PUMP ONE", 0, 0x43, 5, 0x1001},
                                      {"LEVEL", 0, 0x43, 5, 0x1003},
                                      {"ALARM", 3, 0x22, 6, 0x1005},
                                      {"FLOW", 17, 0x43, 5, 0x1007},
                                      {"", 0, 0, 0, 0}});
    });
  }
  // Request Event Logging frames with sub-function `sub` (data byte 0).
  std::vector<rtusim::Bytes> EventRequests(int sub) const {
    std::vector<rtusim::Bytes> frames;
    for (auto& frame : Sent(kRequestEventLogging))
      if (frame.size() > 6 && frame[6] == sub) frames.push_back(frame);
    return frames;
  }

  EventLogSession session{*link.link};
  Host host{*link.link};
};

// One firmware level and what the upload is expected to do differently there.
struct LevelCase {
  int level;
  bool atIndex;         // the first log asked for again at an index
  bool definitions;     // the definition table read
  // The number of logs asked for in one block request.
  std::uint8_t perBlock;
};

class EventLogUploadLevels : public EventLogUpload, public testing::WithParamInterface<LevelCase> {};

}  // namespace

TEST_P(EventLogUploadLevels, UploadsEveryLogNewestFirstInTheLevelsFormat) {
  const LevelCase c = GetParam();
  Rtu(c.level, 25);
  session.CmUpload(host);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{});
  EXPECT_EQ(host.dialogCounts, std::vector<std::uint32_t>{25});
  EXPECT_EQ(session.firmwareLevel, c.level);
  ASSERT_EQ(session.recordCount, 25u);
  EXPECT_TRUE(session.uploadComplete);
  // Index 0 is the newest log, and both time and value follow from the index, so a skipped,
  // repeated or reordered log fails at its position.
  for (std::size_t i = 0; i < 25; ++i) {
    const EventLogRecord& r = session.records[i];
    EXPECT_EQ(r.time, kNewestTime - 60 * static_cast<std::int64_t>(i)) << i;
    EXPECT_EQ(r.value, static_cast<std::int32_t>(i));
    if (c.level >= 0x30A) {
      EXPECT_EQ(r.address, 0x5000 | static_cast<int>(2 * i + 1));
      EXPECT_EQ(r.rtu, 5);
      EXPECT_EQ(r.logClass, 0x43);
    } else {
      // At older levels the address field holds the definition index, which Ring cycles through 0
      // to 3.
      EXPECT_EQ(r.address, static_cast<std::int32_t>(i % 4));
    }
  }
  EXPECT_EQ(EventRequests(EventLogSession::kFirstLogAtIndexRequest).size(), c.atIndex ? 1u : 0u);
  if (c.definitions) {
    ASSERT_EQ(session.definitionCount, 4u);  // the class-0 entry ends the table
    EXPECT_EQ(session.Definitions()[2].label, "ALARM");
    EXPECT_EQ(session.Definitions()[2].address, 0x1005);
  } else {
    // No request 16 is sent at 0x30A, where the entries describe themselves and the table is not
    // needed.
    EXPECT_TRUE(Sent(16).empty());
    EXPECT_EQ(session.definitionCount, 0u);
  }
  const auto blocks = EventRequests(EventLogSession::kBlockRequest);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks[0][8], c.perBlock);
  EXPECT_EQ(blocks[0][1], 8 + 7);
  // The first log was already read before the worker started, so 24 of the 25 remain as steps.
  EXPECT_EQ(host.stepCounts, std::vector<int>{24});
  EXPECT_TRUE(host.suspendedBeforeStart);
  EXPECT_TRUE(host.suspendedInWorker);
  // The suspension lasts no longer than the worker: polling is on again once the command returns.
  EXPECT_FALSE(link.link->suspendPolling);
  EXPECT_EQ(host.window.texts, std::vector<std::string>{"Uploading events..."});
  EXPECT_EQ(host.window.closed, 1);
  EXPECT_EQ(host.shows, 1);
  // Half of the records that do not fit: 25 - 12 leaves 13, and integer division gives 6.
  EXPECT_EQ(session.scroll.maximum, (25 - 12) / 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, EventLogUploadLevels,
                         testing::Values(LevelCase{0x26B, true, true, 12}, LevelCase{0x309, false, true, 12},
                                         LevelCase{0x30A, false, false, 10}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(EventLogUpload, ACountOfOneUploadsThatLogWithoutAWorker) {
  Rtu(0x30A, 1);
  session.CmUpload(host);
  EXPECT_EQ(session.recordCount, 1u);
  // The first-log request has already fetched everything there is, so neither a worker nor a block
  // request follows, yet the display is still refreshed.
  EXPECT_TRUE(host.stepCounts.empty());
  EXPECT_TRUE(EventRequests(EventLogSession::kBlockRequest).empty());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{});
  EXPECT_EQ(host.shows, 1);
}

TEST_F(EventLogUpload, TheMaximumLimitsTheLogsAndTheRtuTextBecomesTheFilter) {
  struct Case {
    const char* maxLogs;
    const char* rtu;
    std::size_t uploaded;
    // An empty maximum and 0 both mean every log, and 40 is cut to the 30 present. RTU texts
    // outside 0 to 255 turn into filter 0, which matches all RTUs. Since the ring's logs come from
    // RTU 5, filter 255 finds none and produces the message checked at the end.
    std::uint8_t rtuFilter;
  } cases[] = {{"", "", 30, 0}, {"0", "5", 30, 5}, {"7", "256", 7, 0}, {"40", "-1", 30, 0}, {"2", "255", 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("max '") + c.maxLogs + "' rtu '" + c.rtu + "'");
    link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs = {}; });
    Rtu(0x30A, 30);
    host.values.maxLogs = c.maxLogs;
    host.values.rtu = c.rtu;
    // Frames from earlier cases stay recorded, so the check is for one more request than before
    // rather than for a total of one.
    const std::size_t before = EventRequests(EventLogSession::kFirstLogRequest).size();
    prompter.Answer(platform::IDOK);
    session.CmUpload(host);
    const auto firsts = EventRequests(EventLogSession::kFirstLogRequest);
    ASSERT_EQ(firsts.size(), before + 1);
    EXPECT_EQ(firsts.back()[7], c.rtuFilter);
    EXPECT_EQ(session.recordCount, c.uploaded);
  }
  // RTU 255 holds no logs.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No selected logs in RTU."});
}

TEST_F(EventLogUpload, BeforeSendsTheTimeWithTheFirstRequestOnly) {
  Rtu(0x30A, 30);
  host.values.dateFilter = kBeforeDate;
  // Five minutes before the newest log: the sixth log is the first.
  host.values.date = "14/11/2023";
  host.values.time = "22:08:20";
  ASSERT_EQ(EventLogFilterTime(host.values.date, host.values.time), kNewestTime - 300);
  session.CmUpload(host);
  const auto firsts = EventRequests(EventLogSession::kFirstLogRequest);
  ASSERT_EQ(firsts.size(), 1u);
  EXPECT_EQ(firsts[0][1], 17);
  // The time travels high byte first in bytes 11 to 14 of the frame.
  const std::uint32_t sent = static_cast<std::uint32_t>(firsts[0][11] << 24 | firsts[0][12] << 16 |
                                                        firsts[0][13] << 8 | firsts[0][14]);
  EXPECT_EQ(sent, kNewestTime - 300);
  // Block requests keep the length they have without a date filter, because the position of the
  // first log already fixes where the blocks begin.
  for (const auto& block : EventRequests(EventLogSession::kBlockRequest)) EXPECT_EQ(block[1], 15);
  // A log made at exactly the given time is included: ages 5 to 29 remain, which makes 25.
  ASSERT_EQ(session.recordCount, 25u);
  EXPECT_EQ(session.records[0].time, kNewestTime - 300);
  EXPECT_EQ(session.records[24].time, kNewestTime - 60 * 29);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Number of logs uploaded: 25."});
}

TEST_F(EventLogUpload, SinceStopsAtTheFirstOlderLogWithoutCountingIt) {
  Rtu(0x30A, 30);
  host.values.dateFilter = kSinceDate;
  host.values.time = "22:00:20";  // 13 minutes before the newest: 14 logs are as new
  session.CmUpload(host);
  ASSERT_EQ(session.recordCount, 14u);
  EXPECT_EQ(session.records[13].time, kNewestTime - 13 * 60);
  EXPECT_TRUE(session.uploadComplete);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Number of logs uploaded: 14."});
  // The first log and a block of ten make 11. The second block adds three more and then the older
  // log that stops the upload, so no third block is requested.
  EXPECT_EQ(EventRequests(EventLogSession::kBlockRequest).size(), 2u);
}

TEST_F(EventLogUpload, AShortBlockEndsTheUploadNormally) {
  Rtu(0x309, 20);
  // The RTU claims 60 logs but holds 20, so the end has to be recognised from the length of a
  // block and not from the count.
  link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs.reportedCount = 60; });
  session.CmUpload(host);
  EXPECT_TRUE(session.uploadComplete);
  EXPECT_EQ(session.recordCount, 20u);
  // With the first log, 1 + 12 + 7 = 20; seven logs where twelve were asked for mean the ring is
  // exhausted.
  EXPECT_EQ(EventRequests(EventLogSession::kBlockRequest).size(), 2u);  // 12 then 7
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Number of logs uploaded: 20."});
  // The scroll range is still based on the reported 60, not on the 20 records that arrived.
  EXPECT_EQ(session.scroll.maximum, (60 - 12) / 2);
}

TEST_F(EventLogUpload, TheWideCountAddsItsHighWord) {
  Rtu(0x30A, 3);
  // High word 2 and low word 5, or 131077 in all. When the reply lacks the wide part, just the low
  // 5 is read, as the second half checks.
  link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs.reportedCount = 0x00020005; });
  ASSERT_TRUE(session.ReadLogCount());
  EXPECT_EQ(session.logCount, 0x00020005u);
  link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs.wideCount = false; });
  ASSERT_TRUE(session.ReadLogCount());
  EXPECT_EQ(session.logCount, 5u);
}

TEST_F(EventLogUpload, ProgressFollowsThePercentageWithAStoppedClock) {
  Rtu(0x30A, 201);
  session.CmUpload(host);
  ASSERT_EQ(session.recordCount, 201u);
  // 200 logs are left for the worker, but the bar gets 100 steps. A small upload has as many steps
  // as logs, like the 24 in the level test.
  EXPECT_EQ(host.stepCounts, std::vector<int>{100});
  const auto& reports = host.window.reports;
  ASSERT_FALSE(reports.empty());
  // The clock never moves: a report for each new percentage, one bar step each.
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].position, static_cast<int>(i) + 1);
    EXPECT_EQ(reports[i].total, 201);
  }
  // 1 % at the second log (the first made 0 %), 100 % at the 200th.
  EXPECT_EQ(reports.size(), 100u);
  // 200 of 201 is 99.5 %, which rounds to 100, so the last log brings no new percentage and no
  // report.
  EXPECT_EQ(reports.back().done, 200);
}

TEST_F(EventLogUpload, FailuresBeforeTheWorkerSayWhatWentWrong) {
  struct Case {
    const char* name;
    std::function<void(rtusim::RtuState&)> rtu;
    std::string message;
  } cases[] = {
      {"no logs", [](rtusim::RtuState& s) { s.eventLogs.ring.clear(); }, "No logs in RTU."},
      {"none selected", [](rtusim::RtuState& s) { for (auto& log : s.eventLogs.ring) log.rtu = 9; },
       "No selected logs in RTU."},
  };
  // The filter matches the logs as Ring makes them; the second case moves them all to RTU 9, so
  // the count is 12 but nothing is selected.
  host.values.rtu = "5";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rtu(0x30A, 12);
    // Applied after Rtu, which would otherwise overwrite the change with a fresh ring.
    link.sim.WithState(c.rtu);
    prompter.Answer(platform::IDOK);
    session.CmUpload(host);
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().caption, "Upload Event Logs");
    EXPECT_EQ(session.recordCount, 0u);
  }
  // Both cases end before the worker stage is reached.
  EXPECT_TRUE(host.stepCounts.empty());
}

// A count no RTU's memory can hold is a damaged reply: refused before any
// record is allocated or the dialog is shown.
TEST_F(EventLogUpload, ACountBeyondWhatAnRtuHoldsIsRefusedBeforeAnything) {
  // One count that is merely far too large and one that is the largest 32-bit value.
  for (const std::uint32_t count : {100000000u, 0xFFFFFFFFu}) {
    Rtu(0x30A, 3);
    link.sim.WithState([count](rtusim::RtuState& s) { s.eventLogs.reportedCount = count; });
    session.CmUpload(host);
    EXPECT_EQ(prompter.Messages().back(), "The RTU reports " + std::to_string(count) +
                                              " logs, more than its memory can hold.\nNo logs were uploaded.");
    EXPECT_EQ(prompter.Questions().back().caption, "Upload Event Logs");
    EXPECT_TRUE(host.dialogCounts.empty());
    EXPECT_TRUE(session.records.empty());
  }
}

TEST_F(EventLogUpload, NoAnswerToTheCountEndsAtOnce) {
  Rtu(0x30A, 12);
  // An empty optional makes the simulator stay silent, so even the count request, the first of
  // this kind, fails. The status request is another function and still answers.
  link.sim.SetHandler(kRequestEventLogging, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>();
  });
  prompter.Answer(platform::IDOK);
  session.CmUpload(host);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Unable to communicate with RTU."});
  EXPECT_TRUE(host.dialogCounts.empty());
}

TEST_F(EventLogUpload, AbortAtTheFirstLogEndsSilently) {
  Rtu(0x30A, 12);
  int answered = 0;
  link.sim.SetHandler(kRequestEventLogging, [&answered](const rtusim::Bytes& request, rtusim::RtuState& state) {
    // A fresh table of the standard handlers lets the requests that are not held back be answered
    // normally.
    rtusim::HandlerTable table;
    rtusim::AddEventLogHandlers(table);
    if (request[7] == 2) return std::optional<rtusim::Reply>();
    ++answered;
    return table[80](request, state);
  });
  // The failure is asked about twice: Retry sends the first-log request again, it fails again, and
  // Abort gives up. This accounts for the two messages and two requests below.
  prompter.Answer(platform::IDRETRY).Answer(platform::IDABORT);
  session.CmUpload(host);
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Could not read event logs.", "Could not read event logs."}));
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_EQ(EventRequests(EventLogSession::kFirstLogRequest).size(), 2u);
  // Nothing was read, so the display is not refreshed, in contrast to an upload broken off later.
  EXPECT_EQ(host.shows, 0);
  EXPECT_EQ(session.recordCount, 0u);
}

TEST_F(EventLogUpload, TheLinkCutInTheMiddleKeepsWhatArrived) {
  Rtu(0x30A, 45);
  // The third block is the first to fail, after 1 + 10 + 10 = 21 logs have arrived.
  link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs.cutAtBlock = 3; });
  // Retry meets the same cut, so the question returns and Abort then ends the worker.
  prompter.Answer(platform::IDRETRY).Answer(platform::IDABORT);
  session.CmUpload(host);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Comms failure reading event logs.",
                                                           "Comms failure reading event logs."}));
  EXPECT_EQ(prompter.Questions()[0].caption, "Upload Event Logs");
  // An abort leaves the upload incomplete although records were kept, and Partial reports that
  // state to the window and to saving.
  EXPECT_FALSE(session.uploadComplete);
  EXPECT_EQ(session.recordCount, 21u);  // the first log and two blocks of ten
  EXPECT_EQ(session.records[20].time, kNewestTime - 20 * 60);
  EXPECT_EQ(host.window.closed, 1);
  // The logs that did arrive are shown even though the upload failed.
  EXPECT_EQ(host.shows, 1);
  EXPECT_FALSE(link.link->suspendPolling);
  EXPECT_TRUE(session.Partial());
  EXPECT_EQ(session.PartialText(), "Partial upload: 21 of 45 logs");
}

TEST_F(EventLogUpload, APartialLogIsExportedOnlyWhenTheUserSaysSo) {
  testsupport::TempFolder folder;
  const std::string path = (folder.path() / "LOGS.TXT").string();
  Rtu(0x30A, 45);
  link.sim.WithState([](rtusim::RtuState& s) { s.eventLogs.cutAtBlock = 3; });
  prompter.Answer(platform::IDABORT);
  session.CmUpload(host);
  ASSERT_TRUE(session.Partial());

  // With No the command stops before asking for a path, so no file may appear.
  prompter.Answer(platform::IDNO);
  session.CmSaveAs({});
  const auto asked = prompter.Questions().back();
  EXPECT_EQ(asked.text, "The upload was broken off: only 21 of 45 logs were read.\nSave them anyway?");
  EXPECT_EQ(asked.caption, "Save Event Log");
  EXPECT_FALSE(std::filesystem::exists(path));

  // Yes continues to the file name, and the path must be queued after that answer to match the
  // order of the prompts.
  prompter.Answer(platform::IDYES).AnswerPath(path);
  session.CmSaveAs({});
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(prompter.Messages().back(), "Event logs saved.");

}

TEST_F(EventLogUpload, AWholeLogIsSavedWithoutAQuestion) {
  testsupport::TempFolder folder;
  Rtu(0x30A, 45);
  session.CmUpload(host);
  ASSERT_FALSE(session.Partial());
  // The text is empty unless the log is partial.
  EXPECT_EQ(session.PartialText(), "");
  prompter.AnswerPath((folder.path() / "LOGS.TXT").string());
  session.CmSaveAs({});
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Event logs saved."});
}

TEST_F(EventLogUpload, CancelEndsAfterTheBlockAsANormalEnd) {
  Rtu(0x30A, 45);
  // The hook runs after a block has been stored, so the cancel takes effect with the first log and
  // one block of ten in hand, which makes 11.
  session.afterBlock = [this] { host.window.cancelled = true; };
  session.CmUpload(host);
  // A cancel counts as a normal end, unlike a link failure: the log is not partial, and the usual
  // count message appears.
  EXPECT_TRUE(session.uploadComplete);
  EXPECT_EQ(session.recordCount, 11u);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Number of logs uploaded: 11."});
}

TEST_F(EventLogUpload, AFailedStatusRequestCountsAsOlderFirmware) {
  Rtu(0x30A, 3);
  link.sim.SetHandler(rtusim::kRequestStatus, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>();
  });
  prompter.Answer(platform::IDOK);
  // Level 0 is below 0x30A, so whatever follows would use the older ten-byte entry format.
  EXPECT_EQ(session.ReadFirmwareLevel(), 0);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Upload Configuration");
  EXPECT_EQ(link.pictures.states.back(), 0);
}

TEST_F(EventLogUpload, ClearIsForLevelZeroAfterTheQuestion) {
  Rtu(0x30A, 12);
  // Any level but 0 is refused before the question, which is why the first message stands alone.
  user.level = 1;
  prompter.Answer(platform::IDOK);
  session.CmClear(user);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Access not allowed."});
  user.level = 0;
  prompter.Answer(platform::IDCANCEL);
  session.CmClear(user);
  // Cancelling the question must leave the RTU untouched, so no clear request may have been sent
  // up to here.
  EXPECT_TRUE(EventRequests(EventLogSession::kClearRequest).empty());
  // The first OK confirms the question, the second closes the box that reports success.
  prompter.Answer(platform::IDOK).Answer(platform::IDOK);
  session.CmClear(user);
  // Messages build up over all three attempts: the refusal, the cancelled question, then the
  // confirmed question and its result.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Access not allowed.", "Clear event logs in RTU now?",
                                                           "Clear event logs in RTU now?", "Event logs cleared."}));
  const auto clears = EventRequests(EventLogSession::kClearRequest);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0][1], 13);
  // The simulator's ring is checked as well, since the request alone would not prove that the logs
  // are gone.
  EXPECT_TRUE(link.sim.State().eventLogs.ring.empty());
}

// The RTU and the most logs to read: only an empty text is none (0: every
// RTU, every log); anything else must be one number in its range.
TEST(EventLogUploadDialog, OkChecksTheRtuAndTheMostLogsAsWholeNumbers) {
  // A message is made of a first line naming the field, the reason, and the allowed range.
  const std::string rtu = "Incorrect RTU number.\n";
  const std::string rtus = "Enter a number from 0 to 255.";
  const std::string most = "Incorrect maximum number of logs.\n";
  const std::string counts = "Enter a number from 0 to 4294967295.";
  // Blanks around a number are allowed but not inside it. A negative number is out of range, not
  // malformed, and 4294967295 is the largest 32-bit value. With both fields wrong, as in "x" and
  // "all", only the RTU is reported, because it is checked first.
  struct Case {
    const char* rtu;
    const char* maxLogs;
    std::string message;
  } cases[] = {
      {"", "", ""},
      {" 17 ", "500", ""},
      {"255", "4294967295", ""},
      {"0", "0", ""},
      {"256", "", rtu + "Out of range. " + rtus},
      {"-1", "", rtu + "Out of range. " + rtus},
      {"abc", "", rtu + "Not a number. " + rtus},
      {"x", "all", rtu + "Not a number. " + rtus},
      {"17x", "", rtu + "Not a number. " + rtus},
      {"1,5", "", rtu + "Not a number. " + rtus},
      {"", "lots", most + "Not a number. " + counts},
      {"", "50 0", most + "Not a number. " + counts},
      {"", "-1", most + "Out of range. " + counts},
      {"", "4294967296", most + "Out of range. " + counts},
  };
  for (const Case& c : cases) {
    EventLogUploadData data;
    data.rtu = c.rtu;
    data.maxLogs = c.maxLogs;
    EXPECT_EQ(CheckEventLogUploadData(data), c.message) << '"' << c.rtu << "\" \"" << c.maxLogs << '"';
  }
}

TEST(EventLogUploadDialog, OkChecksPriorityThenUserType) {
  const std::string priority = "Incorrect priority.\n";
  const std::string priorities = "Enter a number from 0 to 7.";
  const std::string userType = "Incorrect user type\n";
  const std::string userTypes = "Enter a number from 1 to 32.";
  // Comparison 0 switches a field off, so its text may be anything, such as priority 9. The
  // priority must be valid before the user type is looked at. User types run from 1 to 32, unlike
  // priorities, which start at 0.
  struct Case {
    int priorityComparison;
    const char* priority;
    int userTypeComparison;
    const char* userType;
    std::string message;
  } cases[] = {
      {0, "9", 0, "", ""},
      {1, "7", 3, "32", ""},
      {1, "0", 3, "1", ""},
      {1, "8", 1, "0", priority + "Out of range. " + priorities},
      {2, "-1", 0, "", priority + "Out of range. " + priorities},
      {3, "0", 2, "", userType + "Not a number. " + userTypes},
      {0, "", 1, "0", userType + "Out of range. " + userTypes},
      {0, "", 1, "33", userType + "Out of range. " + userTypes},
      // The whole text is the number; without a comparison the text is not read.
      {1, "x", 0, "", priority + "Not a number. " + priorities},
      {1, "", 0, "", priority + "Not a number. " + priorities},
      {1, "7x", 0, "", priority + "Not a number. " + priorities},
      {1, "1,5", 0, "", priority + "Not a number. " + priorities},
      {1, " +7 ", 1, " 32 ", ""},
      {0, "7x", 0, "3 2", ""},
      {0, "", 1, "32abc", userType + "Not a number. " + userTypes},
      {0, "", 1, "3 2", userType + "Not a number. " + userTypes},
      {0, "", 1, "1.0", userType + "Not a number. " + userTypes},
  };
  for (const Case& c : cases) {
    EventLogUploadData data;
    data.priorityComparison = c.priorityComparison;
    data.priority = c.priority;
    data.userTypeComparison = c.userTypeComparison;
    data.userType = c.userType;
    EXPECT_EQ(CheckEventLogUploadData(data), c.message) << c.priority << " " << c.userType;
  }
}

// A date filter reads the date and time as the clock entry does: each part
// whole and in its range; without a filter they are not read.
TEST(EventLogUploadDialog, OkChecksTheDateAndTimeOfADateFilter) {
  // The day limit depends on the month, so 31/09 is refused with 30 as the maximum. Single digits
  // and a leading blank are accepted, and the check after the loop shows that they give the same
  // time as the padded form.
  struct Case {
    int dateFilter;
    const char* date;
    const char* time;
    std::string message;
  } cases[] = {
      {kBeforeDate, "09/09/2001", "01:46:40", ""},
      {kSinceDate, " 9/9/2001", "1:46:40", ""},
      {kAllDates, "x", "y", ""},
      {kBeforeDate, "09/09/2001", "12:ab:cd",
       "Incorrect date or time.\nMinutes: Not a number. Enter a number from 0 to 59."},
      {kSinceDate, "31/09/2001", "00:00:00",
       "Incorrect date or time.\nDay: Out of range. Enter a number from 1 to 30."},
      {kBeforeDate, "9-9-2001", "00:00:00", "Incorrect date or time.\nEnter the date as DD/MM/YYYY."},
  };
  for (const Case& c : cases) {
    EventLogUploadData data;
    data.dateFilter = c.dateFilter;
    data.date = c.date;
    data.time = c.time;
    EXPECT_EQ(CheckEventLogUploadData(data), c.message) << c.date << " " << c.time;
  }
  EXPECT_EQ(EventLogFilterTime(" 9/9/2001", "1:46:40"), 1000000000);
}

TEST(EventLogUploadDialog, ANewWindowResetsAllButPriorityAndUserType) {
  EventLogUploadData data;
  data.priorityComparison = 2;
  data.priority = "4";
  data.userType = "12";
  data.dateFilter = kBeforeDate;
  data.rtu = "7";
  data.maxLogs = "50";
  // std::tm counts months from 0 and years from 1900, so 0 and 125 stand for January 2025.
  std::tm now{};
  now.tm_mday = 3;
  now.tm_mon = 0;
  now.tm_year = 125;
  now.tm_hour = 4;
  now.tm_min = 5;
  now.tm_sec = 6;
  data.Reset(now);
  EXPECT_EQ(data.priorityComparison, 0);
  EXPECT_EQ(data.dateFilter, kAllDates);
  // The text survives while its comparison goes back to 0, so the old number is offered again
  // without filtering until a comparison is chosen.
  EXPECT_EQ(data.priority, "4");
  EXPECT_EQ(data.userType, "12");
  EXPECT_EQ(data.date, "03/01/2025");
  EXPECT_EQ(data.time, "04:05:06");
  EXPECT_EQ(data.rtu, "");
  EXPECT_EQ(data.maxLogs, "");
}

TEST(EventLogKeys, AHeldKeyScrollsOnceThenFromItsFourthRepeat) {
  using Key = EventLogKeyRepeat::Key;
  EventLogKeyRepeat rule;
  const Key keys[] = {Key::kPress, Key::kRepeat, Key::kRepeat, Key::kRepeat, Key::kRepeat, Key::kRepeat,
                      Key::kRelease, Key::kPress, Key::kRelease};
  std::vector<bool> handled;
  for (Key key : keys) handled.push_back(rule.Handles(key));
  // The press scrolls, repeats one to three are swallowed, and the fourth and later ones scroll.
  // The release returns true after such scrolling repeats but false after a plain press, and the
  // next press starts the count anew.
  EXPECT_EQ(handled, (std::vector<bool>{true, false, false, false, true, true, true, true, false}));
}

TEST(EventLogKeys, ScrollingStaysInTheRange) {
  // The maximum is 4 and the position 0. Targets are clamped first, and the result says whether
  // the position changed: -7 becomes 0 and moves nothing, while 7 becomes 4 and does.
  EventLogScroll scroll{4, 0};
  EXPECT_FALSE(scroll.MoveTo(-7));
  EXPECT_TRUE(scroll.MoveTo(7));
  EXPECT_EQ(scroll.position, 4);
  EXPECT_FALSE(scroll.MoveTo(4));
  EXPECT_TRUE(scroll.MoveTo(0));
}
