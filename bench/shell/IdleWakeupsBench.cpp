// How often an idle program wakes: the main frame with no window open,
// against a minimal Qt MDI frame in the same run. Each iteration lets the
// event loop sleep for one second and counts the GUI thread's voluntary
// context switches (one per wake-up), less the one of the timer that ends
// the second. Run with QT_QPA_PLATFORM=offscreen (set when unset).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "ProgramInFolder.h"
#include "shell/gui/KorvaneApp.h"

namespace {

using benchsupport::Program;
using benchsupport::TheProgram;

long Switches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

void SleepOneSecond(benchmark::State& state) {
  // What showing the window queued is handled first.
  QEventLoop settle;
  QTimer::singleShot(300, &settle, &QEventLoop::quit);
  settle.exec();
  long wakeups = 0;
  for (auto _ : state) {
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    const long before = Switches();
    loop.exec();
    wakeups += Switches() - before - 1;
  }
  state.counters["wakeups_per_s"] = benchmark::Counter(static_cast<double>(wakeups) / state.iterations());
}

// The anchor: a main window with an MDI area and nothing else.
void BM_IdleMinimalMdiFrame(benchmark::State& state) {
  TheProgram();
  QMainWindow frame;
  frame.setCentralWidget(new QMdiArea);
  frame.show();
  SleepOneSecond(state);
}
BENCHMARK(BM_IdleMinimalMdiFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's main frame, logged in, with no window open.
void BM_IdleMainFrame(benchmark::State& state) {
  Program& program = TheProgram();
  program.app.accessLevel = 0;
  if (!program.app.MainWindow()) program.app.InitMainWindow();
  SleepOneSecond(state);
}
BENCHMARK(BM_IdleMainFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
