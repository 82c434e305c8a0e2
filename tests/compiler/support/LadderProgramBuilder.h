#pragma once
// Ladder programs for the compiler tests, written as the editor writes them:
// pages of up to 7 rows of 6 cells, each row ended by marker 2, each page by
// marker 1, the program by 0, after a leading page-count byte.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ladder/LadderRecords.h"

namespace compilertest {

using Row = std::vector<FUNCTYPE>;  // cells from column 0; missing ones are empty
using Page = std::vector<Row>;

FUNCTYPE Empty();
FUNCTYPE Contact(int bit, bool linkDown = false);  // normally open contact on a digital input bit
FUNCTYPE Bar(bool linkDown = false);               // horizontal link
FUNCTYPE LinkOnly();                               // empty input cell with a link down
FUNCTYPE Coil(int bit);                            // output coil on a digital output bit
FUNCTYPE Output(std::uint8_t code);                // an output cell of any code, no parameters
FUNCTYPE EventLog(int number, std::uint8_t code = 113);
FUNCTYPE FunctionBlockStart(const std::string& name);
// A function-block start: its name, result type (0 none, 1 true/false) and
// the types of its formal parameters from %1.
FUNCTYPE BlockStart(const std::string& name, int result, std::initializer_list<int> formals);
// A call of block `name` with its actual parameters.
FUNCTYPE BlockCall(const std::string& name, std::initializer_list<PARAMETER> actuals);
FUNCTYPE Include(const std::string& name);
FUNCTYPE WithText(FUNCTYPE cell, const std::string& text);

// A rung: `cells` from column 0, horizontal links up to column 4, `output`
// in column 5.
Row RungRow(std::vector<FUNCTYPE> cells, FUNCTYPE output);

std::vector<std::uint8_t> ProgramBytes(const std::vector<Page>& pages);
void WriteProgram(const std::filesystem::path& path, const std::vector<Page>& pages);

}  // namespace compilertest
