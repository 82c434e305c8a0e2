#pragma once
// The Hitachi code generator: H8S/2600 machine code (advanced mode,
// big-endian, position independent) for the Hitachi RTUs.
//
// The firmware calls the file's first byte with ER0 = its system area,
// ER1 = the I/O image and further area pointers on the stack. The entry code
// saves ER0-ER6, keeps the frame in ER6 (the areas at fixed offsets from it)
// and the data segment's address in ER3. Operands are reached through ER2
// (their area pointer) plus a displacement; R0/ER0 is the accumulator;
// 32-bit values lie in two words, the low word at the lower address.
// Firmware services are called through the dispatcher in the system area,
// with the service number pushed as a word.
//
// The emitters below each write one instruction sequence; the generators of
// rungs, contacts, timers, coils and copies are built from them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiler/DeviceRequests.h"
#include "compiler/LadderCompilerBase.h"
#include "compiler/h8s/H8sInstructionForms.h"

class LadderHitachiCompiler : public LadderCompilerBase {
 public:
  // Frame offsets (from ER6) of the area pointers the firmware passes.
  static constexpr int kFrameIoImage = 20;
  static constexpr int kFrameSystemArea = 24;
  static constexpr int kFrameRegisters = 32;
  static constexpr int kFrameTimers = 36;
  static constexpr int kFrameSystemRegisters = 40;
  static constexpr int kFramePorts = 44;
  static constexpr int kFrameLinks = 48;
  static constexpr int kFrameClock = 56;
  // System-area entries: the point-address service and the service dispatcher.
  static constexpr int kPointAddressEntry = 60;
  static constexpr int kServiceEntry = 64;
  // Firmware services the generators call.
  static constexpr int kServiceFloatToLong = 5;
  static constexpr int kServiceLongToFloat = 6;
  static constexpr int kServiceFloatCompare = 7;
  // Where the entry code starts and where the data pointer is patched.
  static constexpr int kEntryOffset = 106;
  static constexpr int kDataPointerSlot = 120;

  LadderHitachiCompiler(std::vector<std::string> fileNames, CompileMessageCallback messageCallback);

  CompilerTarget Target() const override { return CompilerTarget::Hitachi; }
  // The handler of each element kind H8S code generates (H8sGenerators.cpp).
  const GeneratorTable& Generators() const override;

  // ---- phases (rung and page compilation) ----
  JumpRefBytes LinkedJumpRef(const JumpRef& ref, const UserJumpLocation& to) const override;
  // BRA d:16; BRA d:8 over it.
  CompilerJumpForm JumpForm() const override;
  // BRA over the padding to the next chunk.
  bool EmitJumpToNextChunk() override;
  // Timers, and the delay-timer outputs that run without a network.
  bool PrecompileCell(int row, int col) override;

  // ---- operand access ----
  int operand_offset(PARAMETER* p);
  int status_offset(PARAMETER* p);
  void emit_load_system_area();
  void emit_load_area(PARAMETER* p);
  bool emit_write_bit(bool value, PARAMETER* p) override;
  bool emit_load_bit_index(PARAMETER* p);
  bool emit_load_module_number(PARAMETER* p);
  bool resolve_operand(PARAMETER* p, int* offset);
  bool emit_push_fb_argument(PARAMETER* p);
  bool emit_mark_written(PARAMETER* p);
  bool emit_unsupported(PARAMETER* p);
  bool emit_load_float(PARAMETER* p) override;
  bool emit_store_float(PARAMETER* p) override;
  bool emit_int_to_float();
  bool emit_long_to_float();
  bool emit_float_to_long();
  bool emit_extend_long();
  void emit_prologue(std::uint8_t** dataPointerSlot) override;
  void emit_epilogue() override;
  void emit_beq(int displacement);
  void emit_bne(int displacement);
  void emit_service_call(int service) override;

  // ER2 <- the area pointer at frame offset k.
  void emit_load_area_at(int frameOffset);
  // Values at (d, ER2): words, longs (low word first), bytes.
  void emit_load_word(int d);
  void emit_store_word(int d);
  void emit_load_long(int d);
  void emit_store_long(int d);
  void emit_load_byte(int d);
  // Words of the data segment at (d, ER3).
  void emit_load_data_word(int d);
  void emit_store_data_word(int d);
  void emit_store_data_byte(int d);
  // R0 (a word or bit word) or ER0 (a 32-bit value) <- p.
  bool emit_load_value(PARAMETER* p);
  // p <- R0 / ER0, marking written outputs.
  bool emit_store_value(PARAMETER* p);
  // R0 <- p's RTU register number.
  bool emit_load_register_number(PARAMETER* p);
  // Bit b of R0.
  void emit_btst(int bit);
  void emit_bset(int bit);
  void emit_bclr(int bit);
  // R0 <- the 16-bit mask of p's bit.
  bool emit_bit_mask(PARAMETER* p);
  // Z <- not (p's bit).
  bool emit_test_bit(PARAMETER* p);
  // p's bit <- not Z.
  bool emit_set_bit_from_flag(PARAMETER* p);
  void emit_bra(int displacement);

  // ---- input cells ----
  bool compile_input_cell(int row, int col, bool* inputcond) override;

  // ---- output generators (H8sGenerators.cpp) ----
  // Those every target writes; the records for the firmware (image capture,
  // RTU data transfer, event logs) are in H8sRecords.cpp, the gas and steam
  // calculations and the string copy in H8sRecordsCalc.cpp.
#define K32_TARGET_GENERATOR(handler, parameters, call, kind, form) bool handler parameters;
#include "compiler/TargetGeneratorList.def"
#undef K32_TARGET_GENERATOR
  // The Hitachi's own END, in place of the shared one.
  bool compile_end(int row);

  // ---- steps of the generators ----
  // A device request: the run-time fields stored into the record at m, then
  // ER0 = the record and the call of the system table's entry at offset
  // `entry`.
  bool StoreRunTimeField(FUNCTYPE& cell, const RunTimeField& field, int m);
  bool CallRecordEntry(int m, int entry);

  // ---- for the generators and the tests ----
  // Appends instructions (H8sInstructionForms.h); false (and the compile
  // fails) once the buffer is full.
  bool Put(std::initializer_list<h8s::Instruction> instructions);
  // Appends bytes that are data within the code (the header, constants a
  // BSR steps over); false once the buffer is full.
  bool Put(std::initializer_list<std::uint8_t> bytes);
  bool PutWord(int value);

 private:
  // Bytes the code has pushed since the stack was as a function block's
  // entry left it; formal parameters (ER7-relative) are addressed past them.
  int pushedBytes = 0;

  // Z <- not (p's bit of R0).
  bool TestBitOfR0(PARAMETER* p);
  bool LoadIndirectRegister(PARAMETER* p);
  void AddIndexOffset(const PARAMETER* p);
  bool LoadIndirectLink(PARAMETER* p);
  bool ResolvePoint(PARAMETER* p);
  // A word of the data segment, zero at start; its offset.
  int TakeStateWord();
  // ER7-relative offset of field `field` of formal parameter `p`.
  int FormalOffset(const PARAMETER* p, int field) const;

  // Conditions.
  bool CompileContact(FUNCTYPE& cell, bool normallyOpen);
  bool CompileCompare(FUNCTYPE& cell);
  bool CompileMask(FUNCTYPE& cell);
  bool CompileEdge(FUNCTYPE& cell, bool positive);
  bool CompileChangeDetect(FUNCTYPE& cell);
  bool CompileTimerTest(FUNCTYPE& cell);
  bool TimerParameters(int row, int col, PARAMETER** timer, PARAMETER** preset);
  // R5 = the preset, the timer's time base (and run bit) stored, then the
  // count compared with the preset (C set while it is below).
  bool EmitPresetCompare(PARAMETER* timer, PARAMETER* preset, int d, bool run);
  // The running-timer reset: the rung's false target.
  bool EmitTimerReset(PARAMETER* timer, int d);

  // Maths. "  Error: Output is not writable" unless p may be written.
  bool CheckWritable(PARAMETER* p);
  // The mode of P1 = P2 op P3 (integer, long or float; none after a
  // refusal). The operands are checked as integer requests, in place.
  int ArithmeticMode(FUNCTYPE& cell, bool modulus);
  // ER0 <- p, sign-extended when it is a word.
  bool LoadAsLong(PARAMETER* p);
  // LoadAsLong, or emit_load_float with `asFloat`, while ER1 holds a value.
  bool LoadKeepingEr1(PARAMETER* p, bool asFloat);
  // ER0 <- ER0 op ER1 by the firmware routine at system-area entry `entry`.
  bool CallLongRoutine(int entry);
  // P1 = P2 op P3: float by `floatService`; long by `longOp` on ER0 and
  // ER5, or by the routine at `longEntry` when it is not 0; word by
  // `wordOp` on R0 and R5.
  bool Arithmetic(int row, int floatService, std::initializer_list<h8s::Instruction> longOp, int longEntry,
                  std::initializer_list<h8s::Instruction> wordOp, bool modulus = false);
  // P1 = P1 + 1 or - 1.
  bool Step(int row, bool up);

  // Logic. The checks of P1 (writable, integer), P2 and, with
  // `twoOperands`, P3; `refusal` for any failure.
  bool LogicOperands(FUNCTYPE& cell, bool twoOperands, const char* refusal);
  bool WordLogic(int row, std::initializer_list<h8s::Instruction> op);
  // P1 = P2 shifted P3 times by `step` (on R0).
  bool Shift(int row, const h8s::Instruction& step);
  // One's complement, the word-logic form of INVERT.
  bool compile_invert(int row);

  // Program flow: BSR .+0; POP.L ER4; ADD.L #distance,ER4 (a jump reference
  // to user jump `target`); `transfer` through ER4.
  bool EmitLinkedTransfer(int target, const h8s::Instruction& transfer);

  // Coils and copies.
  bool CompileCoil(int row, bool setWhenTrue);
  bool CopyByType(int destType, int srcType, PARAMETER* dest, PARAMETER* src);
  // Checks the block copy's ranges; *maxCount: the most elements that fit.
  bool BlockCopyRanges(const FUNCTYPE& cell, int count, bool constantCount, int* maxCount);

  // Records (H8sRecords.cpp). The call of the firmware entry at
  // system-table offset `entry`.
  bool CallSystemEntry(int entry);
  // Appends a record to the data segment, padded to an even length.
  bool PlaceRecord(const std::vector<std::uint8_t>& record);
  // R0 into the data segment at `at` byte by byte (low byte first), so that
  // an odd offset is written where it lies.
  bool StoreDataWordBytes(int at);
  // A field of an update request named only at run time: its register
  // address (bit 15 set for a count) stored at `at`.
  bool StoreRunTimeAddress(PARAMETER* p, int at, bool count);
  // The listed RTU numbers that are not constants, one byte each from `at`.
  bool StoreRunTimeBytes(const std::vector<PARAMETER*>& listed, int at);
  bool ImageRequest(int row, int subtype, int count, bool lastIsIndex);
  bool UpdateRequest(const std::vector<std::uint8_t>& record, int m, int entry);
  // Gas and steam (H8sRecordsCalc.cpp): each parameter's value pushed, from
  // `from` down to `to`.
  bool PushValues(FUNCTYPE& cell, int from, int to);
  // ER0 = the address of p.
  bool LoadAddress(PARAMETER* p);

};

// Makes the site window's Compile use this generator for Hitachi RTUs.
void RegisterHitachiCompiler();
