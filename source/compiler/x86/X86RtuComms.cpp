// Data exchange with other RTUs of the family: register lists sent to or
// read from another RTU, update requests and the push of network data. The
// code only describes each request in a record and hands it to a firmware
// service; fields known only at run time are stored into the record first.
#include <vector>

#include "ladder/TypeCheck.h"

#include "compiler/x86/LadderX86Compiler.h"

namespace {

constexpr int kServiceTxList = 0x00;
constexpr int kServiceRxList = 0x04;
constexpr int kServiceNetworkForm = 0x08;  // added to either for lists with network operands
constexpr int kServiceTxNetworkData = 0x10;
constexpr int kServiceFirstGenTx = 0x18;
constexpr int kServiceFirstGenRx = 0x1C;
constexpr int kFirstGenFeature = 0x0040;  // second header feature word
constexpr int kFirstGenPoints = 30;
constexpr int kServiceUpdateRequests = 0x14;

constexpr int kRxUpdateFirmware32 = 0x140A;
constexpr int kTxUpdateFirmware32 = 0x140B;
constexpr int kTxUpdateLogsFirmware = 0x132A;
constexpr int kUpdateRequestsFeature = 0x0080;  // second header feature word
constexpr int kTxUpdateFeature = 0x0200;

std::uint8_t Hi(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }
std::uint8_t Lo8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

bool IsIntConst(const PARAMETER& p) { return p.kind == kParamIntConst; }
bool IsLocal(const PARAMETER& p) { return p.kind == kParamRegister; }
// Named by a register only at run time: a formal parameter or an indexed register.
bool AtRunTime(const PARAMETER& p) { return p.kind == kParamFormal || (p.value & kIndirectIndex); }

int LocalId(const PARAMETER& p) { return 0x1000 + p.value; }
int Mask(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : (p.value != 0 ? 1 : 0); }
int Flag(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : 0; }
int Count(const PARAMETER& p) { return IsLocal(p) ? 0x9000 + p.value : p.value; }
int Filter(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : p.sub2 != 0 ? (p.sub2 << 6) + p.value : 0; }
int Address(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : p.value; }

void PutBE(std::vector<std::uint8_t>& record, int value) { record.insert(record.end(), {Hi(value), Lo8(value)}); }

// The listed parameters from `first` on that are not empty, at most `limit`,
// in parameter order.
std::vector<PARAMETER*> Listed(FUNCTYPE& cell, int first, int limit) {
  std::vector<PARAMETER*> out;
  for (int i = first; i < kParamSlots && static_cast<int>(out.size()) < limit; ++i)
    if (cell.param[i].kind != kParamNone) out.push_back(&cell.param[i]);
  return out;
}

constexpr int kListParams = 32;
constexpr int kListEntries = 32;
constexpr int kNetworkListEntries = 25;
constexpr std::uint8_t kTxData = 96;

bool IsNetworkKind(int kind) {
  return kind == kParamNetAnalog || kind == kParamNetDigitalWord || kind == kParamNetRegister ||
         kind == kParamFormal || kind == kParamNetFloatRegister || kind == kParamNetLongRegister;
}

// A listed operand's register ID at compile time and the RTU it lives in;
// false for a kind a register list cannot name.
bool ListEntry(const PARAMETER& p, int* id, int* rtu) {
  const int v = p.value & kIndexMask;
  *rtu = 0;
  switch (p.kind) {
    case kParamNetAnalog: *rtu = p.sub2; [[fallthrough]];
    case kParamAnalogIn: case kParamAnalogOut: *id = v * 16 + p.sub1; return true;
    case kParamNetDigitalWord: *rtu = p.sub2; [[fallthrough]];
    case kParamDigitalInWord: case kParamDigitalOutWord: *id = 0x0800 + (v & 0xFF); return true;
    case kParamNetRegister: case kParamNetFloatRegister: case kParamNetLongRegister: *rtu = p.sub2; [[fallthrough]];
    case kParamRegister: case kParamFloatRegister: case kParamLongRegister: *id = 0x1000 + v; return true;
    default: return false;
  }
}

}  // namespace

// ---- register lists to and from another RTU ----

bool LadderX86Compiler::compile_data_transfer(int row) {
  FUNCTYPE& cell = OutputCell(row);
  for (int i = 1; i <= kListParams; ++i) {
    if (type_check(&cell.param[i], kTypeInteger) == kTypeBit) {
      message_out("  Tx/Rx Data Function: Bit parameter type not allowed");
      return false;
    }
  }
  // The list ends at the first empty parameter; a float or long takes two
  // entries, its register and the next.
  struct Listed {
    PARAMETER* p;
    bool wide;
  };
  std::vector<Listed> listed;
  bool network = false;
  int entries = 0;
  for (int i = 1; i <= kListParams && cell.param[i].kind != kParamNone; ++i) {
    PARAMETER* p = &cell.param[i];
    if (IsNetworkKind(p->kind)) network = true;
    const bool wide = type_check(p, kTypeInteger) > kTypeInteger;
    entries += wide ? 2 : 1;
    listed.push_back({p, wide});
  }
  if (entries > kListEntries || (network && entries > kNetworkListEntries)) {
    message_out("  Tx/Rx Data Function: too many parameters");
    return false;
  }
  PARAMETER* target = &cell.param[0];
  if (!IsIntConst(*target)) {
    if (!load_operand(target)) return false;
    emit_store_data_byte(0);
    if (emitFailed) return false;
  }
  const int entrySize = network ? 3 : 2;
  const int idField = network ? 1 : 0;
  int at = 2;
  for (const Listed& entry : listed) {
    PARAMETER* p = entry.p;
    const bool formal = p->kind == kParamFormal;
    if (network && (formal || (p->value & kIndirectRtu))) {
      if (!emit_load_module_number(p)) return false;
      emit_store_data_byte(at);
      if (entry.wide) emit_store_data_byte(at + entrySize);
      if (emitFailed) return false;
    }
    if (formal || (p->value & kIndirectIndex)) {
      if (!StoreRegisterIdBE(p, at + idField)) return false;
      if (entry.wide) {
        // the next register's ID: back to AX's own order, one on, high byte first again
        Put({0x86, 0xE0});
        PutOperandSizePrefix();
        Put({0x40, 0x86, 0xE0});  // inc ax; xchg al,ah
        emit_store_data_word(at + entrySize + idField);
        if (emitFailed) return false;
      }
    }
    at += entrySize * (entry.wide ? 2 : 1);
  }
  emit_push_data_address();
  std::vector<std::uint8_t> record = {Lo8(target->value), Lo8(entries)};
  for (const Listed& entry : listed) {
    int id = 0, rtu = 0;
    if (!ListEntry(*entry.p, &id, &rtu)) {
      message_out("  Tx/Rx Data Function: parameter type not allowed");
      return false;
    }
    for (int k = 0; k < (entry.wide ? 2 : 1); ++k) {
      if (network) record.push_back(Lo8(rtu));
      PutBE(record, id + k);
    }
  }
  if (!EmitData(record.data(), record.size())) return false;
  const int service = (cell.code == kTxData ? kServiceTxList : kServiceRxList) + (network ? kServiceNetworkForm : 0);
  return CallRecordService(service);
}

// ---- update requests ----

// The update requests share their gating: the 32-bit firmware that has them,
// or the header bit that tells the 16-bit firmware to load them.
void LadderX86Compiler::GateUpdateRequest(bool transmit) {
  if (Is32Bit())
    RaiseMinFirmware(transmit ? kTxUpdateFirmware32 : kRxUpdateFirmware32,
                     transmit ? "TxUpdate func" : "RxUpdate func");
  else
    featureFlagsB |= transmit ? kTxUpdateFeature : kUpdateRequestsFeature;
}

// A two-byte field named by a register at run time: its ID high byte first
// at `at`; a count so given has bit 15 set to tell the firmware to read the
// count there.
bool LadderX86Compiler::StoreUpdateField(PARAMETER* p, int at, bool count) {
  if (!AtRunTime(*p)) return true;
  if (!load_register_id(p)) return false;
  if (count) {
    PutOperandSizePrefix();
    Put({0x0D, 0x00, 0x80});  // or ax,0x8000
  }
  Put({0x86, 0xE0});  // xchg al,ah
  emit_store_data_word(at);
  return !emitFailed;
}

// RTU numbers not known at compile time, one byte each from `at` on.
bool LadderX86Compiler::StoreRtuList(const std::vector<PARAMETER*>& rtus, int at) {
  for (std::size_t i = 0; i < rtus.size(); ++i) {
    if (IsIntConst(*rtus[i])) continue;
    if (!load_operand(rtus[i])) return false;
    emit_store_data_byte(at + static_cast<int>(i));
    if (emitFailed) return false;
  }
  return true;
}

bool LadderX86Compiler::EmitUpdateRecord(const std::vector<std::uint8_t>& record) {
  emit_push_data_address();
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceUpdateRequests);
}

bool LadderX86Compiler::compile_rx_update(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(false);
  const std::vector<PARAMETER*> rtus = Listed(cell, 8, 16);
  if (!StoreRtuList(rtus, 18)) return false;
  for (int i = 0; i <= 7; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 5)) return false;
  const PARAMETER* p = cell.param;
  std::vector<std::uint8_t> record = {0x00};
  for (int field : {Mask(p[0]), Mask(p[1]), Mask(p[2]), Flag(p[3]), Flag(p[4]), Count(p[5]), Filter(p[6]),
                    Filter(p[7])})
    PutBE(record, field);
  record.push_back(Lo8(static_cast<int>(rtus.size())));
  for (const PARAMETER* rtu : rtus) record.push_back(Lo8(rtu->value));
  return EmitUpdateRecord(record);
}

bool LadderX86Compiler::compile_rx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(false);
  const std::vector<PARAMETER*> rtus = Listed(cell, 4, 16);
  if (!StoreRtuList(rtus, 10)) return false;
  for (int i = 0; i <= 2; ++i)
    if (!StoreUpdateField(&cell.param[i], 3 + 2 * i, false)) return false;
  PARAMETER* target = &cell.param[3];
  if (!IsIntConst(*target) && (!IsLocal(*target) || (target->value & kIndirectIndex)) &&
      !StoreRegisterIdBE(target, 1))
    return false;
  const PARAMETER* p = cell.param;
  std::vector<std::uint8_t> record = {0x01};
  for (int field : {Address(p[3]), Mask(p[0]), Flag(p[1]), Flag(p[2])}) PutBE(record, field);
  record.push_back(Lo8(static_cast<int>(rtus.size())));
  for (const PARAMETER* rtu : rtus) record.push_back(Lo8(rtu->value));
  return EmitUpdateRecord(record);
}

bool LadderX86Compiler::compile_rx_update_single(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(false);
  for (int i = 0; i <= 4; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 2)) return false;
  const PARAMETER* p = cell.param;
  std::vector<std::uint8_t> record = {0x02};
  for (int field : {Address(p[0]), IsLocal(p[1]) ? LocalId(p[1]) : 1, Count(p[2]), Filter(p[3]), Filter(p[4])})
    PutBE(record, field);
  return EmitUpdateRecord(record);
}

bool LadderX86Compiler::compile_tx_update_logs(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(true);
  if (targetFirmware < kTxUpdateLogsFirmware) {
    message_out("  Tx Update Logs function requires firmware 1.32a or later");
    return false;
  }
  RaiseMinFirmware(kTxUpdateLogsFirmware, "TxUpd Logs func");
  for (int i = 1; i <= 3; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 3)) return false;
  if (!IsIntConst(cell.param[0]) && !StoreRegisterIdBE(&cell.param[0], 1)) return false;
  const PARAMETER* p = cell.param;
  std::vector<std::uint8_t> record = {0x04};
  for (int field : {Address(p[0]), LocalId(p[1]), LocalId(p[2]), Count(p[3])}) PutBE(record, field);
  return EmitUpdateRecord(record);
}

// ---- network data pushed to another RTU ----

bool LadderX86Compiler::compile_tx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(true);
  PARAMETER* target = &cell.param[0];
  if (!IsIntConst(*target)) {
    if (!load_operand(target)) return false;
    emit_store_data_byte(0);
    if (emitFailed) return false;
  }
  const std::vector<PARAMETER*> listed = Listed(cell, 1, 32);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (IsIntConst(*listed[i])) continue;
    if (!load_operand(listed[i])) return false;
    Put({0x86, 0xE0});
    emit_store_data_word(2 + 2 * static_cast<int>(i));
    if (emitFailed) return false;
  }
  emit_push_data_address();
  std::vector<std::uint8_t> record = {Lo8(target->value), Lo8(static_cast<int>(listed.size()))};
  for (const PARAMETER* p : listed) PutBE(record, p->value);
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceTxNetworkData);
}

// ---- first-generation RTUs (16-bit code; the record inside the code) ----

bool LadderX86Compiler::compile_gcu7(int row, bool transmit) {
  FUNCTYPE& cell = OutputCell(row);
  featureFlagsB |= kFirstGenFeature;
  const std::vector<PARAMETER*> points = Listed(cell, 2, kFirstGenPoints);
  std::vector<std::uint8_t> record = {Lo8(cell.param[0].value), Lo8(cell.param[1].value),
                                      Lo8(static_cast<int>(points.size()))};
  for (const PARAMETER* p : points) {
    const int v = p->value;
    switch (p->kind) {
      case kParamAnalogIn: case kParamAnalogOut:
        record.insert(record.end(), {Lo8(v >> 4), Lo8(((v & 0x0F) << 4) + p->sub1)});
        break;
      case kParamDigitalInWord: case kParamDigitalOutWord: record.insert(record.end(), {0x08, Lo8(v)}); break;
      case kParamRegister: record.insert(record.end(), {0x00, Lo8(v)}); break;
      case kParamNetRegister: record.insert(record.end(), {p->sub2, Lo8(v)}); break;
      default: return false;  // the first generation has no such point
    }
  }
  const int length = static_cast<int>(record.size());
  Put({0x0E, 0xE8, Lo8(length), Hi(length)});  // push cs; call over the record
  NoteDataInCode(length);
  if (!EmitCode(record.data(), record.size())) {
    emitFailed = true;
    return false;
  }
  return CallRecordService(transmit ? kServiceFirstGenTx : kServiceFirstGenRx);
}
