// Ladder files are untrusted: random and cut files must load, decode block by
// block, number their event logs and pass the continuity check without a
// crash, a read past the file or a walk that never ends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "TempFolder.h"

namespace {

using namespace compilertest;
using Bytes = std::vector<std::uint8_t>;

// Takes the bytes by value, so the caller's sound file stays intact for the next round. The input
// must not be empty, since `size() - 1` would wrap to a huge index. Positions are drawn
// independently, so two of the one to six writes may hit the same byte.
Bytes Mutated(std::mt19937& rng, Bytes bytes) {
  static const std::uint8_t kLikely[] = {0, 1, 2, 4, 16, 17, 18, 48, 49, 62, 68, 70, 72, 113, 173, 255};
  std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
  std::uniform_int_distribution<int> likely(0, sizeof kLikely - 1);
  std::uniform_int_distribution<int> count(1, 6);
  for (int i = count(rng); i > 0; --i) bytes[at(rng)] = kLikely[likely(rng)];
  // `at` yields 0 to size - 1, so the new length runs from 1 to the full size: the file never
  // becomes empty and never grows.
  if (rng() % 4 == 0) bytes.resize(at(rng) + 1);  // cut short
  return bytes;
}

TEST(UntrustedLadderFile, MutatedProgramsNeverBreakTheLoader) {
  testsupport::TempFolder folder;
  const std::string ladder = (folder / "pump.LL").string();
  const Bytes sound = ProgramBytes(
      {{RungRow({Contact(1, true), Contact(2)}, Coil(3)), RungRow({Contact(4)}, EventLog(0)),
        RungRow({WithText(Contact(5), "L1:")}, Output(64)), Row{FunctionBlockStart("FB")}, Row{Include("a.lib")}},
       {RungRow({Bar(true)}, EventLog(0, 173)), RungRow({Contact(6)}, Coil(7))}});
  // The fixed seed repeats the same sequence of files on each run, so the round number printed by
  // a failed assertion leads back to the same file.
  std::mt19937 rng(1234);
  for (int round = 0; round < 250; ++round) {
    const Bytes bytes = Mutated(rng, sound);
    testsupport::WriteFileBytes(ladder, std::string(bytes.begin(), bytes.end()));
    // A new compiler for each round keeps whatever one damaged file left behind out of the next.
    PrologueOnlyCompiler compiler(CompilerTarget::X86, {(folder / "pump.sdb").string(), ladder},
                                  [](const std::string&) {});
    const int loaded = compiler.load_ladder_file(ladder.c_str());
    ASSERT_NE(loaded, 1) << round;
    // Checked whatever the load returned: the stream must hold at least its closing zero, because
    // `back()` on an empty container is undefined.
    ASSERT_EQ(compiler.Stream().back(), 0) << round;
    compiler.check_continuity();
    compiler.rewind_stream();
    int page = 0;
    int row = 0;
    // Bounds the walk: the hundredth successful read fails the assertion, so a damaged length that
    // leads back to an earlier block ends the test instead of hanging it.
    int blocks = 0;
    while (compiler.read_block(&page, &row) == 0) ASSERT_LT(++blocks, 100) << round;
    compiler.read_log_index();
    compiler.number_event_logs();
    for (int k = 0; k < 16; ++k) compiler.next_output_row(k);
    compiler.show_page(1);
    compiler.store_page();
  }
}

}  // namespace
