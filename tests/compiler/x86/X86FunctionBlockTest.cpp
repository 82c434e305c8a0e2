// Function blocks run in the emulated RTU: actual parameters reach the
// block's formals (a write through %1 lands in the caller's register with its
// change flag), a BOOLEAN block is a rung condition, the parameters are
// removed after the call; and the refusals of calls, starts and returns.
#include <gtest/gtest.h>

#include <algorithm>

#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;
using Lines = std::vector<std::string>;

constexpr int kInteger = 2;
constexpr int kFloat = 3;
constexpr int kBoolean = 1;

FUNCTYPE Return(int value) { return CellOf(71, {Param(kParamIntConst, value)}); }
FUNCTYPE Copy(const PARAMETER& dest, const PARAMETER& src) { return CellOf(53, {dest, src}); }
FUNCTYPE RegisterBitContact(int reg, int bit) { return CellOf(18, {Param(kParamRegisterBit, reg, static_cast<std::uint8_t>(bit))}); }
FUNCTYPE RegisterBitCoil(int reg, int bit) { return CellOf(49, {Param(kParamRegisterBit, reg, static_cast<std::uint8_t>(bit))}); }

// Analogue output channel 1 of module 0: a value word with a change flag.
const PARAMETER kAnalogOut = Param(kParamAnalogOut, 0, 1);
constexpr int kAnalogOutValue = 2 * 1 + 4;
constexpr int kAnalogOutFlags = 2;

// SCALE(%1 INTEGER, %2 FLOAT): %1 <- 1234, float register 20 <- %2.
// ISBIG(%1 INTEGER) BOOLEAN: %1 > 100.
std::vector<Page> Blocks() {
  return {
      {Row{BlockStart("SCALE", 0, {kInteger, kFloat})},
       RungRow({}, Copy(Param(kParamFormal, 0), Param(kParamIntConst, 1234))),
       RungRow({}, Copy(Param(kParamFloatRegister, 20), Param(kParamFormal, 1))),
       RungRow({}, Return(0))},
      {Row{BlockStart("ISBIG", kBoolean, {kInteger})},
       RungRow({CellOf(24, {Param(kParamFormal, 0), Param(kParamIntConst, 100)})}, Return(1)),
       RungRow({}, Return(2))},
  };
}

std::vector<Page> WithMain(Page main) {
  std::vector<Page> pages = {std::move(main)};
  for (Page& page : Blocks()) pages.push_back(std::move(page));
  return pages;
}

Lines Errors(const Lines& lines) {
  Lines errors;
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("not found") != std::string::npos ||
        line.find("unterminated") != std::string::npos || line.find("Cannot") != std::string::npos)
      errors.push_back(line);
  return errors;
}

class X86FunctionBlocks : public ::testing::TestWithParam<X86Target> {
 protected:
  X86Program Compile(const std::vector<Page>& pages) { return CompileLadder(folder, pages, GetParam()); }
  testsupport::TempFolder folder;
};

TEST_P(X86FunctionBlocks, FormalsReachTheCallersOperandsAndItsChangeFlag) {
  const X86Program program =
      Compile(WithMain({RungRow({RegisterBitContact(1, 0)}, BlockCall("SCALE", {kAnalogOut, Param(kParamIntConst, 5)}))}));
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
  // Not called: nothing written.
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  EXPECT_EQ(machine->Word(kModules, kAnalogOutValue), 0);
  EXPECT_EQ(machine->Word(kModules, kAnalogOutFlags), 0);
  // Called: RunScan also checks that the stack is as it was (the two
  // ParamRefs removed).
  machine->SetWord(kLocal, 2, 1);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  EXPECT_EQ(machine->Word(kModules, kAnalogOutValue), 1234);
  EXPECT_EQ(machine->Word(kModules, kAnalogOutFlags), 1 << 1) << "the channel's change flag";
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 40), 5.0f) << "the constant 5 passed as a float";
  // Two ParamRefs removed after the call.
  const std::uint8_t size = GetParam().bits32 ? 40 : 28;
  const std::vector<std::uint8_t> removal = {0x83, 0xC4, size};
  const auto& b = program.file.bytes;
  EXPECT_NE(std::search(b.begin(), b.end(), removal.begin(), removal.end()), b.end());
}

TEST_P(X86FunctionBlocks, ABooleanBlockIsARungCondition) {
  const X86Program program =
      Compile(WithMain({RungRow({BlockCall("ISBIG", {Param(kParamRegister, 1)})}, RegisterBitCoil(2, 0))}));
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
  for (std::uint16_t value : {0, 101, 100, 0x7FFF, 5}) {
    machine->SetWord(kLocal, 2, value);
    ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
    EXPECT_EQ(machine->Word(kLocal, 4), value > 100 ? 1 : 0) << value;
  }
}

TEST_P(X86FunctionBlocks, Refusals) {
  struct Refusal {
    const char* name;
    std::vector<Page> pages;
    Lines firstErrors;
  };
  const Refusal refusals[] = {
      {"a BOOLEAN block in the output column",
       WithMain({RungRow({RegisterBitContact(1, 0)}, BlockCall("ISBIG", {Param(kParamRegister, 1)}))}),
       {"  Return type error in call to 'ISBIG'"}},
      {"a block without result as a condition",
       WithMain({RungRow({BlockCall("SCALE", {Param(kParamRegister, 1), Param(kParamIntConst, 5)})}, RegisterBitCoil(2, 0))}),
       {"  Return type error in call to 'SCALE'"}},
      {"a third actual parameter",
       WithMain({RungRow({}, BlockCall("SCALE", {Param(kParamRegister, 1), Param(kParamIntConst, 5),
                                                 Param(kParamRegister, 2)}))}),
       {"  Type checking error in call to 'SCALE'"}},
      {"a float passed as an integer",
       WithMain({RungRow({}, BlockCall("SCALE", {Param(kParamFloatRegister, 4), Param(kParamIntConst, 5)}))}),
       {"  Type checking error in call to 'SCALE'"}},
      {"an unknown block", WithMain({RungRow({}, BlockCall("NOSUCH", {}))}), {"  Function Block NOSUCH not found"}},
      {"a return in the main program", {{RungRow({}, Return(0))}}, {"  Cannot Return from main loop"}},
      {"TRUE from a block without result",
       {{RungRow({}, RegisterBitCoil(2, 0))}, {Row{BlockStart("NORES", 0, {})}, RungRow({}, Return(1))}},
       {"  Return type error in function 'NORES'"}},
      {"a block whose only return is conditional",
       {{RungRow({}, RegisterBitCoil(2, 0))},
        {Row{BlockStart("FIRST", 0, {})}, RungRow({RegisterBitContact(1, 0)}, Return(0))},
        {Row{BlockStart("SECOND", 0, {})}, RungRow({}, Return(0))}},
       {"  Function Block unterminated", "  ERROR: Func Block before SECOND unterminated"}},
      {"a block without return",
       {{RungRow({}, RegisterBitCoil(2, 0))}, {Row{BlockStart("OPEN", 0, {})}, RungRow({}, RegisterBitCoil(2, 1))}},
       {"  ERROR: Function Block unterminated. Needs RETURN statement"}},
  };
  for (const Refusal& refusal : refusals) {
    const X86Program program = Compile(refusal.pages);
    EXPECT_FALSE(program.Compiled()) << refusal.name;
    Lines errors = Errors(program.lines);
    if (errors.size() > refusal.firstErrors.size()) errors.resize(refusal.firstErrors.size());
    EXPECT_EQ(errors, refusal.firstErrors) << refusal.name << ::testing::PrintToString(program.lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, X86FunctionBlocks, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

TEST(X86FunctionBlockBytes, ThirtyTwoParametersIn32BitCodeAreRemovedWithTheWideForm) {
  testsupport::TempFolder folder;
  FUNCTYPE start = BlockStart("MANY", 0, {});
  FUNCTYPE call = BlockCall("MANY", {});
  for (int i = 0; i < 32; ++i) {
    start.param[i] = Param(kParamIntConst, kInteger);
    call.param[i] = Param(kParamRegister, i);
  }
  const X86Program program = CompileLadder(
      folder, {{RungRow({}, call)}, {Row{start}, RungRow({}, Return(0))}}, X86Target{true});
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  const std::vector<std::uint8_t> removal = {0x81, 0xC4, 0x80, 0x02, 0x00, 0x00};  // add esp,640
  const auto& b = program.file.bytes;
  EXPECT_NE(std::search(b.begin(), b.end(), removal.begin(), removal.end()), b.end());
  auto machine = LoadMachine(X86Target{true}, program.file.bytes, program.file.dataStart);
  EXPECT_TRUE(machine->RunScan()) << machine->Fault();
}

}  // namespace
