// Every element code through a whole compile, as the code's row of the
// element table says.
#include <gtest/gtest.h>

#include "EveryElementPrograms.h"
#include "H8sPrograms.h"

namespace {

using namespace h8stest;
using namespace compilertest;

TEST(H8sEveryElement, CompilesOrIsRefusedAsItsRowSays) {
  for (const ElementProgram& program : EveryElementPrograms()) {
    testsupport::TempFolder folder;
    const H8sProgram compiled = CompileLadder(folder, program.pages);
    EXPECT_TRUE(CompiledAsItsRowSays(program, CodeTarget::H8s, compiled.result, compiled.lines))
        << int(program.code) << " " << program.form;
  }
}

}  // namespace
