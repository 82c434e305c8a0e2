// What the live windows cost the program as they run: an online ladder page
// (a full page of live values), the local registers window and the hardware
// overview with a module page in front, all polling the simulated RTU over
// loopback TCP at the poll period of 500 ms, in the real main frame on Qt's
// offscreen platform (set when unset).
//
// Each sample lets the windows run for one second and takes the GUI
// thread's CPU time (polls, drawing and their exchanges; the simulated RTU
// runs on a thread of its own); its anchor, right after, sends the same
// requests the windows sent in that second as bare exchanges. Counters:
// "ratio_*" the windows' time against their bare exchanges, "core_percent_*"
// the windows' time as a share of one core, "beyond_us_*" what a poll costs
// past its exchange, "exchanges_per_s".
//
// A second benchmark ticks each window in turn by hand, values unchanged,
// with what the tick posts (repaints included) handled at once, against the
// bare exchange of the request that tick sent: what a poll that changes
// nothing costs beyond its exchange, without the event loop's wake-up; and
// for comparison a ladder poll that finds every value changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "FullLadderPage.h"
#include "ProgramInFolder.h"
#include "Ratios.h"
#include "Simulator.h"
#include "SimulatorLink.h"
#include "comms/KorvaneV2Comms.h"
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
constexpr int kSampleMs = 1000;

using benchsupport::Program;
using benchsupport::TheProgram;

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The three windows open and polling; the module page in front.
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
    app.InitMainWindow();
    app.MainWindow()->show();
    OpenLadder();
    app.router->Route(CM_LOCALREGS);
    app.router->Route(CM_HWOVERVIEW);
    RunEvents(2 * kPollPeriodMs);  // the overview has named the slot
    if (theHWOverviewWindow) theHWOverviewWindow->SlotButton(1)->click();
    if (theHWOverviewWindow && theHWOverviewWindow->lastPage) {
      theHWOverviewWindow->lastPage->raise();
      theHWOverviewWindow->lastPage->activateWindow();
    }
    RunEvents(2 * kPollPeriodMs);  // every window has drawn its first poll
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

  bool AllOpen() const {
    return ladder && ladder->debugOn && theLocalRegistersWindow && theHWOverviewWindow &&
           theHWOverviewWindow->lastPage;
  }

  Program& program;
  korvaneApp& app;
  rtusim::Simulator sim;
  LadderLogicView* ladder = nullptr;
};

// Opened once for the run: the main frame is made once a program.
LiveWindows& TheWindows() {
  static auto* windows = new LiveWindows;
  return *windows;
}

double GuiCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ThreeLiveWindowsAgainstTheirExchanges(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  if (!windows.AllOpen()) {
    state.SkipWithError("the live windows did not open");
    return;
  }
  bench::Ratios ratios;
  std::vector<double> corePercent;
  std::vector<double> beyond;
  std::size_t exchanges = 0;
  std::vector<std::uint8_t> reply(Korvane32::kMaxFrameSize);
  for (auto _ : state) {
    const std::size_t before = windows.sim.Received().size();
    const double cpuStart = GuiCpuSeconds();
    RunEvents(kSampleMs);
    const double live = GuiCpuSeconds() - cpuStart;
    const std::vector<rtusim::ReceivedFrame> frames = windows.sim.Received();
    std::vector<std::vector<std::uint8_t>> requests;
    for (std::size_t i = before; i < frames.size(); ++i)
      // The frame as sent less its system id byte; the link writes the CRC again.
      if (frames[i].bytes.size() > 3) requests.emplace_back(frames[i].bytes.begin() + 1, frames[i].bytes.end());
    const double bare = bench::CpuSecondsOf([&] {
      for (std::vector<std::uint8_t>& request : requests)
        if (!theComms.ConverseWait(request.data(), static_cast<int>(request.size()) - 2, reply.data(), 0))
          std::abort();
    });
    ratios.Add(live, bare);
    corePercent.push_back(live / (kSampleMs / 1000.0) * 100.0);
    if (!requests.empty()) beyond.push_back((live - bare) / static_cast<double>(requests.size()) * 1e6);
    exchanges += requests.size();
    state.SetIterationTime(live);
  }
  ratios.Report(state);
  const auto report = [&state](std::vector<double> values, const std::string& name) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_median"] = values[values.size() / 2];
    state.counters[name + "_max"] = values.back();
  };
  report(corePercent, "core_percent");
  report(beyond, "beyond_us");
  state.counters["exchanges_per_s"] = static_cast<double>(exchanges) / static_cast<double>(state.iterations());
}

// One poll of each window that changes nothing, against its bare exchange.
void BM_NoChangePollOfEachWindow(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  auto* page = windows.AllOpen() ? dynamic_cast<korvaneDigitalModule*>(theHWOverviewWindow->lastPage.data()) : nullptr;
  if (!page) {
    state.SkipWithError("the live windows did not open");
    return;
  }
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
       [] {
         theLocalRegistersWindow->EvTimer(kPollTimer);
         QCoreApplication::sendPostedEvents();
       }},
      {"overview", [] { theHWOverviewWindow->EvTimer(kOverviewTimer); }, {}},
      {"module", [page] { page->page.EvTimer(kModulePageTimer); }, {}},
  };

  std::vector<bench::Ratios> ratios(std::size(ticks));
  std::vector<std::vector<double>> beyond(std::size(ticks));
  std::vector<std::uint8_t> reply(Korvane32::kMaxFrameSize);
  for (auto _ : state) {
    double total = 0;
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
      if (ticks[i].before) ticks[i].before();
      const std::size_t before = windows.sim.Received().size();
      const double poll = bench::CpuSecondsOf([&] {
        ticks[i].poll();
        QCoreApplication::sendPostedEvents();  // what the poll asked to repaint
      });
      const std::vector<rtusim::ReceivedFrame> frames = windows.sim.Received();
      if (frames.size() != before + 1) {
        state.SkipWithError("a tick sent no request");
        return;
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

}  // namespace

BENCHMARK(BM_NoChangePollOfEachWindow)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeLiveWindowsAgainstTheirExchanges)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
