#pragma once
// The x86 code generator: 16-bit real-mode code for every x86 RTU except
// type 3, 32-bit flat code for RTU type 3.
//
// The compiled program is one procedure the RTU's ladder engine calls (far
// call in 16-bit code, near call in 32-bit code) with nine area pointers on
// the stack: the service block, the module table, the local, timer, system,
// port and link registers, the PID area and the clock. Operands are reached
// through ES:BX (16-bit) or EBX (32-bit) plus a displacement; 32-bit values
// live in DX:AX or EAX; floats use the x87 stack, through the emulator
// interrupts (INT 34h-3Dh) in 16-bit code.
//
// The emitters below each write one instruction form; the operand operations
// (resolve_operand, load_operand, store_operand, emit_write_bit, ...) build the
// sequences every x86 output generator is made of.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiler/DeviceRequests.h"
#include "compiler/LadderCompilerBase.h"
#include "compiler/x86/X86MachineForms.h"

class LadderX86Compiler : public LadderCompilerBase {
 public:
  LadderX86Compiler(std::vector<std::string> fileNames, CompileMessageCallback messageCallback);

  CompilerTarget Target() const override { return CompilerTarget::X86; }
  // The handler of each element kind x86 code generates (X86Generators.cpp).
  const GeneratorTable& Generators() const override;

  // Bytes of the code buffer that are data, not instructions (the header
  // and the constants a 16-bit call steps over): {paragraph, offset, length}
  // of the chunk they lie in. A disassembler must skip them.
  struct CodeDataRange {
    int paragraph = 0;
    int offset = 0;
    int length = 0;
  };
  const std::vector<CodeDataRange>& DataInCode() const { return dataInCode; }

  // ---- phases ----
  // 16-bit code: the target's far address; 32-bit code: the displacement
  // from the end of the reference.
  JumpRefBytes LinkedJumpRef(const JumpRef& ref, const UserJumpLocation& to) const override;
  // jmp near (rel16, or rel32 in 32-bit code); jmp short over it.
  CompilerJumpForm JumpForm() const override;
  // 16-bit code: jmp far to the next chunk; 32-bit code runs on through the
  // nop padding.
  bool EmitJumpToNextChunk() override;

  // ---- operand access ----
  int operand_offset(PARAMETER* p);
  int status_offset(PARAMETER* p);
  void emit_load_system_area();
  void emit_load_area(PARAMETER* p);
  bool emit_write_bit(bool set, PARAMETER* p) override;
  bool emit_load_bit_index(PARAMETER* p);
  bool emit_load_module_number(PARAMETER* p);
  bool resolve_operand(PARAMETER* p, int* offset);
  bool emit_push_fb_argument(PARAMETER* p);
  bool emit_mark_written(PARAMETER* p);
  bool address_change_flag(PARAMETER* p);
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
  // Passes st(0) as a double to firmware service 0x4C (cosine); the result
  // comes back in st(0).
  void emit_service_call(int service) override;

  // ---- input cells ----
  bool compile_input_cell(int row, int col, bool* inputcond) override;

  // ---- output generators (X86Generators.cpp) ----
  // Those every target writes. The element rows keep the BCD conversions,
  // the packing of logs, the image receive and transmit (their record lies
  // in the code) and the gas and steam calculations out of 32-bit code.
#define K32_TARGET_GENERATOR(handler, parameters, call, kind, form) bool handler parameters;
#include "compiler/TargetGeneratorList.def"
#undef K32_TARGET_GENERATOR
  // x86's own. Calls and returns to a label; PID blocks, the plain one 16-bit
  // code only by its row; the event-log transfers and clock sync.
  bool compile_call(int row);
  bool compile_return(int row);
  bool compile_pid(int row);
  bool compile_pid_advanced(int row);
  bool compile_log_transfer(int row);
  bool compile_clock_sync(int row);
  // 16-bit code only by their rows: requests to first-generation RTUs, and
  // the report printer, which reads the report file beside the site file.
  bool compile_gcu7(int row, bool transmit);
  bool compile_gcu7_tx(int row) { return compile_gcu7(row, true); }
  bool compile_gcu7_rx(int row) { return compile_gcu7(row, false); }
  bool compile_report_printer(int row);

  // ---- steps of the generators ----
  // A copy into another RTU's register for firmware up to 1.27b, through
  // firmware service 0x24.
  bool write_network_register(int row, int firstParam);
  // Devices outside the RTU family (compile_device_request): the older
  // drivers' records lie inside the code, the others in the data segment,
  // handed to the device request service (Modbus: its own service). In the
  // code: push cs; a near call over the record, which leaves the record's
  // far address on the stack; the record; the device request service.
  bool DeviceRequestInCode(int row);
  // The steps of a device request: gating, the run-time fields stored into
  // the record, the record's address pushed, the record and the call.
  bool DeviceRequestInData(int row);
  bool StoreRunTimeField(FUNCTYPE& cell, const RunTimeField& field);

  // ---- operand sequences ----
  bool load_operand(PARAMETER* p);
  bool store_operand(PARAMETER* p);
  bool test_bit(PARAMETER* p);
  bool store_bool(PARAMETER* p);
  bool load_register_id(PARAMETER* p);
  bool load_bit_mask(PARAMETER* p);

  // ---- instruction forms ----
  // ES:BX / EBX <- the area pointer at frame offset `frameOffset`.
  void emit_load_area(int frameOffset);
  void emit_call_service(int service);
  void emit_load_ax(int d);
  // 32-bit code: a float or long operand into EAX.
  void emit_load_eax(int d);
  void emit_load_dx(int d);
  void emit_load_byte(int d);
  void emit_store_ax(int d);
  void emit_mov_mem_imm16(int d, int imm);
  void emit_mov_mem_imm8(int d, int imm);
  void emit_test_mem_imm16(int d, int imm);
  void emit_and_mem_imm16(int d, int imm);
  void emit_or_mem_imm16(int d, int imm);
  void emit_test_ax_imm(int imm);
  void emit_cmp_ax_mem(int d);
  void emit_store_data_byte(int k);
  void emit_store_data_word(int k);
  void emit_push_data_address();
  // ES:BX / EBX <- the data segment (the frame slot [bp-8] / [ebp-8]).
  void emit_load_data_segment();

  // ---- for the generators ----
  bool Is32Bit() const { return RtuType() == 3; }
  x86::Bits CodeBits() const { return Is32Bit() ? x86::Bits32 : x86::Bits16; }
  // [BX+d] (ES:) / [EBX+d]: the operand ES:BX / EBX points at.
  x86::Mem AtBx(int d, x86::Disp disp = x86::Disp::kWide) const;
  // [SI+d] (SS:) / [ESI+d]: a formal parameter's ParamRef field.
  x86::Mem AtSi(int d) const;
  // [BP+d8] / [EBP+d8]: a frame slot.
  x86::Mem AtBp(int d) const;
  // Frame offset of area n (1 service block .. 9 clock) in this mode.
  int AreaFrameOffset(int area) const;
  // Appends instructions (X86MachineForms.h); false (and the compile
  // fails) once the buffer is full.
  bool Put(std::initializer_list<x86::Instruction> instructions);
  // [66] in 32-bit code only.
  bool PutOperandSizePrefix();
  // A 16-bit operand form: after [66] in 32-bit code.
  bool PutWordForm(const x86::Instruction& in);
  // mov al,value; push ax: a byte argument of a firmware service.
  bool PushByteValue(int value);
  // The condition pair that ends every input element: J-cc over the false
  // exit, then E9 with an open displacement registered as a compiler jump.
  bool emit_condition(x86::Cond holds);

  // 16-bit code: push cs; a call over the record that follows in the code
  // leaves its offset on the stack, so its far address is pushed.
  bool PushRecordInCode(const std::uint8_t* record, std::size_t size);
  // Calls a firmware service that takes a record's address and drops that
  // address again.
  bool CallRecordService(int service);
  // xchg al,ah after load_register_id(p): the ID high byte first at record
  // offset `at`.
  bool StoreRegisterIdBE(PARAMETER* p, int at);

  // Update-request steps: the gating of a receive or transmit request; a
  // two-byte field stored at run time (a count with bit 15 set); the RTU
  // numbers stored at run time; push, record and the update service.
  void GateUpdateRequest(bool transmit);
  bool StoreUpdateField(PARAMETER* p, int at, bool count);
  bool StoreRtuList(const std::vector<PARAMETER*>& rtus, int at);
  bool EmitUpdateRecord(const std::vector<std::uint8_t>& record);

  // The offset of formal parameter n's ParamRef field at `field`.
  int FormalOffset(int n, int field16, int field32) const;

 private:
  bool AreaBase(PARAMETER* p);
  bool LoadLocalRegister(int index);
  bool LoadIndirectRegisterIndex(PARAMETER* p);
  // ES:BX / EBX moved on by AX (a byte offset).
  bool AddAxToAreaBase();
  // ES:BX / EBX <- the pointer at formal field [SI+d] / [ESI+d].
  bool LoadFormalPointer(int d);
  // An x87 instruction, in 16-bit code as the emulator's interrupt form.
  bool PutFloat(const x86::Instruction& x87);
  // push es; push bx / push ebx, and back.
  bool PushAreaPointer();
  bool PopAreaPointer();
  bool MarkWrittenUnless(bool set, PARAMETER* p);
  bool CheckAddressable(PARAMETER* p);
  bool CallNetworkAddressService(PARAMETER* p);
  bool LoadNetworkValueOld(PARAMETER* p);
  bool PushConstantPointer(PARAMETER* p);
  bool EmitConstantAddress(PARAMETER* p);
  bool LoadMaskFromRegister(int index);
  bool WriteBitWithMaskInAx(int set, PARAMETER* p);
  int ModuleEntrySize();
  void NoteDataInCode(int length);
  bool CompileCoil(int row, int whenTrue);
  bool CompileCompare(FUNCTYPE& cell);
  bool CompareFloats(PARAMETER* first, PARAMETER* second);
  bool CompileMask(FUNCTYPE& cell);
  bool CompileEdge(FUNCTYPE& cell);
  bool CompileChangeDetect(FUNCTYPE& cell);
  bool CompileTimerContact(FUNCTYPE& cell);
  // Timer steps: the register's base and flag word, the preset compared
  // with the count, the path the rung's false exit takes.
  bool TimerStart(int row, int col, int* flags);
  bool TimerPreset(int row, int col, int flags);
  bool TimerFalsePath(int row, int col, int flags);
  int TimeBase(int row, int col);
  // Block copy checks: types, kinds and the bounds of both blocks.
  bool BlockCopyChecks(FUNCTYPE& cell, int* type);
  bool BlockCopyDestinationFits(const PARAMETER& p, std::int64_t n);
  bool BlockCopySourceFits(const PARAMETER& p, std::int64_t n);
  bool CopyBlockElement(bool write, bool wide);
  // Maths steps.
  bool CheckWritable(PARAMETER* p);
  // The form of add .. modulus by the types of parameters 0-2: integer,
  // long or float; kTypeNone after a refusal.
  int ArithmeticForm(FUNCTYPE& cell);
  // load_operand, widened to a long unless it is one.
  bool LoadWide(PARAMETER* p);
  // st(0) popped onto the stack as a double; `below` SI in 16-bit code.
  bool PushStackDouble(int below);
  // p0 <- service(p1 as a double).
  bool DoubleService(FUNCTYPE& cell, int service);
  bool FirmwareAtLeast(int version, const char* refusal, const char* feature);
  bool FloatOperands(FUNCTYPE& cell, int count, const char* refusal);
  bool IncrementBy(int row, bool up);
  bool FloatArithmetic(FUNCTYPE& cell, x86::FloatOp op);
  bool IntegerArithmetic(FUNCTYPE& cell, std::initializer_list<x86::Instruction> op);
  bool LongArithmetic32(FUNCTYPE& cell, const x86::Instruction& op);
  bool Divide(int row, bool remainder);
  // cdq/cwd done, divisor in CX/ECX: the division that cannot fault.
  bool GuardedDivide(bool remainder);
  bool OverflowMark32();
  // 32-bit code: p1 (AX) times p2 (on the stack) pushed as a dword.
  bool PushProduct32();
  bool Divisor32ThenDivide();
  // Logic steps: parameter 0 writable and parameters 0..operands integers,
  // else `refusal`; the two-operand logic; a rotation (rol or
  // ror ax,cl); a BCD conversion of AX between load p1 and store p0.
  bool WordOperands(FUNCTYPE& cell, int operands, const char* refusal);
  bool LogicFunction(int row, std::initializer_list<x86::Instruction> op);
  bool Rotate(int row, const x86::Instruction& rotation);
  // One's complement, the word-logic form of INVERT.
  bool compile_invert(int row);
  bool BcdConversion(int row, const char* typeRefusal, const std::vector<x86::Instruction>& sequence);
  // Process-calculation steps: ES:BX / EBX at the PID area; a PID flag byte
  // at `d` set from the test of p's bit; the block-number limits; a PID
  // block; a float's raw bits pushed high word first; the far address of an
  // operand pushed.
  void LoadPidArea();
  bool PidFlag(PARAMETER* p, int d);
  bool PidBlockFits(int n, bool advanced);
  bool CompilePid(int row, bool advanced);
  bool PushFloat(PARAMETER* p);
  bool PushFarAddress(PARAMETER* p);
  // Whether a copy converts a source type to a destination type.
  static bool CopyPairs(int destType, int srcType);
  // The copy's conversion by the destination's type; `source` is the source
  // as type_check converted it.
  bool CopyByType(int destType, int srcType, PARAMETER* dest, PARAMETER* src, PARAMETER* source);
  // Loads (or stores) AX from the element's previous-value word, which
  // TakeStateWord then appends to the data segment.
  bool PreviousWord(bool store);
  bool TakeStateWord();
  // A jump or call to a label: `far16` in 16-bit code, `near32` in 32-bit
  // code, its address linked later.
  bool CompileTransfer(int row, const x86::Instruction& far16, const x86::Instruction& near32);

  // Image request records: `ids` register IDs of the cell's first
  // parameters after the request type and `command`.
  bool ImageRecordInData(int row, int command, int ids);
  bool ImageRecordInCode(int row, int command, int ids);

  std::vector<CodeDataRange> dataInCode;
};

// Makes the site window's Compile use this generator for x86 RTUs.
void RegisterX86Compiler();
