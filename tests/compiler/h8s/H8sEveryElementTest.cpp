// Every element code through a whole compile, as the code's row of the
// element table says, one test case per code; and a handler in the table
// for every row H8S code generates.
#include <gtest/gtest.h>

#include "EveryElementPrograms.h"
#include "H8sPrograms.h"

namespace {

using namespace h8stest;
using namespace compilertest;

class H8sEveryElement : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(H8sEveryElement, CompilesOrIsRefusedAsItsRowSays) {
  for (const ElementProgram& program : ElementPrograms(GetParam())) {
    testsupport::TempFolder folder;
    const H8sProgram compiled = CompileLadder(folder, program.pages);
    EXPECT_TRUE(CompiledAsItsRowSays(program, CodeTarget::H8s, compiled.result, compiled.lines))
        << int(program.code) << " " << program.form;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, H8sEveryElement, ::testing::ValuesIn(ElementTableCodes()), ElementCaseName);

// A row whose handler the table lacks would be refused as no valid output.
TEST(H8sGeneratorTable, EveryGeneratedRowFindsItsHandler) {
  const LadderHitachiCompiler compiler({}, {});
  EXPECT_TRUE(EveryGeneratedRowFindsItsHandler(compiler.Generators(), {CodeTarget::H8s}));
}

}  // namespace
