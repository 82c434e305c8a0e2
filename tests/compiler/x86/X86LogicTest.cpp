// The logic, rotate and BCD functions: run in the emulated RTU over tables of
// words at the edges (both models for the logic and rotations, 16-bit code
// for BCD, with invalid BCD digits and values beyond four digits), their
// exact bytes and ndisasm's reading, the operand types they accept, and the
// refusals with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "HexText.h"
#include "RefusedCell.h"
#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using testsupport::Hex;

using namespace x86test;
using namespace compilertest;

// Element codes of the functions under test. The word functions run on both models, while the two
// BCD conversions exist in 16-bit code only and have their own fixture.
constexpr std::uint8_t kInvert = 122, kAnd = 123, kOr = 124, kNand = 125, kNor = 126, kXor = 127;
constexpr std::uint8_t kRotateLeft = 162, kRotateRight = 163, kBcdToBinary = 176, kBinaryToBcd = 177;
// The order fixes the rungs of the edge-value test: entry i writes register 30 + i.
constexpr std::uint8_t kWordFunctions[] = {kInvert, kAnd, kOr, kNand, kNor, kXor, kRotateLeft, kRotateRight};

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
// Float and long registers share the local area and are numbered by word, so number n starts at
// byte 2n and also covers word n + 1. Tests that mix types must leave room for the second word.
PARAMETER FloatReg(int n) { return Param(kParamFloatRegister, n); }
PARAMETER LongReg(int n) { return Param(kParamLongRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }

std::uint16_t RotateLeft(std::uint16_t value, int count) {
  count &= 15;
  // The value is promoted to int, and the cast drops what was shifted beyond 16 bits: 0x8001 by 1
  // gives 0x10002 | 0x0001, cut to 0x0003. For a count of 0 both shifts are by 0, and the OR
  // leaves the value as it was.
  return static_cast<std::uint16_t>(value << count | value >> ((16 - count) & 15));
}

// A right rotation by n equals a left one by 16 - n: 0x0001 right by 1 goes left by 15 to 0x8000.
// A count of 0 becomes 16, which RotateLeft masks back to 0.
std::uint16_t RotateRight(std::uint16_t value, int count) { return RotateLeft(value, 16 - (count & 15)); }

// The result of each word function on a and b, as the ladder means it.
std::uint16_t Expected(std::uint8_t code, std::uint16_t a, std::uint16_t b) {
  // The complements are cast because ~ works on int and would set bits above the word. The
  // rotations get b whole and reduce it themselves. The default stands for rotate right, so
  // another code passed in here would silently be treated as one.
  switch (code) {
    case kInvert: return static_cast<std::uint16_t>(~a);
    case kAnd: return a & b;
    case kOr: return a | b;
    case kNand: return static_cast<std::uint16_t>(~(a & b));
    case kNor: return static_cast<std::uint16_t>(~(a | b));
    case kXor: return a ^ b;
    case kRotateLeft: return RotateLeft(a, b);
    default: return RotateRight(a, b);
  }
}

// Splits the rungs into pages of seven rows at most, so eight rungs make a page of seven and a
// page of one. No rows give no pages.
std::vector<Page> Pages(const std::vector<Row>& rows) {
  std::vector<Page> pages;
  for (std::size_t i = 0; i < rows.size(); i += 7)
    pages.emplace_back(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(rows.size(), i + 7)));
  return pages;
}

class X86Logic : public ::testing::TestWithParam<X86Target> {
 protected:
  std::unique_ptr<X86Machine> Load(const std::vector<Row>& rows) { return CompileAndLoad(folder, Pages(rows), GetParam()); }
  // Runs one scan of the loaded program. A fault or a recorded violation is printed with the
  // failure, and the test goes on to its comparisons.
  void Scan(X86Machine& machine) {
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
  }
  testsupport::TempFolder folder;
};

// One rung per word function: R30 + i <- function i of R1 (and R2).
TEST_P(X86Logic, WordFunctionsOverEdgeValues) {
  std::vector<Row> rows;
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t code = kWordFunctions[i];
    // Inversion has one source, so its cell must not be given a third operand. With eight rungs
    // the program also runs over a page boundary.
    rows.push_back(RungRow({}, code == kInvert ? CellOf(code, {Reg(30 + i), Reg(1)}) : CellOf(code, {Reg(30 + i), Reg(1), Reg(2)})));
  }
  auto machine = Load(rows);
  ASSERT_TRUE(machine);
  // The second word is both a mask and a rotate count, so the table mixes the two. Counts beyond a
  // word's width must act modulo 16: 16 leaves the value alone, 17 acts as 1 and 0xFFFF as 15.
  // 0x0100 has a zero low byte, and since the code rotates by cl, it must leave the value alone
  // too.
  const std::uint16_t pairs[][2] = {
      {0x00FF, 0x0F0F}, {0x0000, 0x0000}, {0xFFFF, 0xFFFF}, {0x8001, 1},      {0x0001, 1},
      {0x8001, 15},     {0x1234, 16},     {0x1234, 17},     {0x1234, 0xFFFF}, {0xA5A5, 0x5A5A},
      {0x8000, 0},      {0x7FFF, 0x8000}, {0x4321, 4},      {0x4321, 12},     {0x1234, 0x0100},
  };
  for (const auto& pair : pairs) {
    // kLocal is addressed in bytes, so R1 lies at 2, R2 at 4 and the results from R30 on at 60.
    machine->SetWord(kLocal, 2, pair[0]);
    machine->SetWord(kLocal, 4, pair[1]);
    Scan(*machine);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(machine->Word(kLocal, 60 + 2 * i), Expected(kWordFunctions[i], pair[0], pair[1]))
          << "code " << int(kWordFunctions[i]) << " of " << std::hex << pair[0] << ", " << pair[1];
    EXPECT_EQ(machine->Word(kLocal, 2), pair[0]) << "the operands stay as they were";
    EXPECT_EQ(machine->Word(kLocal, 4), pair[1]);
  }
}

TEST_P(X86Logic, ConstantsOutputsAndTheirChangeFlags) {
  // Constants as sources and module outputs as targets. Writing an output must also set its change
  // flag, which has no counterpart for the local registers.
  auto machine = Load({
      RungRow({}, CellOf(kAnd, {Reg(30), Reg(1), LongConst(0x0F0F)})),  // a long constant that fits a word
      RungRow({}, CellOf(kNand, {Reg(31), IntConst(0x00FF), IntConst(0x0F0F)})),
      RungRow({}, CellOf(kNor, {Reg(32), IntConst(0), IntConst(0)})),
      RungRow({}, CellOf(kRotateLeft, {Reg(33), IntConst(0x8001), IntConst(1)})),
      RungRow({}, CellOf(kRotateRight, {Reg(34), IntConst(0x0001), IntConst(1)})),
      RungRow({}, CellOf(kOr, {Param(kParamDigitalOutWord, 0), Reg(1), IntConst(0x0100)})),
      RungRow({}, CellOf(kInvert, {Param(kParamAnalogOut, 1, 2), Reg(1)})),
  });
  ASSERT_TRUE(machine);
  // From 0x3C3C come 0x3C3C & 0x0F0F = 0x0C0C, 0x3C3C | 0x0100 = 0x3D3C for the digital output and
  // ~0x3C3C = 0xC3C3 for the analog one.
  machine->SetWord(kLocal, 2, 0x3C3C);
  Scan(*machine);
  EXPECT_EQ(machine->Word(kLocal, 60), 0x0C0C);
  EXPECT_EQ(machine->Word(kLocal, 62), 0xFFF0);
  EXPECT_EQ(machine->Word(kLocal, 64), 0xFFFF);
  EXPECT_EQ(machine->Word(kLocal, 66), 0x0003);
  EXPECT_EQ(machine->Word(kLocal, 68), 0x8000);
  // In an entry the change flags are the word at 2 and the values begin at 4. Channel 2 of module
  // 1 is therefore at 48 + 4 + 2 * 2 = 56, and its flag is bit 2 of the word at 50.
  const int entry = 48;  // module table entries on this firmware
  EXPECT_EQ(machine->Word(kModules, 4), 0x3D3C) << "the digital output word";
  EXPECT_EQ(machine->Word(kModules, 2), 1) << "the digital module's change flag";
  EXPECT_EQ(machine->Word(kModules, entry + 4 + 2 * 2), 0xC3C3) << "analog output channel 2";
  EXPECT_EQ(machine->Word(kModules, entry + 2), 1 << 2) << "the analog channel's change bit";
}

TEST_P(X86Logic, Refusals) {
  const std::string logic = "  Logic Func: parameter type checking error";
  const std::string shift = "  Bit Shift Func: parameter type checking error";
  // The operands must be words and the target writable. The type alone does not decide: a long
  // constant is accepted while its value fits a word, as 0x0F0F does in the test above, and
  // refused at 100000. The message depends on the function, since rotations report themselves as
  // bit shifts.
  const RefusedCase refusals[] = {
      {"AND with a long register", CellOf(kAnd, {Reg(30), LongReg(10), Reg(2)}), logic},
      {"OR with a long constant beyond a word", CellOf(kOr, {Reg(30), Reg(1), LongConst(100000)}), logic},
      {"XOR with a bit", CellOf(kXor, {Reg(30), Reg(1), Param(kParamRegisterBit, 2, 3)}), logic},
      {"NOR into a long register", CellOf(kNor, {LongReg(30), Reg(1), Reg(2)}), logic},
      {"invert into a float register", CellOf(kInvert, {FloatReg(30), Reg(1)}), logic},
      {"invert of a float", CellOf(kInvert, {Reg(30), FloatReg(20)}), logic},
      {"AND into an input", CellOf(kAnd, {Param(kParamDigitalInWord, 0), Reg(1), Reg(2)}), logic},
      {"NAND into a constant", CellOf(kNand, {IntConst(3), Reg(1), Reg(2)}), logic},
      {"rotate by a float", CellOf(kRotateLeft, {Reg(30), Reg(1), FloatReg(20)}), shift},
      {"rotate a long", CellOf(kRotateRight, {Reg(30), LongReg(10), IntConst(1)}), shift},
      {"rotate into an input", CellOf(kRotateLeft, {Param(kParamAnalogIn, 0, 1), Reg(1), IntConst(1)}), shift},
  };
  ExpectEachRefused(CellCompile(GetParam()), refusals);
}

// Runs every X86Logic test once per model, with the model named in the test's suffix.
INSTANTIATE_TEST_SUITE_P(Models, X86Logic, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

// ---- exact bytes ----

TEST(X86LogicBytes, EachFunctionLoadsOperatesAndStores) {
  // R1, R2 -> R3: load p2 (R2 at 4); push; load p1 (R1 at 2); pop; op; store p0 (R3 at 6).
  const std::string r1 = "C4 5E 0E 26 8B 87 02 00", r2 = "C4 5E 0E 26 8B 87 04 00", r3 = "C4 5E 0E 26 89 47 06";
  // The 32-bit loads widen the word with movzx, so the upper half of eax starts at zero. The store
  // writes only ax, so whatever the operation leaves in the upper half never reaches the register
  // area.
  const std::string w1 = "8B 5D 10 0F B7 83 02 00 00 00", w2 = "8B 5D 10 0F B7 83 04 00 00 00", w3 = "8B 5D 10 66 89 43 06";
  // The second operand is loaded first and pushed, which leaves the first one in ax when the
  // operation starts. For the rotations that order matters: the count is popped into cx and the
  // value must be in ax. In 32-bit code they carry the 66 prefix, as rotating eax would move bits
  // into the upper half instead of around the word.
  const struct {
    std::uint8_t code;
    bool bits32;
    std::string bytes;
  } cases[] = {
      {kInvert, false, r1 + " F7 D0 " + r3},
      {kAnd, false, r2 + " 50 " + r1 + " 5A 23 C2 " + r3},
      {kOr, false, r2 + " 50 " + r1 + " 5A 0B C2 " + r3},
      {kNand, false, r2 + " 50 " + r1 + " 5A 23 C2 F7 D0 " + r3},
      {kNor, false, r2 + " 50 " + r1 + " 5A 0B C2 F7 D0 " + r3},
      {kXor, false, r2 + " 50 " + r1 + " 5A 33 C2 " + r3},
      {kRotateLeft, false, r2 + " 50 " + r1 + " 59 D3 C0 " + r3},
      {kRotateRight, false, r2 + " 50 " + r1 + " 59 D3 C8 " + r3},
      {kInvert, true, w1 + " F7 D0 " + w3},
      {kAnd, true, w2 + " 50 " + w1 + " 5A 23 C2 " + w3},
      {kOr, true, w2 + " 50 " + w1 + " 5A 0B C2 " + w3},
      {kNand, true, w2 + " 50 " + w1 + " 5A 23 C2 F7 D0 " + w3},
      {kNor, true, w2 + " 50 " + w1 + " 5A 0B C2 F7 D0 " + w3},
      {kXor, true, w2 + " 50 " + w1 + " 5A 33 C2 " + w3},
      {kRotateLeft, true, w2 + " 50 " + w1 + " 59 66 D3 C0 " + w3},
      {kRotateRight, true, w2 + " 50 " + w1 + " 59 66 D3 C8 " + w3},
      {kBcdToBinary, false,
       r1 + " 50 B1 0C D3 C8 25 0F 00 B9 E8 03 F7 E1 89 C3 58 50 86 E0 25 0F 00 B9 64 00 F7 E1 01 C3 58 50 B1 04 D3 C8"
            " 25 0F 00 B9 0A 00 F7 E1 01 C3 58 25 0F 00 01 D8 " + r3},
      {kBinaryToBcd, false,
       r1 + " BA 00 00 B9 E8 03 F7 F1 B1 0C D3 C0 89 C3 89 D0 B1 64 F6 F1 08 C7 88 E0 B4 00 B1 0A F6 F1 86 E3 B1 04"
            " D3 C0 08 C3 89 D8 " + r3},
  };
  for (const auto& c : cases) {
    // Inversion and the two conversions take one source; the other functions take two.
    const FUNCTYPE cell = c.code == kInvert || c.code == kBcdToBinary || c.code == kBinaryToBcd
                              ? CellOf(c.code, {Reg(3), Reg(1)})
                              : CellOf(c.code, {Reg(3), Reg(1), Reg(2)});
    EXPECT_EQ(Hex(GeneratedBytes(c.bits32, cell)), c.bytes) << int(c.code) << (c.bits32 ? " 32-bit" : " 16-bit");
  }
}

TEST(X86LogicBytes, TheDisassemblerReadsTheSequences) {
  const struct {
    std::uint8_t code;
    bool bits32;
    // One 16-bit load is 3 + 5 = 8 bytes. For two sources in 32-bit code it is two loads of 10
    // bytes and the push between them, 21 in all. The value must fall on an instruction boundary,
    // or ndisasm would misread everything after it.
    std::size_t skip;  // the loads before the sequence
    std::size_t length;
    const char* text;
  } cases[] = {
      {kBcdToBinary, false, 8, 51,
       "push ax; mov cl,0xc; ror ax,cl; and ax,0xf; mov cx,0x3e8; mul cx; mov bx,ax; pop ax; push ax; xchg ah,al; "
       "and ax,0xf; mov cx,0x64; mul cx; add bx,ax; pop ax; push ax; mov cl,0x4; ror ax,cl; and ax,0xf; mov cx,0xa; "
       "mul cx; add bx,ax; pop ax; and ax,0xf; add ax,bx"},
      {kBinaryToBcd, false, 8, 40,
       "mov dx,0x0; mov cx,0x3e8; div cx; mov cl,0xc; rol ax,cl; mov bx,ax; mov ax,dx; mov cl,0x64; div cl; "
       "or bh,al; mov al,ah; mov ah,0x0; mov cl,0xa; div cl; xchg ah,bl; mov cl,0x4; rol ax,cl; or bl,al; mov ax,bx"},
      {kRotateLeft, true, 21, 4, "pop ecx; rol ax,cl"},
      {kRotateRight, true, 21, 4, "pop ecx; ror ax,cl"},
      {kNand, true, 21, 5, "pop edx; and eax,edx; not eax"},
  };
  for (const auto& c : cases) {
    const FUNCTYPE cell = c.code == kBcdToBinary || c.code == kBinaryToBcd ? CellOf(c.code, {Reg(3), Reg(1)})
                                                                          : CellOf(c.code, {Reg(3), Reg(1), Reg(2)});
    const std::vector<std::uint8_t> bytes = GeneratedBytes(c.bits32, cell);
    // Asserted before slicing, because the iterators below would otherwise pass the end of a
    // shorter sequence.
    ASSERT_GE(bytes.size(), c.skip + c.length) << int(c.code);
    const std::vector<std::uint8_t> sequence(bytes.begin() + static_cast<long>(c.skip),
                                             bytes.begin() + static_cast<long>(c.skip + c.length));
    EXPECT_EQ(JoinText(Disassemble(sequence, c.bits32)), c.text) << int(c.code);
  }
}

// ---- BCD, 16-bit code ----

class X86Bcd : public ::testing::Test {
 protected:
  // A default X86Target selects 16-bit code, the only mode that accepts the BCD functions.
  std::unique_ptr<X86Machine> Load(const std::vector<Row>& rows) { return CompileAndLoad(folder, Pages(rows), X86Target{}); }
  void Scan(X86Machine& machine) {
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
  }
  testsupport::TempFolder folder;
};

TEST_F(X86Bcd, ConversionsOfEdgeValuesAndInvalidDigits) {
  // R30 <- BCD of R1; R31 <- binary of R2.
  auto machine = Load({RungRow({}, CellOf(kBinaryToBcd, {Reg(30), Reg(1)})),
                       RungRow({}, CellOf(kBcdToBinary, {Reg(31), Reg(2)}))});
  ASSERT_TRUE(machine);
  // The thousands come from an unsigned division by 1000, and only the low four bits of the
  // quotient survive. 15999 gives 15 and so 0xF999, 16000 gives 16 and so a zero digit, and 65535
  // gives 65 = 0x41, which leaves 1 and then 535: 0x1535. Values above 9999 are thus converted
  // without an error.
  const std::uint16_t toBcd[][2] = {
      {1234, 0x1234}, {0, 0x0000},     {9999, 0x9999},     {1, 0x0001},      {10, 0x0010},     {100, 0x0100},
      {1000, 0x1000}, {9000, 0x9000},  {909, 0x0909},      {10000, 0xA000},  {15999, 0xF999},  {16000, 0x0000},
      {65535, 0x1535}, {32768, 0x0768} /* the word 0x8000: the division is unsigned */,
  };
  for (const auto& c : toBcd) {
    machine->SetWord(kLocal, 2, c[0]);
    Scan(*machine);
    EXPECT_EQ(machine->Word(kLocal, 60), c[1]) << "binary to BCD of " << c[0];
  }
  // Each nibble counts with its weight whatever its value: no digit is refused.
  const std::uint16_t toBinary[][2] = {
      {0x1234, 1234}, {0x0000, 0},    {0x9999, 9999}, {0x00A0, 100},  {0x000F, 15},
      {0x0F00, 1500}, {0xA000, 10000}, {0xFFFF, 16665}, {0x0909, 909},  {0x1000, 1000},
  };
  // The largest input, 0xFFFF, gives 15 * (1000 + 100 + 10 + 1) = 16665, which still fits a word,
  // so no input overflows.
  for (const auto& c : toBinary) {
    machine->SetWord(kLocal, 4, c[0]);
    Scan(*machine);
    EXPECT_EQ(machine->Word(kLocal, 62), c[1]) << "BCD to binary of 0x" << std::hex << c[0];
  }
}

TEST_F(X86Bcd, FourDigitValuesGoAndComeBack) {
  // The second rung reads R30, which the first has just written, so one scan makes the whole round
  // trip. Swapping the rungs would compare against the digits of the previous value.
  auto machine = Load({RungRow({}, CellOf(kBinaryToBcd, {Reg(30), Reg(1)})),
                       RungRow({}, CellOf(kBcdToBinary, {Reg(31), Reg(30)}))});
  ASSERT_TRUE(machine);
  // Stops the loop after five wrong values, so that a broken conversion does not report hundreds
  // of failures.
  int wrong = 0;
  // A step prime to 10 meets every digit in every place; 9999 ends it.
  for (int value = 0; value <= 9999 && wrong < 5; value = value == 9999 ? 10000 : std::min(value + 41, 9999)) {
    // Steps of 41 reach 9963; the next would be 10004 and is cut to 9999, after which the loop
    // sets 10000 and ends.
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(value));
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    // Builds the expected digits arithmetically, apart from the generated division: 1234 gives 1
    // << 12 | 2 << 8 | 3 << 4 | 4 = 0x1234.
    const int digits = value / 1000 << 12 | value / 100 % 10 << 8 | value / 10 % 10 << 4 | value % 10;
    if (machine->Word(kLocal, 60) != digits || machine->Word(kLocal, 62) != value) {
      ADD_FAILURE() << value << " gives 0x" << std::hex << machine->Word(kLocal, 60) << " and back "
                    << std::dec << machine->Word(kLocal, 62);
      ++wrong;
    }
  }
}

TEST_F(X86Bcd, TheSourcesTypeIsNotAskedItsFirstWordIsTaken) {
  auto machine = Load({RungRow({}, CellOf(kBcdToBinary, {Reg(30), FloatReg(10)})),
                       RungRow({}, CellOf(kBinaryToBcd, {Param(kParamDigitalOutWord, 0), LongReg(12)}))});
  ASSERT_TRUE(machine);
  // Float register 10 starts at byte 20 and the low word comes first in memory, so the conversion
  // reads 0x1234 and ignores 0x40E0.
  machine->SetDword(kLocal, 20, 0x40E01234);  // a float whose low word spells 1234
  // Long register 12 starts at byte 24. Its low word 0x0425 is 1061, and the 7 in the high word
  // must not show in the result.
  machine->SetDword(kLocal, 24, 0x00070425);  // a long whose low word is 1061
  Scan(*machine);
  EXPECT_EQ(machine->Word(kLocal, 60), 1234);
  EXPECT_EQ(machine->Word(kModules, 4), 0x1061);
  EXPECT_EQ(machine->Word(kModules, 2), 1) << "the output's change flag";
}

TEST_F(X86Bcd, Refusals) {
  // Only the target is checked here, with two kinds of message. Inputs and constants are refused
  // as not writable, while floats, longs and bits can be written but are not integer words, so the
  // function names itself in the line.
  const RefusedCase refusals[] = {
      {"BCD into an input", CellOf(kBcdToBinary, {Param(kParamDigitalInWord, 0), Reg(1)}),
       "  Error: Output is not writable"},
      {"BCD into a float", CellOf(kBcdToBinary, {FloatReg(30), Reg(1)}),
       "  BCD-Bin Func: can only accept integer parameters"},
      {"binary into a constant", CellOf(kBinaryToBcd, {IntConst(7), Reg(1)}),
       "  Error: Output is not writable"},
      {"binary into a long", CellOf(kBinaryToBcd, {LongReg(30), Reg(1)}),
       "  Bin-BCD Func: can only accept integer parameters"},
      {"binary into a bit", CellOf(kBinaryToBcd, {Param(kParamRegisterBit, 30, 2), Reg(1)}),
       "  Bin-BCD Func: can only accept integer parameters"},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

// The element rows keep the real-mode sequences out of 32-bit code.
TEST_F(X86Bcd, RefusedIn32BitCode) {
  // Both conversions give this same line, whatever the operands, which are ones that the 16-bit
  // tests accept.
  const std::string vk51 = "ERROR: This function not yet supported by VK-51 compiler";
  const RefusedCase refusals[] = {
      {"BCD to binary", CellOf(kBcdToBinary, {Reg(30), Reg(1)}), vk51},
      {"binary to BCD", CellOf(kBinaryToBcd, {Reg(30), Reg(1)}), vk51},
  };
  ExpectEachRefused(CellCompile(X86Target{true}), refusals);
}

}  // namespace
