// A large ladder program: 999 pages, every row full of contacts and a coil,
// loaded, paged through and saved as the editor does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"
#include "ladder/LadderLogicDocument.h"

namespace {

constexpr int kPages = 999;

// A scratch folder for the files and the log, removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k32bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

const Scratch& Folder() {
  static Scratch scratch;
  return scratch;
}

FUNCTYPE Cell(int page, int row, int column) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = column == LadderPageStream::kColumns - 1 ? 49 : 18;
  cell.param[0].kind = kParamRegisterBit;
  cell.param[0].value = (page * 7 + row) % 2048;
  cell.param[0].sub1 = static_cast<std::uint8_t>(column);
  SetCellText(cell, "Pump " + std::to_string(column));
  return cell;
}

// Written once, record by record (an editor session would have to save and
// reload to make room): the program every benchmark reads.
const std::filesystem::path& LargeProgram() {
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
    const std::filesystem::path file = Folder() / "LARGE.LL";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
  }();
  return path;
}

void BM_LoadLargeProgram(benchmark::State& state) {
  const auto& path = LargeProgram();
  for (auto _ : state) {
    LadderLogicDocument doc;
    doc.SetDocPath(path);
    if (doc.LoadLadderFile() != 0 || doc.GetNumOfPages() != kPages - 1) state.SkipWithError("program not loaded whole");
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadLargeProgram)->Unit(benchmark::kMillisecond);

void BM_SaveLargeProgram(benchmark::State& state) {
  LadderLogicDocument doc;
  doc.SetDocPath(LargeProgram());
  doc.LoadLadderFile();
  doc.SetDocPath(Folder() / "COPY.LL");
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveLadderLogic());
}
BENCHMARK(BM_SaveLargeProgram)->Unit(benchmark::kMillisecond);

// Each page change packs the page back and seeks from the stream's start.
void BM_PageThroughLargeProgram(benchmark::State& state) {
  LadderLogicDocument doc;
  doc.SetDocPath(LargeProgram());
  doc.LoadLadderFile();
  for (auto _ : state) {
    doc.stream.seek_llpage(0);
    doc.stream.get_llpage();
    for (int page = 0; page < 100; ++page) doc.GetNextPage();
  }
}
BENCHMARK(BM_PageThroughLargeProgram)->Unit(benchmark::kMillisecond);

}  // namespace
