// Block copies run in the emulated RTU (every write outside an area and every
// read past one is a guard violation): words, floats, a constant fill, timers,
// ports, network blocks; the compile-time bounds and refusals, and the
// run-time bound of a source named by a register. And the copy into another
// RTU's register through firmware service 0x24 for firmware up to 1.27b.
#include <gtest/gtest.h>

#include <algorithm>

#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;

constexpr std::uint8_t kBlockCopy = 63;

// The operands go in the order destination, source, count. The count is wrapped as a constant
// here, so a case that needs another kind of count has to build its cell directly.
FUNCTYPE BlockCopy(const PARAMETER& dest, const PARAMETER& src, int count) {
  return CellOf(kBlockCopy, {dest, src, Param(kParamIntConst, count)});
}

class X86BlockCopies : public ::testing::TestWithParam<X86Target> {
 protected:
  // Compiles the cell as the only rung, loads it, lets `before` seed the memory, and runs one
  // scan. The result is null when there is no machine to run, so callers assert on it before
  // reading. A faulting scan is recorded as a failure but still returns the machine, whose memory
  // can then be compared.
  std::unique_ptr<X86Machine> Run(const FUNCTYPE& cell, const std::function<void(X86Machine&)>& before = nullptr,
                                  int firmware = kLatestFirmware) {
    X86Target target = GetParam();
    target.firmware = firmware;
    auto machine = CompileAndLoad(folder, {{RungRow({}, cell)}}, target);
    if (!machine) return nullptr;
    if (before) before(*machine);
    EXPECT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
    return machine;
  }
  testsupport::TempFolder folder;
};

// Local memory is addressed in bytes and register n starts at byte 2 * n, so destination register
// 200 is read back at byte 400. Floats and longs take two registers each, which is why their
// checks step by 4 bytes.
TEST_P(X86BlockCopies, WordsFloatsAndAConstantFill) {
  auto words = Run(BlockCopy(Param(kParamRegister, 200), Param(kParamRegister, 100), 10), [](X86Machine& m) {
    // Twelve words are seeded for a count of 10, so a copy that ran on would bring a nonzero word
    // to byte 420.
    for (int i = 0; i < 12; ++i) m.SetWord(kLocal, 200 + 2 * i, static_cast<std::uint16_t>(1000 + i));
  });
  ASSERT_TRUE(words);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(words->Word(kLocal, 400 + 2 * i), 1000 + i) << i;
  EXPECT_EQ(words->Word(kLocal, 420), 0) << "one past the block";

  // Float register numbers count 16-bit registers too: 100 starts at byte 200 and 300 at byte 600.
  auto floats = Run(BlockCopy(Param(kParamFloatRegister, 300), Param(kParamFloatRegister, 100), 3), [](X86Machine& m) {
    for (int i = 0; i < 3; ++i) m.SetFloat(kLocal, 200 + 4 * i, 1.5f * (i + 1));
  });
  ASSERT_TRUE(floats);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(floats->Float(kLocal, 600 + 4 * i), 1.5f * (i + 1)) << i;

  // A constant source is repeated over the whole block instead of being read as an address. Four
  // longs from register 10 fill bytes 20 to 35, so the dword at 36 must stay 0.
  auto fill = Run(BlockCopy(Param(kParamLongRegister, 10), LongConst(-2), 4));
  ASSERT_TRUE(fill);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fill->Dword(kLocal, 20 + 4 * i), 0xFFFFFFFEu) << i;
  EXPECT_EQ(fill->Dword(kLocal, 36), 0u);

  // The constant 9 differs from the 0 expected at register 5, so even a single stray write would
  // show.
  auto none = Run(BlockCopy(Param(kParamRegister, 5), Param(kParamIntConst, 9), 0));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Word(kLocal, 10), 0) << "a count of 0 copies nothing";
}

// Each kind of destination has its own distance between elements: 4 bytes for a timer, 48 bytes
// for a port, and one word for a network analogue point. The neighbours are checked as well,
// because a wrong stride would spill into them.
TEST_P(X86BlockCopies, TimersPortsAndNetworkBlocksTakeTheirStride) {
  // Only the second word of each 4-byte timer is written. Timer 2 therefore receives its value at
  // byte 4 * 2 + 2 = 10, while the word at byte 8 must stay 0.
  auto timers = Run(BlockCopy(Param(kParamTimer, 2), Param(kParamRegister, 1), 3), [](X86Machine& m) {
    for (int i = 0; i < 3; ++i) m.SetWord(kLocal, 2 + 2 * i, static_cast<std::uint16_t>(50 + i));
  });
  ASSERT_TRUE(timers);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(timers->Word(kTimers, 4 * (2 + i) + 2), 50 + i) << "the count of timer " << 2 + i;
    EXPECT_EQ(timers->Word(kTimers, 4 * (2 + i)), 0) << "its flags untouched";
  }
  // Field 0 of ports 1, 2 and 3 cleared; ports 0 and 4 keep theirs.
  auto ports = Run(BlockCopy(Param(kParamPortRegister, 1, 0, 0), Param(kParamIntConst, 0), 3), [](X86Machine& m) {
    for (int port = 0; port < 5; ++port) m.SetWord(kPorts, 48 * port, 0x7777);
  });
  ASSERT_TRUE(ports);
  for (int port = 0; port < 5; ++port)
    EXPECT_EQ(ports->Word(kPorts, 48 * port), port >= 1 && port <= 3 ? 0 : 0x7777) << port;
  // The network analogue point of module 1, channel 0: word 16 of its block.
  auto network = Run(BlockCopy(Param(kParamNetAnalog, 1, 0, 0), Param(kParamIntConst, 0x1234), 48));
  ASSERT_TRUE(network);
  EXPECT_EQ(network->NetworkWord(0, 0, 15), 0);
  for (int word = 16; word < 64; ++word) EXPECT_EQ(network->NetworkWord(0, 0, word), 0x1234) << word;
  EXPECT_EQ(network->NetworkWord(0, 1, 0), 0) << "the next block";
}

// A source named by a register: R1 holds its 1-based number (0 wraps to
// register 2048), the cell may move it on. Only the registers that lie
// inside the area are copied; the rest of the destination keeps its words.
TEST_P(X86BlockCopies, AnIndirectSourceIsCutAtTheLastRegister) {
  struct Case {
    const char* name;
    std::uint16_t number;  // R1
    std::uint8_t offset;   // the cell's +n
    int first;             // the 0-based register read first
    int copied;
  };
  // The first register read is number - 1 + offset, counted from 0. For 2043 with +3 that is 2042
  // + 3 = 2045, which leaves 2045, 2046 and 2047, so three words are copied out of five. Number 0
  // gives 2047 and leaves one.
  const Case cases[] = {
      {"wholly inside", 11, 0, 10, 5},
      {"the last five exactly", 2044, 0, 2043, 5},
      {"from register 2046: three left", 2046, 0, 2045, 3},
      {"0 selects register 2048: one left", 0, 0, 2047, 1},
      {"2043 + 3 from the cell: three left", 2043, 3, 2045, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0x8000 bit marks the register number as indirect: register 1 supplies the number of the
    // source instead of being the source.
    const PARAMETER source = Param(kParamRegister, 0x8000 | 1, 0, c.offset);
    auto machine = Run(BlockCopy(Param(kParamRegister, 100), source, 5), [&](X86Machine& m) {
      m.SetWord(kLocal, 2, c.number);
      // The destination gets a marker that no source word holds, so a word that was skipped
      // differs from one that was copied.
      for (int i = 0; i < 5; ++i) m.SetWord(kLocal, 200 + 2 * i, 0x5555);
      // Each source word carries its own register number, which shows a copy that starts at the
      // wrong place. The limit of 2048 keeps the seeding itself inside the register area.
      for (int r = c.first; r < std::min(c.first + 5, 2048); ++r) m.SetWord(kLocal, 2 * r, static_cast<std::uint16_t>(0x1000 + r));
    });
    ASSERT_TRUE(machine);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(machine->Word(kLocal, 200 + 2 * i), i < c.copied ? 0x1000 + c.first + i : 0x5555) << i;
  }
}

TEST_P(X86BlockCopies, BoundsAndRefusals) {
  struct Case {
    const char* name;
    FUNCTYPE cell;
    int firmware;
    const char* message;  // nullptr: it compiles
  };
  // The limits come in pairs around the last fitting block. Registers: 2038 + 10 = 2048 fits, 2040
  // + 10 = 2050 does not. Timers on 1.27b: 11 + 5 = 16 fits, 12 + 5 = 17 does not, though 1.28a
  // accepts it. Network analogue points start at word 16, so 48 reaches 64 and 49 passes it. Five
  // floats take ten registers, so 2040 ends at 2050. Analogue channel 6 with 3 elements ends at 9,
  // past 8. The remaining cases are refused for their operand kinds, not for their extent.
  const Case cases[] = {
      {"10 registers from 2038", BlockCopy(Param(kParamRegister, 2038), Param(kParamIntConst, 0), 10),
       kLatestFirmware, nullptr},
      {"10 registers from 2040", BlockCopy(Param(kParamRegister, 2040), Param(kParamIntConst, 0), 10),
       kLatestFirmware, "  Block Copy error: accesses out-of-range data"},
      {"timers 11 + 5 on 1.27b", BlockCopy(Param(kParamTimer, 11), Param(kParamIntConst, 0), 5), 0x127B, nullptr},
      {"timers 12 + 5 on 1.27b", BlockCopy(Param(kParamTimer, 12), Param(kParamIntConst, 0), 5), 0x127B,
       "  Block Copy error: accesses out-of-range data"},
      {"timers 12 + 5 on 1.28a", BlockCopy(Param(kParamTimer, 12), Param(kParamIntConst, 0), 5), 0x128A, nullptr},
      {"network analogue count 48", BlockCopy(Param(kParamNetAnalog, 1), Param(kParamIntConst, 0), 48),
       kLatestFirmware, nullptr},
      {"network analogue count 49", BlockCopy(Param(kParamNetAnalog, 1), Param(kParamIntConst, 0), 49),
       kLatestFirmware, "  Block Copy error: accesses out-of-range data"},
      {"floats past the registers", BlockCopy(Param(kParamFloatRegister, 2040), Param(kParamIntConst, 0), 5),
       kLatestFirmware, "  Block Copy error: accesses out-of-range data"},
      {"source past the registers", BlockCopy(Param(kParamRegister, 0), Param(kParamRegister, 2045), 5),
       kLatestFirmware, "  Block Copy error: accesses out-of-range data"},
      {"analogue inputs past channel 8", BlockCopy(Param(kParamRegister, 0), Param(kParamAnalogIn, 0, 6), 3),
       kLatestFirmware, "  Block Copy error: accesses out-of-range data"},
      {"a negative count", BlockCopy(Param(kParamRegister, 0), Param(kParamIntConst, 0), -1), kLatestFirmware,
       "  Block Copy error: accesses out-of-range data"},
      {"a register count",
       CellOf(kBlockCopy, {Param(kParamRegister, 0), Param(kParamIntConst, 0), Param(kParamRegister, 9)}),
       kLatestFirmware, "  ERROR: Page 1 Row 1 Col 6 Block Copy count must be a constant"},
      {"an indirect destination",
       BlockCopy(Param(kParamRegister, 0x8000 | 3), Param(kParamIntConst, 0), 1), kLatestFirmware,
       "  Block Copy error: Indirect addressing not allowed"},
      {"bits", BlockCopy(Param(kParamRegisterBit, 3, 1), Param(kParamIntConst, 0), 1), kLatestFirmware,
       "  Block Copy: parameter type checking error"},
      {"floats from integers", BlockCopy(Param(kParamFloatRegister, 30), Param(kParamRegister, 1), 1),
       kLatestFirmware, "  Block Copy: parameter type checking error"},
      {"from a digital input", BlockCopy(Param(kParamRegister, 30), Param(kParamDigitalInWord, 1), 1),
       kLatestFirmware, "  Block Copy: invalid source"},
      {"into an analogue output", BlockCopy(Param(kParamAnalogOut, 0), Param(kParamIntConst, 1), 1),
       kLatestFirmware, "  Block Copy: invalid destination"},
      {"into an input", BlockCopy(Param(kParamDigitalInWord, 0), Param(kParamIntConst, 1), 1), kLatestFirmware,
       "  Error: Output is not writable"},
  };
  for (const Case& c : cases) {
    if (c.message) {
      // The shared check also fails when the compile says anything besides this message and the
      // cell's line, so a case cannot pass by being refused for a second reason as well.
      ExpectRefused(CellCompile(GetParam()), {c.name, c.cell, c.message, c.firmware});
      continue;
    }
    // The target is copied because the firmware changes from case to case while the model stays
    // that of the test parameter.
    X86Target target = GetParam();
    target.firmware = c.firmware;
    const X86Program program = CompileLadder(folder, {{RungRow({}, c.cell)}}, target);
    EXPECT_TRUE(program.Compiled()) << c.name << ::testing::PrintToString(program.lines);
  }
}

// The suffix names the model in the test's name, so a failure shows which code form it concerns.
INSTANTIATE_TEST_SUITE_P(Models, X86BlockCopies, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

// Three rungs write through the service: a constant into one bit, a local register bit into
// another bit of the same network register, and a whole word into a second RTU. The second scan
// changes only the local bit, to show that the bit write both sets and clears.
TEST(X86NetworkRegisterWrite, OldFirmwareWritesThroughTheService) {
  testsupport::TempFolder folder;
  X86Target old;
  old.firmware = 0x127B;
  const PARAMETER netBit = Param(kParamNetRegisterBit, 5, 3, 2);   // RTU 2, register 5, bit 3
  const PARAMETER netBit0 = Param(kParamNetRegisterBit, 5, 0, 2);  // bit 0 of the same
  // Network registers are reached in blocks of 64 words: register 70 is 64 + 6, so it is read back
  // as word 6 of block 0x41, while register 5 is word 5 of block 0x40.
  const PARAMETER netRegister = Param(kParamNetRegister, 70, 0, 1);  // RTU 1, register 70
  const X86Program program =
      CompileLadder(folder,
                    {{RungRow({}, CellOf(53, {netBit, Param(kParamIntConst, 1)})),
                      RungRow({}, CellOf(53, {netBit0, Param(kParamRegisterBit, 2, 4)})),
                      RungRow({}, CellOf(53, {netRegister, Param(kParamRegister, 1)}))}},
                    old);
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(old, program.file.bytes, program.file.dataStart);
  // Bits 0 and 8 start set. Setting bit 3 gives 0x0109 and clearing bit 0 gives 0x0108; bit 8
  // shows that the rest of the word survives the two bit writes.
  machine->SetNetworkWord(2, 0x40, 5, 0x0101);
  machine->SetWord(kLocal, 2, 0xBEEF);
  machine->SetWord(kLocal, 4, 0x0000);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  EXPECT_EQ(machine->NetworkWord(2, 0x40, 5), 0x0108) << "bit 3 set, then bit 0 cleared";
  EXPECT_EQ(machine->NetworkWord(1, 0x41, 6), 0xBEEF);
  // One call for each of the three rungs in the first scan.
  EXPECT_EQ(machine->ServiceCalls(0x24), 3);
  // 0x0010 sets bit 4 of register 2, the source of the second rung, so bit 0 of the network
  // register comes back: 0x0108 becomes 0x0109.
  machine->SetWord(kLocal, 4, 0x0010);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->NetworkWord(2, 0x40, 5), 0x0109);

  ExpectRefused(CellCompile(old), {"an indirect network register",
                                   CellOf(53, {Param(kParamNetRegister, 0x8000 | 4, 0, 1), Param(kParamIntConst, 1)}),
                                   "  ERROR: Indirect Addressing not allowed for this RTU firmware."});
}

}  // namespace
