// The ladder editor window on a 999-page program: how long one page move
// takes, from packing the shown page to the page drawn again. A screen
// refresh is 16 ms; a page move must stay well under it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/LadderCellText.h"
#include "ladder/gui/LadderLogicView.h"

namespace {

constexpr int kPages = 999;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

FUNCTYPE Cell(int page, int row, int column) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = column == LadderPageStream::kColumns - 1 ? 56 : (column % 2 ? 19 : 21);
  for (int slot = 0; slot < 3; ++slot) {
    cell.param[slot].kind = kParamRegister;
    cell.param[slot].value = (page * 7 + row + slot) % 2048;
  }
  cell.links = column < 5 && row % 2 == 0 ? 1 : 0;
  SetCellText(cell, "Pump " + std::to_string(column));
  return cell;
}

// Every row of every page full: contacts, compares, links and maths boxes.
std::filesystem::path LargeProgram() {
  static const std::filesystem::path path = [] {
    std::vector<std::uint8_t> bytes = {LadderPageStream::kPageCountByteLimit};
    for (int page = 0; page < kPages; ++page) {
      for (int row = 0; row < LadderPageStream::kPageRows; ++row) {
        for (int column = 0; column < LadderPageStream::kColumns; ++column) put_llfunc(bytes, Cell(page, row, column));
        bytes.push_back(kRowEnd);
      }
      bytes.push_back(kPageEnd);
    }
    bytes.push_back(kStreamEnd);
    const auto file = std::filesystem::temp_directory_path() / "k32bench-ladder-view.LL";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
  }();
  return path;
}

std::unique_ptr<LadderLogicView> OpenLarge() {
  App();
  auto document = std::make_unique<LadderLogicDocument>();
  document->SetDocPath(LargeProgram());
  auto view = std::make_unique<LadderLogicView>(std::move(document));
  view->resize(1100, 700);
  return view;
}

void BM_OpenLargeProgramInTheWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto view = OpenLarge();
    if (view->GetDocument().stream.lastPage != kPages - 1) state.SkipWithError("program not loaded whole");
  }
}
BENCHMARK(BM_OpenLargeProgramInTheWindow)->Unit(benchmark::kMillisecond);

// One page move of the text screen: pack, move, unpack, render 80 x 28.
void BM_PageMoveAndRenderText(benchmark::State& state) {
  auto view = OpenLarge();
  int page = 0;
  for (auto _ : state) {
    page = (page + 1) % kPages;
    view->ShowPage(page);
    benchmark::DoNotOptimize(view->Screen());
  }
}
BENCHMARK(BM_PageMoveAndRenderText)->Unit(benchmark::kMicrosecond);

// One page move drawn by the window itself into an image of its size.
void BM_PageMoveAndPaint(benchmark::State& state) {
  auto view = OpenLarge();
  QImage image(view->viewport()->size(), QImage::Format_RGB32);
  int page = 0;
  for (auto _ : state) {
    page = (page + 1) % kPages;
    view->ShowPage(page);
    view->viewport()->render(&image);
  }
}
BENCHMARK(BM_PageMoveAndPaint)->Unit(benchmark::kMicrosecond);

// Paging through the whole program from its first page to its last.
void BM_PageThroughWholeProgram(benchmark::State& state) {
  auto view = OpenLarge();
  QImage image(view->viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    for (int page = 0; page < kPages; ++page) {
      view->ShowPage(page);
      view->viewport()->render(&image);
    }
  }
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_PageThroughWholeProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
