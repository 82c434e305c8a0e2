// Compiled programs run in the emulated RTU: the entry and exit contract,
// floats through the emulator interrupts, bits and their change flags,
// network registers through the firmware service, and rung networks over
// several scans. The machine's guards are on in every run: a write outside
// the RTU's areas fails the scan.
#include <gtest/gtest.h>

#include "ParameterBuilders.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;

// Takes the cell by value and returns the changed copy, so a builder's result can be adjusted
// inside an expression. The index is not checked and has to be within the cell's param array.
FUNCTYPE WithParam(FUNCTYPE cell, int index, PARAMETER p) {
  cell.param[index] = p;
  return cell;
}

// A contact (18 normally open, 19 normally closed) on a bit of local register 1.
FUNCTYPE RegisterContact(int bit, bool normallyOpen = true, bool linkDown = false) {
  // Contact supplies the remaining fields of the cell; its code and first parameter are replaced
  // below. linkDown ties the contact's right-hand end to the row beneath, which is how the
  // networks further down form parallel branches.
  FUNCTYPE cell = Contact(1, linkDown);
  cell.code = normallyOpen ? 18 : 19;
  // Local register n lies at byte 2 * n of kLocal, so the tests drive these contacts by writing
  // the word at offset 2. Bits count from 0 here: bit 1 is mask 0x0002.
  cell.param[0] = Param(kParamRegisterBit, 1, static_cast<std::uint8_t>(bit));
  return cell;
}

// Puts the coil on a bit of local register 2, the word at offset 4, apart from the contacts'
// register 1, so that writing an output cannot alter an input.
FUNCTYPE RegisterCoil(int bit) { return WithParam(Coil(0), 0, Param(kParamRegisterBit, 2, static_cast<std::uint8_t>(bit))); }

// Joins the fault text and the recorded guard violations, since a failed scan may be explained by
// either. As a streamed assertion message it is built only when the assertion fails.
std::string Describe(const X86Machine& machine) {
  return machine.Fault() + ::testing::PrintToString(machine.Violations());
}

// Runs each test once per target. A test gets its machine either from Compiled, which takes ladder
// pages through the compiler, or from Fragment, which lets a lambda emit code directly. It then
// sets words, runs scans and reads words back on that same machine, whose memory lasts from one
// scan to the next.
class X86Run : public ::testing::TestWithParam<X86Target> {
 protected:
  testsupport::TempFolder folder;

  // Callers test the returned pointer with ASSERT_TRUE before using it.
  std::unique_ptr<X86Machine> Compiled(const std::vector<Page>& pages) {
    return CompileAndLoad(folder, pages, GetParam());
  }

  // The body emits the code under test and returns false when an emitter refuses, which is why the
  // tests chain their calls with &&. It runs inside BuildFragment, before this method returns, so
  // lambdas that capture a test's locals by reference are fine.
  std::unique_ptr<X86Machine> Fragment(const std::function<bool(LadderX86Compiler&)>& body) {
    const x86test::Fragment fragment = BuildFragment(GetParam(), body);
    // An EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(fragment.built) << ::testing::PrintToString(fragment.lines);
    return LoadMachine(GetParam(), fragment.file, fragment.dataStart);
  }
};

TEST_P(X86Run, EmptyProgramReturnsWithTheCallersRegisters) {
  auto machine = Compiled({});
  ASSERT_TRUE(machine);
  // RunScan itself fails when a register is not restored, so no separate comparison is needed.
  // Further scans show that the first left the machine in a state it can be entered from again.
  EXPECT_TRUE(machine->RunScans(3)) << Describe(*machine);
}

TEST_P(X86Run, MachineFlagsWritesOutsideTheAreasAndLostRegisters) {
  // The guards themselves: a store one word past the local registers, and
  // a program that returns without restoring SI.
  auto outside = Fragment([](LadderX86Compiler& c) {
    c.emit_load_area(c.AreaFrameOffset(kLocal));
    // The area holds 2048 words, so its last word is at byte 4094 and this store at 4096 is the
    // first one outside.
    c.emit_store_ax(2 * 2048);
    return true;
  });
  EXPECT_FALSE(outside->RunScan());
  ASSERT_EQ(outside->Violations().size(), 1u);
  EXPECT_NE(outside->Violations()[0].find("past the end of area 3"), std::string::npos) << outside->Violations()[0];
  // A read one word past them, and one past the last timer.
  for (const auto& [area, end] : {std::pair{kLocal, 2 * 2048}, std::pair{kTimers, 4 * 64}}) {
    // The init captures copy area and end into ordinary variables, because a lambda cannot capture
    // structured bindings before C++20.
    auto reading = Fragment([area = area, end = end](LadderX86Compiler& c) {
      c.emit_load_area(c.AreaFrameOffset(area));
      c.emit_load_ax(end);
      return true;
    });
    EXPECT_FALSE(reading->RunScan());
    ASSERT_EQ(reading->Violations().size(), 1u) << reading->Fault();
    // Comparing rfind from position 0 with 0 tests that the message starts with this text, so a
    // violation reported as a write would not pass.
    EXPECT_EQ(reading->Violations()[0].rfind("read of 2 bytes", 0), 0u) << reading->Violations()[0];
    EXPECT_NE(reading->Violations()[0].find("past the end of area " + std::to_string(area)), std::string::npos)
        << reading->Violations()[0];
  }

  // Pops the top stack word into SI, adds one and pushes it back. The stack stays balanced, so the
  // program still returns normally, but the exit code then restores an SI that is one too high.
  // This shows up in Fault, not in Violations.
  auto lostSi = Fragment([](LadderX86Compiler& c) { return c.Put({x86::Pop(x86::SI), x86::Inc(x86::SI), x86::Push(x86::SI)}); });
  EXPECT_FALSE(lostSi->RunScan());
  EXPECT_NE(lostSi->Fault().find("not restored"), std::string::npos) << lostSi->Fault();
}

TEST_P(X86Run, FloatConstantLoadAndStoreThroughTheX87) {
  // -12.625 has an exact binary form, so the comparisons below can demand equality.
  PARAMETER constant = FloatConst(-12.625f);
  PARAMETER floatRegister = Param(kParamFloatRegister, 10);
  auto machine = Fragment([&](LadderX86Compiler& c) { return c.emit_load_float(&constant) && c.emit_store_float(&floatRegister); });
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  EXPECT_EQ(machine->Float(kLocal, 20), -12.625f);
  // The rewritten interrupts run again on the next scan.
  machine->SetFloat(kLocal, 20, 0.0f);
  // The register was zeroed first, so this scan has to store the value again to pass.
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  EXPECT_EQ(machine->Float(kLocal, 20), -12.625f);
}

TEST_P(X86Run, IntegersAndLongsConvertThroughFloats) {
  // integer register 1 -> float register 4; float register 4 -> integer
  // register 7 (service 0x40, truncating); long register 8 -> float 12.
  PARAMETER integer = Param(kParamRegister, 1);
  // Floats and longs take two registers each: 4 and 5 here, 8 and 9 for the long, 12 and 13 for
  // its float. The chosen numbers do not overlap, so no conversion overwrites the source of
  // another.
  PARAMETER floatRegister = Param(kParamFloatRegister, 4);
  PARAMETER backToInteger = Param(kParamRegister, 7);
  PARAMETER longRegister = Param(kParamLongRegister, 8);
  PARAMETER longAsFloat = Param(kParamFloatRegister, 12);
  auto machine = Fragment([&](LadderX86Compiler& c) {
    return c.emit_load_float(&integer) && c.emit_store_float(&floatRegister) && c.emit_load_float(&floatRegister) &&
           c.emit_store_float(&backToInteger) && c.emit_load_float(&longRegister) && c.emit_store_float(&longAsFloat);
  });
  machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(-300));
  // 100000 does not fit in 16 bits, so the conversion is right only if both words are loaded.
  machine->SetDword(kLocal, 16, 100000);
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  EXPECT_EQ(machine->Float(kLocal, 8), -300.0f);
  EXPECT_EQ(static_cast<std::int16_t>(machine->Word(kLocal, 14)), -300);
  EXPECT_EQ(machine->Float(kLocal, 24), 100000.0f);
}

TEST_P(X86Run, CosineServiceGetsTheDoubleAndReturnsInSt0) {
  PARAMETER source = FloatConst(0.0f);
  PARAMETER target = Param(kParamFloatRegister, 2);
  auto machine = Fragment([&](LadderX86Compiler& c) {
    // The service takes its argument from what this load leaves on the x87 stack, so the call has
    // to follow directly. The cosine of 0 is 1, which cannot be mistaken for the argument stored
    // back unchanged.
    if (!c.emit_load_float(&source)) return false;
    c.emit_service_call(0);
    return c.emit_store_float(&target);
  });
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  EXPECT_EQ(machine->Float(kLocal, 4), 1.0f);
}

TEST_P(X86Run, ExtendToLongSignExtendsIn16BitAndZeroExtendsIn32Bit) {
  PARAMETER word = Param(kParamRegister, 1);
  PARAMETER wide = Param(kParamLongRegister, 4);
  auto machine = Fragment([&](LadderX86Compiler& c) {
    return c.load_operand(&word) && c.emit_extend_long() && c.store_operand(&wide);
  });
  machine->SetWord(kLocal, 2, 0xFFFF);
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  // The targets differ on purpose: 0xFFFF is taken as -1 in 16-bit code and as 65535 in 32-bit
  // code. Making the two agree would change one target's results.
  EXPECT_EQ(machine->Dword(kLocal, 8), GetParam().bits32 ? 0x0000FFFFu : 0xFFFFFFFFu);
}

TEST_P(X86Run, WriteBitOnADigitalOutputMarksTheModuleOnlyWhenTheBitChanges) {
  // Module 3 bit 5, set then cleared; the module's change-flag word is +2
  // of its 48-byte entry, the digital word +4.
  PARAMETER output = Param(kParamDigitalOutBit, 3, 5);
  PARAMETER indirectBit = Param(kParamDigitalOutBit, 3 | kIndirectBit, 9);  // bit number in register 9
  const int flags = 3 * 48 + 2;
  const int word = 3 * 48 + 4;
  for (bool indirect : {false, true}) {
    SCOPED_TRACE(indirect ? "bit number from a register" : "direct bit");
    PARAMETER* p = indirect ? &indirectBit : &output;
    for (int set : {1, 0}) {
      auto machine = Fragment([&](LadderX86Compiler& c) { return c.emit_write_bit(set, p); });
      machine->SetWord(kLocal, 18, 6);  // register 9 holds bit number 6 (1-based) = bit 5
      // Bit 5 starts in the opposite state and bit 0 is set, so the write has to change the one
      // and keep the other: 0x0001 becomes 0x0021 when setting, and 0x0021 becomes 0x0001 when
      // clearing.
      machine->SetWord(kModules, word, set ? 0x0001 : 0x0021);
      ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
      EXPECT_EQ(machine->Word(kModules, word), set ? 0x0021 : 0x0001);
      EXPECT_EQ(machine->Word(kModules, flags), 1) << "changed: flagged";
      // Cleared by hand so that the next scan, which writes the same bit value again, shows
      // whether it raises the flag itself.
      machine->SetWord(kModules, flags, 0);
      ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
      EXPECT_EQ(machine->Word(kModules, word), set ? 0x0021 : 0x0001);
      EXPECT_EQ(machine->Word(kModules, flags), 0) << "unchanged: not flagged";
    }
  }
}

TEST_P(X86Run, StoreOperandMarksAnalogOutputChannelAndClock) {
  PARAMETER source = Param(kParamIntConst, 0x1234);
  PARAMETER analogOut = Param(kParamAnalogOut, 1, 2);
  PARAMETER clock = Param(kParamClockRegister, 0, 3);
  PARAMETER local = Param(kParamRegister, 40);
  auto machine = Fragment([&](LadderX86Compiler& c) {
    // The constant is loaded once and stored three times, so marking a change must leave the value
    // in place for the store that follows.
    return c.load_operand(&source) && c.store_operand(&analogOut) && c.store_operand(&clock) && c.store_operand(&local);
  });
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  EXPECT_EQ(machine->Word(kModules, 48 + 4 + 4), 0x1234);
  // Channel 2 of module 1 sets bit 2 of the module's flag word, 1 << 2 = 4; its value is the third
  // word after the entry's +4.
  EXPECT_EQ(machine->Word(kModules, 48 + 2), 0x0004);
  EXPECT_EQ(machine->Word(kClock, 6), 0x1234);
  EXPECT_EQ(machine->Word(kClock, 14), 0x0001);
  EXPECT_EQ(machine->Word(kLocal, 80), 0x1234);
}

TEST_P(X86Run, IndirectLocalRegisterTakesTheNumberPlusOrMinusItsOffset) {
  // Register 5 holds the 1-based number 21 (register index 20); sub2 adds or
  // subtracts.
  struct Case {
    std::uint8_t sub2;
    int index;
  };
  // The top bit of sub2 selects subtraction and the rest is the distance: 0x05 gives 20 + 5 = 25
  // and 0x85 gives 20 - 5 = 15.
  for (const Case& k : {Case{0, 20}, Case{0x05, 25}, Case{0x85, 15}}) {
    SCOPED_TRACE(k.sub2);
    PARAMETER value = Param(kParamIntConst, 0x4321);
    PARAMETER target = Param(kParamRegister, 5 | kIndirectIndex, 0, k.sub2);
    auto machine = Fragment([&](LadderX86Compiler& c) { return c.load_operand(&value) && c.store_operand(&target); });
    machine->SetWord(kLocal, 10, 21);
    ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
    EXPECT_EQ(machine->Word(kLocal, 2 * k.index), 0x4321);
  }
}

TEST_P(X86Run, NetworkRegisterReadAndWriteThroughService3C) {
  // #NR100 of RTU 3: offset 36, block 0x41.
  PARAMETER network = Param(kParamNetRegister, 100, 0, 3);
  PARAMETER local = Param(kParamRegister, 3);
  PARAMETER constant = Param(kParamIntConst, 777);
  auto machine = Fragment([&](LadderX86Compiler& c) {
    return c.load_operand(&network) && c.store_operand(&local) && c.load_operand(&constant) &&
           c.store_operand(&network);
  });
  machine->SetNetworkWord(3, 0x41, 36, 555);
  ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
  // 555 here and 777 below show that the read was finished before the write to the same network
  // register.
  EXPECT_EQ(machine->Word(kLocal, 6), 555);
  EXPECT_EQ(machine->NetworkWord(3, 0x41, 36), 777);
  // One call for the read and one for the write; the local store must not use the service.
  EXPECT_EQ(machine->ServiceCalls(0x3C), 2);
}

TEST_P(X86Run, StoreBoolFollowsAx) {
  PARAMETER bit = Param(kParamRegisterBit, 6, 12);
  PARAMETER source = Param(kParamRegister, 1);
  auto machine = Fragment([&](LadderX86Compiler& c) { return c.load_operand(&source) && c.store_bool(&bit); });
  // One machine takes all four values, so the bit has to be cleared again after 7. 0x8000 has an
  // empty low byte and shows that the whole of AX is tested.
  for (std::uint16_t value : {0, 7, 0, 0x8000}) {
    machine->SetWord(kLocal, 2, value);
    ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
    EXPECT_EQ(machine->Word(kLocal, 12), value ? 0x1000 : 0) << value;
  }
}

// ---- rung networks over several scans ----

struct Network {
  const char* name;
  std::vector<Page> pages;
  int inputs;
  // Works out the coil's state from the same number that is written to register 1, where bit i is
  // contact i.
  std::function<bool(int)> expected;  // of the input bits
};

std::vector<Network> Networks() {
  // The expected functions copy this helper with [=], because they are called after Networks has
  // returned and a reference to it would dangle.
  auto bit = [](int inputs, int i) { return ((inputs >> i) & 1) != 0; };
  return {
      {"two in series", {{RungRow({RegisterContact(0), RegisterContact(1)}, RegisterCoil(0))}}, 2,
       [=](int x) { return bit(x, 0) && bit(x, 1); }},
      {"three in series, middle normally closed",
       {{RungRow({RegisterContact(0), RegisterContact(1, false), RegisterContact(2)}, RegisterCoil(0))}}, 3,
       [=](int x) { return bit(x, 0) && !bit(x, 1) && bit(x, 2); }},
      {"two in parallel",
       {{RungRow({RegisterContact(0, true, true)}, RegisterCoil(0)), Row{RegisterContact(1)}}}, 2,
       [=](int x) { return bit(x, 0) || bit(x, 1); }},
      {"three in parallel",
       {{RungRow({RegisterContact(0, true, true)}, RegisterCoil(0)), Row{RegisterContact(1, true, true)},
         Row{RegisterContact(2)}}},
       3, [=](int x) { return bit(x, 0) || bit(x, 1) || bit(x, 2); }},
      {"series then a parallel pair",
       {{RungRow({RegisterContact(0, true, true), RegisterContact(1, true, true)}, RegisterCoil(0)),
         Row{Empty(), RegisterContact(2)}}},
       3, [=](int x) { return bit(x, 0) && (bit(x, 1) || bit(x, 2)); }},
      {"a parallel pair of series pairs",
       {{RungRow({RegisterContact(0), RegisterContact(1, true, true)}, RegisterCoil(0)),
         Row{RegisterContact(2), RegisterContact(3)}}},
       4, [=](int x) { return (bit(x, 0) && bit(x, 1)) || (bit(x, 2) && bit(x, 3)); }},
      {"negated coil of a series pair",
       {{RungRow({RegisterContact(0), RegisterContact(1)}, [] {
           FUNCTYPE coil = RegisterCoil(0);
           // Code 50 inverts the coil: it is off for inputs 3 and on for 0, 1 and 2.
           coil.code = 50;
           return coil;
         }())}},
       2, [=](int x) { return !(bit(x, 0) && bit(x, 1)); }},
  };
}

TEST_P(X86Run, RungNetworksFollowTheirTruthTables) {
  for (const Network& network : Networks()) {
    SCOPED_TRACE(network.name);
    auto machine = Compiled(network.pages);
    ASSERT_TRUE(machine);
    // Every input combination, forwards and back, so each row follows a
    // different one.
    std::vector<int> order;
    // Two inputs give the order 0, 1, 2, 3, 3, 2, 1, 0. Output bits survive between scans, so a
    // coil that is not rewritten shows up when the condition changes in either direction.
    for (int x = 0; x < (1 << network.inputs); ++x) order.push_back(x);
    for (int x = (1 << network.inputs) - 1; x >= 0; --x) order.push_back(x);
    for (int x : order) {
      machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(x));
      ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
      EXPECT_EQ(machine->Word(kLocal, 4) & 1, network.expected(x) ? 1 : 0) << "inputs " << x;
    }
  }
}

TEST_P(X86Run, ParallelOutputsShareTheRungCondition) {
  auto machine = Compiled({{RungRow({RegisterContact(0), RegisterContact(1), Bar(), Bar(), Bar(true)}, RegisterCoil(0)),
                            Row{Empty(), Empty(), Empty(), Empty(), Empty(), RegisterCoil(1)}}});
  ASSERT_TRUE(machine);
  // The closing 1 comes after 3, so both coils have to drop out again. The second coil hangs on
  // the link down from the last Bar, past both contacts.
  for (int x : {0, 1, 2, 3, 1}) {
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(x));
    ASSERT_TRUE(machine->RunScan()) << Describe(*machine);
    const int expected = x == 3 ? 3 : 0;
    EXPECT_EQ(machine->Word(kLocal, 4) & 3, expected) << x;
  }
}

// gtest needs distinct suffixes within a suite, and this one depends on bits32 alone, so two
// models of the same width would clash.
INSTANTIATE_TEST_SUITE_P(Models, X86Run, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

}  // namespace
