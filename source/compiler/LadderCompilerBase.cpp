/*
 * Holds the target-independent core of the ladder compiler: it checks the grid's wiring, turns
 * output cells into generator calls, and keeps the code and data buffers with their jump lists.
 * Nearly everything works on the shared state, whose grid is refilled block by block through
 * read_block. check_continuity comes first, since it fills the table of label and function-block
 * names that EnterLabelsAndFunctionBlocks later looks up to store their locations. Outputs go from
 * compile_output through Generate to a handler, which emits bytes at the code cursor. MarkCode and
 * ReturnToMark let a refused cell or rung be taken back so that checking can go on.
 */
#include "compiler/LadderCompilerBase.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "compiler/CompiledLogicFile.h"
#include "compiler/OutputDispatch.h"
#include "ladder/ElementCodes.h"
#include "shell/ProgramLogger.h"
#include "site/TextField.h"

LadderCompilerBase::LadderCompilerBase(std::vector<std::string> names, CompileMessageCallback callback)
    : fileNames(std::move(names)), messageCallback(std::move(callback)) {
  // File names beyond kMaxFiles are dropped without a message.
  if (fileNames.size() > static_cast<std::size_t>(kMaxFiles)) fileNames.resize(kMaxFiles);
  state.fileCount = static_cast<int>(fileNames.size());
  for (auto& row : state.grid)
    for (FUNCTYPE& cell : row) cell = FUNCTYPE{};
}

LadderCompilerBase::~LadderCompilerBase() = default;

// ---- messages ----

void LadderCompilerBase::message_out(const char* text) { message_out(std::string(text ? text : "")); }

void LadderCompilerBase::message_out(const std::string& text) {
  if (messageCallback) messageCallback(text);
}

// A formatted message is cut at 511 characters, so long names cannot overrun the line.
void LadderCompilerBase::Report(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  message_out(line);
}

// ---- operand and cell classes ----

int LadderCompilerBase::fb_param_type(PARAMETER* p) {
  // Parameter types exist only inside a function block. While the main program is open, or without
  // a valid current block, the answer is 0.
  if (state.mainOpen || !p || state.currentFb < 0 || state.currentFb >= kMaxUserJumps) return 0;
  const int n = p->value;
  if (n < 0 || n + 1 >= kFbTypeBytes) return 0;
  // Byte 0 holds sub1 of the start cell's first parameter (see RecordFunctionBlock), so the type
  // of parameter 0 is in byte 1.
  return state.fbParamTypes[state.currentFb][n + 1];
}

// Horizontal bars count as elements because they carry power. EmptyOut counts too, which is why
// HasOutputCell tests for it separately.
bool LadderCompilerBase::is_logic_element(const FUNCTYPE* cell) {
  switch (static_cast<LadderFuncCode>(cell->code)) {
    case LadderFuncCode::EmptyIn:
    case LadderFuncCode::Comment:
    case LadderFuncCode::FbStart:
    case LadderFuncCode::Include: return false;
    default: return true;
  }
}

// Having a register number does not make an operand writable: register_number accepts kinds 1, 3
// and 12, which are refused here.
bool LadderCompilerBase::is_writable(const PARAMETER* p) {
  const int kind = p->kind;
  return kind == 2 || (kind >= 4 && kind <= 10) || (kind >= 13 && kind <= 18) || (kind >= 20 && kind <= 25) ||
         kind == 32 || kind == 33 || kind == 48 || kind == 50 || kind == 53 || kind == 55 || kind == 56 ||
         (kind >= 64 && kind <= 68);
}

// Maps an operand to one flat number, with a range chosen by its kind. Kind 1 with value 5 and
// sub1 3 gives 83; kind 3 with value 10 gives 2058; kind 24 with value 3 and sub2 2 gives 2 + 24 +
// 12288 = 12314. A refused kind gives 0, which is also the number of kind 1 with value and sub1
// both 0, so the message is what tells them apart.
int LadderCompilerBase::register_number(const PARAMETER* p) {
  const int value = p->value;
  switch (p->kind) {
    case 1: case 2: case 7: return p->sub1 + value * 16;
    case 3: case 4: case 8: case 12: case 13: return (value & 0xFFF) + 2048;
    case 5: case 9: case 14: case 16: case 50: case 53: case 55: case 56: return (value & 0xFFF) | 0x1000;
    case 6: return value + 8192;
    case 17: case 18: return p->sub2 + 9216;
    case 20: case 21: return value + 8448;
    case 22: case 23: return p->sub2 + value * 32 + 10240;
    case 24: case 25: return p->sub2 + (value & 0xFFF) * 8 + 0x3000;
    default:
      message_out("  Error: Register ID not allowed");
      return 0;
  }
}

std::string LadderCompilerBase::site_file_name_part() const {
  return fileNames.empty() ? std::string() : std::string(CompiledLogicFile::FileNamePart(fileNames[0]));
}

// ---- grid tests ----

bool LadderCompilerBase::IsElement(int row, int col) {
  // Positions outside the grid answer false, so the walks can probe neighbours without checking
  // the edges first. The output column is included here, unlike in HasLink and IsBar.
  return row >= 0 && row < kGridRows && col >= 0 && col < columns && is_logic_element(&state.grid[row][col]);
}

// A link joins the right-hand side of its cell to the row below, so the link above a cell belongs
// to row - 1.
bool LadderCompilerBase::HasLink(int row, int col) const {
  return row >= 0 && row < kGridRows && col >= 0 && col < kInputColumns && state.grid[row][col].links != 0;
}

bool LadderCompilerBase::IsBar(int row, int col) const {
  return row >= 0 && row < kGridRows && col >= 0 && col < kInputColumns && state.grid[row][col].code == LadderFuncCode::Horizontal;
}

bool LadderCompilerBase::HasOutputCell(int row) const {
  if (row < 0 || row >= kGridRows) return false;
  const std::uint8_t code = state.grid[row][columns - 1].code;
  return code != LadderFuncCode::EmptyIn && code != LadderFuncCode::EmptyOut;
}

// Looks for a feeding element in the column to the left: first in the same row, then up and down
// through the rows linked to it. For row 2, a link in row 1 makes row 1's element count as well.
bool LadderCompilerBase::has_input(int row, int col) {
  const int left = col - 1;
  if (IsElement(row, left)) return true;
  for (int r = row; HasLink(r - 1, left); --r)
    if (IsElement(r - 1, left)) return true;
  for (int r = row; HasLink(r, left) && r < kGridRows - 1; ++r)
    if (IsElement(r + 1, left)) return true;
  return false;
}

// The mirror of has_input, but it follows the links of the cell's own column and looks to the
// right. From the last input column the neighbour is the output column, where an EmptyOut must not
// count.
bool LadderCompilerBase::has_output(int row, int col) {
  const int last = kInputColumns - 1;
  auto reaches = [&](int r) { return col == last ? HasOutputCell(r) : IsElement(r, col + 1); };
  if (reaches(row)) return true;
  for (int r = row; HasLink(r - 1, col); --r)
    if (reaches(r - 1)) return true;
  for (int r = row; HasLink(r, col) && r < kGridRows - 1; ++r)
    if (reaches(r + 1)) return true;
  return false;
}

// The lower end of a link needs something to join in the next row: a further link, or an element
// on either side of it. A link in the bottom row has nowhere to go.
bool LadderCompilerBase::link_connected(int row, int col) {
  if (row >= kGridRows - 1) return false;
  if (HasLink(row + 1, col)) return true;
  if (col == kInputColumns - 1) return HasOutputCell(row + 1) || IsElement(row + 1, col);
  return IsElement(row + 1, col + 1) || IsElement(row + 1, col);
}

// Follows bars and links from an output to the next one on the same wire, as a walk with four
// states. With outputs on rows 0 and 1 and a link in the last input column of row 0, it goes Down
// to row 1 and returns 1. It returns 0 when it finds none, and it can also come back to the same
// row or one above, so the caller must stop unless the result lies further down.
int LadderCompilerBase::next_output_row(int row) {
  enum class State { Start, Down, Right, Up };
  constexpr int kLast = kInputColumns - 1;
  // This local hides the member of the same name; the grid is reached only through the helper
  // tests in this method.
  State state = State::Start;
  int a = row;
  int i = kLast;
  // A loop of bars and links could bring the walk back to where it was; each
  // (state, position) is visited once at most.
  bool seen[4][kGridRows][kInputColumns] = {};
  while (a >= 0 && a < kGridRows && i >= 0 && i < kInputColumns) {
    bool& visited = seen[static_cast<int>(state)][a][i];
    if (visited) return 0;
    visited = true;
    switch (state) {
      case State::Start:
        if (HasLink(a, i)) {
          state = State::Down;
          ++a;
        } else if (IsBar(a, i) && i > 0) {
          --i;
        } else if (a > 0 && HasLink(a - 1, i)) {
          state = State::Up;
        } else {
          return 0;
        }
        break;
      case State::Down:
        if (i == kLast && HasOutputCell(a)) return a;
        if (i < kLast) {
          if (IsBar(a, i + 1)) {
            state = State::Right;
            ++i;
            break;
          }
          // An element other than a bar adds a condition of its own, so an output behind it does
          // not share this rung.
          if (IsElement(a, i + 1)) return 0;
        }
        if (HasLink(a, i)) {
          ++a;
        } else if (IsBar(a, i) && i > 0) {
          state = State::Start;
          --i;
        } else {
          return 0;
        }
        break;
      case State::Right:
        // A link upwards is tried before going on to the right, so rows joined from above are not
        // passed by.
        if (a > 0 && HasLink(a - 1, i)) {
          state = State::Up;
          break;
        }
        if (i == kLast && HasOutputCell(a)) return a;
        if (i < kLast && IsBar(a, i + 1)) {
          ++i;
        } else if (HasLink(a, i)) {
          state = State::Down;
          ++a;
        } else {
          return 0;
        }
        break;
      case State::Up:
        if (IsBar(a, i) && i > 0) {
          state = State::Start;
          --i;
        } else if (a > 0 && HasLink(a - 1, i)) {
          --a;
        } else if (i == kLast) {
          return HasOutputCell(a) ? a : 0;
        } else if (IsBar(a, i + 1)) {
          state = State::Right;
          ++i;
        } else {
          return 0;
        }
        break;
    }
  }
  return 0;
}

// ---- continuity check ----

bool LadderCompilerBase::CheckRowNames(int k) {
  // Registers the names a row defines. A first cell with the text "LOOP:" defines the label LOOP,
  // unless it is one of the codes is_logic_element excludes, such as a comment. Labels and
  // function blocks share one table, so a label may not have the name of a block already entered.
  const FUNCTYPE& first = state.grid[k][0];
  const std::string_view text = CellText(first);
  if (is_logic_element(&first) && !text.empty() && text.back() == ':') {
    if (state.userJumpCount >= kMaxUserJumps) {
      message_out("  ERROR: Too many user jumps");
      return false;
    }
    const std::string_view label = text.substr(0, text.size() - 1);
    if (FindUserJump(label) >= 0) {
      Report("  ERROR: Jump Destination %.*s duplicated", static_cast<int>(text.size()), text.data());
      return false;
    }
    CopyField(state.userJumpNames[state.userJumpCount++], label);
  }
  if (first.code == LadderFuncCode::FbStart && RecordFunctionBlock(first) < 0) return false;
  if (first.code == LadderFuncCode::Include) {
    const std::string_view name = CellName(first);
    bool known = false;
    // A library included several times is listed once.
    for (int i = 0; i < state.libraryCount && !known; ++i) known = FieldText(state.libraryNames[i]) == name;
    if (!known) {
      if (state.libraryCount >= kMaxLibraries) {
        message_out("  ERROR: Too many library files included");
        return false;
      }
      CopyField(state.libraryNames[state.libraryCount++], name);
    }
  }
  return true;
}

// Counts errors instead of stopping, so that one run shows the wiring faults of all blocks.
void LadderCompilerBase::CheckRowConnections(int k, int& errors) {
  const int page = ShownPage(k);
  const int row = ShownRow(k);
  for (int i = 0; i < kInputColumns; ++i) {
    if (IsElement(k, i)) {
      // Column 0 is fed by the rail and needs no input.
      if (i > 0 && !has_input(k, i)) {
        Report("  ERROR: Page %i Row %i Col %i No Input", page, row, i + 1);
        ++errors;
      }
      if (!has_output(k, i)) {
        Report("  ERROR: Page %i Row %i Col %i No Output", page, row, i + 1);
        ++errors;
      }
    }
    if (HasLink(k, i) && !link_connected(k, i)) {
      Report("  ERROR: Page %i Row %i Col %i Unconnected", page, row, i + 1);
      ++errors;
    }
  }
  if (HasOutputCell(k) && !has_input(k, columns - 1)) {
    Report("  ERROR: Page %i Row %i Col %i No Input", page, row, columns);
    ++errors;
  }
}

// Enters the block's name and parameter types in the table and returns the index, or -1 after a
// message. Index 0 is a valid entry, so callers must test for a negative value.
int LadderCompilerBase::RecordFunctionBlock(const FUNCTYPE& start) {
  if (state.userJumpCount >= kMaxUserJumps) {
    message_out("  ERROR: Too many user jumps");
    return -1;
  }
  const std::string_view name = CellName(start);
  if (FindUserJump(name) >= 0) {
    Report("  ERROR: Function Name %.*s duplicated", static_cast<int>(name.size()), name.data());
    return -1;
  }
  const int entry = state.userJumpCount++;
  CopyField(state.userJumpNames[entry], name);
  state.fbParamTypes[entry][0] = start.param[0].sub1;
  for (int i = 0; i < kFbTypeBytes - 1; ++i) {
    const std::int32_t value = start.param[i].value;
    // Only the low 8 bits of a type value are kept.
    state.fbParamTypes[entry][i + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }
  return entry;
}

// With open set, the block also becomes the current one, and fb_param_type answers from its types
// from then on.
int LadderCompilerBase::DeclareFunctionBlock(const FUNCTYPE& start, bool open) {
  const int entry = RecordFunctionBlock(start);
  if (entry >= 0 && open) {
    state.mainOpen = 0;
    state.currentFb = entry;
    state.inFunctionBlock = 1;
  }
  return entry;
}

std::string_view LadderCompilerBase::UserJumpName(int index) const { return FieldText(state.userJumpNames[index]); }

std::vector<std::string> LadderCompilerBase::LibraryNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < state.libraryCount; ++i) names.emplace_back(FieldText(state.libraryNames[i]));
  return names;
}

// Words are numbered from 1 to 3, so word 2 adds to featureFlagsB. The number is not checked, and
// bits once set are kept.
void LadderCompilerBase::SetFeatureBits(int word, int bits) {
  int* words[] = {&state.featureFlagsA, &state.featureFlagsB, &state.featureFlagsC};
  *words[word - 1] |= bits;
}

bool LadderCompilerBase::check_continuity() {
  rewind_stream();
  int errors = 0;
  int page = 0;
  int row = 0;
  for (;;) {
    // A result of 0 means a block was read, 1 the end of the program, and 2 a block that does not
    // fit the grid.
    const int result = read_block(&page, &row);
    if (result == 1) break;
    if (result == 2) {
      Report("  ERROR: Page %i Row %i Logic Block too complex", state.blockPage + 1, state.blockRow + 1);
      return false;
    }
    for (int k = 0; k < kGridRows; ++k) {
      if (!CheckRowNames(k)) return false;
      CheckRowConnections(k, errors);
    }
  }
  return errors == 0;
}

// A block may run over a page end. With 8 rows per page, blockPage 1, blockRow 6 and grid row 3,
// the sum 9 lies one page on: page 3, row 2 as shown to the user.
int LadderCompilerBase::ShownPage(int gridRow) const { return state.blockPage + (state.blockRow + gridRow) / state.rowsPerPage + 1; }

int LadderCompilerBase::ShownRow(int gridRow) const { return (state.blockRow + gridRow) % state.rowsPerPage + 1; }

void LadderCompilerBase::RefuseCell(const char* what) {
  Report("  ERROR: Page %d Row %d Col %d %s", ShownPage(state.cellRow), ShownRow(state.cellRow), state.cellCol + 1, what);
}

// Names the cell that was being compiled when the error arose. Page and row are added only when
// that cell lies in another row than the one the message already gives.
std::string LadderCompilerBase::NamedCell(int row) const {
  std::string where = " (";
  if (state.cellRow != row)
    where += "Page " + std::to_string(ShownPage(state.cellRow)) + " Row " + std::to_string(ShownRow(state.cellRow)) + " ";
  return where + "Col " + std::to_string(state.cellCol + 1) + ", " + ElementName(state.grid[state.cellRow][state.cellCol].code) + ")";
}

// Keeps the newest jump's target along with the counts, because a later SetLatestJumpTarget may
// move it.
LadderCompilerBase::CodeMark LadderCompilerBase::MarkCode() const {
  std::uint8_t* lastTarget = state.compilerJumpCount > 0 ? state.compilerJumps[state.compilerJumpCount - 1].target : nullptr;
  return {state.codeCursor, state.compilerJumpCount, lastTarget, state.jumpRefCount};
}

// Wipes the code emitted since the mark and restores both jump lists. Data, timer uses and
// firmware limits recorded in the meantime stay. The mark holds a pointer into the code buffer, so
// it must be used before the chunk is flushed.
void LadderCompilerBase::ReturnToMark(const CodeMark& mark) {
  std::fill(mark.cursor, state.codeCursor, std::uint8_t{0});
  state.codeCursor = mark.cursor;
  state.compilerJumpCount = mark.compilerJumps;
  // An output landed the rung before's false exit after its own code.
  if (state.compilerJumpCount > 0) state.compilerJumps[state.compilerJumpCount - 1].target = mark.lastJumpTarget;
  state.jumpRefCount = mark.jumpRefs;
}

// ---- output dispatch ----

bool LadderCompilerBase::compile_output(int row, bool inputcond) {
  SetCell(row, columns - 1);
  const std::uint8_t code = OutputCell(row).code;
  const bool x86 = Target() == CompilerTarget::X86;
  if (x86) {
    KLOG_TRACE("Compiling row " << row);
    KLOG_TRACE("funccode = " << static_cast<int>(code));
    KLOG_TRACE("inputcond = " << inputcond);
  }
  const CodeTarget target = !x86 ? CodeTarget::H8s : state.rtuType == 3 ? CodeTarget::X86_32 : CodeTarget::X86;
  // The table decides by element and target whether the output generates code, needs none, or is
  // refused with a message. An output that needs none still goes on to land the false exit.
  const CompileRule rule = CompileRuleOf(code, target);
  bool compiled = true;
  if (rule == CompileRule::Generate) {
    compiled = Generate(GeneratorOf(code), {row, columns - 1, inputcond});
  } else if (rule != CompileRule::Nothing) {
    message_out(RuleRefusalLine(rule, state.rtuType));
    return false;
  }
  // The rung's false exit lands after the output's code.
  SetLatestJumpTarget();
  return compiled;
}

// ---- shared generators ----

bool LadderCompilerBase::compile_multicopy(int row) {
  KLOG_DEBUG("Compiling multicopy block...");
  for (int k = 0; k < 16; ++k) {
    if (OutputCell(row).param[2 * k].kind == 0) break;
    if (!Generate(GeneratorOfKind(GeneratorKind::Copy, CopyForm::Single), {row, columns - 1, false, 0, 2 * k})) {
      KLOG_DEBUG("Multiblock failed to compile");
      return false;
    }
  }
  KLOG_DEBUG("Multiblock compiled");
  return true;
}

namespace {

bool IsBitParameter(LadderCompilerBase& compiler, const PARAMETER& p) {
  PARAMETER work = p;  // type_check may convert a constant in place
  return compiler.type_check(&work, kTypeBit) == kTypeBit;
}

}  // namespace

// Writes a constant 1. The rung's false exit jumps past this code, so a false rung leaves the bit
// as it was.
bool LadderCompilerBase::compile_set_coil(int row) {
  PARAMETER* coil = &OutputCell(row).param[0];
  if (!IsBitParameter(*this, *coil) || !is_writable(coil)) {
    message_out("  Coil: parameter type checking error");
    return false;
  }
  return emit_write_bit(true, coil);
}

// Writes a constant 0 under the same rule: without power the bit keeps its value.
bool LadderCompilerBase::compile_reset_coil(int row) {
  PARAMETER* coil = &OutputCell(row).param[0];
  if (!IsBitParameter(*this, *coil) || !is_writable(coil)) {
    message_out("  Coil: parameter type checking error");
    return false;
  }
  return emit_write_bit(false, coil);
}

bool LadderCompilerBase::compile_end(int /*row*/) {
  emit_epilogue();
  return true;
}

bool LadderCompilerBase::compile_trig_function(int row) {
  return CompileFloatFunction(row, 10, "  Trigonometry Funcs require float parameters");
}

// Float wins over long, and long over integer: integer with long gives long, long with float gives
// float. An empty list gives integer.
int LadderCompilerBase::PromotedType(std::span<const int> types) {
  const auto any = [&](int type) { return std::find(types.begin(), types.end(), type) != types.end(); };
  return any(kTypeFloat) ? kTypeFloat : any(kTypeLong) ? kTypeLong : kTypeInteger;
}

// Emits the load of parameter 1, the service call and the store into parameter 0, in that order,
// since the service works on the value just loaded.
bool LadderCompilerBase::CompileFloatFunction(int row, int service, const char* refusal) {
  FUNCTYPE& cell = OutputCell(row);
  if (!is_writable(&cell.param[0])) {
    message_out("  Error: Output is not writable");
    return false;
  }
  // The types are checked on copies because type_check may convert a constant in place, and the
  // load below needs the cell as the user entered it.
  PARAMETER destination = cell.param[0];
  PARAMETER source = cell.param[1];
  if (type_check(&destination, kTypeFloat) != kTypeFloat || type_check(&source, kTypeFloat) != kTypeFloat) {
    message_out(refusal);
    return false;
  }
  if (!emit_load_float(&cell.param[1])) return false;
  emit_service_call(service);
  return emit_store_float(&cell.param[0]);
}

// The timer number counts from 0 and is used unchecked as an index. Page, row and column are
// stored as shown to the user, because the grid holds another block by the time CheckTimerUse
// reports.
void LadderCompilerBase::CountTimerUse(int number, int row, int col) {
  ++state.timerUse[number];
  state.timerUseCells.push_back({number, ShownPage(row), ShownRow(row), col + 1});
}

// Stops at the first timer with more than one use, after listing its cells.
bool LadderCompilerBase::CheckTimerUse() {
  for (int t = 0; t < kTimers; ++t) {
    if (state.timerUse[t] > 1) {
      Report("  ERROR: Timer %d used %d times", t + 1, state.timerUse[t]);
      // The user has to find every element that runs it to choose which keeps it.
      for (const CompileState::TimerUseCell& use : state.timerUseCells)
        if (use.timer == t) Report("    Page %d Row %d Col %d", use.page, use.row, use.col);
      return false;
    }
  }
  return true;
}

// Runs before the block's rungs are compiled, so a label in any row marks the place where the
// block's code begins.
bool LadderCompilerBase::EnterLabelsAndFunctionBlocks() {
  for (int r = 0; r < kGridRows; ++r) {
    const FUNCTYPE& first = state.grid[r][0];
    const std::string_view text = CellText(first);
    if (!text.empty() && text.back() == ':') {
      const int label = FindUserJump(text.substr(0, text.size() - 1));
      if (label >= 0) state.userJumpLocations[label] = {state.paragraph, static_cast<int>(CodeSize()), 0};
    }
    if (first.code != LadderFuncCode::FbStart) continue;
    // The first function block ends the main program, which needs its epilogue before the flush
    // sends it out.
    if (state.mainOpen) {
      emit_epilogue();
      state.mainOpen = 0;
    }
    if (!flush_code()) return false;
    const std::string_view name = CellName(first);
    const int block = FindUserJump(name);
    if (block >= 0) {
      state.currentFb = block;
      // The location is taken after the flush, so that it names the chunk the block's code goes
      // into.
      state.userJumpLocations[block] = {state.paragraph, static_cast<int>(CodeSize()), 0};
    }
    SetCell(r, 0);
    if (!Generate(GeneratorOf(first.code), {r, 0})) {
      Report("  ERROR: Func Block before %.*s unterminated", static_cast<int>(name.size()), name.data());
      return false;
    }
  }
  return true;
}

bool LadderCompilerBase::compile_calc_block(int) { return true; }
bool LadderCompilerBase::compile_timer_count(int) { return true; }
bool LadderCompilerBase::compile_timer_reset(int) { return true; }

// Looks up the handler for the generator and passes it a copy of the call. The generator's variant
// replaces the one in the call, so callers need not set it.
bool LadderCompilerBase::Generate(Generator generator, const GeneratorCall& call) {
  GeneratorCall withForm = call;
  withForm.variant = generator.variant;
  const GeneratorHandler handler = Generators().Find(generator);
  if (!handler) {
    message_out(kOutputNotValid);
    return false;
  }
  return handler(*this, withForm);
}

// ---- helpers for generators ----

bool LadderCompilerBase::EmitCode(std::initializer_list<std::uint8_t> bytes) {
  return EmitCode(bytes.begin(), bytes.size());
}

// Bytes go in whole or not at all. The message appears once per codeFullReported, so the failures
// that follow a full buffer do not repeat it.
bool LadderCompilerBase::EmitCode(const std::uint8_t* bytes, std::size_t count) {
  if (!state.codeStart || CodeSize() + count > codeBuffer.size()) {
    if (!state.codeFullReported) message_out("  ERROR: Compiled code block too large");
    state.codeFullReported = true;
    return false;
  }
  std::memcpy(state.codeCursor, bytes, count);
  state.codeCursor += count;
  return true;
}

// Works like EmitCode, and also moves dataOffset along with the cursor, so the two must not be
// changed separately.
bool LadderCompilerBase::EmitData(const std::uint8_t* bytes, std::size_t count) {
  if (!state.dataStart || DataSize() + count > dataBuffer.size()) {
    if (!state.dataFullReported) message_out("  ERROR: Compiled data segment too large");
    state.dataFullReported = true;
    return false;
  }
  std::memcpy(state.dataCursor, bytes, count);
  state.dataCursor += count;
  state.dataOffset += static_cast<int>(count);
  return true;
}

// The null target marks the jump as open, and ResolveCompilerJumps skips it as long as it stays
// so.
bool LadderCompilerBase::AddCompilerJump(std::uint8_t* patch, const char* fullMessage) {
  if (state.compilerJumpCount >= kMaxCompilerJumps) {
    message_out(fullMessage);
    state.compilerJumpsFull = true;
    return false;
  }
  state.compilerJumps[state.compilerJumpCount++] = {patch, nullptr};
  return true;
}

// May be called again for the same jump: with parallel outputs each call moves the exit further
// on, until a false rung skips them all.
void LadderCompilerBase::SetLatestJumpTarget() {
  if (state.compilerJumpCount > 0) state.compilerJumps[state.compilerJumpCount - 1].target = state.codeCursor;
}

// Only the first kUserJumpNameSize - 1 characters of the name sought are compared, so names that
// differ further on count as the same.
int LadderCompilerBase::FindUserJump(std::string_view name) const {
  for (int i = 0; i < state.userJumpCount; ++i)
    if (FieldText(state.userJumpNames[i]) == name.substr(0, kUserJumpNameSize - 1)) return i;
  return -1;
}

// Stores the current paragraph, so it must be called while the chunk holding the reference is
// still being built. link_program later turns paragraph and patchOffset into a file position and
// skips targets outside the table.
bool LadderCompilerBase::AddJumpRef(int target, int base, int patchOffset) {
  if (state.jumpRefCount >= kMaxUserJumps) {
    message_out("  ERROR: Too many user jumps");
    return false;
  }
  state.jumpRefs[state.jumpRefCount] = {state.paragraph, base, patchOffset};
  state.jumpRefTargets[state.jumpRefCount] = target;
  ++state.jumpRefCount;
  return true;
}

// Keeps the highest minimum and the feature that asked for it: after 5, 7 and 6 it stays at 7. On
// a tie the first feature stays.
void LadderCompilerBase::RaiseMinFirmware(int version, const char* feature) {
  if (state.minFirmware >= version) return;
  state.minFirmware = version;
  CopyField(state.minFeature, feature ? feature : "");
}

// The counterpart for the upper limit keeps the lowest: after 9, 7 and 8 it stays at 7.
void LadderCompilerBase::LowerMaxFirmware(int version, const char* feature) {
  if (state.maxFirmware <= version) return;
  state.maxFirmware = version;
  CopyField(state.maxFeature, feature ? feature : "");
}

// ---- generators a target has not built ----

std::string LadderCompilerBase::ElementName(std::uint8_t code) {
  // The name the user chose it by: the editor's menu item that places it.
  const ElementInfo* element = FindElement(code);
  const char* menuText = element ? MenuTextOf(*element) : nullptr;
  std::string name;
  if (menuText) {
    // Drops the accelerator marks and the shortcut after the tab: "&Coil\tF5" becomes "Coil".
    for (const char* c = menuText; *c && *c != '\t'; ++c)
      if (*c != '&') name += *c;
  } else if (element && element->mnemonic[0]) {
    name = element->mnemonic;
  } else {
    // A code without menu text or mnemonic still gets a name for the message, such as "Element
    // 77".
    name = "Element " + std::to_string(code);
  }
  return name;
}

