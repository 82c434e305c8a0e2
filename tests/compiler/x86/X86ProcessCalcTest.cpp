// The process calculations: PID blocks run in the emulated RTU (both models
// for the advanced block, 16-bit code for the plain one, which 32-bit code
// refuses), their exact bytes, the block-number limits by firmware; AGA-8
// and steam flow by their exact bytes (the emulator has no firmware
// calculation to call) and their refusals with their lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "HexText.h"
#include "RefusedCell.h"
#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using testsupport::Hex;

using namespace x86test;
using namespace compilertest;
using Lines = std::vector<std::string>;

constexpr std::uint8_t kPid = 112, kPidAdvanced = 220, kAga8Gross = 130, kSteamFlow = 132, kAga8Detail = 189;

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER FloatReg(int n) { return Param(kParamFloatRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }

// Keeps, in their order, the lines that report a problem and drops the rest of the compiler's
// output. The search is case sensitive, so "rror" finds both "Error" and "error" but not "ERROR".
// The PID, AGA-8 and steam prefixes are needed for lines without that word, such as "  PID: max 16
// blocks allowed".
Lines Errors(const Lines& lines) {
  Lines errors;
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("ERROR") != std::string::npos ||
        line.find("PID:") != std::string::npos || line.find("AGA-8 Calc") != std::string::npos ||
        line.find("Steam Flow") != std::string::npos)
      errors.push_back(line);
  return errors;
}

// Takes an ordinary contact and replaces its code and operand, so that the rung's condition is a
// bit of R1 which a test can switch between scans.
FUNCTYPE RegisterContact(int bit) {
  FUNCTYPE cell = Contact(1);
  cell.code = 18;
  cell.param[0] = Param(kParamRegisterBit, 1, static_cast<std::uint8_t>(bit));
  return cell;
}

// A PID cell as the dialogs write it: block, control variable, process
// variable R1, set point R2, Kp/Ki/Kd R3-R5, direct/reverse, auto/manual,
// raise, lower, dead bands R6/R7, slew R8, output max/min R9/R10, sample
// period, anti-reset bands R11/R12.
FUNCTYPE PidCell(std::uint8_t code, int block, PARAMETER control, PARAMETER reverse, PARAMETER manual,
                 PARAMETER raise, PARAMETER lower, int sample) {
  // These are parameters 0 to 16, common to both blocks: block 0, control 1, R1 to R5 at 2 to 6,
  // the four flags at 7 to 10, R6 to R10 at 11 to 15 and the sample period at 16. The order is
  // fixed, since the compiler finds each one by its index.
  FUNCTYPE cell = CellOf(code, {IntConst(block), control, Reg(1), Reg(2), Reg(3), Reg(4), Reg(5), reverse, manual,
                                raise, lower, Reg(6), Reg(7), Reg(8), Reg(9), Reg(10), IntConst(sample)});
  // Only the advanced block has the anti-reset bands, which follow the sample period as parameters
  // 17 and 18. The plain block leaves them as CellOf made them.
  if (code == kPidAdvanced) {
    cell.param[17] = Reg(11);
    cell.param[18] = Reg(12);
  }
  return cell;
}

// A valid block controlled by R20 with all four flags constant 0, for the tests where only the
// block number, the code or the target matters.
FUNCTYPE SimplePid(std::uint8_t code, int block) {
  return PidCell(code, block, Reg(20), IntConst(0), IntConst(0), IntConst(0), IntConst(0), 5);
}

// ---- PID in the emulated RTU ----

class X86Pid : public ::testing::TestWithParam<X86Target> {
 protected:
  void Scan(X86Machine& machine) {
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
  }
  // The machine is read by words, so the byte is taken from the word at the even offset below it:
  // offset 67 reads the word at 66 and shifts it right by 8, the high byte being the odd one. The
  // shift binds tighter than the mask.
  int Byte(X86Machine& machine, int offset) { return machine.Word(kPid8, offset & ~1) >> (8 * (offset & 1)) & 0xFF; }
  static constexpr int kPid8 = 8;  // the PID area
  testsupport::TempFolder folder;
};

// Four scans of one loaded program follow the block's life: enabled, flags changed, disabled,
// enabled again. The later scans rely on what the earlier ones left in the PID area, so their
// order matters.
TEST_P(X86Pid, AdvancedBlockWritesItsFieldsAndClearsEnableWhenFalse) {
  // Block 2; control variable analogue output module 1 channel 3; manual from
  // bit 2 of R13; reverse the constant 1; raise from bit 15 of R13; lower 0.
  const FUNCTYPE pid = PidCell(kPidAdvanced, 2, Param(kParamAnalogOut, 1, 3), IntConst(1),
                               Param(kParamRegisterBit, 13, 2), Param(kParamRegisterBit, 13, 15), IntConst(0), 7);
  auto machine = CompileAndLoad(folder, {{RungRow({RegisterContact(0)}, pid)}}, GetParam());
  ASSERT_TRUE(machine);
  machine->SetWord(kLocal, 2, 0x0001);  // the rung's condition
  // R1 is both the rung's condition and the process variable, so it must keep bit 0 set and gets
  // 1. The others get 0x102 to 0x10C, all different, so that a field filled from the wrong
  // register shows up.
  for (int r = 1; r <= 12; ++r) machine->SetWord(kLocal, 2 * r, static_cast<std::uint16_t>(r == 1 ? 1 : 0x100 + r));
  machine->SetWord(kLocal, 26, 0x0004);  // R13: manual set, raise clear
  // Each block takes 64 bytes and numbering starts at 1, so block n begins at 64 x (n - 1), and
  // block 2 at 64.
  const int a = 64;
  // The firmware's bytes are left alone.
  for (int offset : {6, 10, 24, 34, 50, 62}) machine->SetWord(kPid8, a + offset, 0xBEEF);
  Scan(*machine);
  EXPECT_EQ(Byte(*machine, a + 0), 1) << "enabled";
  EXPECT_EQ(Byte(*machine, a + 1), 1) << "manual";
  EXPECT_EQ(Byte(*machine, a + 2), 1) << "reverse";
  EXPECT_EQ(Byte(*machine, a + 3), 0) << "raise";
  EXPECT_EQ(Byte(*machine, a + 4), 0) << "lower";
  EXPECT_EQ(machine->Word(kPid8, a + 8), 7) << "sample period";
  // The ID holds the module in its upper digit and the channel in its lower one: output module 1
  // channel 3 is 0x0013.
  EXPECT_EQ(machine->Word(kPid8, a + 16), 0x0013) << "control variable ID";
  // Pairs of field offset and source register. The first two are crossed: the set point from R2 is
  // at 12, ahead of the process variable from R1 at 14.
  const int fields[][2] = {{12, 2}, {14, 1}, {18, 3}, {20, 4}, {22, 5}, {36, 6},
                           {38, 7}, {40, 8}, {42, 9}, {44, 10}, {46, 11}, {48, 12}};
  for (const auto& [offset, r] : fields)
    EXPECT_EQ(machine->Word(kPid8, a + offset), r == 1 ? 1 : 0x100 + r) << "offset " << offset;
  for (int offset : {6, 10, 24, 34, 50, 62}) EXPECT_EQ(machine->Word(kPid8, a + offset), 0xBEEF) << offset;
  EXPECT_EQ(machine->Word(kPid8, 0), 0) << "block 1 untouched";

  // The flags follow their bits.
  machine->SetWord(kLocal, 26, 0x8000);
  Scan(*machine);
  EXPECT_EQ(Byte(*machine, a + 1), 0) << "auto";
  EXPECT_EQ(Byte(*machine, a + 3), 1) << "raise";

  // A false scan clears only the enable byte.
  machine->SetWord(kLocal, 2, 0x0000);
  // The set point register changes while the rung is false. The block must still show 0x102 after
  // this scan and take 0x7777 only on the next true one, which proves that the fields are not
  // copied in between.
  machine->SetWord(kLocal, 4, 0x7777);
  Scan(*machine);
  EXPECT_EQ(Byte(*machine, a + 0), 0) << "disabled";
  EXPECT_EQ(machine->Word(kPid8, a + 12), 0x102) << "the set point as last written";
  EXPECT_EQ(machine->Word(kPid8, a + 16), 0x0013);
  EXPECT_EQ(Byte(*machine, a + 3), 1);

  machine->SetWord(kLocal, 2, 0x0001);
  Scan(*machine);
  EXPECT_EQ(Byte(*machine, a + 0), 1) << "enabled again";
  EXPECT_EQ(machine->Word(kPid8, a + 12), 0x7777);
}

INSTANTIATE_TEST_SUITE_P(Models, X86Pid, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

TEST(X86PidPlain, LocalRegisterControlAndConstantManualIn16BitCode) {
  testsupport::TempFolder folder;
  const FUNCTYPE pid = PidCell(kPid, 1, Reg(40), IntConst(0), IntConst(1), IntConst(0), IntConst(1), 5);
  // Blocks 1 and 16 are the two ends of the area. They sit on separate unconditional rungs, so one
  // scan writes both.
  auto machine = CompileAndLoad(folder, {{RungRow({}, pid), RungRow({}, SimplePid(kPid, 16))}}, X86Target{});
  ASSERT_TRUE(machine);
  machine->SetWord(kLocal, 2, 500);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // The flags are single bytes, read here in pairs: the enable byte is the low half of the word at
  // 0 and manual the high half, then reverse and raise share the word at 2. Lower is alone at 4,
  // hence the mask.
  EXPECT_EQ(machine->Word(8, 0), 0x0101) << "enabled, manual from the constant 1";
  EXPECT_EQ(machine->Word(8, 2), 0x0000) << "direct, no raise";
  EXPECT_EQ(machine->Word(8, 4) & 0xFF, 1) << "lower";
  // A local register's ID is 0x1000 plus its number: register 40 is 0x1028, and register 20 in
  // block 16 gives 0x1014.
  EXPECT_EQ(machine->Word(8, 16), 0x1028) << "local register 40";
  EXPECT_EQ(machine->Word(8, 14), 500);
  EXPECT_EQ(machine->Word(8, 46), 0) << "no anti-reset bands in the plain block";
  EXPECT_EQ(machine->Word(8, 15 * 64 + 16), 0x1014) << "block 16, the last of the area's 16";
  EXPECT_EQ(machine->Word(8, 15 * 64) & 0xFF, 1);
}

// ---- exact bytes ----

TEST(X86ProcessCalcBytes, PidBlockInBothCodeSizes) {
  // Block 1, control R20, constants 0 for the flags but manual, sample 5.
  const FUNCTYPE cell = PidCell(kPidAdvanced, 1, Reg(20), IntConst(0), IntConst(1), IntConst(0), IntConst(0), 5);
  {
    // Loads the pointer to the PID area. It recurs before the stores because the copies from the
    // registers use the same base register for the local area and overwrite it.
    const std::string area = "C4 5E 22 ";
    // A flag goes through a test of bit 0 even when it is a constant: the value is loaded, and one
    // of two stores writes 1 or 0. The first jump skips 8 bytes, the six-byte store of 1 and the
    // two-byte jump after it; the second skips the six-byte store of 0.
    auto flag = [&](int value, int offset) {
      char text[128];
      std::snprintf(text, sizeof text, "B8 %02X 00 %sA9 01 00 74 08 26 C6 87 %02X 00 01 EB 06 26 C6 87 %02X 00 00 ",
                    value, area.c_str(), offset, offset);
      return std::string(text);
    };
    // Copies register r into the field at the given offset, changing the pointer between load and
    // store. Only the low byte of each address is printed, its high byte being a fixed 00, so 2r
    // and the offset must stay below 256.
    auto word = [&](int r, int offset) {
      char text[128];
      std::snprintf(text, sizeof text, "C4 5E 0E 26 8B 87 %02X 00 %s26 89 87 %02X 00 ", 2 * r, area.c_str(), offset);
      return std::string(text);
    };
    // The true path sets enable, fills the fields and jumps over the false path, which only clears
    // enable. That jump is 12 bytes: 3 for the pointer, 6 for the store and 3 for the closing
    // jump. The control variable's ID 0x1014 appears low byte first, as 14 10.
    const std::string expected = area + "26 C6 87 00 00 01 " + flag(1, 1) + area + "B8 14 10 26 89 87 10 00 " +
                                 flag(0, 2) + flag(0, 3) + flag(0, 4) + area + "26 C7 87 08 00 05 00 " + word(2, 12) +
                                 word(1, 14) + word(3, 18) + word(4, 20) + word(5, 22) + word(6, 36) + word(7, 38) +
                                 word(8, 40) + word(9, 42) + word(10, 44) + word(11, 46) + word(12, 48) +
                                 "EB 0C " + area + "26 C6 87 00 00 00 E9 00 00";
    EXPECT_EQ(Hex(GeneratedBytes(false, cell)), expected);
  }
  {
    const std::string area = "8B 5D 24 ";
    // The same test and two stores with 32-bit addresses. Each store is now 7 bytes long, so the
    // jumps grow to 9 and 7.
    auto flag = [&](int value, int offset) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "B8 %02X 00 00 00 %sA9 01 00 00 00 74 09 C6 83 %02X 00 00 00 01 EB 07 C6 83 %02X 00 00 00 00 ",
                    value, area.c_str(), offset, offset);
      return std::string(text);
    };
    // The value is still a 16-bit word: the load widens it with zeros, and the operand-size prefix
    // 66 keeps the store to two bytes, so that the neighbouring field is not overwritten.
    auto word = [&](int r, int offset) {
      char text[128];
      std::snprintf(text, sizeof text, "8B 5D 10 0F B7 83 %02X 00 00 00 %s66 89 83 %02X 00 00 00 ", 2 * r, area.c_str(),
                    offset);
      return std::string(text);
    };
    // The fields and their order are those of the 16-bit code. The jump over the false path is 15
    // bytes here: 3 for the pointer, 7 for the store and 5 for the closing jump.
    const std::string expected = area + "C6 83 00 00 00 00 01 " + flag(1, 1) + area + "66 B8 14 10 66 89 83 10 00 00 00 " +
                                 flag(0, 2) + flag(0, 3) + flag(0, 4) + area + "66 C7 83 08 00 00 00 05 00 " +
                                 word(2, 12) + word(1, 14) + word(3, 18) + word(4, 20) + word(5, 22) + word(6, 36) +
                                 word(7, 38) + word(8, 40) + word(9, 42) + word(10, 44) + word(11, 46) + word(12, 48) +
                                 "EB 0F " + area + "C6 83 00 00 00 00 00 E9 00 00 00 00";
    EXPECT_EQ(Hex(GeneratedBytes(true, cell)), expected);
  }
}

TEST(X86ProcessCalcBytes, CalculationsPushCallAndStore) {
  // A float register Fn pushed: load DX:AX; push dx; push ax.
  auto push = [](int n) {
    // Both words of the float are pushed, the high one first, so that it lies on the stack in
    // memory order. As only low address bytes are printed, 2n + 2 must stay below 256; the largest
    // register pushed below is 68, at 136 and 138.
    char text[64];
    std::snprintf(text, sizeof text, "C4 5E 0E 26 8B 87 %02X 00 26 8B 97 %02X 00 52 50 ", 2 * n, 2 * n + 2);
    return std::string(text);
  };
  const std::string local = "C4 5E 0E ";
  // The float registers are numbered one apart and so overlap in memory. This does no harm,
  // because the cell is only compiled here and never run, and the different numbers identify each
  // operand in the bytes.
  FUNCTYPE gross = CellOf(kAga8Gross, {FloatReg(20), FloatReg(21), FloatReg(22), FloatReg(23), FloatReg(24),
                                        FloatReg(25), FloatReg(26), FloatReg(27), Reg(30)});
  std::string grossPushes;
  // Arguments are pushed last to first, so the loop runs down from 27. F20 is left out, since
  // parameter 0 is the destination and is stored only after the call.
  for (int n = 27; n >= 21; --n) grossPushes += push(n);
  FUNCTYPE detail = CellOf(kAga8Detail, {FloatReg(10), Reg(0)});
  std::string detailPushes;
  // One loop sets the 23 inputs, parameters 24 down to 2, and collects their pushes, which keeps
  // both in the same order. Parameter k is float register 20 + 2k, so the registers run from 24 to
  // 68.
  for (int k = 24; k >= 2; --k) {
    detail.param[k] = FloatReg(20 + 2 * k);
    detailPushes += push(20 + 2 * k);
  }
  // The flow result is parameter 4 here, not parameter 0. The density and the status are outputs
  // as well, but they are handed to the calculation as addresses.
  const FUNCTYPE steam =
      CellOf(kSteamFlow, {FloatReg(20), FloatReg(21), FloatReg(22), FloatReg(23), FloatReg(24), FloatReg(100), Reg(30)});
  const std::string steamPushes = push(23) + push(22) + push(21) + push(20);
  const struct {
    const char* name;
    FUNCTYPE cell;
    // The last byte of each head is the stack space released after the call: gross has seven
    // floats and a far pointer, 7 x 4 + 4 = 32 or 0x20; detail 23 x 4 + 4 = 96 or 0x60; steam four
    // floats and two pointers, 24 or 0x18.
    std::string head;  // everything before the store of the result
    int result;        // float register the result is stored in
  } cases[] = {
      // status R30 at offset 60: add bx,60
      {"AGA-8 gross", gross, grossPushes + local + "83 C3 3C 06 53 C4 5E 06 26 FF 5F 54 83 C4 20", 20},
      // status R0 at offset 0: no add
      {"AGA-8 detail", detail, detailPushes + local + "06 53 C4 5E 06 26 FF 5F 78 83 C4 60", 10},
      // density F100 at offset 200: add bx,200 with a word
      {"steam flow", steam,
       steamPushes + local + "81 C3 C8 00 06 53 " + local + "83 C3 3C 06 53 C4 5E 06 26 FF 5F 58 83 C4 18", 24},
  };
  for (const auto& c : cases) {
    const std::string bytes = Hex(GeneratedBytes(false, c.cell));
    // Stops the test when the code is shorter than the head, since the iterator arithmetic below
    // would otherwise run past the end of the bytes.
    ASSERT_GE(bytes.size(), c.head.size()) << c.name << ": " << bytes;
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << c.name;
    // The result is stored from st(0) into its float register.
    const std::vector<std::uint8_t> all = GeneratedBytes(false, c.cell);
    // Turns a length in text into a count of bytes. Each byte takes two digits and a space except
    // the last, which has no space, so 32 bytes are 95 characters and (95 + 1) / 3 = 32.
    const std::vector<std::uint8_t> store(all.begin() + static_cast<long>((c.head.size() + 1) / 3), all.end());
    const std::string text = JoinText(Disassemble(store, false));
    char address[32];
    // The store is looked for by its address, twice the register number: F20 gives 0x28. The
    // closing bracket is part of the search, so a longer address that starts with the same digits
    // does not match.
    std::snprintf(address, sizeof address, "0x%x]", 2 * c.result);
    EXPECT_NE(text.find(address), std::string::npos) << c.name << ": " << text;
  }
}

// ---- limits, gating and refusals ----

struct Outcome {
  bool compiled;
  // Holds only the lines that pass Errors, so a successful compilation is expected to leave it
  // empty whatever else was printed.
  Lines errors;
  int maxFirmware;
  std::string maxFeature;
};

Outcome CompileOne(const FUNCTYPE& cell, X86Target target) {
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(folder, {{RungRow({}, cell)}}, target);
  return {program.Compiled(), Errors(program.lines), program.file.maxFirmware, program.file.maxFeature};
}

TEST(X86ProcessCalcLimits, PidBlockNumbersByFirmwareAndRtuType) {
  // The limit falls as firmware rises: block 33 still compiles on 1.27b, 32 is the highest from
  // 1.28a to 1.35a, and 16 from 1.35b. On RTU type 9 the advanced block is held to 16 even on
  // 1.29f, while the plain one is not.
  const struct {
    const char* name;
    FUNCTYPE cell;
    X86Target target;
    bool compiled;
    Lines errors;
    // For an accepted block above the current limit, this is the last firmware that still takes
    // it: 0x135A for blocks 17 to 32 and 0x127F for block 33. Refused rows leave the loop before
    // it is compared.
    int maxFirmware;
    std::string maxFeature;
  } cases[] = {
      {"block 16 on the newest firmware", SimplePid(kPid, 16), X86Target{}, true, {}, 0xFFFF, ""},
      {"block 17 on 1.43a", SimplePid(kPid, 17), X86Target{}, false, {"  PID: max 16 blocks allowed"}, 0, ""},
      {"block 17 on 1.35b", SimplePid(kPid, 17), X86Target{false, 0x135B}, false,
       {"  PID: max 16 blocks allowed"}, 0, ""},
      {"block 17 on 1.29f", SimplePid(kPid, 17), X86Target{false, 0x129F}, true, {}, 0x135A, "PID limit 16"},
      {"block 32 on 1.35a", SimplePid(kPid, 32), X86Target{false, 0x135A}, true, {}, 0x135A, "PID limit 16"},
      {"block 33 on 1.27b", SimplePid(kPid, 33), X86Target{false, 0x127B}, true, {}, 0x127F, "PID limit 32"},
      {"block 33 on 1.28a", SimplePid(kPid, 33), X86Target{false, 0x128A}, false,
       {"  PID: max 32 blocks allowed"}, 0, ""},
      {"advanced block 17 on RTU type 9", SimplePid(kPidAdvanced, 17), X86Target{false, 0x129F, 9}, false,
       {"  PID: max 16 blocks allowed"}, 0, ""},
      {"plain block 17 on RTU type 9", SimplePid(kPid, 17), X86Target{false, 0x129F, 9}, true, {}, 0x135A,
       "PID limit 16"},
      {"advanced block 17 on 1.29f", SimplePid(kPidAdvanced, 17), X86Target{false, 0x129F}, true, {}, 0x135A,
       "PID limit 16"},
      {"block 0", SimplePid(kPid, 0), X86Target{}, false,
       {"  ERROR: Page 1 Row 1 Col 6 PID block number below 1"}, 0, ""},
      {"advanced block 0 in 32-bit code", SimplePid(kPidAdvanced, 0), X86Target{true}, false,
       {"  ERROR: Page 1 Row 1 Col 6 PID block number below 1"}, 0, ""},
      {"control variable an analogue input",
       PidCell(kPid, 1, Param(kParamAnalogIn, 0, 1), IntConst(0), IntConst(0), IntConst(0), IntConst(0), 5),
       X86Target{}, false, {"  PID: type check error"}, 0, ""},
      {"control variable a float register",
       PidCell(kPidAdvanced, 1, FloatReg(20), IntConst(0), IntConst(0), IntConst(0), IntConst(0), 5), X86Target{true},
       false, {"  PID: type check error"}, 0, ""},
      {"plain block in 32-bit code", SimplePid(kPid, 1), X86Target{true}, false,
       {"ERROR: This function not yet supported by VK-51 compiler"}, 0, ""},
  };
  for (const auto& c : cases) {
    if (!c.compiled) {
      // A refused row is checked through its first expected line only, so it must have one:
      // front() on an empty list would be undefined.
      ExpectRefused(CellCompile(c.target), {c.name, c.cell, c.errors.front()});
      continue;
    }
    const Outcome out = CompileOne(c.cell, c.target);
    EXPECT_TRUE(out.compiled) << c.name;
    EXPECT_EQ(out.errors, c.errors) << c.name;
    EXPECT_EQ(out.maxFirmware, c.maxFirmware) << c.name;
    EXPECT_EQ(out.maxFeature, c.maxFeature) << c.name;
  }
}

TEST(X86ProcessCalcLimits, CalculationRefusalsAndFeatureBits) {
  const std::string status = "  AGA-8 Calc: integer type expected in Status";
  const std::string floats = "  AGA-8 Calc: type checking error (float expected)";
  // The three lambdas build an otherwise valid cell and leave open just the operands that a case
  // wants to get wrong, so the refusal can come only from that operand.
  auto gross = [](PARAMETER result, PARAMETER temperature, PARAMETER statusWord) {
    return CellOf(kAga8Gross, {result, temperature, FloatReg(22), FloatReg(23), FloatReg(24), FloatReg(25),
                               FloatReg(26), FloatReg(27), statusWord});
  };
  auto detail = [](PARAMETER result, PARAMETER statusWord, int k, PARAMETER input) {
    FUNCTYPE cell = CellOf(kAga8Detail, {result, statusWord});
    // Parameters 2 to 24 are the float inputs. Input k gets the operand under test and the others
    // a float constant, which lets the cases try both the first input and the last one.
    for (int i = 2; i <= 24; ++i) cell.param[i] = i == k ? input : FloatConst(0.5f);
    return cell;
  };
  auto steam = [](PARAMETER temperature, PARAMETER k, PARAMETER flow, PARAMETER statusWord) {
    return CellOf(kSteamFlow, {temperature, FloatReg(21), FloatReg(22), k, flow, FloatReg(25), statusWord});
  };
  // A row with no error lines is expected to compile, and only then are the feature words
  // compared. Integers are not converted here: temperature 15.0 is accepted as a constant, but the
  // integer 15 is refused.
  const struct {
    const char* name;
    FUNCTYPE cell;
    X86Target target;
    Lines errors;
    int featureA;
    int featureC;
  } cases[] = {
      {"gross, all floats", gross(FloatReg(20), FloatConst(15.0f), Reg(30)), X86Target{}, {}, 0x2000, 0},
      {"gross, temperature the integer 15", gross(FloatReg(20), IntConst(15), Reg(30)), X86Target{}, {floats}, 0, 0},
      {"gross, an integer compressibility", gross(Reg(20), FloatReg(21), Reg(30)), X86Target{}, {floats}, 0, 0},
      {"gross, a float status", gross(FloatReg(20), FloatReg(21), FloatReg(30)), X86Target{}, {status}, 0, 0},
      {"gross in 32-bit code", gross(FloatReg(20), FloatReg(21), Reg(30)), X86Target{true},
       {"ERROR: This function not yet supported by VK-51 compiler"}, 0, 0},
      {"detail, all floats", detail(FloatReg(10), Reg(30), 2, FloatReg(2)), X86Target{}, {}, 0, 0x0002},
      {"detail, the last component an integer", detail(FloatReg(10), Reg(30), 24, Reg(2)), X86Target{}, {floats}, 0, 0},
      {"detail, an integer compressibility", detail(Reg(10), Reg(30), 2, FloatReg(2)), X86Target{}, {floats}, 0, 0},
      {"detail, a float status", detail(FloatReg(10), FloatReg(30), 2, FloatReg(2)), X86Target{}, {status}, 0, 0},
      {"detail in 32-bit code", detail(FloatReg(10), Reg(30), 2, FloatReg(2)), X86Target{true},
       {"ERROR: This function not yet supported by VK-51 compiler"}, 0, 0},
      {"steam, all floats", steam(FloatReg(20), FloatConst(1.5f), FloatReg(24), Reg(30)), X86Target{}, {}, 0x8000, 0},
      {"steam, a float status", steam(FloatReg(20), FloatReg(23), FloatReg(24), FloatReg(30)), X86Target{},
       {" Steam Flow: integer type expected in Status"}, 0, 0},
      {"steam, an integer flow", steam(FloatReg(20), FloatReg(23), Reg(24), Reg(30)), X86Target{},
       {" Steam Flow: floating point type expected in Qv "}, 0, 0},
      {"steam, an integer temperature", steam(Reg(20), FloatReg(23), FloatReg(24), Reg(30)), X86Target{},
       {" Steam Flow: floating point type expected in temp."}, 0, 0},
      {"steam, an integer K", steam(FloatReg(20), IntConst(2), FloatReg(24), Reg(30)), X86Target{},
       {"  Steam Flow: float type expected"}, 0, 0},
      {"steam in 32-bit code", steam(FloatReg(20), FloatReg(23), FloatReg(24), Reg(30)), X86Target{true},
       {"ERROR: This function not yet supported by VK-51 compiler"}, 0, 0},
  };
  for (const auto& c : cases) {
    if (!c.errors.empty()) {
      ExpectRefused(CellCompile(c.target), {c.name, c.cell, c.errors.front()});
      continue;
    }
    testsupport::TempFolder folder;
    const X86Program program = CompileLadder(folder, {{RungRow({}, c.cell)}}, c.target);
    EXPECT_TRUE(program.Compiled()) << c.name << ::testing::PrintToString(program.lines);
    EXPECT_EQ(Errors(program.lines), Lines{}) << c.name;
    // Equality on the whole words shows that the calculation sets its own bit and no other: gross
    // 0x2000 and steam 0x8000 in the first word, detail 0x0002 in the second.
    EXPECT_EQ(program.file.featureA, c.featureA) << c.name;
    EXPECT_EQ(program.file.featureC, c.featureC) << c.name;
  }
}

}  // namespace
