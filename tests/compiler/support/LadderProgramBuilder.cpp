/*
 * Builds ladder cells, rows and pages in memory and serialises them to a program's byte stream.
 * Cell builders start from Empty and fill in a code, links and parameters; RungRow joins cells
 * into a full row; ProgramBytes adds the page count and end markers, and WriteProgram stores the
 * result as a file.
 */
#include "LadderProgramBuilder.h"

#include <fstream>

#include "ParameterBuilders.h"
#include "ladder/ElementStream.h"

namespace compilertest {

FUNCTYPE Empty() {
  FUNCTYPE cell;
  erase_func(&cell);
  return cell;
}

FUNCTYPE Contact(int bit, bool linkDown) {
  FUNCTYPE cell = Empty();
  cell.code = 18;
  cell.links = linkDown ? 1 : 0;
  cell.param[0].kind = kParamDigitalInBit;
  cell.param[0].value = bit;
  return cell;
}

FUNCTYPE Bar(bool linkDown) {
  FUNCTYPE cell = Empty();
  cell.code = 17;
  cell.links = linkDown ? 1 : 0;
  return cell;
}

FUNCTYPE LinkOnly() {
  FUNCTYPE cell = Empty();
  cell.links = 1;
  return cell;
}

FUNCTYPE Coil(int bit) {
  FUNCTYPE cell = Output(49);
  cell.param[0].kind = kParamDigitalOutBit;
  cell.param[0].value = bit;
  return cell;
}

FUNCTYPE Output(std::uint8_t code) {
  FUNCTYPE cell = Empty();
  cell.code = code;
  return cell;
}

FUNCTYPE EventLog(int number, std::uint8_t code) {
  FUNCTYPE cell = Output(code);
  cell.param[0].kind = kParamRegister;
  cell.param[0].value = 7;
  cell.param[1].kind = kParamIntConst;
  // The log number sits in slot 2 for code 113 and in slot 3 otherwise, so EventLog(5, 173) writes
  // 5 to param[3], where PrologueOnlyCompiler looks for it.
  const int numberSlot = code == 113 ? 2 : 3;
  cell.param[numberSlot].kind = kParamIntConst;
  cell.param[numberSlot].value = number;
  return cell;
}

FUNCTYPE FunctionBlockStart(const std::string& name) {
  FUNCTYPE cell = Empty();
  cell.code = 68;
  SetCellName(cell, name);
  cell.param[0].kind = kParamIntConst;
  cell.param[0].sub1 = 2;
  cell.param[0].value = 3;
  return cell;
}

FUNCTYPE BlockStart(const std::string& name, int result, std::initializer_list<int> formals) {
  FUNCTYPE cell = FunctionBlockStart(name);
  cell.param[0] = Param(kParamIntConst, 0, static_cast<std::uint8_t>(result));
  int i = 0;
  for (int type : formals) {
    // Slot 0 already carries the result type and must keep it, so only its value is set; later
    // slots are built anew. Result 1 with formals {3, 4} gives slot 0 result 1 and value 3, and
    // slot 1 value 4.
    if (i > 0) cell.param[i] = Param(kParamIntConst, 0);
    cell.param[i].value = type;
    ++i;
  }
  return cell;
}

FUNCTYPE BlockCall(const std::string& name, std::initializer_list<PARAMETER> actuals) {
  FUNCTYPE cell = Output(70);
  int i = 0;
  for (const PARAMETER& p : actuals) cell.param[i++] = p;
  SetCellName(cell, name);
  return cell;
}

FUNCTYPE Include(const std::string& name) {
  FUNCTYPE cell = Output(72);
  SetCellName(cell, name);
  return cell;
}

FUNCTYPE WithText(FUNCTYPE cell, const std::string& text) {
  SetCellText(cell, text);
  return cell;
}

Row RungRow(std::vector<FUNCTYPE> cells, FUNCTYPE output) {
  // The row comes out at six cells: one contact is followed by four bars and the output, while
  // cells past the fifth are dropped.
  cells.resize(5, Bar());
  cells.push_back(output);
  return cells;
}

std::vector<std::uint8_t> ProgramBytes(const std::vector<Page>& pages) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(pages.size())};
  for (const Page& page : pages) {
    for (const Row& row : page) {
      // An empty row writes no cells, only its marker 2; a short one is padded with empty cells to
      // six.
      for (std::size_t column = 0; column < 6 && !row.empty(); ++column) {
        FUNCTYPE cell = column < row.size() ? row[column] : Empty();
        if (column == 5 && cell.code == 16) cell.code = 48;
        put_llfunc(bytes, cell);
      }
      bytes.push_back(2);
    }
    bytes.push_back(1);
  }
  bytes.push_back(0);
  return bytes;
}

void WriteProgram(const std::filesystem::path& path, const std::vector<Page>& pages) {
  const std::vector<std::uint8_t> bytes = ProgramBytes(pages);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace compilertest
