// Comms with devices outside the RTU family: PLCs, protocol masters and
// slaves, loggers, radios, free ASCII and user-defined messages. The code
// hands a request record (DeviceRequests.h) to a firmware service, which
// runs the exchange on an RTU port; fields known only at run time are
// stored into the record before every call.
#include "compiler/x86/LadderX86Compiler.h"

bool LadderX86Compiler::compile_device_request(int row) {
  return IsInlineDeviceRequest(OutputCell(row).code) ? DeviceRequestInCode(row) : DeviceRequestInData(row);
}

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
  return CallRecordService(record.service) && !EmitFailed();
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
  return !EmitFailed();
}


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

