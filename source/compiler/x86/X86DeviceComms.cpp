// Comms with devices outside the RTU family: PLCs, protocol masters and
// slaves, loggers, radios, free ASCII and user-defined messages. The code
// hands a request record (DeviceRequests.h) to a firmware service, which
// runs the exchange on an RTU port; fields known only at run time are
// stored into the record before every call.
#include "compiler/x86/LadderX86Compiler.h"

bool LadderX86Compiler::DeviceRequestInData(int row) {
  FUNCTYPE& cell = OutputCell(row);
  DeviceRecord record;
  if (!DescribeDeviceRequest(cell, RecordTarget::X86, &record)) {
    if (!record.refusal.empty()) RefuseCell(record.refusal.c_str());
    return false;
  }
  GateDeviceRequest(*this, cell.code, Is32Bit() ? &DeviceGates::x86_32 : &DeviceGates::x86);
  for (const RunTimeField& field : record.runTime)
    if (!StoreRunTimeField(cell, field)) return false;
  emit_push_data_address();
  if (!EmitData(record.bytes.data(), record.bytes.size())) return false;
  return CallRecordService(record.service) && !emitFailed;
}

bool LadderX86Compiler::StoreRunTimeField(FUNCTYPE& cell, const RunTimeField& field) {
  PARAMETER* p = &cell.param[field.param];
  const bool loaded = field.value == RunTimeField::Value::RegisterId ? load_register_id(p) : load_operand(p);
  if (!loaded) return false;
  switch (field.form) {
    case RunTimeField::Form::Byte: emit_store_data_byte(field.offset); break;
    case RunTimeField::Form::WordLE: emit_store_data_word(field.offset); break;
    case RunTimeField::Form::WordBE:
      Put({x86::XchgReg8(x86::AH, x86::AL)});
      emit_store_data_word(field.offset);
      break;
    case RunTimeField::Form::Long24LE:
      // The low word, then the third byte: the high word's low byte (DX in
      // 16-bit code, EAX's upper half in 32-bit code).
      emit_store_data_word(field.offset);
      Put({Is32Bit() ? x86::Shr(x86::AX, 16) : x86::MovRegRegAlt(x86::AX, x86::DX)});
      emit_store_data_byte(field.offset + 2);
      break;
  }
  return !emitFailed;
}

bool LadderX86Compiler::compile_modbus(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_inline(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_ascii_comms(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_dnp3(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_user_comms(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_datran(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_trio_e(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_ss_radio(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_ab(int row) { return DeviceRequestInData(row); }
// The direction is the element code's (receive 171, transmit 172).
bool LadderX86Compiler::compile_mtran(int row, int) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_rdl(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_gps(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_bclarc(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_tsc(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_mier(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_tandberg(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_cooper(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_ti500(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_peek(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_sspa(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_sm6615(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_tt4030(int row) { return DeviceRequestInData(row); }
bool LadderX86Compiler::compile_genisys(int row) { return DeviceRequestInData(row); }

// ---- the older drivers: the record inside the code ----

bool LadderX86Compiler::DeviceRequestInCode(int row) {
  FUNCTYPE& cell = OutputCell(row);
  DeviceRecord record;
  if (!DescribeDeviceRequest(cell, RecordTarget::X86, &record)) {
    if (!record.refusal.empty()) RefuseCell(record.refusal.c_str());
    return false;
  }
  GateDeviceRequest(*this, cell.code, &DeviceGates::x86);
  return PushRecordInCode(record.bytes.data(), record.bytes.size()) && CallRecordService(record.service);
}

bool LadderX86Compiler::compile_4c(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_ads(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_mac800(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_omron(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_shaft_encoder(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_nec(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_hart(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_mt2pc(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_stic(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_mercury(int row) { return DeviceRequestInCode(row); }
// The direction is the element code's.
bool LadderX86Compiler::compile_micrex(int row, int) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_ts5000(int row, int) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_fuji_nj(int row, int) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_monws(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_ysi(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_gesnpx(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_datataker(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_idec(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_alstom(int row) { return DeviceRequestInCode(row); }
bool LadderX86Compiler::compile_ge_relay(int row) { return DeviceRequestInCode(row); }
