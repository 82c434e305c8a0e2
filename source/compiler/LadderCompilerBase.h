#pragma once
// One ladder compilation, and the interface every code generator implements.
//
// A compilation turns a site's ladder program and its library files into the
// compiled logic file (CompiledLogicFile.h). This class holds everything one
// compilation needs and runs it (`Compile`, the three-phase driver shared by
// both targets). A code generator is a class derived from it that implements
// the target-specific operations below; it plugs in through
// CompilerRegistry.h.
//
// WRITING A GENERATOR
// - Derive from LadderCompilerBase, answer Target(), and implement every pure
//   virtual operation: the target's part of the shared phases (JumpForm,
//   EmitJumpToNextChunk, LinkedJumpRef), the emitters shared code calls
//   (emit_write_bit .. emit_service_call), the input cells
//   (compile_input_cell) and the table of output generators (Generators).
// - What an output cell compiles to is said by its code's row of the element
//   table (ladder/ElementCodes.h): the row names the element's generator kind
//   and form and, per target (x86 16-bit and 32-bit code, H8S), whether the
//   target generates it, compiles nothing, or refuses it with the rule's line
//   (compile_output). A handler is called only for the rows its target
//   generates: it checks what a row cannot say (operand types, firmware),
//   never what the row's rule already settles (the target, the code size).
// - A target's table (Generators(), in its <Target>Generators.cpp) gives the
//   handler of each kind, or of one form of a kind. It starts from the
//   generators of this base (kSharedGenerators), then the generators every
//   target writes in its own way (the list TargetGeneratorList.def, which the
//   target's class includes to declare them and kTargetGenerators<Target>
//   enters), then the target's own entries, each in the place of a shared
//   one of its kind and form, never of a line of the list; within each of
//   these lists a kind and form is named once (GeneratorTable.h). A new element is its row, its dialog-family
//   row, and a handler in each target that generates it: a line of the list
//   when every target does, else an entry and a member of the target's own.
// - A handler takes what its call form passes (GeneratorTable.h): `row` is a
//   grid row 0-15, `col` a column 0-5 (5 is the output cell); its result is
//   false only after it has reported its fault with message_out, Report or
//   RefuseCell.
// - Emit code with EmitCode and data with EmitData: they never write past
//   their buffers (a full buffer is reported once and answers false).
//   CodeCursor() is the next free code byte; DataOffset() the next free data
//   offset. Forward branches whose target is not known yet go in the
//   compiler-jump table (AddCompilerJump); `compile_output` points the
//   latest one after the output's code.
// - Label, call and function-block references go through FindUserJump and
//   AddJumpRef; firmware gating through RaiseMinFirmware / LowerMaxFirmware;
//   feature bits through SetFeatureBits.
// - The compile state is the base's own: a generator reads it through the
//   accessors and changes it only through these services and the protected
//   accessors of what it works on directly: the cell it compiles (OutputCell,
//   CellAt; type_check converts its parameters in place), the code reached so
//   far (CodeCursor), an entry of the event-log index (EventLogEntry) and the
//   open function block (SetInFunctionBlock).
// - Everything runs on the compile thread; nothing here is locked.
//
// Shared operations implemented here for both targets: the driver, chunk
// flushing and padding, the continuity check, the phases' walks over the
// program (LadderCompilePhases.cpp), the connection tests,
// next_output_row, the header writer, the output dispatch (OutputDispatch.h),
// multi-copy, set and reset coils, END, the cosine function, and the program
// loading, logic-block decoding and event-log numbering services.
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/CompileMessageCallback.h"
#include "compiler/CompiledLogicFile.h"
#include "compiler/GeneratorTable.h"
#include "ladder/LadderRecords.h"
#include "ladder/TypeCheck.h"
#include "shell/ReadWholeFile.h"
#include "shell/SafeFile.h"

enum class CompilerTarget { X86, Hitachi };

struct DeviceGate;
struct DeviceGates;

// A forward branch of generated code: the displacement at `patch` is written
// once `target` is known.
struct CompilerJump {
  std::uint8_t* patch = nullptr;
  std::uint8_t* target = nullptr;
};

// How a target writes the jumps of its rungs' false exits. A false exit is
// the unconditional jump `opcode` (`opcodeSize` bytes) followed by a
// displacement of `width` bytes (high byte first when `bigEndian`), counted
// from the displacement's end and reaching `least` to `most` bytes; or, when
// `segment` is not 0, wrapping around within a code segment of that many
// bytes from the chunk's start, so that it reaches any place of it. With
// `threads`, a false exit that lands on another one is carried through to
// where that one goes. `shortJump` is the two-byte unconditional jump that
// steps over a false exit which is never taken.
struct CompilerJumpForm {
  std::uint8_t opcode[2] = {};
  int opcodeSize = 1;
  int width = 2;
  bool bigEndian = false;
  std::int64_t least = -32768;
  std::int64_t most = 32767;
  std::int64_t segment = 0;
  bool threads = true;
  std::uint8_t shortJump = 0;
};

// A use of a label or function block, resolved at link time: the chunk's
// paragraph, the offset within the chunk from which the displacement counts,
// and the offset of the 4-byte displacement.
struct JumpRef {
  int paragraph = 0;
  int base = 0;
  int patchOffset = 0;
};

// Where a label or function block starts: paragraph of its chunk, offset in it.
struct UserJumpLocation {
  int paragraph = 0;
  int offset = 0;
  int spare = 0;
};

class LadderCompilerBase : public TypeCheck {
 public:
  static constexpr int kMaxFiles = 32;
  static constexpr int kGridRows = 16;
  static constexpr int kGridColumns = 6;
  static constexpr int kInputColumns = 5;
  static constexpr int kOutputColumn = kGridColumns - 1;
  static constexpr int kEventLogs = 250;
  static constexpr int kEventLogEntrySize = 20;
  static constexpr int kMaxCompilerJumps = 1000;
  static constexpr int kMaxUserJumps = 1000;
  static constexpr int kUserJumpNameSize = 14;
  static constexpr int kFbTypeBytes = 33;
  static constexpr int kMaxLibraries = 16;
  static constexpr int kLibraryNameSize = 80;
  static constexpr int kTimers = 64;
  static constexpr int kFeatureNameSize = 16;
  static constexpr std::size_t kCodeBufferSize = 102400;
  static constexpr std::size_t kDataBufferSize = 65535;
  // A block starts a new chunk when the code buffer holds more than this.
  static constexpr std::size_t kChunkThreshold = 60000;
  static constexpr int kLastPageIndex = 999;
  static constexpr const char* kTooManyCompilerJumps = "  ERROR: Too many compiler jumps.";
  // The same limit met by an element's own jumps, in the elements' words.
  static constexpr const char* kTooManyElementJumps = "  Error: Too many compiler jumps.";
  static constexpr const char* kJumpTooFar = "  ERROR: Compiled code block too large (a jump does not reach its target)";

  // `fileNames`: entry 0 the site file (it names the output file), entries 1
  // on the ladder program and library files, compiled in that order; at most
  // kMaxFiles are used.
  LadderCompilerBase(std::vector<std::string> fileNames, CompileMessageCallback messageCallback);
  LadderCompilerBase(const LadderCompilerBase&) = delete;
  LadderCompilerBase& operator=(const LadderCompilerBase&) = delete;

  // The target this generator compiles for; chooses the driver's lines, the
  // data-pointer form and the output dispatch table.
  virtual CompilerTarget Target() const = 0;

  // ---- the compile's operations ----

  // The type byte of formal parameter %n+1 (p's value n) of the function block
  // being compiled; 0 while the main program is open.
  int fb_param_type(PARAMETER* p) override;
  ~LadderCompilerBase() override;
  // Appends the code buffer to the output file, pads it (pad_code), moves
  // `paragraph` on and empties the buffer. False when the file cannot be
  // written ("ERROR writing compiled ladder file !").
  bool flush_code();
  // The whole compilation; 0 after a complete one, 1 after a failure.
  virtual int Compile(int rtuType, int targetFirmware, int codeBase);
  // Pads `file` after a flushed chunk of `flushed` bytes to a multiple of
  // 16 (0 bytes; 0x90 for 32-bit x86); returns the padded count.
  int pad_code(std::FILE* file, int flushed);
  // Phase 1 check of the loaded file (labels, function blocks, includes,
  // connections); both targets use this one.
  bool check_continuity();
  // Connection tests of the grid.
  bool has_input(int row, int col);
  bool has_output(int row, int col);
  bool link_connected(int row, int col);
  // Phase 1 second pass of the loaded file: the timers' networks and
  // generators (PrecompileCell), shared.
  virtual bool precompile_file();
  // Phase 2 compile of the loaded file, block by block: chunking, labels
  // and function blocks, then every rung; shared.
  virtual bool compile_file();
  // Phase 3 jump-reference fix-ups in the output file (LinkedJumpRef),
  // then "Code Size : %ld bytes"; shared.
  virtual bool link_program();
  // Header offsets 5-94 of the output file.
  bool write_header();
  // Compiles the output cell of `row`: the code's row of the element
  // table says, per target, whether the target generates it (through the
  // handler of the row's generator kind, Generators()), compiles nothing,
  // or refuses it.
  bool compile_output(int row, bool inputcond);
  // The next row below `row` whose output shares its input network, or 0.
  int next_output_row(int row);
  // Network compilation, shared (LadderCompilePhases.cpp). The
  // network left of (row, col), *inputcond telling whether it tests
  // anything; an element after a condition on the same path (AND); a
  // parallel branch (OR) of the network being compiled.
  virtual bool compile_input(int row, int col, bool* inputcond);
  virtual bool compile_chain(int row, int col);
  virtual bool compile_branch(int row, int col);
  // False for empty (16), comment (31), function-block start (68) and
  // include (72) cells.
  bool is_logic_element(const FUNCTYPE* cell);
  // Whether an output may write the operand.
  bool is_writable(const PARAMETER* p);

  // ---- the target's emitters that shared code uses ----

  // Sets or clears a bit operand (set and reset coils).
  virtual bool emit_write_bit(bool value, PARAMETER* p) = 0;
  // An operand as a float into the accumulator, and the accumulator's float
  // into an operand converted to its type (the float functions).
  virtual bool emit_load_float(PARAMETER* p) = 0;
  virtual bool emit_store_float(PARAMETER* p) = 0;
  // The entry code at the start of the file; `*dataPointerSlot` receives
  // the place in the code buffer that phase 3 fills with the data pointer.
  virtual void emit_prologue(std::uint8_t** dataPointerSlot) = 0;
  // Return to the firmware.
  virtual void emit_epilogue() = 0;
  // Calls firmware service `service` (the cosine function).
  virtual void emit_service_call(int service) = 0;
  // One input-side cell (contacts, compares, masks, edges, timer tests).
  virtual bool compile_input_cell(int row, int col, bool* inputcond) = 0;

  // ---- output generators ----

  // The target's table of output generators (see WRITING A GENERATOR).
  virtual const GeneratorTable& Generators() const = 0;
  // Runs the target's handler of `generator` on `call`; without one, the
  // cell is refused as no valid output.
  bool Generate(Generator generator, const GeneratorCall& call);

  // The generators of this base, which both targets' tables hold
  // (kSharedGenerators). The element kinds whose elements differ only in a
  // form have one handler, by the form: compile_word_logic is compile_and,
  // compile_or, compile_nand, compile_nor and compile_xor (and INVERT);
  // compile_rotate is compile_rol and compile_ror; compile_device_request is
  // compile_modbus, compile_rx_inline, compile_omron, compile_hart,
  // compile_ascii, compile_dnp3, compile_gesnpx, compile_rx_idec,
  // compile_user_comms, compile_tx_datran, compile_rx_trio_e and
  // compile_rx_ssradio, each by its record form. compile_io_copy is x86's
  // write_network_register, which its compile_copy reaches, and
  // compile_set_log_pointer the pointer-only form of x86's
  // compile_log_transfer.
  bool compile_set_coil(int row);
  bool compile_reset_coil(int row);
  bool compile_multicopy(int row);
  bool compile_end(int row);
  // Elements that compile to nothing: true.
  bool compile_calc_block(int row);
  bool compile_timer_count(int row);
  bool compile_timer_reset(int row);
  // The cosine output function (element code 147).
  bool compile_trig_function(int row);

  // ---- the target's part of the shared phases ----

  // The form of the target's false exits (above).
  virtual CompilerJumpForm JumpForm() const = 0;
  // The end of a full chunk: the jump to the next one, which starts at the
  // paragraph after this one's padding.
  virtual bool EmitJumpToNextChunk() = 0;
  // One cell of the timer pre-pass; the base compiles the timer elements.
  virtual bool PrecompileCell(int row, int col);
  // The four bytes a label, call or function-block reference holds once
  // its target is known.
  using JumpRefBytes = std::array<std::uint8_t, 4>;
  virtual JumpRefBytes LinkedJumpRef(const JumpRef& ref, const UserJumpLocation& to) const = 0;

  // ---- shared services ----

  // Sends one line to the compile window, as given (no line end).
  void message_out(const char* text);
  void message_out(const std::string& text);
  // printf-style form of message_out.
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Program loading: 0 loaded, 1 out of memory, 2 loaded but cut at a bad
  // record, 3 refused (no regular file, or beyond the ladder file's bound:
  // reported). A path that cannot be opened loads as an empty program.
  int load_ladder_file(const char* path);
  // Frees the stream of the loaded file.
  void free_ladder_file();
  // Decodes the next logic block into the grid: 0 a block is there (page and
  // row of its first row, from 0, in *page and *row), 1 no further block,
  // 2 a record that cannot be decoded or more than 16 rows.
  int read_block(int* page, int* row);
  // Back to the start of the loaded stream for another pass.
  void rewind_stream();

  // The page view of the stream, used to write a changed stream back.
  void show_page(int page);
  void decode_page();
  void seek_page(int page);
  bool skip_page();
  // Packs the grid's first rowsPerPage rows in place of the current page;
  // false (nothing changed) when the stream would not fit its buffer.
  bool store_page();

  // Event-log numbering (the x86 target below firmware 0x130A).
  void read_log_index();
  void write_log_index();
  // 0, or 1 when more than 250 event logs would be numbered.
  int number_event_logs();
  // Phase 1 of the x86 target below firmware 0x130A (not RTU type 9): numbers
  // the loaded file's event logs and, when that changed them, rewrites the
  // ladder file and the ".LOG". The driver calls it between check_continuity
  // and precompile_file; false after its message.
  bool NumberEventLogsOfFile();
  // Writes the stream back as the loaded ladder file, keeping the old one as
  // its ".BAK"; false when the file cannot be written, with the reason in
  // rewriteError and the file it concerns (the ladder file or its backup)
  // in rewriteFailedFile.
  bool rewrite_ladder_file();

  // The site file's name without its folder.
  std::string site_file_name_part() const;
  // The RTU register number of an operand (report printer generators).
  int register_number(const PARAMETER* p);
  // The type a maths element computes in from its operands' types: float
  // when one is a float, else long when one is a long, else integer.
  static int PromotedType(std::span<const int> types);
  // P1 = firmware service `service` of P2, both floats (else `refusal`):
  // P2 loaded as a float, the result stored with conversion to P1's type.
  bool CompileFloatFunction(int row, int service, const char* refusal);
  // Counts a use of timer `number` (0-based, already checked against the
  // table) by the timer element at grid cell (row, col), keeping where it is.
  void CountTimerUse(int number, int row, int col);
  // End of phase 1: "  ERROR: Timer %d used %d times" (false) for a timer
  // that more than one timer element runs, then the page, row and column of
  // each of those elements.
  bool CheckTimerUse();
  // Start of a phase-2 block: records where the block's labels start, and
  // opens each function block it starts (the main program's epilogue first;
  // every function block starts a new chunk). False after a message.
  bool EnterLabelsAndFunctionBlocks();

  // ---- helpers for generators ----

  // Readies a compilation for `rtuType`, `targetFirmware` and `codeBase` as
  // Compile does before phase 1, without opening any file: tests and tools
  // that run single generators emit after it. False when the buffers cannot
  // be allocated.
  bool BeginFragment(int rtuType, int targetFirmware, int codeBase);

  // Whether an emitter has failed (a full buffer): the compile fails.
  bool EmitFailed() const { return state.emitFailed; }
  // Appends bytes to the code buffer; false (reported once) when full.
  bool EmitCode(std::initializer_list<std::uint8_t> bytes);
  bool EmitCode(const std::uint8_t* bytes, std::size_t count);
  // Appends bytes to the data buffer and advances `dataOffset`.
  bool EmitData(const std::uint8_t* bytes, std::size_t count);
  std::size_t CodeSize() const { return static_cast<std::size_t>(state.codeCursor - state.codeStart); }
  std::size_t DataSize() const { return static_cast<std::size_t>(state.dataCursor - state.dataStart); }
  // Registers the branch displacement at `patch` as a compiler jump with its
  // target still open; false with "  ERROR: Too many compiler jumps." when
  // the table is full (`fullMessage` where a generator words it otherwise).
  bool AddCompilerJump(std::uint8_t* patch, const char* fullMessage = kTooManyCompilerJumps);
  // Points the latest compiler jump at the code reached so far (nothing when
  // none is pending).
  void SetLatestJumpTarget();
  // A false exit: the target's jump with its displacement open, registered
  // as a compiler jump (`fullMessage` when the table is full).
  bool EmitFalseExit(const char* fullMessage = kTooManyCompilerJumps);
  // The same stepped over: a false exit that is never taken.
  bool EmitNeverTakenFalseExit();
  // Writes every pending compiler jump, threading those that land on a
  // false exit, and empties the table. A jump beyond the displacement's
  // reach is refused ("  ERROR: Compiled code block too large ...") and the
  // compile fails: it never wraps.
  bool ResolveCompilerJumps();
  // An 8-bit branch `opcode` with its displacement open; returns the place
  // of the displacement, which LandShortBranch points at the code then
  // reached (false, after a message, when that is beyond 127 bytes).
  std::uint8_t* StartShortBranch(std::uint8_t opcode);
  bool LandShortBranch(std::uint8_t* displacement);
  // An 8-bit branch `opcode` back to `target`; false after a message when
  // `target` lies beyond its reach.
  bool EmitShortBranchBack(std::uint8_t opcode, const std::uint8_t* target);
  // Index of a label or function block in userJumpNames; -1 when unknown.
  int FindUserJump(std::string_view name) const;
  // Records a use of user jump `target` at `patchOffset` of the current chunk,
  // counted from `base`; false with "  ERROR: Too many user jumps" when full.
  bool AddJumpRef(int target, int base, int patchOffset);
  // Firmware window of the compiled code.
  void RaiseMinFirmware(int version, const char* feature);
  void LowerMaxFirmware(int version, const char* feature);
  // ORs `bits` into one of the header's feature words.
  static constexpr int kFeatureWordA = 1;
  static constexpr int kFeatureWordB = 2;
  static constexpr int kFeatureWordC = 3;
  void SetFeatureBits(int word, int bits);
  // Raises the minimum firmware and keeps the feature named for it so far;
  // whether it was below `version`.
  bool RaiseMinFirmwareKeepingFeature(int version) {
    if (state.minFirmware >= version) return false;
    state.minFirmware = version;
    return true;
  }
  // Page and row (from 1) of grid row `gridRow` of the current block.
  int ShownPage(int gridRow) const;
  int ShownRow(int gridRow) const;
  // The cell being compiled, for refusals that name page, row and column.
  void SetCell(int row, int col) {
    state.cellRow = row;
    state.cellCol = col;
  }
  // "  ERROR: Page %d Row %d Col %d " and `what`, of that cell.
  void RefuseCell(const char* what);
  // The cell being compiled as the end of a line about rung row `row`:
  // " (Col c, Element)", with its page and row when it lies on another row.
  std::string NamedCell(int row) const;
  // The name of an element as the ladder editor offers it ("Add"), for
  // messages about what the user placed.
  static std::string ElementName(std::uint8_t code);
  // Puts `cell` at (row, col) of the grid, where read_block would decode it:
  // the seam through which tests and tools hand single cells to the
  // generators and the network walks.
  void PlaceCell(int row, int col, const FUNCTYPE& cell) { state.grid[row][col] = cell; }
  // As if phase 1 had met function-block start `start` (its name and the
  // types of its formal parameters, recorded as check_continuity records
  // them) and, with `open`, phase 2 were compiling inside that block. The
  // block's user-jump index; -1 after a message when it cannot be recorded.
  int DeclareFunctionBlock(const FUNCTYPE& start, bool open);

  // Files the compilation wrote besides its output: ladder files rewritten
  // by the event-log numbering and the event-log index file. An open ladder
  // window of such a file reloads it after the compile.
  const std::vector<std::string>& RewrittenFiles() const { return state.rewrittenFiles; }
  // The event-log index file of this compilation (the site file's ".LOG").
  std::string EventLogIndexPath() const;

  // ---- what the compilation holds, read-only ----

  const std::vector<std::string>& FileNames() const { return fileNames; }
  // The compiled file this compilation writes (beside the site file).
  const std::string& OutputName() const { return outputName; }
  int RtuType() const { return state.rtuType; }
  int TargetFirmware() const { return state.targetFirmware; }
  int CodeBase() const { return state.codeBase; }
  // The paragraph the current chunk starts at.
  int Paragraph() const { return state.paragraph; }
  // The firmware window, feature bits and code base gathered so far, as the
  // header writer stores them.
  CompiledLogicFile::HeaderFields GatheredHeaderFields() const;
  // The code of the current chunk and the data segment emitted so far.
  std::span<const std::uint8_t> Code() const { return {state.codeStart, CodeSize()}; }
  std::span<const std::uint8_t> Data() const { return {state.dataStart, DataSize()}; }
  // The data segment's next free offset.
  int DataOffset() const { return state.dataOffset; }
  const FUNCTYPE& GridCell(int row, int col) const { return state.grid[row][col]; }
  int CompilerJumpCount() const { return state.compilerJumpCount; }
  const CompilerJump& CompilerJumpAt(int index) const { return state.compilerJumps[index]; }
  int JumpRefCount() const { return state.jumpRefCount; }
  // Labels and function blocks recorded by phase 1, in userJumpNames order.
  int UserJumpCount() const { return state.userJumpCount; }
  // Type bytes of function block `block`: its result, then one per formal.
  const std::uint8_t* FbParamTypes(int block) const { return state.fbParamTypes[block]; }
  std::string_view UserJumpName(int index) const;
  std::vector<std::string> LibraryNames() const;
  // Whether the main program is still being compiled (no function block
  // started yet), and the function block being compiled.
  bool MainOpen() const { return state.mainOpen != 0; }
  int CurrentFb() const { return state.currentFb; }
  // The event-log index: kEventLogs entries of kEventLogEntrySize bytes.
  std::span<const std::uint8_t> EventLogTable() const { return {&state.eventLogTable[0][0], sizeof state.eventLogTable}; }
  // Event logs numbered so far; -1 when the index file is absent or unusable.
  int EventLogCount() const { return state.eventLogCount; }
  // Cells refused so far: the compile goes on to report every refused cell
  // of the program, and then fails without writing the compiled file.
  int RefusedCells() const { return state.refusedCells; }
  // The loaded ladder stream up to and including its terminating 0, the
  // size of its buffer, its page count and whether it was changed or cut
  // while loading.
  std::span<const std::uint8_t> Stream() const {
    return {state.streamStart, static_cast<std::size_t>(state.streamEnd - state.streamStart)};
  }
  int StreamSize() const { return state.streamSize; }
  int PageCount() const { return state.pageCount; }
  bool StreamChanged() const { return state.streamChanged != 0; }
  bool StreamTruncated() const { return state.streamTruncated != 0; }

 protected:
  // The output cell of a grid row.
  FUNCTYPE& OutputCell(int row) { return state.grid[row][columns - 1]; }
  // The temporary file the compile writes beside OutputName(), which
  // replaces it once the compile succeeded and the file is whole.
  const std::string& WorkName() const { return workName; }

  // The grid's width: cells 0 to columns - 2 are inputs, the last the output.
  static constexpr int columns = kGridColumns;

  // What the generators work on directly: a cell of the block being
  // compiled (they update type-checked parameters in place), the code
  // reached so far (which they patch), an entry of the event-log index (the
  // x86 event logs fill it), whether a function block's code is open, and
  // whether the timer being compiled has an input network (whose false exit
  // its reset takes).
  FUNCTYPE& CellAt(int row, int col) { return state.grid[row][col]; }
  std::uint8_t* CodeCursor() const { return state.codeCursor; }
  std::uint8_t* EventLogEntry(int n) { return state.eventLogTable[n]; }
  bool InFunctionBlock() const { return state.inFunctionBlock != 0; }
  void SetInFunctionBlock(bool open) { state.inFunctionBlock = open ? 1 : 0; }
  bool TimerHasInput() const { return state.timerHasInput; }
  void SetTimerHasInput(bool has) { state.timerHasInput = has; }
  // Set by the target's emitters once the code buffer is full.
  void MarkEmitFailed() { state.emitFailed = true; }

  // Steps of the shared phases (LadderCompilePhases.cpp); false after their
  // message.
  bool CompileTimerCell(int row, int col);
  bool FinishChunkIfFull();
  // A rung from `row` with its parallel outputs; *lastRow: its last row.
  bool CompileRung(int row, int* lastRow);
  bool CompileOutputOf(int row, bool inputcond);
  bool CheckJumpCounts();
  // One input cell of a network walk, as the cell being compiled.
  bool CompileInputCell(int row, int col, bool* inputcond) {
    SetCell(row, col);
    return compile_input_cell(row, col, inputcond);
  }
  // Whether the compile cannot go on to the next cell: a buffer or the
  // compiler-jump table is full, or a jump does not reach.
  bool Stopped() const { return state.emitFailed || state.codeFullReported || state.dataFullReported || state.compilerJumpsFull; }
  // What a refused cell's code is taken back to, so that the cells after it
  // compile as if it had not been there.
  struct CodeMark {
    std::uint8_t* cursor;
    int compilerJumps;
    std::uint8_t* lastJumpTarget;
    int jumpRefs;
  };
  CodeMark MarkCode() const;
  void ReturnToMark(const CodeMark& mark);

  // Cell tests of the grid, false outside it.
  bool IsElement(int row, int col);
  bool HasLink(int row, int col) const;
  bool IsBar(int row, int col) const;
  bool HasOutputCell(int row) const;

 private:
  // Everything one compilation holds, reset at the start of Compile; read
  // through the accessors above.
  struct CompileState {
    std::uint8_t streamChanged = 0;
    std::uint8_t streamTruncated = 0;
    int streamSize = 0;
    std::uint8_t* streamStart = nullptr;
    std::uint8_t* streamCursor = nullptr;
    std::uint8_t* streamEnd = nullptr;  // one past the terminating 0
    std::uint8_t linksFromPreviousPage[kInputColumns] = {};
    int rowsPerPage = 7;
    int pageIndex = 0;
    int rowIndex = 0;
    int pageCount = 0;
    // First page and row of the block in the grid (from 0), set by read_block.
    int blockPage = 0;
    int blockRow = 0;
    std::uint8_t* codeStart = nullptr;
    std::uint8_t* dataStart = nullptr;
    std::uint8_t* dataCursor = nullptr;
    int paragraph = 0;
    CompilerJump compilerJumps[kMaxCompilerJumps];
    int compilerJumpCount = 0;
    JumpRef jumpRefs[kMaxUserJumps];
    UserJumpLocation userJumpLocations[kMaxUserJumps];
    int jumpRefTargets[kMaxUserJumps] = {};
    int jumpRefCount = 0;
    char userJumpNames[kMaxUserJumps][kUserJumpNameSize] = {};
    int userJumpCount = 0;
    std::uint8_t fbParamTypes[kMaxUserJumps][kFbTypeBytes] = {};
    int libraryCount = 0;
    char libraryNames[kMaxLibraries][kLibraryNameSize] = {};
    std::uint8_t mainOpen = 1;
    int currentFb = 0;
    int dataOffset = 0;
    int eventLogCount = 0;
    int timerUse[kTimers] = {};
    struct TimerUseCell {
      int timer, page, row, col;  // page, row and column as shown, from 1
    };
    std::vector<TimerUseCell> timerUseCells;
    int rtuType = 0;
    int targetFirmware = 0;
    int codeBase = 0;
    int minFirmware = 0;
    int maxFirmware = 0xFFFF;
    int featureFlagsA = 0;
    int featureFlagsB = 0;
    int featureFlagsC = 0;
    char minFeature[kFeatureNameSize + 1] = {};
    char maxFeature[kFeatureNameSize + 1] = {};
    int fileCount = 0;
    std::uint8_t* pageStart = nullptr;
    std::string loadedPath;
    std::uint8_t* dataPointerSlot = nullptr;
    bool codeFullReported = false;
    bool dataFullReported = false;
    bool compilerJumpsFull = false;
    int refusedCells = 0;
    std::vector<std::string> rewrittenFiles;
    int cellRow = 0;
    int cellCol = 0;
    FUNCTYPE grid[kGridRows][kGridColumns];
    std::uint8_t* codeCursor = nullptr;
    std::uint8_t eventLogTable[kEventLogs][kEventLogEntrySize] = {};
    std::uint8_t inFunctionBlock = 0;
    bool emitFailed = false;
    bool timerHasInput = false;
  };
  CompileState state;

  std::vector<std::string> fileNames;
  std::string outputName;
  // The compile writes a temporary file beside `outputName` (`workName`)
  // that replaces it only once the compile succeeded and the file is whole.
  std::unique_ptr<SafeFileWriter> output;
  // Why the last rewrite of the ladder file failed, and the file it failed on.
  int rewriteError = 0;
  std::filesystem::path rewriteFailedFile;
  std::string workName;
  CompileMessageCallback messageCallback;

  // Driver steps (LadderCompileDriver.cpp).
  bool AllocateBuffers();
  bool CheckFilesOpen();
  bool CreateOutputFile();
  void ResetForCompile();
  void SendBannerLines();
  bool RunPhase1();
  bool RunPhase2();
  bool AppendCodeAndData(std::size_t& codeEnd, std::size_t& dataStart, std::size_t& fileEnd);
  bool FinishFile(std::size_t codeEnd, std::size_t dataStart, std::size_t fileEnd);
  // A failed write of the compiled file: `line`, below it the file, and
  // below that the reason the system gave (`error`), when it gave one.
  void ReportWriteFailure(const char* line, int error);
  // Loads one file for a phase, with the driver's messages; false to stop.
  bool LoadForPhase(const std::string& path);

  // Continuity check of one grid row; counts errors, false on a fatal one.
  bool CheckRowNames(int row);
  // Records function-block start `start` in the user-jump table; its index,
  // or -1 after a message when the table is full or the name is taken.
  int RecordFunctionBlock(const FUNCTYPE& start);
  void CheckRowConnections(int row, int& errors);

  // Stream helpers (LadderProgramLoading.cpp).
  // 0 read, 1 nothing to read (an empty program), 3 refused and reported.
  int ReadLadderBytes(const char* path);
  // The error line for an outside file that is no regular file or too large.
  void ReportRefusedFile(const std::string& path, OutsideFileFault fault, std::uintmax_t limit);
  // The warning for an event-log index that is there but cannot be used.
  void ReportUnusableLogIndex(const std::string& path, const std::string& reason);
  void CutStreamAt(std::uint8_t* at);
  std::uint8_t* PageEnd(std::uint8_t* from) const;

  std::vector<std::uint8_t> streamBuffer;
  std::vector<std::uint8_t> codeBuffer;
  std::vector<std::uint8_t> dataBuffer;
};

// The generators of the base both targets share, which each target's table
// starts from.
inline constexpr GeneratorTable::Entry kSharedGenerators[] = {
    generator::Of(GeneratorKind::Timer, TimerForm::Count, generator::Row<&LadderCompilerBase::compile_timer_count>),
    generator::Of(GeneratorKind::Timer, TimerForm::Reset, generator::Row<&LadderCompilerBase::compile_timer_reset>),
    generator::Of(GeneratorKind::Coil, CoilForm::Set, generator::Row<&LadderCompilerBase::compile_set_coil>),
    generator::Of(GeneratorKind::Coil, CoilForm::Reset, generator::Row<&LadderCompilerBase::compile_reset_coil>),
    generator::Of(GeneratorKind::Copy, CopyForm::Multi, generator::Row<&LadderCompilerBase::compile_multicopy>),
    generator::Of(GeneratorKind::Maths, MathsOp::Cos, generator::Row<&LadderCompilerBase::compile_trig_function>),
    generator::Of(GeneratorKind::ProgramFlow, FlowStep::End, generator::Row<&LadderCompilerBase::compile_end>),
    generator::Of(GeneratorKind::ProcessCalc, ProcessCalcForm::CalcBlock,
                  generator::Row<&LadderCompilerBase::compile_calc_block>),
};

// The generators every target writes in its own way (TargetGeneratorList.def),
// as the entries of `Target`'s table, which follow the shared ones.
template <class Target>
inline constexpr GeneratorTable::Entry kTargetGenerators[] = {
#define K32_TARGET_GENERATOR(handler, parameters, call, kind, form) \
  generator::Of(GeneratorKind::kind, form, generator::call<&Target::handler>),
#include "compiler/TargetGeneratorList.def"
#undef K32_TARGET_GENERATOR
};
