// Clock synchronisation and the event-log functions: each describes its
// request in a record and hands it to a firmware service (clock 0x5C, log
// entry 0x2C, log management 0x60, update requests 0x14). Fields known only at run time are stored
// into the record by code emitted before the call.
#include <cstring>
#include <vector>

#include "compiler/RtuRecords.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "ladder/ElementCodes.h"

namespace {

// Service numbers are byte offsets from the system area pointer; emit_call_service calls through
// the entry found there.
constexpr int kServiceUpdateRequests = 0x14;
constexpr int kServiceEventLogEntry = 0x2C;
constexpr int kServiceClock = 0x5C;
constexpr int kServiceEventLogs = 0x60;

// Versions are written as hex digits, 0x129A for 1.29a, so a plain numeric comparison orders them.
constexpr int kClockSyncFirmware = 0x129A;
constexpr int kOldLogsLast = 0x129F;
constexpr int kOldLogsFirst = 0x126D;
constexpr int kOldFloatLogs = 0x129B;
constexpr int kNewLogsFirst = 0x130A;
constexpr int kLogTransferFirmware16 = 0x137B;
constexpr int kLogTransferFirmware32 = 0x141C;
constexpr int kRxUpdateFirmware32 = 0x140A;
constexpr int kUpdateRequestsFeature = 0x0080;  // second header feature word

constexpr std::uint8_t kTxLogs = 134, kRxLogs = 135, kLogStatus = 136, kClearLogIndex = 137, kSetLogIndex = 154;

std::uint8_t Hi(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }
std::uint8_t Lo8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Narrower than the test in the copy code: kParamIntConst2 does not count, and such an operand is
// loaded at run time where that is possible.
bool IsIntConst(const PARAMETER& p) { return p.kind == kParamIntConst; }

}  // namespace

// emit_load_system_area; call the service; drop the far pointer (16-bit) or
// the near one (32-bit).
bool LadderX86Compiler::CallRecordService(int service) {
  emit_call_service(service);
  // The pops into CX just free the stack: one 4-byte near pointer, or offset and segment as two
  // words. Put reports the shared failure mark, so the result also covers instructions emitted
  // earlier.
  return Is32Bit() ? Put({x86::Pop(x86::CX)}) : Put({x86::Pop(x86::CX), x86::Pop(x86::CX)});
}

// The register ID of `p`, high byte first, into the record at `at`.
bool LadderX86Compiler::StoreRegisterIdBE(PARAMETER* p, int at) {
  if (!load_register_id(p)) return false;
  // A word store writes AL first, so the swap puts the high byte in front: ID 0x1005 lands as 10
  // 05.
  Put({x86::XchgReg8(x86::AH, x86::AL)});
  emit_store_data_word(at);
  return !EmitFailed();
}

// ---- clock sync ----

bool LadderX86Compiler::compile_clock_sync(int row) {
  FUNCTYPE& cell = OutputCell(row);
  if (TargetFirmware() < kClockSyncFirmware) {
    message_out("  Clock Sync function requires firmware 1.29a or later");
    return false;
  }
  RaiseMinFirmware(kClockSyncFirmware, "Clock Sync func");
  // The pushed address comes from DataOffset(), so it has to be emitted before EmitData places the
  // record there. The same order holds for run-time stores, whose offsets count from that point.
  emit_push_data_address();
  const std::uint8_t record[] = {Lo8(cell.param[0].value), cell.param[0].sub1};
  if (!EmitData(record, sizeof record)) return false;
  return CallRecordService(kServiceClock);
}

// ---- event log ----

bool LadderX86Compiler::compile_event_log(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* p0 = &cell.param[0];
  rtu_records::LoggedVariable var;
  if (!rtu_records::DescribeLoggedVariable(*p0, &var)) {
    message_out("  Event Log Error: parameter type not allowed");
    return false;
  }
  // EventLog2 gives the priority its own parameter, which moves the log number one slot up; the
  // plain form keeps the priority in sub1 of the user type.
  const bool second = cell.code == LadderFuncCode::EventLog2;
  const int userType = cell.param[1].value;
  const int priority = second ? cell.param[2].value : cell.param[1].sub1;
  const int logNumber = second ? cell.param[3].value : cell.param[2].value;
  // The user type fills the low five bits and the priority the three above: priority 3 with user
  // type 4 gives 0x64.
  const int filters = (priority << 5) + userType;

  if (TargetFirmware() < kNewLogsFirst) {
    // The old form is real-mode code with its record inside the code.
    if (Is32Bit()) {
      message_out("  Event Log Error: this RTU type requires firmware 1.30 or later");
      return false;
    }
    // The old form ties the program to a firmware window, 0x126D to 0x129F, which starts at 0x129B
    // when the logged value is a float register.
    LowerMaxFirmware(kOldLogsLast, "Event Logs");
    if (p0->kind == kParamFloatRegister) RaiseMinFirmware(kOldFloatLogs, "EventLog: Float");
    RaiseMinFirmware(kOldLogsFirst, "Event Logs");
    // In this form the packed byte goes into the log's table entry during compilation, so neither
    // part can come from a register.
    if (second && !(IsIntConst(cell.param[1]) && IsIntConst(cell.param[2]))) {
      message_out("  Event Log Error: Priority & UserType must be constants");
      return false;
    }
    if (!load_operand(p0)) return false;
    // call next; pop bx; mov cs:[bx+0x0D],ah; mov cs:[bx+0x0E],al: the value,
    // high byte first, into the record below at every scan.
    const auto inCode = [](int d) { return x86::Mem{x86::Bits16, x86::BX, d, x86::Disp::kShortest, x86::CS}; };
    // BX holds the address of the pop itself. The pop (1 byte) and two stores (4 each), then push
    // cs (1) and the call (3) from PushRecordInCode, make 13 = 0x0D, the record's first byte. Any
    // instruction added or resized in between changes both displacements.
    Put({x86::CallNear16(0), x86::Pop(x86::BX), x86::MovMemReg8(inCode(0x0D), x86::AH),
         x86::MovMemReg8(inCode(0x0E), x86::AL)});
    const int n = logNumber - 1;
    // The first two bytes are placeholders for the value stored above; the last is the log number
    // counted from zero.
    const std::uint8_t record[] = {0, 0, 0, Lo8(n)};
    if (!PushRecordInCode(record, sizeof record) || !CallRecordService(kServiceEventLogEntry)) return false;
    // The unsigned comparison covers both ends: log number 0 gives n = -1, which turns into a huge
    // value, and no entry is written.
    if (static_cast<unsigned>(n) < static_cast<unsigned>(kEventLogs)) {
      std::uint8_t* entry = EventLogEntry(n);
      // Thirteen bytes are cleared but at most 12 copied, so the text stays terminated even at
      // full length.
      std::memset(entry, 0, 13);
      std::strncpy(reinterpret_cast<char*>(entry), cell.text, 12);
      entry[13] = Lo8(var.type);
      entry[14] = Lo8(filters);
      entry[15] = Lo8(var.rtu);
      // The address is stored low byte first, unlike the IDs in the records: 0x1005 becomes 05 10
      // 00 00.
      for (int i = 0; i < 4; ++i) entry[16 + i] = Lo8(static_cast<std::uint32_t>(var.address) >> (8 * i));
    }
    return true;
  }

  RaiseMinFirmware(kNewLogsFirst, "Event Logs");
  // What a formal parameter refers to is known only at run time, so its ID, its type or bit index
  // (byte 3) and its RTU (byte 6) are all stored by emitted code.
  if (p0->kind == kParamFormal) {
    if (!StoreRegisterIdBE(p0, 0)) return false;
    int bit = 0;
    switch (type_check(p0, kTypeInteger)) {
      case kTypeBit: bit = 1; break;
      case kTypeFloat: Put({x86::MovReg8Imm(x86::AL, 0x11)}); break;
      case kTypeLong: Put({x86::MovReg8Imm(x86::AL, 0x12)}); break;
      default: Put({x86::MovReg8Imm(x86::AL, 0)}); break;
    }
    if (bit && !emit_load_bit_index(p0)) return false;
    // Byte 3 must be stored before the module number is loaded, because both pass through AL.
    emit_store_data_byte(3);
    if (!emit_load_module_number(p0)) return false;
    emit_store_data_byte(6);
  }
  // Below address 0x0800 an indirect bit by itself causes no run-time store.
  const bool bitFromRegister = (p0->value & kIndirectBit) && var.address >= 0x0800;
  if ((p0->value & kIndirectIndex) || bitFromRegister || (p0->value & kIndirectRtu)) {
    if (!StoreRegisterIdBE(p0, 0)) return false;
  }
  if (bitFromRegister) {
    if (!emit_load_bit_index(p0)) return false;
    emit_store_data_byte(3);
  }
  if (p0->value & kIndirectRtu) {
    if (!emit_load_module_number(p0)) return false;
    emit_store_data_byte(6);
  }
  if (second && !(IsIntConst(cell.param[1]) && IsIntConst(cell.param[2]))) {
    // ((priority & 7) rol 5) + user type, at run time.
    if (!load_operand(&cell.param[2])) return false;
    // The rotated priority waits on the stack while the second load reuses AX. Priority 3 becomes
    // 0x60, and adding user type 4 gives 0x64, the same packing as in filters.
    Put({x86::AndAlImm(7), x86::MovReg8Imm(x86::CL, 5), x86::RolCl(x86::AX), x86::Push(x86::AX)});
    if (!load_operand(&cell.param[1])) return false;
    Put({x86::Pop(x86::DX)});
    PutWordForm(x86::AddRegRegAlt(x86::AX, x86::DX));
    emit_store_data_byte(5);
  }
  emit_push_data_address();
  // The record carries the values known during compilation; the code emitted above overwrites the
  // run-time fields before the service reads them.
  const std::vector<std::uint8_t> record = rtu_records::EventLogRecord(var, filters);
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceEventLogEntry);
}

// ---- log management: transfer, status, clear and set the log index ----

bool LadderX86Compiler::compile_log_transfer(int row) {
  FUNCTYPE& cell = OutputCell(row);
  const std::uint8_t code = cell.code;
  if (Is32Bit()) {
    RaiseMinFirmware(kLogTransferFirmware32, "LogStatus func");
  } else {
    // Targets below 1.30 are refused outright, while later ones pass and raise the program's
    // minimum to 0x137B.
    if (TargetFirmware() < kNewLogsFirst) {
      message_out("  Log Transfer Funcs require firmware 1.30 or later");
      return false;
    }
    const char* feature = code == kTxLogs          ? "Tx Event Logs"
                          : code == kRxLogs        ? "Rx Event Logs"
                          : code == kLogStatus     ? "Event Log Stat"
                          : code == kClearLogIndex ? "Clr Log Index"
                                                   : nullptr;
    if (feature)
      RaiseMinFirmware(kLogTransferFirmware16, feature);
    else
      RaiseMinFirmwareKeepingFeature(kLogTransferFirmware16);  // setting the index keeps the named feature
  }
  // Clearing and setting the index use just the first two operands and a four-byte record; the
  // other functions append filters and a status address.
  const bool pointerOnly = code == kClearLogIndex || code == kSetLogIndex;
  PARAMETER* p0 = &cell.param[0];
  PARAMETER* p1 = &cell.param[1];
  PARAMETER* p2 = &cell.param[2];
  if (!pointerOnly && type_check(p1, kTypeInteger) != kTypeInteger) {
    message_out("  Event Log: integer type required for log pointer");
    return false;
  }
  if (!IsIntConst(*p0)) {
    if (!load_operand(p0)) return false;
    emit_store_data_byte(3);
  }
  // The offsets follow the record built below: pointer ID in bytes 1 and 2, status ID in 7 and 8,
  // bit mask in 9 and 10. A change to that layout must be made here too.
  if (rtu_records::NamedAtRunTime(*p1) && !StoreRegisterIdBE(p1, 1)) return false;
  if (!pointerOnly && rtu_records::NamedAtRunTime(*p2) && !StoreRegisterIdBE(p2, 7)) return false;
  // The mask is limited to the two transfers because the status record ends at byte 8.
  if ((code == kTxLogs || code == kRxLogs) && (p2->kind == kParamFormal || (p2->value & kIndirectBit))) {
    if (!load_bit_mask(p2)) return false;
    Put({x86::XchgReg8(x86::AH, x86::AL)});
    emit_store_data_word(9);
  }
  emit_push_data_address();

  const int function = code == kRxLogs ? 1 : code == kTxLogs ? 2 : code == kLogStatus ? 3
                       : code == kClearLogIndex ? 4 : 5;
  const int pointer = 0x1000 + p1->value;
  std::vector<std::uint8_t> record = {Lo8(function), Hi(pointer), Lo8(pointer), Lo8(p0->value)};
  if (!pointerOnly) {
    // The comparison takes the top two bits and the value the six below: sub1 = 1 with value 5
    // gives 0x45. Without a comparison the whole byte is 0, whatever the value.
    auto filter = [](const PARAMETER& p) {
      const std::uint8_t comparison = static_cast<std::uint8_t>(p.sub1 << 6);
      return static_cast<std::uint8_t>(comparison != 0 ? comparison + p.value : 0);
    };
    const int status = 0x1000 + p2->value;
    record.insert(record.end(), {filter(cell.param[3]), filter(cell.param[4]), Lo8(cell.param[5].value),
                                 Hi(status), Lo8(status)});
    if (code == kTxLogs || code == kRxLogs) {
      // Bit 9 gives mask 0x0200, written as 02 00.
      const int mask = 1 << (p2->sub1 & 15);
      record.insert(record.end(), {Hi(mask), Lo8(mask)});
    }
  }
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceEventLogs);
}

// ---- event logs of a period from another RTU (an update request) ----

bool LadderX86Compiler::compile_rx_log_period(int row) {
  FUNCTYPE& cell = OutputCell(row);
  // The requirement is expressed differently per mode: a minimum firmware for 32-bit code, a
  // header feature bit for 16-bit code.
  if (Is32Bit())
    RaiseMinFirmware(kRxUpdateFirmware32, "RxUpdate func");
  else
    SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  // Operands named by a register at run time: their IDs, high byte first;
  // a count so given has bit 15 set to tell the firmware to read it there.
  for (int i = 0; i <= 6; ++i) {
    PARAMETER* p = &cell.param[i];
    if (!rtu_records::NamedAtRunTime(*p)) continue;
    if (!load_register_id(p)) return false;
    // The flag is set before the swap so that it ends up in the first stored byte: ID 0x1005
    // becomes 0x9005 and is written as 90 05.
    if (i >= 2 && i <= 4) Put({x86::OrAxImm(CodeBits(), 0x8000)});
    Put({x86::XchgReg8(x86::AH, x86::AL)});
    // Each operand owns two bytes after the leading one, so operand 3 goes to bytes 7 and 8.
    emit_store_data_word(1 + 2 * i);
    if (EmitFailed()) return false;
  }
  emit_push_data_address();
  const std::vector<std::uint8_t> record = rtu_records::RxLogPeriodRecord(cell);
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceUpdateRequests);
}

// ---- pack the event log (16-bit code; its record inside the code) ----

bool LadderX86Compiler::compile_pack_logs(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  const std::vector<std::uint8_t> record = rtu_records::PackLogsRecord(cell);
  // PushRecordInCode pushes CS and calls over the record, so the return address left on the stack
  // is the record's offset. Together they form the far pointer that CallRecordService drops after
  // the call.
  return PushRecordInCode(record.data(), record.size()) && CallRecordService(kServiceEventLogs);
}
