#pragma once
// One small program per element code and operand form: the code in a rung
// of its side (input codes ahead of a coil, output codes after a contact),
// its parameter slots all of one kind. Together they place every code of
// the element table on a target at least once.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "compiler/GeneratorTable.h"
#include "ladder/ElementCodes.h"

namespace compilertest {

struct ElementProgram {
  std::uint8_t code = 0;
  std::string form;  // the operand form, for failure messages
  std::vector<Page> pages;
  // Whether the rung reaches the output generators: not for input elements,
  // an empty output, or the old block codes, which the file holds as a bare
  // byte.
  bool outputRung = false;
};

// The codes of the element table, each compiled as a test case of its own.
std::vector<std::uint8_t> ElementTableCodes();
// The programs of one code, one per operand form.
std::vector<ElementProgram> ElementPrograms(std::uint8_t code);
// The name of a code's test case ("Code112").
std::string ElementCaseName(const testing::TestParamInfo<std::uint8_t>& info);

// Whether a compile of `program` (its result and lines) went as the code's
// row says for the target: a refused output fails with the row's line; a
// generated one is never refused as no valid output; any other compiles,
// or fails with lines of its own.
testing::AssertionResult CompiledAsItsRowSays(const ElementProgram& program, CodeTarget target, int result,
                                              const std::vector<std::string>& lines);

// Whether `table` holds a handler for every row its target generates in one
// of its code models (`models`): the rows whose rule generates them, and
// the input rows the phases compile through the table whatever the output
// rules say (the timers and the function-block start). Fails naming each
// row without one.
testing::AssertionResult EveryGeneratedRowFindsItsHandler(const GeneratorTable& table,
                                                          std::initializer_list<CodeTarget> models);

}  // namespace compilertest
