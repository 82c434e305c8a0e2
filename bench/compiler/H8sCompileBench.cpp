// The Hitachi generator on the same 2,000-rung program as the x86 benchmark:
// the whole compile, from the files to the finished compiled file, and the
// time per rung.
#include <benchmark/benchmark.h>

#include <string>

#include "RungProgram.h"
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using rungbench::Folder;
using rungbench::kRungs;
using rungbench::WriteFiles;

constexpr int kHitachiRtuType = 5;

void BM_CompileRungsHitachi(benchmark::State& state) {
  static const bool written = (WriteFiles(), true);
  (void)written;
  for (auto _ : state) {
    bool failed = false;
    LadderHitachiCompiler compiler({Folder() / "BIG.sdb", Folder() / "BIG.LL"}, [&](const std::string& line) {
      if (line.find("ERROR") != std::string::npos) failed = true;
    });
    if (compiler.Compile(kHitachiRtuType, 0x143A, 0) != 0 || failed) state.SkipWithError("not compiled");
  }
  rungbench::KeepCompiledFile("h8s.LLO");
  state.counters["per_rung"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRungs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileRungsHitachi)->Unit(benchmark::kMillisecond);

}  // namespace
