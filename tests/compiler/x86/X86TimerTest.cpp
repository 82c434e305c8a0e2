// Timers run in the emulated RTU over scans, the test advancing the count of
// a running timer after each scan as the firmware does: the output sequences
// of the periodic, on-delay and off-delay timers, unsigned and signed preset
// comparisons, the time base, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;
using Lines = std::vector<std::string>;

// Compiles short rungs holding one timer and plays them scan by scan. Load builds the machine,
// Scan sets the enable bit, runs the rung, ticks the timer and returns the coil, and Run collects
// the coil states of a list of enables. The timer's flags and count stay in the machine between
// scans, so each expected list depends on the scans before it, even across two calls of Run. The
// refusals are checked on the compiler's lines without running anything.
constexpr int kTimer = 3;
// A timer takes four bytes, a flags word and then its count: timer 3 has its flags at byte 12 and
// its count at byte 14.
constexpr int kFlags = 4 * kTimer;
constexpr int kCount = kFlags + 2;
constexpr std::uint16_t kRunning = 0x0080;

// The code selects the kind of timer: 32 is periodic, 33 on-delay and 34 off-delay.
FUNCTYPE TimerCell(std::uint8_t code, int timer, int preset, std::uint8_t timeBase = 1) {
  return CellOf(code, {Param(kParamTimer, timer), Param(kParamIntConst, preset, 0, timeBase)});
}
// Contact and coil use bit 0 of registers 1 and 2, the words at bytes 2 and 4 that Scan writes and
// reads. Changing either register means changing Scan as well.
FUNCTYPE EnableContact() { return CellOf(18, {Param(kParamRegisterBit, 1, 0)}); }
FUNCTYPE OutputCoil() { return CellOf(49, {Param(kParamRegisterBit, 2, 0)}); }

// Keeps only the error lines, in their order, so that a test can compare the first one whatever
// else the compiler reports.
Lines Errors(const Lines& lines) {
  Lines errors;
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("ERROR") != std::string::npos) errors.push_back(line);
  return errors;
}

class X86Timers : public ::testing::TestWithParam<X86Target> {
 protected:
  std::unique_ptr<X86Machine> Load(const std::vector<Page>& pages) {
    return CompileAndLoad(folder, pages, GetParam());
  }
  // One scan with the enable bit as given; the coil's state after it. The
  // firmware then advances a running timer by one tick.
  int Scan(X86Machine& machine, int enable) {
    machine.SetWord(kLocal, 2, static_cast<std::uint16_t>(enable));
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
    // The tick comes after the scan, so a timer started in one scan is first seen with count 1 in
    // the next. Only kTimer is advanced; a rung with another timer would stand still.
    if (machine.Word(kTimers, kFlags) & kRunning)
      machine.SetWord(kTimers, kCount, static_cast<std::uint16_t>(machine.Word(kTimers, kCount) + 1));
    return machine.Word(kLocal, 4) & 1;
  }
  std::vector<int> Run(X86Machine& machine, const std::vector<int>& enables) {
    std::vector<int> outputs;
    for (int enable : enables) outputs.push_back(Scan(machine, enable));
    return outputs;
  }
  testsupport::TempFolder folder;
};

TEST_P(X86Timers, APeriodicTimerPulsesOnceEachPeriod) {
  auto machine = Load({{RungRow({TimerCell(32, kTimer, 3, 2)}, OutputCoil())}});
  ASSERT_TRUE(machine);
  // The first four scans see the counts 0, 1, 2 and 3, and the pulse comes at the preset of 3. The
  // count then starts again and reaches 3 in the seventh scan. There is no contact in the row, so
  // the enables have no effect.
  EXPECT_EQ(Run(*machine, {0, 0, 0, 0, 0, 0, 0, 0}), (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(machine->Word(kTimers, kFlags) >> 8, 2) << "the time base";
}

TEST_P(X86Timers, APeriodicTimerBehindAContactStopsAndClearsItsCount) {
  auto machine = Load({{RungRow({EnableContact(), TimerCell(32, kTimer, 3)}, OutputCoil())}});
  ASSERT_TRUE(machine);
  EXPECT_EQ(Run(*machine, {1, 1, 0}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(machine->Word(kTimers, kCount), 0);
  EXPECT_EQ(machine->Word(kTimers, kFlags) & 0xC0, 0);
  // The first pulse again takes four scans, which shows that the stopped timer kept nothing of its
  // earlier count.
  EXPECT_EQ(Run(*machine, {1, 1, 1, 1, 1, 1}), (std::vector<int>{0, 0, 0, 1, 0, 0}));
}

TEST_P(X86Timers, AnOnDelayTimerSwitchesOnAfterItsPresetAndOffWithItsCondition) {
  auto machine = Load({{RungRow({EnableContact(), TimerCell(33, kTimer, 2)}, OutputCoil())}});
  ASSERT_TRUE(machine);
  // With preset 2 the output comes on in the third scan of an unbroken condition, when the count
  // is 2. The single 0 in the sixth scan makes the whole delay start over.
  EXPECT_EQ(Run(*machine, {0, 1, 1, 1, 1, 0, 1, 1, 1}), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 1}));
}

TEST_P(X86Timers, AnOffDelayTimerHoldsItsOutputForItsPreset) {
  // After the condition drops in the fourth scan, the counts seen are 0, 1 and 2: two more scans
  // with the output on, then off.
  auto machine = Load({{RungRow({EnableContact(), TimerCell(34, kTimer, 2)}, OutputCoil())}});
  ASSERT_TRUE(machine);
  // With its condition false and its count below the preset it runs, output
  // on: so also from the first scan.
  EXPECT_EQ(Run(*machine, {0, 1, 1, 0, 0, 0, 0, 1, 0}), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 1, 1}));
}

TEST_P(X86Timers, PresetsOf0x8000AreUnsignedForPeriodicAndSignedForDelayTimers) {
  auto periodic = Load({{RungRow({TimerCell(32, kTimer, 0x8000)}, OutputCoil())}});
  ASSERT_TRUE(periodic);
  // Read as signed, 0x8000 would be -32768, already below this count, and the timer would pulse in
  // the first scan.
  periodic->SetWord(kTimers, kCount, 5);
  EXPECT_EQ(Run(*periodic, {0, 0}), (std::vector<int>{0, 0})) << "0x8000 is above the count";
  auto onDelay = Load({{RungRow({EnableContact(), TimerCell(33, kTimer, 0x8000)}, OutputCoil())}});
  ASSERT_TRUE(onDelay);
  EXPECT_EQ(Run(*onDelay, {1, 1}), (std::vector<int>{1, 1})) << "-32768 is below the count";
}

TEST_P(X86Timers, Refusals) {
  struct Refusal {
    const char* name;
    std::vector<Page> pages;
    X86Target target;
    const char* message;
  };
  // Differs from the model under test only in its firmware, so timer 16 is refused because of that
  // and not of the code size.
  X86Target old = GetParam();
  old.firmware = 0x127B;
  // Messages count timers from 1, so kTimer, index 3, is reported as Timer 4.
  const Refusal refusals[] = {
      {"a timer used twice",
       {{RungRow({TimerCell(32, kTimer, 3)}, OutputCoil()), RungRow({EnableContact(), TimerCell(33, kTimer, 3)}, OutputCoil())}},
       GetParam(), "  ERROR: Timer 4 used 2 times"},
      {"not a timer register",
       {{RungRow({CellOf(32, {Param(kParamRegister, 3), Param(kParamIntConst, 3)})}, OutputCoil())}}, GetParam(),
       "  Period Timer Function: parameter error"},
      {"an on-delay without condition", {{RungRow({TimerCell(33, kTimer, 3)}, OutputCoil())}}, GetParam(),
       "  ERROR: Page 1 Row 1 No Input Condition (Col 1, On-Delay)"},
      {"timer 64", {{RungRow({TimerCell(32, 64, 3)}, OutputCoil())}}, GetParam(),
       "  ERROR: Page 1 Row 1 Col 1 Timer register beyond the firmware's timers"},
      {"timer 16 before 1.28a", {{RungRow({TimerCell(32, 16, 3)}, OutputCoil())}}, old,
       "  ERROR: Page 1 Row 1 Col 1 Timer register beyond the firmware's timers"},
  };
  for (const Refusal& refusal : refusals) {
    const X86Program program = CompileLadder(folder, refusal.pages, refusal.target);
    EXPECT_FALSE(program.Compiled()) << refusal.name;
    const Lines errors = Errors(program.lines);
    ASSERT_FALSE(errors.empty()) << refusal.name;
    EXPECT_EQ(errors.front(), refusal.message) << refusal.name << ::testing::PrintToString(program.lines);
  }
}

// A timer used twice names the cell of each use, so the user can find both.
TEST_P(X86Timers, ATimerUsedTwiceNamesEachUse) {
  const X86Program program = CompileLadder(
      folder,
      {{RungRow({TimerCell(32, kTimer, 3)}, OutputCoil()), RungRow({EnableContact(), TimerCell(33, kTimer, 3)}, OutputCoil())}},
      GetParam());
  EXPECT_FALSE(program.Compiled());
  // Compares whole lines, leading spaces included. The second use is in column 2 because a contact
  // stands before it.
  const auto said = [&](const std::string& line) {
    return std::find(program.lines.begin(), program.lines.end(), line) != program.lines.end();
  };
  EXPECT_TRUE(said("    Page 1 Row 1 Col 1")) << ::testing::PrintToString(program.lines);
  EXPECT_TRUE(said("    Page 1 Row 2 Col 2")) << ::testing::PrintToString(program.lines);
}

INSTANTIATE_TEST_SUITE_P(Models, X86Timers, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

}  // namespace
