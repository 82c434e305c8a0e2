// Data exchange with other RTUs of the family: register lists sent to or
// read from another RTU, update requests and the push of network data. The
// code only describes each request in a record and hands it to a firmware
// service; fields known only at run time are stored into the record first.
#include <vector>

#include "compiler/RtuRecords.h"
#include "compiler/x86/LadderX86Compiler.h"
#include "ladder/ElementCodes.h"
#include "ladder/TypeCheck.h"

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

std::uint8_t Lo8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

bool IsIntConst(const PARAMETER& p) { return p.kind == kParamIntConst; }
bool IsLocal(const PARAMETER& p) { return p.kind == kParamRegister; }

}  // namespace

// ---- register lists to and from another RTU ----

bool LadderX86Compiler::compile_data_transfer(int row) {
  FUNCTYPE& cell = OutputCell(row);
  rtu_records::RegisterList list;
  if (const char* refusal = rtu_records::ScanRegisterList(*this, cell, &list)) {
    message_out(refusal);
    return false;
  }
  const bool network = list.network;
  PARAMETER* target = &cell.param[0];
  if (!IsIntConst(*target)) {
    if (!load_operand(target)) return false;
    emit_store_data_byte(0);
    if (EmitFailed()) return false;
  }
  const int entrySize = network ? 3 : 2;
  const int idField = network ? 1 : 0;
  int at = 2;
  for (const rtu_records::ListedWord& entry : list.listed) {
    PARAMETER* p = entry.p;
    const bool formal = p->kind == kParamFormal;
    if (network && (formal || (p->value & kIndirectRtu))) {
      if (!emit_load_module_number(p)) return false;
      emit_store_data_byte(at);
      if (entry.wide) emit_store_data_byte(at + entrySize);
      if (EmitFailed()) return false;
    }
    if (rtu_records::NamedAtRunTime(*p)) {
      if (!StoreRegisterIdBE(p, at + idField)) return false;
      if (entry.wide) {
        // the next register's ID: back to AX's own order, one on, high byte first again
        Put({x86::XchgReg8(x86::AH, x86::AL)});
        PutWordForm(x86::Inc(x86::AX));
        Put({x86::XchgReg8(x86::AH, x86::AL)});
        emit_store_data_word(at + entrySize + idField);
        if (EmitFailed()) return false;
      }
    }
    at += entrySize * (entry.wide ? 2 : 1);
  }
  emit_push_data_address();
  std::vector<std::uint8_t> record;
  if (const char* refusal = rtu_records::RegisterListRecord(cell, list, false, &record)) {
    message_out(refusal);
    return false;
  }
  if (!EmitData(record.data(), record.size())) return false;
  const int service =
      (cell.code == LadderFuncCode::TxData ? kServiceTxList : kServiceRxList) + (network ? kServiceNetworkForm : 0);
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
    SetFeatureBits(kFeatureWordB, transmit ? kTxUpdateFeature : kUpdateRequestsFeature);
}

// A two-byte field named by a register at run time: its ID high byte first
// at `at`; a count so given has bit 15 set to tell the firmware to read the
// count there.
bool LadderX86Compiler::StoreUpdateField(PARAMETER* p, int at, bool count) {
  if (!rtu_records::NamedAtRunTime(*p)) return true;
  if (!load_register_id(p)) return false;
  if (count) PutWordForm(x86::OrAxImm(x86::Bits16, 0x8000));
  Put({x86::XchgReg8(x86::AH, x86::AL)});
  emit_store_data_word(at);
  return !EmitFailed();
}

// RTU numbers not known at compile time, one byte each from `at` on.
bool LadderX86Compiler::StoreRtuList(const std::vector<PARAMETER*>& rtus, int at) {
  for (std::size_t i = 0; i < rtus.size(); ++i) {
    if (IsIntConst(*rtus[i])) continue;
    if (!load_operand(rtus[i])) return false;
    emit_store_data_byte(at + static_cast<int>(i));
    if (EmitFailed()) return false;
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
  if (!StoreRtuList(rtu_records::ListedParameters(cell, 8, 16), 18)) return false;
  for (int i = 0; i <= 7; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 5)) return false;
  return EmitUpdateRecord(rtu_records::RxUpdateRecord(cell));
}

bool LadderX86Compiler::compile_rx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(false);
  if (!StoreRtuList(rtu_records::ListedParameters(cell, 4, 16), 10)) return false;
  for (int i = 0; i <= 2; ++i)
    if (!StoreUpdateField(&cell.param[i], 3 + 2 * i, false)) return false;
  PARAMETER* target = &cell.param[3];
  if (!IsIntConst(*target) && (!IsLocal(*target) || (target->value & kIndirectIndex)) &&
      !StoreRegisterIdBE(target, 1))
    return false;
  return EmitUpdateRecord(rtu_records::RxImagesRecord(cell));
}

bool LadderX86Compiler::compile_rx_update_single(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(false);
  for (int i = 0; i <= 4; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 2)) return false;
  return EmitUpdateRecord(rtu_records::RxUpdateSingleRecord(cell));
}

bool LadderX86Compiler::compile_tx_update_logs(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(true);
  if (TargetFirmware() < kTxUpdateLogsFirmware) {
    message_out("  Tx Update Logs function requires firmware 1.32a or later");
    return false;
  }
  RaiseMinFirmware(kTxUpdateLogsFirmware, "TxUpd Logs func");
  for (int i = 1; i <= 3; ++i)
    if (!StoreUpdateField(&cell.param[i], 1 + 2 * i, i == 3)) return false;
  if (!IsIntConst(cell.param[0]) && !StoreRegisterIdBE(&cell.param[0], 1)) return false;
  return EmitUpdateRecord(rtu_records::TxUpdateLogsRecord(cell));
}

// ---- network data pushed to another RTU ----

bool LadderX86Compiler::compile_tx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  GateUpdateRequest(true);
  PARAMETER* target = &cell.param[0];
  if (!IsIntConst(*target)) {
    if (!load_operand(target)) return false;
    emit_store_data_byte(0);
    if (EmitFailed()) return false;
  }
  const std::vector<PARAMETER*> listed = rtu_records::ListedParameters(cell, 1, 32);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (IsIntConst(*listed[i])) continue;
    if (!load_operand(listed[i])) return false;
    Put({x86::XchgReg8(x86::AH, x86::AL)});
    emit_store_data_word(2 + 2 * static_cast<int>(i));
    if (EmitFailed()) return false;
  }
  emit_push_data_address();
  const std::vector<std::uint8_t> record = rtu_records::TxImagesRecord(cell);
  if (!EmitData(record.data(), record.size())) return false;
  return CallRecordService(kServiceTxNetworkData);
}

// ---- first-generation RTUs (16-bit code; the record inside the code) ----

bool LadderX86Compiler::compile_gcu7(int row, bool transmit) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kFirstGenFeature);
  const std::vector<PARAMETER*> points = rtu_records::ListedParameters(cell, 2, kFirstGenPoints);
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
  return PushRecordInCode(record.data(), record.size()) && CallRecordService(transmit ? kServiceFirstGenTx : kServiceFirstGenRx);
}
