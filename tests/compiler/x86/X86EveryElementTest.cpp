// Every element code through a whole compile in both code models and with
// the oldest firmware, as the code's row of the element table says, one
// test case per code; and a handler in the table for every row x86 code
// generates.
#include <gtest/gtest.h>

#include "EveryElementPrograms.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;

class X86EveryElement : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(X86EveryElement, CompilesOrIsRefusedAsItsRowSays) {
  const X86Target targets[] = {{false}, {true}, {false, 0x121D}};
  for (const X86Target& target : targets) {
    for (const ElementProgram& program : ElementPrograms(GetParam())) {
      testsupport::TempFolder folder;
      const X86Program compiled = CompileLadder(folder, program.pages, target);
      EXPECT_TRUE(CompiledAsItsRowSays(program, target.bits32 ? CodeTarget::X86_32 : CodeTarget::X86,
                                       compiled.result, compiled.lines))
          << int(program.code) << " " << program.form << " " << ModelName(target);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, X86EveryElement, ::testing::ValuesIn(ElementTableCodes()), ElementCaseName);

// A row whose handler the table lacks would be refused as no valid output.
TEST(X86GeneratorTable, EveryGeneratedRowFindsItsHandler) {
  const LadderX86Compiler compiler({}, {});
  EXPECT_TRUE(EveryGeneratedRowFindsItsHandler(compiler.Generators(), {CodeTarget::X86, CodeTarget::X86_32}));
}

}  // namespace
