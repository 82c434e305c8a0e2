// compile_output of both targets: which generator an output cell reaches,
// what each target refuses, and where the rung's false exit lands.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "PrologueOnlyCompiler.h"
#include "compiler/CompilerRegistry.h"
#include "compiler/CompileTargetChoice.h"
#include "compiler/DeviceRequests.h"
#include "compiler/OutputDispatch.h"

namespace {

using namespace compilertest;

// Records the generator each output reaches; every generator emits one byte.
// The generators both targets share are the real ones.
class RecordingCompiler : public PrologueOnlyCompiler {
 public:
  using PrologueOnlyCompiler::PrologueOnlyCompiler;
  // Names in the order the generators ran, so a test can check sequence as well as presence.
  std::vector<std::string> calls;

  // Notes the name before emitting, so a call shows up even if the byte is not taken. The result
  // is that of EmitCode, which makes a recorded generator succeed or fail as one that emits real
  // code would.
  bool Record(const std::string& name) {
    calls.push_back(name);
    return EmitCode({0xC3});
  }
  // The table's handlers receive the base class, so this overload casts down to reach the list.
  // The cast is unchecked and holds because only this class hands out the table that calls it.
  static bool Record(LadderCompilerBase& c, const std::string& name) {
    return static_cast<RecordingCompiler&>(c).Record(name);
  }
  // Joins the list both targets share with the recording entries below. An entry given a form
  // answers for that form alone; one without a form, such as WordLogic, answers for each form of
  // its kind and records g.variant to tell them apart.
  const GeneratorTable& Generators() const override {
    namespace gen = generator;
    using G = GeneratorKind;
    using B = LadderCompilerBase;
    using C = const GeneratorCall&;
    // One constant table serves each instance. The handlers capture nothing and get their compiler
    // as an argument, which lets them sit in a constexpr table.
    static constexpr GeneratorTable kTable{kSharedGenerators, {
        gen::Of(G::Coil, CoilForm::Normal, [](B& c, C) { return Record(c, "coil"); }),
        gen::Of(G::Copy, CopyForm::Single, [](B& c, C g) { return Record(c, "copy " + std::to_string(g.firstParam)); }),
        gen::Of(G::ProgramFlow, FlowStep::Call, [](B& c, C) { return Record(c, "call"); }),
        gen::Of(G::EventLog, EventLogStep::Define, [](B& c, C) { return Record(c, "event log"); }),
        gen::Of(G::FunctionBlock, FunctionBlockStep::Call, [](B& c, C g) { return Record(c, "fb call " + std::to_string(g.col)); }),
        gen::Of(G::FunctionBlock, FunctionBlockStep::Return,
           [](B& c, C g) { return Record(c, g.inputcond ? "fb return u" : "fb return"); }),
        gen::Of(G::Image, ImageStep::Statistics, [](B& c, C) { return Record(c, "image stats"); }),
        gen::Of(G::ProcessCalc, ProcessCalcForm::Pid, [](B& c, C) { return Record(c, "pid"); }),
        gen::Of(G::ProcessCalc, ProcessCalcForm::PidAdvanced, [](B& c, C) { return Record(c, "pid advanced"); }),
        gen::Of(G::WordLogic, [](B& c, C g) { return Record(c, "word logic " + std::to_string(g.variant)); }),
        gen::Of(G::DeviceRequest, [](B& c, C) { return Record(c, "device request"); }),
    }};
    return kTable;
  }
  // The shared coil generators end here, so a set coil on bit 12 records "set 12" and a reset coil
  // "clear 12". Reaching this override also proves that the parameter passed its type check.
  bool emit_write_bit(bool value, PARAMETER* p) override {
    return Record(std::string(value ? "set " : "clear ") + std::to_string(p->value));
  }
  // The float and service overrides stand in for the steps of the shared trigonometry generator. A
  // cosine is expected as load, service 10, store, in that order.
  bool emit_load_float(PARAMETER*) override { return Record("load float"); }
  bool emit_store_float(PARAMETER*) override { return Record("store float"); }
  // Returns nothing, so the result of Record is dropped and a failed emit cannot be seen here.
  void emit_service_call(int service) override { Record("service " + std::to_string(service)); }
};

class OutputDispatchTest : public ::testing::Test {
 protected:
  struct Outcome {
    bool result;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };

  // Compiles a single output cell at row 0 and collects what happened. Each call builds a new
  // compiler, so no calls, code or messages carry over between table cases. The outcome is
  // declared before the compiler because the message callback holds a reference to it and must not
  // outlive it.
  Outcome Compile(CompilerTarget target, const FUNCTYPE& output, int rtuType = 1, bool inputcond = true) {
    Outcome outcome;
    RecordingCompiler compiler(target, {"x.sdb"}, [&outcome](const std::string& line) { outcome.lines.push_back(line); });
    compiler.BeginFragment(rtuType, 0, 0);
    compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, output);
    outcome.result = compiler.compile_output(0, inputcond);
    // Copied out here because the compiler and its list end with this function.
    outcome.calls = compiler.calls;
    return outcome;
  }
};

// Checks result, generators reached and messages together for each code. An accepted code may
// still reach no generator: 68 returns true with both lists empty. A refused code must reach none
// and give exactly one line.
TEST_F(OutputDispatchTest, HitachiTable) {
  struct Case {
    std::uint8_t code;
    bool result;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  // Refusals come with two different texts. Codes 65 and 113 get the first, while 83, 84 and 98
  // get the second, so a change that moves a code from one group to the other fails here even
  // though both return false.
  const std::string notSupported = "Output function not supported by Pico/ZN31/32/33 compiler";
  const std::string notValid = "Not a valid output function";
  // The numbers in the recorded names come from the call the dispatcher builds. "fb call 5"
  // carries the column of the output cell, and "fb return u" appears because Compile passes
  // inputcond as true by default.
  const Case cases[] = {
      {49, true, {"coil"}, {}},
      {53, true, {"copy 0"}, {}},
      {65, false, {}, {notSupported}},
      {66, false, {}, {notSupported}},
      {113, false, {}, {notSupported}},
      {173, true, {"event log"}, {}},
      {174, false, {}, {notSupported}},
      {198, false, {}, {notSupported}},
      {83, false, {}, {notValid}},
      {84, false, {}, {notValid}},
      {98, false, {}, {notValid}},
      {68, true, {}, {}},
      {70, true, {"fb call 5"}, {}},
      {71, true, {"fb return u"}, {}},
      {188, true, {"image stats"}, {}},
      {112, false, {}, {notSupported}},
      {220, false, {}, {notSupported}},
      {255, false, {}, {notSupported}},
  };
  for (const Case& c : cases) {
    // Type 5 is one of those TargetForRtuType maps to Hitachi, so target and type agree.
    const Outcome outcome = Compile(CompilerTarget::Hitachi, Output(c.code), 5);
    EXPECT_EQ(outcome.result, c.result) << int(c.code);
    EXPECT_EQ(outcome.calls, c.calls) << int(c.code);
    EXPECT_EQ(outcome.lines, c.lines) << int(c.code);
  }
}

// Here the RTU type takes part in the choice, so each case carries its own. Code 72 is accepted
// for type 1 and refused for type 3 with the VK-51 line, although the target is X86 both times.
TEST_F(OutputDispatchTest, X86Table) {
  struct Case {
    std::uint8_t code;
    int rtuType;
    bool result;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  // The RTU type the 32-bit code is for is the site's own.
  const std::string vk51 = "ERROR: This function not yet supported by VK-51 compiler";
  // Pairs of rows with the same code show where the 32-bit form differs: 112 reaches "pid" for
  // type 1 but is refused for type 3, while 220 reaches "pid advanced" for both. The word logic
  // rows check the variant handed on: code 125 gives 2 and code 122 gives 5.
  const Case cases[] = {
      {65, 1, true, {"call"}, {}},
      {113, 1, true, {"event log"}, {}},
      {83, 1, true, {}, {}},
      {84, 1, true, {}, {}},
      {198, 1, true, {}, {}},
      {98, 1, true, {}, {}},
      {68, 1, true, {}, {}},
      {72, 1, true, {}, {}},
      {112, 1, true, {"pid"}, {}},
      {171, 1, true, {"device request"}, {}},
      {125, 1, true, {"word logic 2"}, {}},  // NAND, with its operator
      {122, 3, true, {"word logic 5"}, {}},  // invert
      {220, 1, true, {"pid advanced"}, {}},
      {230, 1, true, {}, {}},
      {130, 3, false, {}, {vk51}},
      {112, 3, false, {}, {vk51}},  // the plain PID block has no 32-bit form
      {220, 3, true, {"pid advanced"}, {}},
      {72, 3, false, {}, {vk51}},
      {230, 3, false, {}, {vk51}},
      {68, 3, true, {}, {}},
      {49, 3, true, {"coil"}, {}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Compile(CompilerTarget::X86, Output(c.code), c.rtuType);
    EXPECT_EQ(outcome.result, c.result) << int(c.code) << " type " << c.rtuType;
    EXPECT_EQ(outcome.calls, c.calls) << int(c.code) << " type " << c.rtuType;
    EXPECT_EQ(outcome.lines, c.lines) << int(c.code) << " type " << c.rtuType;
  }
}

TEST_F(OutputDispatchTest, FalseExitLandsAfterTheOutputUnlessRefused) {
  // One code for each way out: 49 generates code, 65 is refused, and 68 is accepted without
  // generating anything.
  for (std::uint8_t code : {49, 65, 68}) {
    RecordingCompiler compiler(CompilerTarget::Hitachi, {"x.sdb"}, [](const std::string&) {});
    compiler.BeginFragment(0, 0, 0);
    // The jump has to exist before the output is compiled, since compile_output is what gives it a
    // target. ASSERT stops the test here because the checks below read jump 0.
    ASSERT_TRUE(compiler.EmitFalseExit());
    compiler.PlaceCell(3, LadderCompilerBase::kOutputColumn, Output(code));
    const bool result = compiler.compile_output(3, true);
    if (code == 65) {
      EXPECT_FALSE(result);
      EXPECT_EQ(compiler.CompilerJumpAt(0).target, nullptr) << "a refused code leaves the jump open";
    } else {
      EXPECT_TRUE(result);
      // The target is the end of the code after the output. For 49 that lies past the recorded
      // byte; for 68 no recording generator adds one. The address is taken after compiling, when
      // the code has its final size.
      EXPECT_EQ(compiler.CompilerJumpAt(0).target, compiler.Code().data() + compiler.Code().size()) << int(code);
    }
  }
}

// Runs the real shared generators on top of the recording overrides. Cells that fail a parameter
// check must record no calls, which shows that the check comes before anything is emitted.
TEST_F(OutputDispatchTest, SharedGenerators) {
  struct Case {
    const char* what;
    FUNCTYPE cell;
    bool result;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  // Coil supplies the parameter, and only the code is changed: 51 sets the bit and 52 clears it.
  FUNCTYPE set = Coil(12);
  set.code = 51;
  FUNCTYPE reset = Coil(12);
  reset.code = 52;
  FUNCTYPE inputCoil = Coil(12);
  inputCoil.code = 51;
  inputCoil.param[0].kind = kParamDigitalInBit;  // not writable
  FUNCTYPE wordCoil = Coil(12);
  wordCoil.code = 52;
  wordCoil.param[0].kind = kParamRegister;  // not a bit
  // Parameters are taken in pairs. Six filled ones make three pairs, starting at 0, 2 and 4, and
  // each start reaches the single copy handler as firstParam. With none filled the cell compiles
  // to nothing and still succeeds.
  FUNCTYPE multicopy = Output(62);
  for (int i = 0; i < 6; ++i) multicopy.param[i].kind = kParamRegister;
  FUNCTYPE emptyMulticopy = Output(62);
  // Parameter 0 is the destination and parameter 1 the source. The two variants below each spoil
  // one of them, so each meets a different refusal line.
  FUNCTYPE cosine = Output(147);
  cosine.param[0].kind = kParamFloatRegister;
  cosine.param[1].kind = kParamFloatConst;
  FUNCTYPE integerCosine = cosine;
  integerCosine.param[1].kind = kParamRegister;
  FUNCTYPE cosineIntoInput = cosine;
  cosineIntoInput.param[0].kind = kParamDigitalInWord;
  const Case cases[] = {
      {"set coil", set, true, {"set 12"}, {}},
      {"reset coil", reset, true, {"clear 12"}, {}},
      {"set coil on an input", inputCoil, false, {}, {"  Coil: parameter type checking error"}},
      {"reset coil on a word", wordCoil, false, {}, {"  Coil: parameter type checking error"}},
      {"multi-copy of three pairs", multicopy, true, {"copy 0", "copy 2", "copy 4"}, {}},
      {"multi-copy of no pair", emptyMulticopy, true, {}, {}},
      {"END", Output(67), true, {}, {}},
      {"cosine", cosine, true, {"load float", "service 10", "store float"}, {}},
      {"cosine of an integer", integerCosine, false, {}, {"  Trigonometry Funcs require float parameters"}},
      {"cosine into an input", cosineIntoInput, false, {}, {"  Error: Output is not writable"}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Compile(CompilerTarget::X86, c.cell);
    EXPECT_EQ(outcome.result, c.result) << c.what;
    EXPECT_EQ(outcome.calls, c.calls) << c.what;
    EXPECT_EQ(outcome.lines, c.lines) << c.what;
  }
}

// A code whose rule generates it while the target's table lacks a handler
// of its kind is refused, never compiled to nothing.
TEST_F(OutputDispatchTest, AGeneratedElementWithoutAHandlerIsRefused) {
  // The refusal uses the same line as codes such as 83, which the Hitachi table test expects to be
  // invalid.
  const Outcome outcome = Compile(CompilerTarget::Hitachi, Output(56), 5);
  EXPECT_FALSE(outcome.result);
  EXPECT_TRUE(outcome.calls.empty());
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Not a valid output function"}));
}

// A list naming one form of a kind twice would have the later entry take
// the earlier one's place unseen; a table refuses such a list when it is
// built (at compile time) by this test of it.
TEST(GeneratorTable, AListNamesEachFormOfAKindOnce) {
  using G = GeneratorKind;
  using generator::Of;
  // The same handler goes into each entry, so the check can only be telling entries apart by kind
  // and form.
  const GeneratorHandler h = generator::Nothing;
  struct Case {
    const char* what;
    std::vector<GeneratorTable::Entry> list;
    bool once;
  };
  // An entry without a form covers its whole kind, so it clashes with Maths Add whether it stands
  // before or after it. The repeated Coil entry is kept apart by a Copy entry to show that
  // comparing neighbours would not be enough.
  const Case cases[] = {
      {"two forms of a kind", {Of(G::Coil, CoilForm::Normal, h), Of(G::Coil, CoilForm::Negated, h)}, true},
      {"one form number in two kinds", {Of(G::Coil, CoilForm::Normal, h), Of(G::Copy, CopyForm::Single, h)}, true},
      {"every form of two kinds", {Of(G::WordLogic, h), Of(G::Rotate, h)}, true},
      {"one form twice, apart",
       {Of(G::Coil, CoilForm::Normal, h), Of(G::Copy, CopyForm::Single, h), Of(G::Coil, CoilForm::Normal, h)},
       false},
      {"a form, then every form of its kind", {Of(G::Maths, MathsOp::Add, h), Of(G::Maths, h)}, false},
      {"every form of a kind, then one", {Of(G::Maths, h), Of(G::Maths, MathsOp::Add, h)}, false},
      {"every form of a kind twice", {Of(G::Pager, h), Of(G::Pager, h)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneratorTable::EachFormOnce(c.list), c.once) << c.what;
}

// A target's own entry for a kind and form that the list every target
// writes already names would replace that line's handler unseen; a table
// refuses such an own list when it is built (at compile time), as it
// refuses a list naming one twice.
TEST(GeneratorTable, AnOwnListNamesNoFormOfTheWrittenList) {
  using G = GeneratorKind;
  using generator::Of;
  const GeneratorHandler h = generator::Nothing;
  const std::vector<GeneratorTable::Entry> written = {
      Of(G::Coil, CoilForm::Normal, h), Of(G::Maths, MathsOp::Add, h), Of(G::WordLogic, h)};
  struct Case {
    const char* what;
    std::vector<GeneratorTable::Entry> own;
    bool apart;
  };
  // Sharing a kind is allowed as long as the forms differ: Coil Negated may join Coil Normal. An
  // entry for a whole kind clashes with a single form of it, whichever of the two lists holds the
  // wide entry.
  const Case cases[] = {
      {"nothing of its own", {}, true},
      {"other forms of the written kinds", {Of(G::Coil, CoilForm::Negated, h), Of(G::Maths, MathsOp::Sin, h)}, true},
      {"another kind", {Of(G::ClockSync, h)}, true},
      {"a written form again", {Of(G::ClockSync, h), Of(G::Maths, MathsOp::Add, h)}, false},
      {"every form of a kind with a written form", {Of(G::Coil, h)}, false},
      {"a form of a kind written for every form", {Of(G::WordLogic, WordLogicOp::And, h)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneratorTable::NoFormInBoth(written, c.own), c.apart) << c.what;
}

TEST(OutputGenerators, EveryGeneratedRowNamesAKindAndEveryRefusalALine) {
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    for (CodeTarget target : {CodeTarget::X86, CodeTarget::X86_32, CodeTarget::H8s}) {
      // Each row is checked for the three code targets. Generate needs a generator kind, Nothing
      // needs neither kind nor message, and the remaining rules are refusals that must have a line
      // to print.
      const CompileRule rule = CompileRuleOf(CodeByte(row.code), target);
      if (rule == CompileRule::Generate) {
        EXPECT_NE(row.compile.generator.kind, GeneratorKind::None) << code;
      } else if (rule != CompileRule::Nothing) {
        EXPECT_NE(RuleRefusalLine(rule, 3), "") << code;
      }
    }
  }
}

// The device-request handlers compile a cell from its record form: every
// row of that kind has one, and no other row does.
TEST(OutputGenerators, DeviceRequestsAreTheElementsWithRecordForms) {
  for (const ElementInfo& row : AllElements())
    EXPECT_EQ(row.compile.generator.kind == GeneratorKind::DeviceRequest, HasDeviceRecordForm(CodeByte(row.code)))
        << int(CodeByte(row.code));
}

TEST(CompilerRegistry, RtuTypesChooseTheirTarget) {
  // The split is not a single range: 9 belongs to X86 although 5 to 8 and 10 belong to Hitachi. A
  // comparison against one limit would get it wrong.
  for (int type : {0, 1, 2, 3, 4, 9}) EXPECT_EQ(TargetForRtuType(type), CompilerTarget::X86) << type;
  for (int type : {5, 6, 7, 8, 10}) EXPECT_EQ(TargetForRtuType(type), CompilerTarget::Hitachi) << type;
}

TEST(CompilerRegistry, CreatesTheRegisteredGenerator) {
  // Registering a null factory leaves the target without a compiler, and CreateCompiler then
  // returns null. The registry outlives this call, so RegisterPrologueOnlyCompilers has to fill it
  // again before the creations below.
  RegisterCompiler(CompilerTarget::X86, nullptr);
  EXPECT_FALSE(HasCompiler(CompilerTarget::X86));
  EXPECT_EQ(CreateCompiler(CompilerTarget::X86, {"a.sdb"}, {}), nullptr);
  RegisterPrologueOnlyCompilers();
  auto compiler = CreateCompiler(CompilerTarget::X86, {"a.sdb", "a.LL"}, {});
  ASSERT_NE(compiler, nullptr);
  EXPECT_EQ(compiler->Target(), CompilerTarget::X86);
  EXPECT_EQ(compiler->FileNames().size(), 2u);
  EXPECT_EQ(CreateCompiler(CompilerTarget::Hitachi, {"a.sdb"}, {})->Target(), CompilerTarget::Hitachi);
}

TEST(CompileTargetChoice, FirstSetStatePicksTheFirmwareWord) {
  struct Case {
    CompileTargetChoiceRecord choice;
    int word;
  };
  // The states are tried in order: {0, 1, 1, 0} gives 0x129F, the word of the second, and the
  // third is ignored. With none set the word of the first is used.
  const Case cases[] = {
      {{{1, 0, 0, 0}}, 0x143A}, {{{0, 1, 0, 0}}, 0x129F}, {{{0, 0, 1, 0}}, 0x127B},
      {{{0, 0, 0, 1}}, 0x121D}, {{{0, 0, 0, 0}}, 0x143A}, {{{0, 1, 1, 0}}, 0x129F},
  };
  for (const Case& c : cases) EXPECT_EQ(TargetFirmwareWord(c.choice), c.word);
  EXPECT_EQ(TargetFirmwareWord(CompileTargetChoiceRecord{}), 0x143A) << "the first button at start-up";
}

}  // namespace
