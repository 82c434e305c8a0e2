// Live windows after each kind of transfer, over the real link to the
// simulated RTU on both roads. Windows of several kinds poll through the one
// poller of the link, stepped by an event loop as the program's is; a
// transfer takes the link while a poll is out and others wait in line, and
// the windows tick meanwhile wherever the program lets them (its message
// boxes, its waits, its progress window); afterwards every window takes
// values again within two of its periods (where windows of one kind take
// turns for message numbers, within its documented wait and two periods)
// and never shows another window's values. Beside them, windows of one kind
// beyond the numbers on a healthy RTU with no transfer: whether they grey,
// and whether they keep to their documented wait.
//
// The RTU's values come in two generations: before the transfer, register n
// holds n (every page's words are its own); once it is over, every value a
// window shows changes, so a window that takes values again shows ones it
// never showed before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CompiledLogicFixture.h"
#include "EventLogHandlers.h"
#include "FakeEventLoop.h"
#include "FakePollTimer.h"
#include "TickPoints.h"
#include "LinkFixture.h"
#include "MemoryHandlers.h"
#include "ScriptedPrompter.h"
#include "SiteBlocksSupport.h"
#include "TempFolder.h"
#include "comms/FunctionCode.h"
#include "comms/LinkPoller.h"
#include "comms/PollTurns.h"
#include "comms/TransferGuard.h"
#include "config/tables/PortTables.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/LadderRecords.h"
#include "monitor/DigitalModulePages.h"
#include "monitor/HardwareOverviewPoller.h"
#include "monitor/LadderPageMonitor.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RtuStatusPoller.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "rtutools/EventLogSession.h"
#include "rtutools/MemoryUploadCommand.h"
#include "rtutools/RegisterFileCommands.h"
#include "rtutools/YRTUDownloadFirmware.h"
#include "shell/DownloadRunner.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigDownload.h"
#include "siteview/LadderDownloadCommands.h"

using namespace Korvane32;

// Every name of this file lives here: test files are compiled in batches.
namespace live_windows_after_transfers {

using commstest::Road;
using monitortest::FakePollTimer;
using monitortest::TickPoints;
using Tick = PollingWindow::TickResult;
using Clock = std::chrono::steady_clock;

constexpr int kPeriodMs = 500;
// Added to every value the windows show once the transfer is over.
constexpr int kGenerationStep = 10000;
constexpr int kRegisters = 2048;
constexpr int kTimers = 64;
constexpr int kPageSlot = 3;  // the module page's slot: a digital input module
constexpr std::uint16_t kPageWord[2] = {0xA5A5, 0x5A5A};
constexpr std::size_t kModules[2] = {4, 5};  // the hardware overview's slot entries
constexpr int kLadderRegisters[2] = {100, 1500};  // operands of the ladder page's two contacts
constexpr int kNothing = -1;                  // a window that has shown no values yet
constexpr int kOthers = 2;                    // a window that shows values not its own

std::uint16_t RegisterValue(int n, int generation) {  // register #Rn
  return static_cast<std::uint16_t>(n + kGenerationStep * generation);
}
std::uint16_t TimerValue(int t, int generation) {  // timer t
  return static_cast<std::uint16_t>(5000 + t + kGenerationStep * generation);
}
std::string StatusTime(int generation) { return "12:3" + std::to_string(generation) + ":45.00"; }

// ---- the transfers ----

enum class TransferKind {
  kLogicDownload,
  kConfigDownload,
  kMemoryUpload,
  kRegisterFileUpload,
  kRegisterFileDownload,
  kFirmwareDownload,
  kEventLogUpload,
  kSingleReads,
};

struct TransferCase {
  TransferKind kind;
  const char* name;
  std::size_t leastFrames;  // requests the transfer sends at least
};

const TransferCase kTransfers[] = {
    {TransferKind::kLogicDownload, "LogicDownload", 100},
    {TransferKind::kConfigDownload, "ConfigDownload", 40},
    {TransferKind::kMemoryUpload, "MemoryUpload", 128},
    {TransferKind::kRegisterFileUpload, "RegisterFileUpload", 32 + 24},
    {TransferKind::kRegisterFileDownload, "RegisterFileDownload", 64},
    {TransferKind::kFirmwareDownload, "FirmwareDownload", 64},
    {TransferKind::kEventLogUpload, "EventLogUpload", 12},
    {TransferKind::kSingleReads, "SingleBlockReads", 40},
};

// Local Registers pages 1..localPages; with `otherKinds` also the Timer
// Registers window, RTU status, the hardware overview, a module page and
// the ladder's online view.
struct WindowSet {
  const char* name;
  int localPages;
  bool otherKinds;
};

const WindowSet kWindowSets[] = {
    {"OneRegisterWindow", 1, true},
    {"SixRegisterWindows", 6, true},
    {"FourteenRegisterWindows", 14, true},
    {"TwentyLocalPagesTakingTurns", 20, false},
};

using Param = std::tuple<TransferCase, WindowSet, Road>;

// Parameter texts come from the case's name, never from its bytes.
void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const WindowSet& set, std::ostream* out) { *out << set.name; }

std::string ParamName(const testing::TestParamInfo<Param>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
         commstest::Name(std::get<2>(info.param));
}

// ---- the program's surroundings ----

struct Level0 : ISecurityAccess {
  int GetAccessLevel() const override { return 0; }
  std::string GetUserName() const override { return "engineer"; }
  std::string GetUserCredential() const override { return "secret"; }
};

// Stands for the program's message boxes: while one is up on the windows'
// thread, that thread's event loop runs on, so the windows' timers tick and
// the poller hears what was posted to it. `meanwhile` does that.
class ModalPrompter final : public testsupport::ForwardingPrompter {
 public:
  ModalPrompter(testsupport::ScriptedPrompter& answers, std::function<void()> meanwhile)
      : ForwardingPrompter(answers), meanwhile(std::move(meanwhile)) {}

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    Meanwhile();
    return ForwardingPrompter::MessageBox(text, caption, type);
  }
  int MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                            unsigned type) override {
    Meanwhile();
    return ForwardingPrompter::MessageBoxWithDetails(text, details, caption, type);
  }

  bool active = false;  // only while a transfer runs

 private:
  void Meanwhile() {
    if (active && std::this_thread::get_id() == windowsThread) meanwhile();
  }

  std::function<void()> meanwhile;
  std::thread::id windowsThread = std::this_thread::get_id();
};

// The progress window of a worker's transfer: the worker reports to it
// while the windows' thread ticks at its points. The user presses its
// button once a final status has come (or once the worker has waited on
// the button alone for a while).
class ProgressWindow : public IDownloadRunner, public IDownloadListener, public IProgressListener {
 public:
  explicit ProgressWindow(std::function<void()> tick) : tick(std::move(tick)) {}

  // The firmware download's runner: the worker ticks the windows at its progress reports.
  void Run(const std::string&, const DownloadWorkerBody& body) override {
    TickPoints points;
    pointAtProgress = &points;
    std::thread worker([&] {
      body(*this, *this);
      points.Done();
    });
    points.TickDuringEach(tick);
    worker.join();
    pointAtProgress = nullptr;
  }
  // A worker whose points it names itself.
  void RunWith(const std::function<void(TickPoints&)>& start) {
    TickPoints points;
    start(points);
    points.TickDuringEach(tick);
  }

  bool OnDownloadStatus(const std::string& message, int status) override {
    std::lock_guard lock(mutex);
    statuses.push_back(message);
    idle = 0;
    if (status == kFinished || status == kFailed) pressed = true;
    return true;
  }
  void OnProgress(ProgressInfo) override {
    {
      std::lock_guard lock(mutex);
      idle = 0;
    }
    if (pointAtProgress) pointAtProgress->Reached();
  }
  bool IsCancelled() override {
    std::lock_guard lock(mutex);
    if (++idle > kPatience) pressed = true;
    return pressed;
  }
  void CloseProgress() override {}
  int GetStepCount() override { return 100; }

  std::vector<std::string> Statuses() {
    std::lock_guard lock(mutex);
    return statuses;
  }

 private:
  static constexpr int kPatience = 25;
  std::function<void()> tick;
  TickPoints* pointAtProgress = nullptr;
  std::mutex mutex;
  std::vector<std::string> statuses;
  bool pressed = false;
  int idle = 0;
};

// The event log window: its upload dialog says OK, and its worker runs
// under a progress window with polling suspended from before it starts.
class EventLogWindow : public EventLogUploadHost {
 public:
  EventLogWindow(korvaneV2Comms& link, EventLogSession& session, ProgressWindow& progress)
      : link(link), session(session), progress(progress) {}

  bool RunUploadDialog(std::uint32_t) override {
    EventLogUploadData values;
    values.date = "01/01/2026";
    values.time = "00:00:00";
    TheEventLogUploadData() = values;
    return true;
  }
  void RunWorker(int, const Work& work) override {
    progress.RunWith([&](TickPoints& points) {
      session.afterBlock = [&points] { points.Reached(); };
      transfer.emplace(link, [&work, &points, this] {
        work(progress, progress);
        points.Done();
      });
      transfer->Start();
    });
    transfer.reset();  // joins the worker
    session.afterBlock = nullptr;
  }
  void SetHeader() override {}
  void ShowFromFirst() override {}

 private:
  korvaneV2Comms& link;
  EventLogSession& session;
  ProgressWindow& progress;
  std::optional<WorkerTransfer> transfer;
};

struct GroupsDialog : IReadLocalRegsDialog {
  bool Execute(korvaneReadLocalRegsXfer& transfer) override {
    transfer = {1, 1, 1};  // every group
    return true;
  }
};

struct LocalTarget : IDownloadTargetDialog {
  int Execute() override { return kLocalRtu; }
};

// ---- a window as the test watches it ----

struct LiveWindow {
  std::string name;
  PollingWindow* window;
  FakePollTimer* timer;
  // The generation of the RTU's values the window shows: 0 or 1, kNothing
  // before any, kOthers for values that are not this window's.
  std::function<int()> generation;
  // What it shows, for a failure's message.
  std::function<std::string()> sample;
};

// The link, its one poller stepped by the windows' event loop, the windows
// of a set, and the periods they tick in.
class WindowsOnOneLink : public testing::Test {
 protected:
  // Periods until every window of a set shows values, at most (the first
  // turns of windows beyond the numbers of their kind take a while).
  static constexpr int kMostPeriodsUntilValues = 200;

  explicit WindowsOnOneLink(Road road) : link(road) {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(kPeriodMs);
    poller.SetClock([this] { return now; });
    // Open before the windows poll, as the program's link is: a poller with
    // a loop would open it on a thread of its own while the ticks run on.
    EXPECT_EQ(link.link->Open(), 0);
    SetGeneration(0);
  }

  // ---- the RTU ----

  void SetGeneration(int g) {
    link.sim.WithState([g](rtusim::RtuState& s) {
      for (int n = 1; n <= kRegisters; ++n) s.config.words[static_cast<std::uint16_t>(0x0FFF + n)] = RegisterValue(n, g);
      for (int t = 1; t <= kTimers; ++t) s.config.words[static_cast<std::uint16_t>(0x1FFF + t)] = TimerValue(t, g);
      s.clock[4] = static_cast<std::uint8_t>(30 + g);
      s.hardwareModules = {{10, 0x21}, {19, 0x21}, {5, 0x21}, {9, 0x21}};
      if (g == 1) s.hardwareModules.push_back({4, 0x21});
      s.monitor.moduleSlots[kPageSlot].words = {kPageWord[g]};
    });
  }

  // ---- the windows ----

  FakePollTimer& NewTimer() { return timers.emplace_back(); }

  // The window opens as its opener starts it: a re-armed one ticks at once.
  void Add(std::string name, std::unique_ptr<PollingWindow> window, FakePollTimer& timer,
           std::function<int()> generation, std::function<std::string()> sample) {
    window->SetClock([this] { return now; });
    window->StartTimer(window->GetForm() == PollingWindow::Form::kPage ? kPeriodMs : 0);
    windows.push_back({std::move(name), window.get(), &timer, std::move(generation), std::move(sample)});
    owned.push_back(std::move(window));
  }

  // A grid whose cell k shows word first + k - 1, as value(word, generation).
  void AddGrid(std::string name, RegisterKind kind, int page, int first, std::uint16_t (*value)(int, int)) {
    FakePollTimer& timer = NewTimer();
    auto grid = std::make_unique<RegisterGrid>(poller, timer, &security, kind, format);
    for (int p = 1; p < page; ++p) grid->NextPage();
    const RegisterGrid* g = grid.get();
    auto generation = [g, first, value] {
      for (int gen = 0; gen < 2; ++gen) {
        bool all = true;
        for (int k = 1; k <= kGridCells && all; ++k) all = g->ValueText(k) == std::to_string(value(first + k - 1, gen));
        if (all) return gen;
      }
      for (int k = 1; k <= kGridCells; ++k)
        if (g->ValueText(k).find_first_not_of(' ') != std::string::npos) return kOthers;
      return kNothing;
    };
    auto sample = [g] { return "cells 1, 64: '" + g->ValueText(1) + "', '" + g->ValueText(kGridCells) + "'"; };
    Add(std::move(name), std::move(grid), timer, generation, sample);
  }

  void OpenWindows(const WindowSet& set) {
    for (int page = 1; page <= set.localPages; ++page)
      AddGrid("Local Registers page " + std::to_string(page), RegisterKind::kLocal, page, 64 * (page - 1) + 1,
              RegisterValue);
    if (!set.otherKinds) return;
    AddGrid("Timer Registers", RegisterKind::kTimers, 1, 1, TimerValue);

    FakePollTimer& statusTimer = NewTimer();
    auto status = std::make_unique<RtuStatusPoller>(poller, statusTimer);
    const RtuStatusPoller* s = status.get();
    auto time = [s] {
      const auto found = s->Texts().find(kStatusTime);
      return found == s->Texts().end() ? std::string() : found->second;
    };
    Add("RTU status", std::move(status), statusTimer,
        [time] { return time().empty() ? kNothing : time() == StatusTime(0) ? 0 : time() == StatusTime(1) ? 1 : kOthers; },
        [time] { return "time '" + time() + "'"; });

    FakePollTimer& overviewTimer = NewTimer();
    auto overview = std::make_unique<HardwareOverviewPoller>(
        poller, overviewTimer, &security,
        [this] { return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count(); });
    const HardwareOverviewPoller* o = overview.get();
    Add("Hardware overview", std::move(overview), overviewTimer,
        [o] {
          const auto slots = static_cast<std::size_t>(o->SlotCount());
          return slots == 0 ? kNothing : slots == kModules[0] ? 0 : slots == kModules[1] ? 1 : kOthers;
        },
        [o] { return "slots " + std::to_string(o->SlotCount()); });

    FakePollTimer& pageTimer = NewTimer();
    auto page = std::make_unique<DigitalModulePage>(poller, pageTimer,
                                                    ModulePageArgs{&security, kPageSlot, 0, 5, 0x21},
                                                    Rgb(212, 208, 200));
    const DigitalModulePage* m = page.get();
    Add("Module page", std::move(page), pageTimer,
        [m] {
          const std::uint16_t word = m->Word(0);
          return word == 0 ? kNothing : word == kPageWord[0] ? 0 : word == kPageWord[1] ? 1 : kOthers;
        },
        [m] { return "word " + std::to_string(m->Word(0)); });

    // A ladder page of two contacts on registers, in debug mode.
    for (int row = 0; row < LadderPageStream::kPageRows; ++row)
      for (int column = 0; column < LadderPageStream::kColumns; ++column) {
        erase_func(&ladder.stream.grid[row][column]);
        if (column == LadderPageStream::kColumns - 1) ladder.stream.grid[row][column].code = 48;
      }
    for (int column = 0; column < 2; ++column) {
      FUNCTYPE& contact = ladder.stream.grid[0][column];
      contact.code = 18;
      contact.param[0].kind = kParamRegister;
      contact.param[0].value = kLadderRegisters[column];  // #R(value + 1)
    }
    LadderPageMonitor::ClearPreviousValues();
    FakePollTimer& ladderTimer = NewTimer();
    auto online = std::make_unique<LadderPageMonitor>(poller, ladderTimer, ladder, nullptr);
    online->BuildRequest();
    const LadderPageMonitor* l = online.get();
    Add("Ladder online view", std::move(online), ladderTimer,
        [l] {
          const std::uint32_t a = l->Cell(0, 0).value0;
          const std::uint32_t b = l->Cell(0, 1).value0;
          if (a == 0 && b == 0) return kNothing;
          for (int gen = 0; gen < 2; ++gen)
            if (a == RegisterValue(kLadderRegisters[0] + 1, gen) && b == RegisterValue(kLadderRegisters[1] + 1, gen))
              return gen;
          return kOthers;
        },
        [l] { return "values " + std::to_string(l->Cell(0, 0).value0) + ", " + std::to_string(l->Cell(0, 1).value0); });
  }

  // ---- periods ----

  void TickAll() {
    for (const LiveWindow& w : windows)
      if (w.timer->running) w.window->EvTimer(w.window->TimerId());
  }
  bool AnyInLine() const {
    return std::any_of(windows.begin(), windows.end(), [](const LiveWindow& w) { return w.window->WaitingForTurn(); });
  }
  // Runs the loop until no poll is out and no window waits in line.
  void Settle() {
    ASSERT_TRUE(loop.RunUntil([&] { return !poller.PollOut() && !AnyInLine(); }, 100000));
  }
  void ExpectOwnValues(const std::string& when) {
    for (const LiveWindow& w : windows) EXPECT_NE(w.generation(), kOthers) << w.name << ", " << when << ": " << w.sample();
  }
  // One period: every window whose timer runs ticks once, and the polls go.
  void Round(const std::string& when) {
    TickAll();
    Settle();
    ExpectOwnValues(when);
    now += std::chrono::milliseconds(kPeriodMs);
  }
  // Shows the generation's values, live; where windows of its kind take
  // turns, it may be grey for its wait for a number meanwhile.
  bool Shows(const LiveWindow& w, int generation) const {
    return w.generation() == generation && (!w.window->Stale() || WaitPeriods(w) > 0);
  }
  bool AllShow(int generation) const {
    return std::all_of(windows.begin(), windows.end(), [&](const LiveWindow& w) { return Shows(w, generation); });
  }
  // Periods until every window shows values, up to `most`.
  int RoundsUntilAllShow(int generation, int most) {
    int rounds = 0;
    while (rounds < most && !AllShow(generation) && !HasFailure()) {
      Round("until every window shows values");
      ++rounds;
    }
    return rounds;
  }
  // How many periods a window may wait for its turn for a number
  // (PollTurns::LongestWait), with the windows of its kind.
  int WaitPeriods(const LiveWindow& w) const {
    // Register blocks: the local and timer registers and the overview's module block.
    const auto blockPoll = [](const LiveWindow& o) {
      return o.name.rfind("Local Registers", 0) == 0 || o.name == "Timer Registers" || o.name == "Hardware overview";
    };
    const int ofKind = blockPoll(w) ? static_cast<int>(std::count_if(windows.begin(), windows.end(), blockPoll)) : 1;
    const auto wait = PollTurns::LongestWait(ofKind, std::chrono::milliseconds(kPeriodMs));
    return static_cast<int>((wait + std::chrono::milliseconds(kPeriodMs - 1)) / std::chrono::milliseconds(kPeriodMs));
  }

  // A period of a transfer during which the windows' thread runs its event
  // loop (a message box, a wait, the progress window): what was posted to
  // the poller is heard, every window ticks, and while the transfer
  // suspends polling nothing goes.
  void TickMeanwhile() {
    now += std::chrono::milliseconds(kPeriodMs);
    ++ticksDuringTransfer;
    if (poller.PollOut()) {
      // Only a poll that the transfer's conversation ended can be out here: its word is posted.
      EXPECT_TRUE(loop.RunUntil([&] { return !poller.PollOut(); }));
    }
    const bool suspended = static_cast<bool>(link.link->suspendPolling);
    for (const LiveWindow& w : windows) {
      if (!w.timer->running) continue;
      const Tick tick = w.window->EvTimer(w.window->TimerId());
      if (suspended) {
        EXPECT_EQ(tick, Tick::kSkipped) << w.name << ": a tick while the transfer suspends polling";
      }
    }
    if (!suspended) Settle();
    ExpectOwnValues("during the transfer");
  }

  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter answers;
  ModalPrompter prompter{answers, [this] { TickMeanwhile(); }};
  platform::ScopedPrompter installed{prompter};
  commstest::LinkToSimulator link;
  commstest::FakeEventLoop loop{link.time};
  LinkPoller poller{*link.link, &loop};  // the link's one poller, stepped by the windows' event loop
  Clock::time_point now{};
  Level0 security;
  RegDisplayFormat format = {1, 0, 0, 0, 0, 0, 0, 0};  // unsigned, shared by the register windows
  ProgressWindow progress{[this] { TickMeanwhile(); }};
  LadderLogicDocument ladder;
  int ticksDuringTransfer = 0;
  std::deque<FakePollTimer> timers;
  std::vector<std::unique_ptr<PollingWindow>> owned;  // closed before the poller goes
  std::vector<LiveWindow> windows;
};

class LiveWindowsAfterTransfers : public WindowsOnOneLink, public testing::WithParamInterface<Param> {
 protected:
  LiveWindowsAfterTransfers() : WindowsOnOneLink(std::get<2>(GetParam())) {}

  const TransferCase& Transfer() const { return std::get<0>(GetParam()); }
  const WindowSet& Set() const { return std::get<1>(GetParam()); }

  void PrepareSite() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder / "PUMP.SDB");
    std::strcpy(site.siteName, "PUMP");
    site.siteAddress = 1;
    site.rtuType = 9;
  }

  // What the RTU and the files hold before the windows open.
  void Prepare() {
    switch (Transfer().kind) {
      case TransferKind::kLogicDownload:
        PrepareSite();
        site.memoryConfig.sourceSize = 0;  // no ladder source file in the RTU
        logic.size = 16000;                // 125 blocks of 128 bytes
        logic.Write(folder / "PUMP.LLO");
        link.sim.WithState([](rtusim::RtuState& s) {
          s.config.words[0x240B] = 0x2400;  // the logic's place in the partition
          s.config.words[0x240C] = 64 * 64;
        });
        break;
      case TransferKind::kConfigDownload: {
        // Every area filled, and the modules the RTU's slots hold.
        PrepareSite();
        link.sim.WithState([](rtusim::RtuState& s) { s.driverWords = {0xFFFF, 0xFFFF, 0xFFFF}; });
        site.commsPriority = 2;
        site.commsRetries = 3;
        site.commsTimeout = 1500;
        site.quietBeforeTx = 20;
        site.systemId = 0xB1;
        site.ioScanInterval = 250;
        site.statusRegister = kRegisterBase + 10;
        site.memoryConfig.eventLogSize = 16;
        const std::uint8_t types[] = {10, 19, 5, 9};
        for (int slot = 0; slot < 4; ++slot) {
          IOModuleRecord& module = site.ioModules[site.ioModuleCount++];
          module.slot = static_cast<std::uint8_t>(slot);
          module.moduleType = types[slot];
          module.params[0] = 0x11;
        }
        blocktest::FillBlockAreas(site);
        site.ports[1].portType = kPortTypeEther;
        site.ethernetConfigs[1].port = 1;
        std::strcpy(site.ethernetConfigs[1].ipAddress, "192.168.1.20");
        std::strcpy(site.ethernetConfigs[1].gateway, "192.168.1.254");
        std::strcpy(site.ethernetConfigs[1].subnetMask, "255.255.255.0");
        break;
      }
      case TransferKind::kRegisterFileDownload: {
        // Every local register, with the values the windows take afterwards.
        std::string lines;
        for (int n = 1; n <= kRegisters; ++n)
          lines += "#R" + std::to_string(n) + "\t" + std::to_string(RegisterValue(n, 1)) + "\r\n";
        testsupport::WriteFileBytes(folder / "plant.reg", lines);
        break;
      }
      case TransferKind::kFirmwareDownload: {
        std::string image(8192, '\0');
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 256);
        testsupport::WriteFileBytes(folder / "cpu.BIN", image);
        break;
      }
      case TransferKind::kEventLogUpload:
        link.sim.WithState([](rtusim::RtuState& s) { rtusim::PutSampleEventLogs(s, 120); });
        break;
      case TransferKind::kMemoryUpload:
      case TransferKind::kRegisterFileUpload:
      case TransferKind::kSingleReads:
        break;
    }
  }

  RtuCommandContext CommandContext() {
    return {*link.link, security, [] { return true; }};
  }

  // Runs the transfer as the program does; true when it reports success.
  bool RunTransfer() {
    korvaneV2Comms& comms = *link.link;
    switch (Transfer().kind) {
      case TransferKind::kLogicDownload: {
        // The site window's command, on the windows' thread.
        RunLadderDownloadCommand(site, comms, false, {});
        const auto bytes = logic.Bytes();
        return answers.Messages() == std::vector<std::string>{"Download complete."} &&
               rtusim::ReadMemory(link.sim.State(), 0x2400, 0, bytes.size()) == bytes;
      }
      case TransferKind::kConfigDownload: {
        // The site window's command, on the windows' thread; its waits tick the windows.
        LocalTarget local;
        DownloadCommandHooks hooks;
        hooks.prepare = [this](ConfigDownload& download) {
          download.Context().wait = [this](int) { TickMeanwhile(); };
        };
        RunDownloadConfigCommand(site, comms, local, hooks);
        return link.sim.State().warmStarts == 1;
      }
      case TransferKind::kMemoryUpload:
        answers.AnswerText("10000").AnswerText("16").AnswerText("dump");
        CmUploadMemory(comms, folder.path().string());
        return std::filesystem::exists(folder / "dump.BIN") && std::filesystem::file_size(folder / "dump.BIN") == 16384;
      case TransferKind::kRegisterFileUpload: {
        // A new file of every group: the 32 register pages, as the windows poll them, and the items.
        GroupsDialog groups;
        answers.AnswerPath((folder / "plant.reg").string());
        CmReadLocalRegs(CommandContext(), groups);
        const std::string text = testsupport::ReadFileBytes(folder / "plant.reg");
        return answers.Messages().back() == "RTU Variables successfully read" &&
               text.find("#R1\t1\r\n") != std::string::npos && text.find("#R2048\t2048\r\n") != std::string::npos;
      }
      case TransferKind::kRegisterFileDownload: {
        answers.AnswerPath((folder / "plant.reg").string());
        CmWriteLocalRegs(CommandContext());
        const rtusim::RtuState state = link.sim.State();
        return answers.Messages().back() == "RTU Variables successfully written" &&
               state.config.words.at(0x1000) == RegisterValue(1, 1) &&
               state.config.words.at(0x17FF) == RegisterValue(kRegisters, 1);
      }
      case TransferKind::kFirmwareDownload: {
        // The firmware command's download over the RTU protocol: the job on
        // a worker under the progress window, then the link check.
        YRTUDownloadFirmware job((folder / "cpu.BIN").string(), 6, comms);
        progress.Run("Downloading Firmware",
                     [&job](IDownloadListener& status, IProgressListener& report) { job.Download(&status, &report); });
        LinkCheck(comms, true);
        const auto statuses = progress.Statuses();
        return !statuses.empty() && statuses.back() == "Download completed. The RTU needs to be reconfigured." &&
               link.sim.State().firmware.flashRequests.size() == 1;
      }
      case TransferKind::kEventLogUpload: {
        EventLogSession session(comms);
        session.clockSecond = [] { return 0; };
        session.reportPause = [] {};
        EventLogWindow window(comms, session, progress);
        session.CmUpload(window);
        return session.recordCount == 120 && session.uploadComplete;
      }
      case TransferKind::kSingleReads: {
        // Single Get Data Blocks reads of pages no window shows, one after another.
        bool all = true;
        for (int i = 0; i < 40; ++i) {
          const int page = 21 + i % 12;
          RtuRequest request = DirectRequest(comms, GetDataBlocks::kCode);
          request.Add8(1);
          request.Add8(0);
          request.Add8(static_cast<std::uint32_t>(63 + page));
          std::uint8_t reply[kMaxFrameSize] = {};
          const auto code = Exchange(comms, request, 0, reply);
          const auto word = [&reply](int k) {
            return static_cast<std::uint16_t>(reply[10 + 2 * k] << 8 | reply[11 + 2 * k]);
          };
          const bool own = code == SendDataBlock::kCode && reply[9] == kGridCells &&
                           word(0) == RegisterValue(64 * (page - 1) + 1, 0) && word(63) == RegisterValue(64 * page, 0);
          EXPECT_TRUE(own) << "read " << i << ", of page " << page;
          all = all && own;
        }
        return all;
      }
    }
    return false;
  }

  korvaneSiteDocument site;
  compiledtest::CompiledLogic logic;
};

// Windows of one kind beyond the numbers, on a healthy RTU, with no transfer.
class LiveWindowsTakingTurns : public WindowsOnOneLink, public testing::WithParamInterface<WindowSet> {
 protected:
  LiveWindowsTakingTurns() : WindowsOnOneLink(Road::kTcp) {}

  // Runs `rounds` periods; per window, the longest run of periods from one
  // value taken to the next, and the periods it showed grey other than
  // while waiting for its turn for a number.
  void Watch(int rounds) {
    std::vector<bool> answered(windows.size());
    std::vector<bool> waitingTurn(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      PollingWindow* window = windows[i].window;
      window->SetPollListener([&answered, &waitingTurn, i, window](Tick tick) {
        if (tick == Tick::kPolled && !window->Stale()) answered[i] = true;
        if (tick == Tick::kPolled || tick == Tick::kWaiting) waitingTurn[i] = tick == Tick::kWaiting;
      });
    }
    std::vector<int> lastValue(windows.size(), 0);
    longest.assign(windows.size(), 0);
    greyed.assign(windows.size(), 0);
    for (int round = 1; round <= rounds && !HasFailure(); ++round) {
      std::fill(answered.begin(), answered.end(), false);
      Round("taking turns, period " + std::to_string(round));
      for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].window->Stale() && !waitingTurn[i]) ++greyed[i];
        if (!answered[i]) continue;
        longest[i] = std::max(longest[i], round - lastValue[i]);
        lastValue[i] = round;
      }
    }
    for (const LiveWindow& w : windows) w.window->SetPollListener(nullptr);
  }

  std::vector<int> longest;
  std::vector<int> greyed;
};

// Local Registers windows turning pages on an RTU that answers every N-th
// request with the last reply it gave under that request's number, however
// old: a window's first poll under a number it takes sends the status
// request that clears it, and with the windows polling in a fixed order that
// request may land on the repeated one every time.
class LiveWindowsOnARepeatingRtu : public WindowsOnOneLink, public testing::WithParamInterface<int> {
 protected:
  static constexpr int kWindows = 4;
  static constexpr int kPages = 32;

  LiveWindowsOnARepeatingRtu() : WindowsOnOneLink(Road::kTcp) { link.sim.RepeatLastReplyEvery(GetParam()); }

  RegisterGrid& Grid(std::size_t i) const { return static_cast<RegisterGrid&>(*windows[i].window); }
  // Every cell shows its own register of the window's page.
  bool ShowsOwnPage(std::size_t i) const {
    const RegisterGrid& g = Grid(i);
    for (int k = 1; k <= kGridCells; ++k)
      if (g.ValueText(k) != std::to_string(RegisterValue(64 * (g.Page() - 1) + k, 0))) return false;
    return true;
  }
  bool ShowsNothing(std::size_t i) const {
    const RegisterGrid& g = Grid(i);
    for (int k = 1; k <= kGridCells; ++k)
      if (g.ValueText(k).find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }
  // Whatever page a window is on, it shows that page's values or none.
  void FollowPages() {
    for (std::size_t i = 0; i < windows.size(); ++i)
      windows[i].generation = [this, i] { return ShowsOwnPage(i) ? 0 : ShowsNothing(i) ? kNothing : kOthers; };
  }
  // One period; per window, whether it took a value of its page in it.
  std::vector<bool> Period(const std::string& when) {
    std::vector<bool> took(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      PollingWindow* window = windows[i].window;
      window->SetPollListener([this, &took, i, window](Tick tick) {
        if (tick == Tick::kPolled && !window->Stale() && ShowsOwnPage(i)) took[i] = true;
      });
    }
    Round(when);
    for (const LiveWindow& w : windows) w.window->SetPollListener(nullptr);
    return took;
  }
};

}  // namespace live_windows_after_transfers

using live_windows_after_transfers::LiveWindowsOnARepeatingRtu;

// Each window in turn goes to its next page while the others poll on: each
// takes its new page's values within a few periods and, left alone, every
// window keeps taking values.
TEST_P(LiveWindowsOnARepeatingRtu, WindowsTurningPagesKeepTakingValues) {
  OpenWindows({"FourLocalPages", kWindows, false});
  FollowPages();
  RoundsUntilAllShow(0, kMostPeriodsUntilValues);
  ASSERT_TRUE(AllShow(0));
  // A poll answered with the number's last reply goes once more at once,
  // so the next request the RTU takes is not the repeated one.
  constexpr int kMostPeriodsAfterATurn = 4;
  for (int turn = 0; turn < 3 * kPages && !HasFailure(); ++turn) {
    const std::size_t turned = static_cast<std::size_t>(turn) % windows.size();
    RegisterGrid& grid = Grid(turned);
    // Four pages on, each window on a page of its own.
    for (int step = 0; step < kWindows; ++step)
      if (grid.Page() == kPages) grid.FirstPage(); else grid.NextPage();
    int periods = 0;
    for (bool took = false; !took && periods < kMostPeriodsAfterATurn;) {
      took = Period("after turn " + std::to_string(turn))[turned];
      ++periods;
    }
    EXPECT_TRUE(ShowsOwnPage(turned)) << "turn " << turn << ": " << windows[turned].name << " on page "
                                      << grid.Page() << " took no value in " << periods << " periods";
  }
  // Left alone, every window takes values in every few periods.
  std::vector<int> lastValue(windows.size(), 0);
  for (int period = 1; period <= 100 && !HasFailure(); ++period) {
    const std::vector<bool> took = Period("left alone, period " + std::to_string(period));
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (took[i]) lastValue[i] = period;
      EXPECT_LE(period - lastValue[i], kMostPeriodsAfterATurn) << windows[i].name << " stopped taking values";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RepeatEvery, LiveWindowsOnARepeatingRtu, testing::Values(0, 2, 3, 5, 7),
                         [](const testing::TestParamInfo<int>& info) { return "Every" + std::to_string(info.param); });

namespace live_windows_after_transfers {

const WindowSet kTurnTakingSets[] = {
    {"FourteenRegisterWindows", 14, true},  // with the timers and the overview, 16 polls of one kind
    {"TwentyLocalPages", 20, false},
};

}  // namespace live_windows_after_transfers

using live_windows_after_transfers::LiveWindowsAfterTransfers;
using live_windows_after_transfers::LiveWindowsTakingTurns;

TEST_P(LiveWindowsAfterTransfers, EveryWindowTakesItsOwnValuesAgainWithinTwoPeriods) {
  Prepare();
  OpenWindows(Set());
  RoundsUntilAllShow(0, kMostPeriodsUntilValues);
  for (const auto& w : windows) ASSERT_TRUE(Shows(w, 0)) << w.name << " before the transfer: " << w.sample();
  // The transfer begins with a poll out and the other windows in line.
  TickAll();
  const std::size_t framesBefore = link.sim.Received().size();
  prompter.active = true;
  const bool done = RunTransfer();
  prompter.active = false;
  EXPECT_TRUE(done) << "the transfer did not succeed";
  EXPECT_GE(link.sim.Received().size() - framesBefore, Transfer().leastFrames);
  Settle();
  ExpectOwnValues("right after the transfer");

  // The RTU's values change: each window takes the new ones within two of
  // its periods, beyond its wait for a turn where its kind takes turns.
  SetGeneration(1);
  std::vector<int> waits;
  for (const auto& w : windows) waits.push_back(WaitPeriods(w));
  const int rounds = *std::max_element(waits.begin(), waits.end()) + 2;
  std::vector<int> liveAt(windows.size(), 0);
  for (int round = 1; round <= rounds && !HasFailure(); ++round) {
    Round("after the transfer, period " + std::to_string(round));
    for (std::size_t i = 0; i < windows.size(); ++i)
      if (liveAt[i] == 0 && Shows(windows[i], 1)) liveAt[i] = round;
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_TRUE(liveAt[i] != 0 && liveAt[i] <= waits[i] + 2)
        << windows[i].name << " took no value within " << waits[i] + 2 << " periods after the transfer ("
        << ticksDuringTransfer << " ticks during it): " << windows[i].sample()
        << (windows[i].window->Stale() ? ", stale" : "");
    // Where windows of its kind take turns, it may be waiting for its turn now.
    if (waits[i] == 0) {
      EXPECT_FALSE(windows[i].window->Stale()) << windows[i].name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Transfers, LiveWindowsAfterTransfers,
                         testing::Combine(testing::ValuesIn(live_windows_after_transfers::kTransfers),
                                          testing::ValuesIn(live_windows_after_transfers::kWindowSets),
                                          testing::Values(commstest::Road::kTcp, commstest::Road::kSerial)),
                         live_windows_after_transfers::ParamName);

// On a healthy RTU a window's values grey only while it waits for its turn
// for a number (longer than three periods), from the first values on: the
// first turns included; never for the line's pace.
TEST_P(LiveWindowsTakingTurns, NoWindowGreysButWhileWaitingItsTurnOnAHealthyRtu) {
  OpenWindows(GetParam());
  RoundsUntilAllShow(0, kMostPeriodsUntilValues);
  ASSERT_TRUE(AllShow(0));
  Watch(300);
  for (std::size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(greyed[i], 0) << windows[i].name << ": periods it showed grey (its documented wait "
                            << WaitPeriods(windows[i]) << ", its longest run from one value to the next "
                            << longest[i] << ")";
}

// From its first values on, a window takes a value at least once in every
// two periods beyond its documented wait for a number
// (PollTurns::LongestWait), the first turns of windows that took their
// numbers together included.
TEST_P(LiveWindowsTakingTurns, EachTakesAValueWithinItsWait) {
  OpenWindows(GetParam());
  RoundsUntilAllShow(0, kMostPeriodsUntilValues);
  ASSERT_TRUE(AllShow(0));
  Watch(500);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_LE(longest[i], WaitPeriods(windows[i]) + 2)
        << windows[i].name << ": the longest run of periods from one value to the next";
    EXPECT_EQ(greyed[i], 0) << windows[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Healthy, LiveWindowsTakingTurns,
                         testing::ValuesIn(live_windows_after_transfers::kTurnTakingSets),
                         [](const testing::TestParamInfo<live_windows_after_transfers::WindowSet>& info) {
                           return std::string(info.param.name);
                         });
