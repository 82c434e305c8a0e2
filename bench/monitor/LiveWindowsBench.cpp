// What the live windows cost the program as it runs them: the main window
// with its toolbar and status bar (the comms picture and the port status
// following the link as the program has them), an online ladder page (a
// full page of live values), the local registers window and the hardware
// overview with a module page in front, all polling the simulated RTU at
// the poll period of 500 ms through the threaded poll runner that main()
// installs. The benchmark runs under a real X server: without a display it
// starts itself again under xvfb-run when that is found, and runs on Qt's
// offscreen platform otherwise (the "x_server" counter says which).
//
// BM_LiveWindowsOverTcp: samples of 10 s over loopback TCP, values
// unchanged. Each sample takes the whole process's CPU time (every thread:
// the GUI, the poll threads, and the simulated RTU's, which serves both
// sides alike); its anchors, right after, send the requests the windows sent
// in that sample as bare exchanges, timed the same way: back to back, and
// paced as a plain poller sends them (a round of one request per window
// each poll period, asleep in between). Counters (min, median, max over the
// samples): "<window>_polls_per_s" beside "nominal_polls_per_s" and
// "<window>_percent_of_nominal", "core_percent" the share of one core the
// program took, "beyond_us" what a poll cost past its bare exchange back to
// back, "beyond_paced_us" past the paced one (which pays the wakes any
// poller pays: its own timer's, the simulated RTU's),
// "paced_past_back_to_back_us" what those wakes cost an exchange,
// "layouts_per_poll" the layout requests of the main window and its bars,
// "paints_per_poll" the widgets repainted, "sleeps_per_poll" the times a
// thread of the process went to sleep (the GUI thread between ticks, the
// poll thread handed its exchange, the simulated RTU between requests)
// beside "bare_sleeps_per_exchange" and "paced_sleeps_per_exchange": on a
// virtual machine each wake from a long sleep costs far more than the work
// of a poll that changes nothing.
//
// BM_LiveWindowsExchangingOnTheGuiThread: the same samples and counters
// with no poll thread: the GUI thread sends each request and waits for its
// reply itself, the comms picture left out (the least a poll can cost a GUI
// event loop that drives it; the program cannot run so, for a silent RTU
// would freeze it).
//
// BM_LiveWindowsOn9600Baud: the same windows on a line of 9600 Bd (the
// simulated RTU takes the time a request and its reply need on the line):
// the windows cannot all keep their period and share the line. Counters:
// "<window>_polls_per_s", "least_share_percent_of_most" the slowest window's
// polls against the fastest's.
//
// BM_NoChangePollOfEachWindow ticks each window in turn by hand on the GUI
// thread (the poll runner that runs both halves at once), values unchanged,
// with what the tick posts (repaints included) handled at once, against the
// bare exchange of the request that tick sent: how a no-change poll's cost
// divides among the windows; and for comparison a ladder poll that finds
// every value changed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FullLadderPage.h"
#include "ProgramInFolder.h"
#include "Ratios.h"
#include "Simulator.h"
#include "SimulatorLink.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/TransferGuard.h"
#include "ladder/gui/LadderLogicView.h"
#include "monitor/gui/KorvaneHWOverview.h"
#include "monitor/gui/LadderOnlineView.h"
#include "monitor/gui/ModulePages.h"
#include "monitor/gui/MonitorCommands.h"
#include "monitor/gui/TRegDialog.h"
#include "platform/Prompter.h"
#include "shell/CommandIds.h"
#include "shell/DocTemplates.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"

namespace {

using namespace Korvane32;

constexpr int kPollPeriodMs = 500;
constexpr int kSampleMs = 10000;
constexpr double kNominalPollsPerSecond = 1000.0 / kPollPeriodMs;

using benchsupport::Program;
using benchsupport::TheProgram;

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The whole process: every thread's user and system time.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The times a thread of the process went to sleep (voluntary context switches).
long ProcessSleeps() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

template <typename Work>
double ProcessCpuSecondsOf(Work&& work, long* sleeps = nullptr) {
  const long sleepsBefore = ProcessSleeps();
  const double start = ProcessCpuSeconds();
  work();
  const double spent = ProcessCpuSeconds() - start;
  if (sleeps) *sleeps = ProcessSleeps() - sleepsBefore;
  return spent;
}

// Counts what the polls make the GUI do: layout requests within the main
// window (its bars included), and repaints of any widget.
class GuiWork : public QObject {
 public:
  explicit GuiWork(QWidget& frame) : frame(frame) { qApp->installEventFilter(this); }
  ~GuiWork() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    if (event->type() == QEvent::LayoutRequest) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window() == &frame) ++layouts;
    }
    return false;
  }
  long layouts = 0;
  long paints = 0;

 private:
  QWidget& frame;
};

// A request as the windows send it, less its message number and CRC: the
// same for every poll of one window.
using RequestKey = std::vector<std::uint8_t>;
RequestKey KeyOf(const rtusim::ReceivedFrame& frame) {
  RequestKey key(frame.bytes.begin(), frame.bytes.end() - std::min<std::size_t>(2, frame.bytes.size()));
  if (key.size() > 5) key[5] = 0;  // the message number
  return key;
}

// The windows open and polling through the threaded poll runner, the module
// page in front.
struct LiveWindows {
  LiveWindows() : program(TheProgram()), app(program.app) {
    sim.WithState([](rtusim::RtuState& s) {
      for (int i = 0; i < 64; ++i) s.config.words[static_cast<std::uint16_t>(0x1000 + i)] = static_cast<std::uint16_t>(100 + i);
      s.hardwareModules = {{5, 0}};
      s.monitor.moduleSlots[1].words = {0x8181};
    });
    rtusim::PointLinkAt(theComms, sim.ListenTcp(), kPollPeriodMs);
    RegisterMonitorCommands();
    app.docManager.SetViewFactory(DocKind::Ladder, CreateLadderView);
    RegisterLadderView();
    RegisterLadderOnlineView();
    app.WatchLink();
    app.InitMainWindow();
    app.MainWindow()->show();
    OpenLadder();
    LearnRequestOf("ladder");
    app.router->Route(CM_LOCALREGS);
    LearnRequestOf("registers");
    app.router->Route(CM_HWOVERVIEW);
    LearnRequestOf("overview");
    if (theHWOverviewWindow) theHWOverviewWindow->SlotButton(1)->click();
    if (theHWOverviewWindow && theHWOverviewWindow->lastPage) {
      theHWOverviewWindow->lastPage->raise();
      theHWOverviewWindow->lastPage->activateWindow();
    }
    LearnRequestOf("module");
  }

  void OpenLadder() {
    const std::filesystem::path file = program.root.path() / "PUMP.LL";
    testsupport::WriteFileBytes(file, std::string{1, 2, 2, 2, 2, 2, 2, 1, 0});
    ladder = qobject_cast<LadderLogicView*>(app.docManager.CreateDoc(TemplateOf(DocKind::Ladder), file.string()));
    if (!ladder) return;
    bench::FillLadderPage(ladder->GetDocument());
    for (QWidget* w = ladder; w; w = w->parentWidget())
      if (auto* child = qobject_cast<QMdiSubWindow*>(w)) app.mdiClient->setActiveSubWindow(child);
    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::sendEvent(ladder, &ctrlD);
  }

  // The window just opened polls with a request no other window sends.
  void LearnRequestOf(const std::string& window) {
    const std::size_t before = sim.Received().size();
    RunEvents(2 * kPollPeriodMs);
    const std::vector<rtusim::ReceivedFrame> frames = sim.Received();
    for (std::size_t i = before; i < frames.size(); ++i) {
      const RequestKey key = KeyOf(frames[i]);
      if (!windowOf.contains(key)) {
        windowOf[key] = window;
        return;
      }
    }
  }

  bool AllOpen() const {
    return ladder && ladder->debugOn && theLocalRegistersWindow && theHWOverviewWindow &&
           theHWOverviewWindow->lastPage && windowOf.size() == 4;
  }

  // Polls per window among the frames from `from` on.
  std::map<std::string, int> PollsSince(std::size_t from, std::vector<std::vector<std::uint8_t>>* requests) const {
    std::map<std::string, int> polls;
    for (const auto& [key, window] : windowOf) polls[window] = 0;
    const std::vector<rtusim::ReceivedFrame> frames = sim.Received();
    for (std::size_t i = from; i < frames.size(); ++i) {
      const auto window = windowOf.find(KeyOf(frames[i]));
      if (window != windowOf.end()) ++polls[window->second];
      // The frame as sent less its system id byte; the link writes the CRC again.
      if (requests && frames[i].bytes.size() > 3) requests->emplace_back(frames[i].bytes.begin() + 1, frames[i].bytes.end());
    }
    return polls;
  }

  Program& program;
  korvaneApp& app;
  rtusim::Simulator sim;
  LadderLogicView* ladder = nullptr;
  std::map<RequestKey, std::string> windowOf;
};

// Opened once for the run: the main frame is made once a program.
LiveWindows& TheWindows() {
  static auto* windows = new LiveWindows;
  return *windows;
}

// The windows, or none (the benchmark skipped) when they did not all open.
LiveWindows* OpenWindows(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  if (windows.AllOpen()) return &windows;
  state.SkipWithError("the live windows did not open");
  return nullptr;
}

void ReportSpread(benchmark::State& state, std::vector<double> values, const std::string& name) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
  state.counters[name + "_max"] = values.back();
}

void ReportPlatform(benchmark::State& state) {
  state.counters["x_server"] = QGuiApplication::platformName() == QLatin1String("xcb") ? 1 : 0;
}

// The requests a sample's windows sent, as bare exchanges on this thread:
// back to back (`perRound` 0), or as a plain poller sends them, a round of
// `perRound` requests each poll period with the thread asleep in between
// (each wake from a long sleep costs the process CPU time too).
void BareExchanges(std::vector<std::vector<std::uint8_t>>& requests, std::size_t perRound) {
  TransferGuard quiet(theComms);  // the windows keep off the link meanwhile
  std::vector<std::uint8_t> reply(Korvane32::kMaxFrameSize);
  auto due = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (perRound > 0 && i % perRound == 0) {
      std::this_thread::sleep_until(due);
      due += std::chrono::milliseconds(kPollPeriodMs);
    }
    std::vector<std::uint8_t>& request = requests[i];
    if (!theComms.ConverseWait(request.data(), static_cast<int>(request.size()) - 2, reply.data(), 0)) std::abort();
  }
}

void SampleOverTcp(benchmark::State& state, LiveWindows& windows) {
  windows.sim.SetLineSpeed(0);
  std::map<std::string, std::vector<double>> rates;
  std::vector<double> corePercent, beyond, beyondPaced, layouts, paints, sleeps, bareSleeps, pacedSleepsPer, pacingCost;
  for (auto _ : state) {
    const std::size_t before = windows.sim.Received().size();
    long liveSleeps = 0, anchorSleeps = 0, pacedSleeps = 0, liveLayouts = 0, livePaints = 0;
    const double live = ProcessCpuSecondsOf([&] {
      GuiWork work(*windows.app.MainWindow());
      RunEvents(kSampleMs);
      liveLayouts = work.layouts;
      livePaints = work.paints;
    }, &liveSleeps);
    std::vector<std::vector<std::uint8_t>> requests;
    std::map<std::string, int> polls = windows.PollsSince(before, &requests);
    const double bare = ProcessCpuSecondsOf([&] { BareExchanges(requests, 0); }, &anchorSleeps);
    const double paced = ProcessCpuSecondsOf([&] { BareExchanges(requests, windows.windowOf.size()); }, &pacedSleeps);
    RunEvents(4 * kPollPeriodMs);  // the windows, kept off the link that long, are live again before the next sample
    const double seconds = kSampleMs / 1000.0;
    for (const auto& [window, count] : polls) rates[window].push_back(count / seconds);
    corePercent.push_back(live / seconds * 100.0);
    if (!requests.empty()) {
      const double count = static_cast<double>(requests.size());
      beyond.push_back((live - bare) / count * 1e6);
      beyondPaced.push_back((live - paced) / count * 1e6);
      pacingCost.push_back((paced - bare) / count * 1e6);
      pacedSleepsPer.push_back(static_cast<double>(pacedSleeps) / count);
      layouts.push_back(static_cast<double>(liveLayouts) / count);
      paints.push_back(static_cast<double>(livePaints) / count);
      sleeps.push_back(static_cast<double>(liveSleeps) / count);
      bareSleeps.push_back(static_cast<double>(anchorSleeps) / count);
    }
    state.SetIterationTime(live);
  }
  state.counters["nominal_polls_per_s"] = kNominalPollsPerSecond;
  for (auto& [window, values] : rates) {
    std::vector<double> percent;
    for (double rate : values) percent.push_back(rate / kNominalPollsPerSecond * 100.0);
    ReportSpread(state, values, window + "_polls_per_s");
    ReportSpread(state, percent, window + "_percent_of_nominal");
  }
  ReportSpread(state, corePercent, "core_percent");
  ReportSpread(state, beyond, "beyond_us");
  ReportSpread(state, beyondPaced, "beyond_paced_us");
  ReportSpread(state, pacingCost, "paced_past_back_to_back_us");
  ReportSpread(state, layouts, "layouts_per_poll");
  ReportSpread(state, paints, "paints_per_poll");
  ReportSpread(state, sleeps, "sleeps_per_poll");
  ReportSpread(state, bareSleeps, "bare_sleeps_per_exchange");
  ReportSpread(state, pacedSleepsPer, "paced_sleeps_per_exchange");
  ReportPlatform(state);
}

void BM_LiveWindowsOverTcp(benchmark::State& state) {
  if (LiveWindows* windows = OpenWindows(state)) SampleOverTcp(state, *windows);
}

void BM_LiveWindowsOn9600Baud(benchmark::State& state) {
  LiveWindows* open = OpenWindows(state);
  if (!open) return;
  LiveWindows& windows = *open;
  windows.sim.SetLineSpeed(9600);
  std::map<std::string, std::vector<double>> rates;
  std::vector<double> leastShare;
  for (auto _ : state) {
    const std::size_t before = windows.sim.Received().size();
    RunEvents(kSampleMs);
    const std::map<std::string, int> polls = windows.PollsSince(before, nullptr);
    int least = polls.begin()->second, most = least;
    for (const auto& [window, count] : polls) {
      rates[window].push_back(count / (kSampleMs / 1000.0));
      least = std::min(least, count);
      most = std::max(most, count);
    }
    if (most > 0) leastShare.push_back(100.0 * least / most);
    state.SetIterationTime(kSampleMs / 1000.0);
  }
  windows.sim.SetLineSpeed(0);
  state.counters["nominal_polls_per_s"] = kNominalPollsPerSecond;
  for (auto& [window, values] : rates) ReportSpread(state, values, window + "_polls_per_s");
  ReportSpread(state, leastShare, "least_share_percent_of_most");
  ReportPlatform(state);
}

// One poll of each window that changes nothing, against its bare exchange.
void BM_NoChangePollOfEachWindow(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  auto* page = windows.AllOpen() ? dynamic_cast<korvaneDigitalModule*>(theHWOverviewWindow->lastPage.data()) : nullptr;
  if (!page) {
    state.SkipWithError("the live windows did not open");
    return;
  }
  // Each tick's poll runs to its end on this thread's loop, so that its cost
  // is taken where it is spent.
  const auto runPoll = [&windows] {
    while (windows.app.Poller().PollOut()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  struct Tick {
    const char* name;
    std::function<void()> poll;
    std::function<void()> before;  // outside the time taken
  };
  int round = 0;
  const Tick ticks[] = {
      // For comparison: a ladder poll that finds all 45 registers changed.
      {"ladder_all_changed", [&] { windows.ladder->poll(); },
       [&] {
         ++round;
         windows.sim.WithState([&round](rtusim::RtuState& s) {
           for (int r = 0; r < 45; ++r)
             s.config.words[static_cast<std::uint16_t>(0x1000 + r)] = static_cast<std::uint16_t>(round + r);
         });
       }},
      {"ladder", [&] { windows.ladder->poll(); }, {}},
      // The register window shows those registers too: it reads them once before.
      {"registers", [] { theLocalRegistersWindow->EvTimer(kPollTimer); },
       [&runPoll] {
         theLocalRegistersWindow->EvTimer(kPollTimer);
         runPoll();
         QCoreApplication::sendPostedEvents();
       }},
      {"overview", [] { theHWOverviewWindow->EvTimer(kOverviewTimer); }, {}},
      {"module", [page] { page->page.EvTimer(kModulePageTimer); }, {}},
  };

  std::vector<bench::Ratios> ratios(std::size(ticks));
  std::vector<std::vector<double>> beyond(std::size(ticks));
  std::vector<std::uint8_t> reply(Korvane32::kMaxFrameSize);
  bool failed = false;
  for (auto _ : state) {
    double total = 0;
    for (std::size_t i = 0; i < std::size(ticks) && !failed; ++i) {
      if (ticks[i].before) ticks[i].before();
      const std::size_t before = windows.sim.Received().size();
      const double poll = bench::CpuSecondsOf([&] {
        ticks[i].poll();
        runPoll();
        QCoreApplication::sendPostedEvents();  // what the poll asked to repaint
      });
      const std::vector<rtusim::ReceivedFrame> frames = windows.sim.Received();
      if (frames.size() != before + 1) {
        state.SkipWithError("a tick sent no request");
        failed = true;
        break;
      }
      std::vector<std::uint8_t> request(frames.back().bytes.begin() + 1, frames.back().bytes.end());
      const double exchange = bench::CpuSecondsOf([&] {
        if (!theComms.ConverseWait(request.data(), static_cast<int>(request.size()) - 2, reply.data(), 0))
          std::abort();
      });
      ratios[i].Add(poll, exchange);
      beyond[i].push_back((poll - exchange) * 1e6);
      if (i > 0) total += poll;  // the time of the polls that change nothing
    }
    state.SetIterationTime(total);
  }
  if (failed) return;
  for (std::size_t i = 0; i < std::size(ticks); ++i) {
    const std::string name = ticks[i].name;
    ratios[i].Report(state, name + "_ratio");
    std::sort(beyond[i].begin(), beyond[i].end());
    state.counters[name + "_beyond_us_median"] = beyond[i][beyond[i].size() / 2];
    state.counters[name + "_beyond_us_max"] = beyond[i].back();
  }
  // Those are of the last window alone.
  state.counters.erase("anchor_us");
  state.counters.erase("measured_us");
}

// Without a display, the run starts again under xvfb-run where one is found.
void RunUnderAnXServer(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
      !qEnvironmentVariableIsEmpty("K32_BENCH_UNDER_XVFB"))
    return;
  setenv("K32_BENCH_UNDER_XVFB", "1", 1);
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                          const_cast<char*>("-screen 0 1600x1000x24")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());  // returns only when there is none
}

}  // namespace

BENCHMARK(BM_NoChangePollOfEachWindow)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveWindowsOverTcp)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveWindowsOn9600Baud)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  RunUnderAnXServer(argc, argv);
  // With a display the program runs on it; otherwise TheProgram() chooses offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
