// The x86 generator on a 2,000-rung program (two contacts in series and a
// coil per rung), in 16-bit and 32-bit code: the whole compile, from the
// files to the finished compiled file, and the time per rung.
#include <benchmark/benchmark.h>

#include <string>

#include "RungProgram.h"
#include "compiler/x86/LadderX86Compiler.h"

namespace {

using rungbench::Folder;
using rungbench::kRungs;
using rungbench::WriteFiles;

void BM_CompileRungs(benchmark::State& state) {
  static const bool written = (WriteFiles(), true);
  (void)written;
  const bool bits32 = state.range(0) == 32;
  for (auto _ : state) {
    bool failed = false;
    LadderX86Compiler compiler({Folder() / "BIG.sdb", Folder() / "BIG.LL"}, [&](const std::string& line) {
      if (line.find("ERROR") != std::string::npos) failed = true;
    });
    if (compiler.Compile(bits32 ? 3 : 1, 0x143A, bits32 ? 0 : 0x4100) != 0 || failed) state.SkipWithError("not compiled");
  }
  rungbench::KeepCompiledFile(bits32 ? "x86-32.LLO" : "x86-16.LLO");
  state.counters["per_rung"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRungs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileRungs)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
