// File > Open of a site with every table full and 3000 variables, as the
// user does it: the command asks for the file, a new document reads the site
// and variables files, the site window opens in the main frame and paints.
// Whole-process CPU (the log's and Qt's threads count too) against a plain
// read of the two files, sample by sample in the same run. Target: a median
// within 5 times the plain read.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <QAbstractScrollArea>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FullSite.h"
#include "ProgramInFolder.h"
#include "Ratios.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/gui/KorvaneSiteView.h"

namespace {

using benchsupport::Program;
using benchsupport::TheProgram;

// The main frame shown once a run, as the program shows it.
Program& ProgramWithFrame() {
  static Program& program = []() -> Program& {
    // The program registers its views before it makes the application.
    RegisterSiteView();
    Program& made = TheProgram();
    made.app.InitMainWindow();
    made.app.MainWindow()->resize(1600, 1000);
    made.app.MainWindow()->show();
    return made;
  }();
  return program;
}

std::filesystem::path FullSiteFile(const Program& program) {
  const std::filesystem::path path = program.root.path() / "FULL.SDB";
  korvaneSiteDocument site;
  FillSite(site, 1000);
  FillVariables(site, kMaxVariables);
  site.SetDocPath(path);
  if (site.SaveAs(path) != 0) std::abort();
  return path;
}

// Tells when the window it watches has painted.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the events until the view's first paint has been delivered; false
// when none came within a generous bound.
bool RunUntilPainted(QWidget* view) {
  auto* area = qobject_cast<QAbstractScrollArea*>(view);
  if (!area) return false;
  PaintWatch watch;
  area->viewport()->installEventFilter(&watch);
  bool late = false;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [&] { late = true; });
  bound.start(5000);
  while (!watch.painted && !late) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  area->viewport()->removeEventFilter(&watch);
  return watch.painted;
}

void CloseView(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
      child->close();
      break;
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void BM_FileOpenAgainstPlainRead(benchmark::State& state) {
  Program& program = ProgramWithFrame();
  korvaneApp& app = program.app;
  const std::filesystem::path site = FullSiteFile(program);
  const std::filesystem::path variables = std::filesystem::path(site).replace_extension(".VAR");
  bench::Ratios ratios;
  for (auto _ : state) {
    const double anchor = bench::ProcessCpuSecondsOf([&] {
      benchmark::DoNotOptimize(bench::ReadSized(site));
      benchmark::DoNotOptimize(bench::ReadSized(variables));
    });
    program.prompter.AnswerPath(site.string());
    QWidget* view = nullptr;
    bool painted = false;
    const double open = bench::ProcessCpuSecondsOf([&] {
      app.CmFileOpen();
      view = app.docManager.FindView(site.string());
      painted = RunUntilPainted(view);
    });
    if (!painted) {
      state.SkipWithError("the site window did not open and paint");
      return;
    }
    auto* siteView = qobject_cast<korvaneSiteView*>(view);
    if (!siteView || siteView->GetDocument().variableCount != kMaxVariables) {
      state.SkipWithError("the site did not read back whole");
      return;
    }
    ratios.Add(open, anchor);
    state.SetIterationTime(open);
    CloseView(view);
  }
  ratios.Report(state);
}
BENCHMARK(BM_FileOpenAgainstPlainRead)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
